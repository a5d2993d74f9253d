#include "console/posix/std_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one, as the ones below are open.
    int null = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (null < 0) {
      // No /dev here: a pipe whose other end is gone reads as the end of
      // input and drops what is written.
      int ends[2];
      if (::pipe(ends) != 0) return;
      null = fd == 0 ? ends[0] : ends[1];
      ::close(fd == 0 ? ends[1] : ends[0]);
    }
    if (null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}
