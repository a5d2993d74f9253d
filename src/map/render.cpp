/*
 * Runs a Graphviz program as a child process to turn DOT text into a picture, and writes content
 * to a file or to standard output. RenderDot makes the pipes, spawns the program, closes the
 * child's ends, lets Exchange move the data until both outputs end, then waits for the child and
 * has Verdict word the outcome. MapFile works in three stages: the constructor checks and opens
 * the target, Write replaces its content, and the destructor removes a file it created that was
 * not written in full.
 */
#include "map/render.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "console/posix/fd.h"

namespace {

// While the DOT text goes down the pipe: a dot that stops reading must not
// kill this program, only fail the render.
class IgnoreSigpipe {
 public:
  // The signal's handling belongs to the whole process, so the old one is saved here and put back
  // by the destructor. While it is ignored, writing to a closed pipe gives EPIPE instead.
  IgnoreSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &old_);
  }
  ~IgnoreSigpipe() { ::sigaction(SIGPIPE, &old_, nullptr); }
  IgnoreSigpipe(const IgnoreSigpipe&) = delete;
  IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

 private:
  struct sigaction old_ {};
};

Rendered Failed(std::string why) {
  return {RenderResult::kFailed, std::move(why)};
}

// The three pipes to and from the program.
struct Pipes {
  Fd in_read, in_write, out_read, out_write, err_read, err_write;
};

// 0, or the error of the pipe that could not be made.
int MakePipes(Pipes& p) {
  std::pair<Fd*, Fd*> ends[] = {
      {&p.in_read, &p.in_write}, {&p.out_read, &p.out_write}, {&p.err_read, &p.err_write}};
  for (auto [read, write] : ends) {
    int fds[2];
    // Close-on-exec keeps the child from inheriting the raw ends. If it held in_write itself, it
    // would never see the end of its own input.
    if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
    read->reset(fds[0]);
    write->reset(fds[1]);
  }
  return 0;
}

// Starts `program -T<format>` on the pipes, SIGPIPE as the default there:
// 0, or posix_spawnp's error.
int Spawn(const std::string& program, const std::string& format, const Pipes& p, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 stay open across the exec, unlike the originals.
  posix_spawn_file_actions_adddup2(&actions, p.in_read.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, p.out_write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, p.err_write.get(), STDERR_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across an exec, so the child needs the reset spelled out.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  std::string type = "-T" + format;
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), type.data(), nullptr};
  int spawned = ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return spawned;
}

// The DOT text in, the picture and the program's messages out, all at
// once: dot may write before it has read all. What is left of dot stays
// in it; 0 or the error that stopped the exchange.
int Exchange(std::string_view& dot, Pipes& p, std::string& picture, std::string& messages) {
  int error = 0;
  IgnoreSigpipe guard;
  ::fcntl(p.in_write.get(), F_SETFL, O_NONBLOCK);
  char buf[1 << 16];
  // Only the two outputs keep the loop going: a child that closes both early ends it with text
  // still left in dot.
  while (p.out_read.get() >= 0 || p.err_read.get() >= 0) {
    pollfd fds[3];
    nfds_t n = 0;
    // Closed streams get no slot in fds. Once the input is done, at is {-1, 0, 1}: the picture in
    // slot 0, the messages in slot 1.
    int at[3] = {-1, -1, -1};  // in, out, err
    Fd* fd_of[3] = {&p.in_write, &p.out_read, &p.err_read};
    for (int i = 0; i < 3; ++i) {
      if (fd_of[i]->get() < 0) continue;
      at[i] = static_cast<int>(n);
      fds[n++] = {fd_of[i]->get(), static_cast<short>(i == 0 ? POLLOUT : POLLIN), 0};
    }
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (at[0] >= 0 && fds[at[0]].revents) {
      // The write end is non-blocking, so this takes what fits and leaves the rest for a later
      // round. A blocking write could wait on a child that is itself waiting for its output to be
      // read.
      ssize_t w = ::write(p.in_write.get(), dot.data(), dot.size());
      if (w < 0 && errno != EAGAIN && errno != EINTR) {
        // The error is kept, but the loop goes on reading so that the child can finish and its
        // exit status can tell more.
        error = errno;
        p.in_write.Close();
      } else if (w > 0) {
        dot.remove_prefix(static_cast<std::size_t>(w));
      }
      // Closing the pipe is what tells the child that its input is complete.
      if (dot.empty()) p.in_write.Close();
    }
    auto drain = [&](int i, std::string& into) {
      if (at[i] < 0 || !fds[at[i]].revents) return;
      ssize_t r = ::read(fd_of[i]->get(), buf, sizeof buf);
      if (r > 0)
        into.append(buf, static_cast<std::size_t>(r));
      else if (r == 0 || (errno != EINTR && errno != EAGAIN))
        fd_of[i]->Close();
    };
    drain(1, picture);
    drain(2, messages);
  }
  p.in_write.Close();
  return error;
}

