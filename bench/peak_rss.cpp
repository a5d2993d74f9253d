// Runs a program and reports its peak resident size in KiB on standard
// error. The peak of a process counts that of the process it was forked
// from, so a large parent (a Python script) would hide the program's own:
// this small one stands between them.
//
//   vorlan_peak PROGRAM [ARGS...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: vorlan_peak PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  pid_t child = ::fork();
  if (child < 0) return 127;
  if (child == 0) {
    ::execv(argv[1], argv + 1);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) < 0) return 127;
  std::fprintf(stderr, "peak-rss-kib %ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
