/*
 * Builds room texts and temporary folders, runs the program as a child process, and drives the
 * game state in memory. RunProgram prepares arguments, environment and descriptors, forks, lets
 * StartChild set up the child, then collects output, exit code and errors in that order. Input and
 * standard error are unnamed files while output is a pipe, so one reader is enough and neither
 * side can block the other. The TestWorld part starts no process: Command loads a room, queues the
 * typed lines and calls the parser directly.
 */
#include "support/test.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "play/parser.h"
#include "shell/driver.h"
#include "shell/starter_world.h"
#include "world/room.h"

namespace fs = std::filesystem;

std::string RoomText(std::vector<std::string> lines) {
  // This pads and cuts: three lines gain nine empty ones, and a thirteenth would be dropped.
  lines.resize(12);
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

std::string Script(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

std::vector<std::string> TranscriptLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  // Text that ends in a line end leaves at equal to its size, so no empty last line is added.
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  if (at < text.size()) lines.push_back(text.substr(at));
  return lines;
}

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

namespace {

fs::path MakeTempFolder(const std::string& tag, const fs::path& base) {
  std::string pattern = (base / ("vorlan-" + tag + "-XXXXXX")).string();
  // mkdtemp writes the name it chose over the X's in pattern, which is then returned as the path.
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a folder in " + base.string() + ": " +
                             std::strerror(errno));
  return pattern;
}

}  // namespace

TempFolder::TempFolder(const std::string& tag, const fs::path& base)
    : path(MakeTempFolder(tag, base)) {}

TempFolder::~TempFolder() {
  // The overload taking an error code reports a failed removal there rather than throwing out of a
  // destructor.
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

namespace {

// An unnamed file holding data, read from its start.
int DataFile(const std::string& data) {
  std::FILE* f = std::tmpfile();
  if (!f) return -1;
  // fclose closes the stream's own descriptor; the duplicate keeps the nameless file alive.
  int fd = ::dup(::fileno(f));
  std::fclose(f);
  if (fd < 0) return -1;
  for (std::size_t at = 0; at < data.size();) {
    ssize_t n = ::write(fd, data.data() + at, data.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return -1;
    }
    // A write may take just part of the data, so the next one goes on from here.
    at += static_cast<std::size_t>(n);
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string ReadAll(int fd) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return text;
}

// A list of texts as the NULL-ended pointers execve takes; the texts stay
// where they are.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  // The pointers lead into the given strings, so the list must outlive them and stay unchanged
  // until the program is executed.
  out.reserve(texts.size() + 1);
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// This process's environment, with the run's settings over it.
std::vector<std::string> RunEnvironment(const ProgramRun& run) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string var = *e;
    auto eq = var.find('=');
    // The split is at the first '=', so "A=b=c" gives the name "A" and the value "b=c".
    if (eq != std::string::npos) vars[var.substr(0, eq)] = var.substr(eq + 1);
  }
  vars["VORLAN_WAIT_SCALE"] = "0";
  vars["VORLAN_SOUND"] = "off";
  // Applied last, so a run can replace the two settings above as well as inherited ones.
  for (const auto& [name, value] : run.env) vars[name] = value;
  std::vector<std::string> texts;
  texts.reserve(vars.size());
  for (const auto& [name, value] : vars) texts.push_back(name + "=" + value);
  return texts;
}

// In the child: its standard files, folder and limit, then the program.
[[noreturn]] void StartChild(const ProgramRun& run, int in, int out[2], int err,
                             std::vector<char*>& argv, std::vector<char*>& envp) {
  // The exit codes tell the failures apart: 126 for the standard files or the folder, 125 for the
  // limit, 127 when the program cannot be executed.
  if (::dup2(in, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err, 2) < 0 ||
      (!run.dir.empty() && ::chdir(run.dir.c_str()) != 0))
    ::_exit(126);
  // The child must not keep out[0]: with a reader of its own, its writes would not fail once the
  // parent has closed the other end.
  for (int fd : {in, err, out[0], out[1]})
    if (fd > 2) ::close(fd);
  // Set in the child, so the limit does not bind the test process. It does reach standard error,
  // which is a regular file here.
  if (run.file_limit) {
    struct rlimit limit = {run.file_limit, run.file_limit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
  }
  ::execve(run.binary.c_str(), argv.data(), envp.data());
  ::_exit(127);
}

}  // namespace

ProgramResult RunProgram(const ProgramRun& run) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> args{run.binary};
  args.insert(args.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv = Pointers(args);
  std::vector<std::string> env_texts = RunEnvironment(run);
  std::vector<char*> envp = Pointers(env_texts);

  ProgramResult r;
  // The duplicate lets the close below leave the caller's descriptor open, though both share one
  // file offset.
  int in = run.input_fd >= 0 ? ::dup(run.input_fd) : DataFile(run.input), err = DataFile("");
  int out[2] = {-1, -1};
  if (in < 0 || err < 0 || ::pipe(out) != 0) {
    for (int fd : {in, err, out[0], out[1]})
      if (fd >= 0) ::close(fd);
    return r;
  }
  pid_t pid = ::fork();
  if (pid == 0) StartChild(run, in, out, err, argv, envp);
  ::close(in);
  ::close(out[1]);
  // Output is read to its end before the wait, since a child blocked on a full pipe would never
  // exit.
  if (!run.output_closed) r.out = ReadAll(out[0]);
  ::close(out[0]);
  int status = 0;
  // A failed fork gives -1, which skips the wait and leaves the result's code at -1.
  while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  // A run ended by signal 9 gives 137.
  if (pid > 0) r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ::lseek(err, 0, SEEK_SET);
  // The child's writes moved the offset this descriptor shares with it, so without the seek
  // nothing would be read.
  r.err = ReadAll(err);
  ::close(err);
  return r;
}

void TestWorld::Room(const std::string& name, std::vector<std::string> lines) {
  disk.files[name] = RoomText(std::move(lines));
}

std::vector<std::string> TestWorld::Lines(const std::string& name) const {
  std::vector<std::string> lines;
  // at() throws for a name with no file, so a missing room is not mistaken for an empty one.
  const std::string& text = disk.files.at(name);
  std::size_t at = 0;
  while (at < text.size()) {
    auto end = text.find("\r\n", at);
    // A last line without CR LF is kept; at then passes the end of the text, which stops the loop.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

void TestWorld::Starter() {
  MakeDummy(s);
}

int TestWorld::Run(const std::vector<std::string>& params) {
  return RunVorlan(s, params);
}

void Enter(State& s, const std::string& room) {
  s.world.Position = room;
  s.world.Oldposition = room;
  GetRoom(s.io, s.world, room);
}

void Command(TestWorld& t, const std::string& room, std::vector<std::string> typed) {
  Enter(t.s, room);
  // Cleared after Enter, so whatever loading the room wrote is not taken for the command's output.
  t.con.transcript.clear();
  t.con.keys_read = t.con.lines_read = 0;
  // assign replaces the queue, so answers an earlier command left unread do not reach this one.
  t.con.input.assign(std::make_move_iterator(typed.begin()), std::make_move_iterator(typed.end()));
  ParseInput(t.s);
}
