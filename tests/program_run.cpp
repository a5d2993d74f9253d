/*
 * Runs the built program as a child process and collects what it leaves behind. SetUp makes an
 * empty world folder, Run starts the program there with its three standard streams redirected, and
 * TearDown deletes the tree. The files for input and errors live in base, one level above dir, so
 * Names and checks for an empty folder do not see them.
 */
#include "program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void Spit(const fs::path& p, const std::string& data) {
  std::ofstream f(p, std::ios::binary);
  f << data;
}

std::string RoomFile(std::vector<std::string> lines) {
  // Pads with empty lines or cuts to exactly 12, so two given lines are followed by ten empty
  // ones.
  lines.resize(12);
  std::string text;
  for (auto& l : lines) text += l + "\r\n";
  return text;
}

std::string Script(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

void ProgramTest::SetUp() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  base = fs::temp_directory_path() / ("vorlan-" + std::to_string(::getpid()) + "-" +
                                      test->test_suite_name() + "-" + test->name());
  fs::remove_all(base);
  dir = base / "world";
  fs::create_directories(dir);
}

void ProgramTest::TearDown() {
  fs::remove_all(base);
}

ProgramResult ProgramTest::Run(const std::string& input, std::vector<std::string> args,
                               rlim_t file_limit) {
  Spit(base / "in", input);
  int out[2];
  if (::pipe(out) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    int i = ::open((base / "in").c_str(), O_RDONLY);
    int e = ::open((base / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child leaves with _exit so that it does not run the test process's exit handlers or
    // flush its copied buffers.
    if (i < 0 || e < 0 || ::dup2(i, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(e, 2) < 0 ||
        ::chdir(dir.c_str()) != 0)
      ::_exit(126);
    ::close(out[0]);
    ::close(out[1]);
    if (file_limit) {
      struct rlimit limit = {file_limit, file_limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
    }
    ::setenv("VORLAN_WAIT_SCALE", "0", 1);
    ::setenv("VORLAN_SOUND", "off", 1);
    std::vector<char*> argv{const_cast<char*>(VORLAN_BINARY)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(VORLAN_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ProgramResult r;
  char buf[4096];
  // Read to the end before waiting: a child blocked on a full pipe would never exit. The end comes
  // only because the parent has closed its own write end.
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    r.out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Death by SIGKILL, signal 9, gives 137.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.err = Slurp(base / "err");
  fs::remove(base / "in");
  fs::remove(base / "err");
  return r;
}

std::vector<std::string> ProgramTest::Names() const {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}
