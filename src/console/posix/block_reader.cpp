// The block reader of a regular file: lines read a block at a time, long
// lines and sparse holes passed over without keeping them.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "console/posix/posix_disk_internal.h"
#include "console/signals.h"

namespace {

class FdFile : public InFile {
 public:
  FdFile(int fd, bool sparse) : fd_(fd), sparse_(sparse) {}
  ~FdFile() override { ::close(fd_); }
  FdFile(const FdFile&) = delete;
  FdFile& operator=(const FdFile&) = delete;

  int Get() override {
    if (at_ == len_ && !Fill()) return error_ ? kError : kEnd;
    return static_cast<unsigned char>(buf_[at_++]);
  }

  // A line goes on past what is kept of it for as long as the file goes
  // on: it is passed over in large blocks, and the holes of a sparse file
  // (NUL bytes, which end no line) without reading them at all.
  int SkipLine() override {
    for (;;) {
      if (const char* end = LineEnd(buf_ + at_, len_ - at_)) {
        at_ = static_cast<std::size_t>(end - buf_) + 1;
        return static_cast<unsigned char>(*end);
      }
      if (!SkipBlock()) return error_ ? kError : kEnd;
    }
  }

  // The same for the blanks before a number, a hole's NUL bytes among them.
  int SkipBlanks() override {
    for (;;) {
      for (; at_ < len_; ++at_) {
        auto c = static_cast<unsigned char>(buf_[at_]);
        if (c > ' ' || c == 0x1A) {
          ++at_;
          return c;
        }
      }
      if (!SkipBlock()) return error_ ? kError : kEnd;
    }
  }
  int Block(std::string_view& bytes) override {
    if (at_ == len_ && !Fill()) return error_ ? kError : kEnd;
    bytes = std::string_view(buf_ + at_, len_ - at_);
    at_ = len_;
    return 0;
  }
  int error() const override { return error_; }

 private:
  static constexpr std::size_t kBigBlock = std::size_t{1} << 18;

  // The first CR, LF or 0x1A of the bytes, or null.
  static const char* LineEnd(const char* from, std::size_t n) {
    const char* end = nullptr;
    for (char c : {'\r', '\n', '\x1A'}) {
      if (const void* at = std::memchr(from, c, n)) {
        end = static_cast<const char*>(at);
        n = static_cast<std::size_t>(end - from);
      }
    }
    return end;
  }

  // Drops the rest of the block and reads the next one, in large blocks
  // from here on, past a hole of NUL bytes without reading it.
  bool SkipBlock() {
    at_ = len_;
    if (!big_) {
      big_ = std::make_unique_for_overwrite<char[]>(kBigBlock);
      buf_ = big_.get();
      size_ = kBigBlock;
    }
    if (sparse_ && !ended_ && !error_) {
      off_t data = ::lseek(fd_, offset_, SEEK_DATA);
      if (data >= 0)
        offset_ = data;
      else if (errno == ENXIO)
        ended_ = true;  // nothing but a hole up to the end
    }
    return Fill();
  }

  // The next block; false at the physical end or on an error. A signal
  // that ends the run ends it here, however long the file.
  bool Fill() {
    if (error_ || ended_) return false;
    CheckSignals();
    ssize_t n;
    while ((n = ::read(fd_, buf_, size_)) < 0 && errno == EINTR) CheckSignals();
    if (n < 0) {
      error_ = errno;
      return false;
    }
    if (n == 0) {
      ended_ = true;
      return false;
    }
    at_ = 0;
    len_ = static_cast<std::size_t>(n);
    offset_ += n;
    return true;
  }

  int fd_;
  bool sparse_;
  char small_[4096];
  std::unique_ptr<char[]> big_;  // only once a line runs past a block
  char* buf_ = small_;
  std::size_t size_ = sizeof small_;
  std::size_t at_ = 0, len_ = 0;
  off_t offset_ = 0;  // of the byte after the block
  bool ended_ = false;
  int error_ = 0;
};

}  // namespace

std::unique_ptr<InFile> posix_disk::OpenBlockReader(int fd, bool sparse) {
  return std::make_unique<FdFile>(fd, sparse);
}