// How the program's run ended, in our words.
Rendered Verdict(const std::string& program, int status, int write_error, bool all_read) {
  // The child's exit code outranks a write error: if it stops halfway with code 1, the EPIPE seen
  // here is only a consequence, and the code is reported. The write error is named only when the
  // exit code was 0.
  bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !write_error;
  if (ok && !all_read) return Failed(program + " stopped reading the map before its end");
  if (ok) return {RenderResult::kDone, {}};
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return Failed("Graphviz's " + program + " could not draw the map (it ended with exit code " +
                  std::to_string(WEXITSTATUS(status)) + ")");
  if (WIFSIGNALED(status))
    return Failed("Graphviz's " + program + " was killed by signal " +
                  std::to_string(WTERMSIG(status)));
  return Failed(std::string("writing to ") + program + ": " + std::strerror(write_error));
}

}  // namespace

Rendered RenderDot(std::string_view dot, const std::string& format, std::string& picture,
                   const std::string& program) {
  picture.clear();
  Pipes p;
  if (int e = MakePipes(p); e != 0) return Failed(std::strerror(e));
  pid_t pid = 0;
  int spawned = Spawn(program, format, p, pid);
  // Kept apart from other failures so the caller can tell a program that was not found.
  if (spawned == ENOENT) return {RenderResult::kNoProgram, {}};
  if (spawned != 0) return Failed(program + " could not be started: " + std::strerror(spawned));
  // While this process held the child's output ends, the reads in Exchange would never reach end
  // of file and its loop would not finish.
  p.in_read.Close();
  p.out_write.Close();
  p.err_write.Close();
  std::string messages;  // dot's own, not passed on
  int write_error = Exchange(dot, p, picture, messages);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return Failed(std::string("waiting for ") + program + ": " + std::strerror(errno));
  }
  return Verdict(program, status, write_error, dot.empty());
}

// Nothing is truncated here, so an existing file keeps its content until Write. On refusal
// refused_ holds the reason, and Write returns EBADF.
MapFile::MapFile(const std::string& file, const std::string& world_dir) {
  if (file == "-") {
    fd_ = STDOUT_FILENO;
    return;
  }
  namespace fs = std::filesystem;
  fs::path path(file);
  base_ = path.filename().string();
  // A path such as maps/ has an empty last part.
  if (base_.empty() || base_ == "." || base_ == "..") {
    refused_ = "it names a folder, not a file";
    return;
  }
  // A bare name has an empty parent and is opened as ".". The descriptor is kept so that checking,
  // opening and removing act on the same folder even if its path changes meanwhile.
  fs::path dir = path.parent_path();
  // The folder the file would really be in, links followed, against the
  // world's.
  dir_fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0) {
    refused_ = std::string("its folder cannot be opened: ") + std::strerror(errno);
    return;
  }
  struct stat d {
  }, w{};
  // Device and inode together identify a folder, however its path is spelled.
  if (::fstat(dir_fd_, &d) == 0 && ::stat(world_dir.c_str(), &w) == 0 && d.st_dev == w.st_dev &&
      d.st_ino == w.st_ino) {
    refused_ = "it would be written into the world folder " + world_dir;
    return;
  }
  // Run first on the name and again on the opened descriptor, since the name may have come to mean
  // another file in between.
  auto check = [&](const struct stat& s) {
    if (S_ISLNK(s.st_mode))
      refused_ = "it is a link, and vorlan-map writes through no link";
    else if (S_ISDIR(s.st_mode))
      refused_ = "it is a folder";
    else if (S_ISREG(s.st_mode) && s.st_nlink > 1)
      refused_ = "the file has other names (hard links), and vorlan-map writes through no link";
    return refused_.empty();
  };
  struct stat s {};
  if (::fstatat(dir_fd_, base_.c_str(), &s, AT_SYMLINK_NOFOLLOW) == 0 && !check(s)) return;
  // No link is followed, even one planted since.
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  // Exclusive creation shows whether the file is new, which decides if the destructor may remove
  // it. Only an existing file takes the second open, where O_NONBLOCK keeps a FIFO without a
  // reader from blocking.
  fd_ = ::openat(dir_fd_, base_.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
  created_ = fd_ >= 0;
  if (fd_ < 0 && errno == EEXIST) fd_ = ::openat(dir_fd_, base_.c_str(), kFlags | O_NONBLOCK);
  if (fd_ < 0) {
    refused_ = errno == ELOOP ? "it is a link, and vorlan-map writes through no link"
                              : std::string("it cannot be opened: ") + std::strerror(errno);
    return;
  }
  if (::fstat(fd_, &s) != 0 || !check(s)) return;
  // Truncating and syncing apply to regular files; a pipe or terminal would reject them.
  regular_ = S_ISREG(s.st_mode);
  // Written in blocking writes, whatever the file is.
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

MapFile::~MapFile() {
  if (fd_ >= 0 && fd_ != STDOUT_FILENO) ::close(fd_);
  // Needs dir_fd_, so it comes before that is closed.
  if (created_ && !written_ && dir_fd_ >= 0) ::unlinkat(dir_fd_, base_.c_str(), 0);
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

int MapFile::Write(std::string_view content) {
  if (fd_ < 0 || !refused_.empty()) return EBADF;
  // Without this, a shorter picture would leave the tail of the old one.
  if (regular_ && ::ftruncate(fd_, 0) != 0) return errno;
  if (!WriteAll(fd_, content)) return errno;
  if (regular_ && ::fsync(fd_) != 0) return errno;
  // Set only after every step succeeded, so a new file with a failed write is removed by the
  // destructor.
  written_ = true;
  return 0;
}
