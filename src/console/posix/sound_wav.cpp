// Notes as a square wave in a WAV file, so that a run's tunes can be heard
// or measured afterwards.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>

#include "console/sound.h"

namespace {

constexpr std::uint8_t kHigh = 0xC0, kLow = 0x40, kRest = 0x80;  // 8-bit samples center on 128
constexpr std::uint32_t kHeaderBytes = 44;

void Put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool WriteAll(int fd, const char* data, std::size_t size, off_t at) {
  while (size > 0) {
    ssize_t n = ::pwrite(fd, data, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
    at += n;
  }
  return true;
}

class WavFile : public SoundDevice {
 public:
  WavFile(int fd, SoundWait wait) : fd_(fd), wait_(std::move(wait)) {}
  ~WavFile() override { ::close(fd_); }
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  bool WriteHeader() const {
    std::string h = "RIFF";
    Put32(h, 36 + data_bytes_);
    h += "WAVEfmt ";
    Put32(h, 16);        // format chunk size
    Put16(h, 1);         // PCM
    Put16(h, 1);         // mono
    Put32(h, kWavRate);  // samples a second
    Put32(h, kWavRate);  // bytes a second
    Put16(h, 1);         // bytes a sample
    Put16(h, 8);         // bits a sample
    h += "data";
    Put32(h, data_bytes_);
    return WriteAll(fd_, h.data(), h.size(), 0);
  }

  bool Play(unsigned hz, unsigned ms, double wait_ms) override {
    bool ok = Append(hz, ms) && WriteHeader();
    // A note cut short leaves the file as it was after the last whole one.
    // A failing truncate leaves nothing more to do (a fortified build
    // refuses a plain cast to void).
    if (!ok) {
      [[maybe_unused]] int err =
          ::ftruncate(fd_, static_cast<off_t>(kHeaderBytes) + static_cast<off_t>(data_bytes_));
    }
    wait_(wait_ms);
    return ok;
  }
  std::string_view Kind() const override { return "wav"; }

 private:
  bool Append(unsigned hz, unsigned ms) {
    // An even count keeps the data chunk free of a pad byte.
    std::uint64_t count = static_cast<std::uint64_t>(kWavRate) * ms / 1000 & ~std::uint64_t{1};
    if (data_bytes_ + count > std::numeric_limits<std::uint32_t>::max() - kHeaderBytes)
      return false;
    std::string block;
    block.reserve(8192);
    off_t at = static_cast<off_t>(kHeaderBytes) + static_cast<off_t>(data_bytes_);
    for (std::uint64_t i = 0; i < count; ++i) {
      // The level flips at every half period; counting from the note's start
      // keeps the average frequency exact.
      bool high = (i * 2 * hz / kWavRate) % 2 == 0;
      block += static_cast<char>(hz == 0 ? kRest : high ? kHigh : kLow);
      if (block.size() == 8192 || i + 1 == count) {
        if (!WriteAll(fd_, block.data(), block.size(), at)) return false;
        at += static_cast<off_t>(block.size());
        block.clear();
      }
    }
    data_bytes_ += static_cast<std::uint32_t>(count);
    return true;
  }

  int fd_;
  SoundWait wait_;
  std::uint32_t data_bytes_ = 0;
};

}  // namespace

std::unique_ptr<SoundDevice> OpenWav(const std::string& path, SoundWait wait) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  auto wav = std::make_unique<WavFile>(fd, std::move(wait));
  if (!wav->WriteHeader()) return nullptr;
  return wav;
}
