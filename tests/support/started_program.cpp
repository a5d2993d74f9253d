/*
 * Runs the program as a background child and watches it through pipes and /proc. Start forks and
 * hands back the parent's pipe ends; ShownTimes and Finish both append what they read to the same
 * shown text, so a search covers everything since the start. Finish has to come last, as it closes
 * the descriptors and collects the process.
 */
#include "support/started_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace started_program {

Started Start(const fs::path& dir, const Options& o) {
  Started s;
  int in[2] = {-1, -1}, out[2];
  if (o.stdin_fd < 0 && ::pipe(in) != 0) return s;
  if (::pipe(out) != 0) return s;
  s.pid = ::fork();
  if (s.pid == 0) {
    int i = o.stdin_fd >= 0 ? o.stdin_fd : in[0];
    if (::dup2(i, 0) < 0 || ::dup2(out[1], 1) < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    int err = ::open("/dev/null", O_WRONLY);
    if (err < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    // If the child kept in[1], it would hold its own input open and never see it end. Descriptors
    // up to 2 are the standard ones just set up.
    for (int fd : {in[0], in[1], out[0], out[1]})
      if (fd > 2) ::close(fd);
    // An ignored signal stays ignored across execv, so the program starts out with it ignored.
    for (int sig : o.ignored) ::signal(sig, SIG_IGN);
    ::setenv("VORLAN_WAIT_SCALE", "0", 1);
    ::setenv("VORLAN_SOUND", "off", 1);
    // Set after the two defaults and overwriting them, so a test's own value wins.
    for (auto& [k, v] : o.env) ::setenv(k.c_str(), v.c_str(), 1);
    char* argv[] = {const_cast<char*>(o.binary.c_str()), nullptr};
    ::execv(o.binary.c_str(), argv);
    ::_exit(127);
  }
  // The parent drops the child's ends; while it held out[1], reading s.out would not reach an end.
  if (in[0] >= 0) ::close(in[0]);
  ::close(out[1]);
  s.in = in[1];
  s.out = out[0];
  return s;
}

bool ShownTimes(Started& s, const std::string& text, int times) {
  auto count = [&] {
    int n = 0;
    // The search moves on by one character, so overlapping matches count: "aa" is found twice in
    // "aaa".
    for (auto at = s.shown.find(text); at != std::string::npos; at = s.shown.find(text, at + 1))
      ++n;
    return n;
  };
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (count() < times) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    pollfd p{s.out, POLLIN, 0};
    // A short poll brings the loop back to the deadline even when the program shows nothing.
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    ssize_t n = ::read(s.out, buf, sizeof buf);
    if (n <= 0) return false;
    s.shown.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

bool ShownUntil(Started& s, const std::string& text) {
  return ShownTimes(s, text, 1);
}

void Send(Started& s, const std::string& text) {
  ASSERT_EQ(::write(s.in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

int Finish(Started& s) {
  // Input is closed first so that a program waiting for a line sees its end, and output is drained
  // before the wait, since a program blocked on a full pipe would not exit.
  if (s.in >= 0) ::close(s.in);
  char buf[4096];
  for (ssize_t n; (n = ::read(s.out, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    s.shown.append(buf, static_cast<std::size_t>(n));
  }
  ::close(s.out);
  int status = 0;
  ::waitpid(s.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool HoldsAFileIn(pid_t pid, const fs::path& dir) {
  std::error_code ec;
  for (auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::string target = fs::read_symlink(e.path(), ec).string();
    // The slash keeps a sibling such as "world2" from matching "world". The links in /proc hold
    // absolute, resolved paths, so dir must be one too.
    if (!ec && target.rfind(dir.string() + "/", 0) == 0) return true;
  }
  return false;
}

bool AsleepOrGone(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The command name in parentheses may itself hold a ')', so the last one counts. In "12 (a) S"
  // it is at 5 and the state at 7.
  auto close = stat.rfind(')');
  // A stat file that could not be read leaves the text empty, which is taken as gone.
  if (close == std::string::npos || close + 2 >= stat.size()) return true;
  char state = stat[close + 2];
  return state == 'S' || state == 'Z' || state == 'X';
}

}  // namespace started_program
