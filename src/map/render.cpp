/*
 * Pipes DOT text into a child program and reports how that went as a Rendered. The order matters:
 * make the pipe, start the child, close the read end here, write, close the write end, then wait.
 * Fd closes the pipe ends on every return, and IgnoreSigpipe covers only the writing.
 */
#include "map/render.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// While the DOT text goes down the pipe: a dot that stops reading must not
// kill this program, only fail the render.
class IgnoreSigpipe {
 public:
  IgnoreSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &old_);
  }
  // Signal handling belongs to the whole process, so the caller's setting is put back.
  ~IgnoreSigpipe() { ::sigaction(SIGPIPE, &old_, nullptr); }
  IgnoreSigpipe(const IgnoreSigpipe&) = delete;
  IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

 private:
  struct sigaction old_ {};
};

// Owns one descriptor, -1 for none. Close may come early; the destructor then does nothing.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int Close() {
    int r = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

Rendered Failed(std::string why) {
  return {RenderResult::kFailed, std::move(why)};
}

}  // namespace

Rendered RenderDot(std::string_view dot, const std::string& format, const std::string& file,
                   const std::string& program) {
  int fds[2];
  // Without O_CLOEXEC the child would hold the write end itself and never see its input end.
  if (::pipe2(fds, O_CLOEXEC) != 0) return Failed(std::strerror(errno));
  Fd read_end(fds[0]), write_end(fds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, read_end.get(), STDIN_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  // An ignored signal stays ignored in a started program, so the child gets the default back.
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  std::string type = "-T" + format;
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), type.data(),
                             const_cast<char*>("-o"), const_cast<char*>(file.c_str()), nullptr};
  pid_t pid = 0;
  // Returns the error number itself instead of setting errno.
  int spawned = ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (spawned == ENOENT) return {RenderResult::kNoProgram, {}};
  if (spawned != 0) return Failed(program + " could not be started: " + std::strerror(spawned));
  // With no reader left here, a child that quits early makes write fail instead of block.
  read_end.Close();

  int write_error = 0;
  {
    IgnoreSigpipe guard;
    while (!dot.empty()) {
      ssize_t n = ::write(write_end.get(), dot.data(), dot.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        write_error = errno;
        break;
      }
      // write may take only part of the text; the rest goes next round.
      dot.remove_prefix(static_cast<std::size_t>(n));
    }
    // Ends the child's input; waiting before this could last forever.
    write_end.Close();
  }

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return Failed(std::string("waiting for ") + program + ": " + std::strerror(errno));
  }
  // Exit code 0 is not enough: the child may have stopped reading partway.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !write_error)
    return {RenderResult::kDone, {}};
  // The child's own failure comes before the write error it may have caused.
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return Failed(program + " failed with exit code " + std::to_string(WEXITSTATUS(status)));
  if (WIFSIGNALED(status))
    return Failed(program + " was killed by signal " + std::to_string(WTERMSIG(status)));
  return Failed(std::string("writing to ") + program + ": " + std::strerror(write_error));
}
