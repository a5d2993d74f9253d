// The PC speaker, through the kernel's input device for it or through the
// Linux console's tone ioctl.
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "console/sound.h"

namespace {

// The programmable interval timer's clock, which the console ioctl divides.
constexpr unsigned long kTimerHz = 1193182;

// A note is the tone switched on, the wait, the tone switched off.
class Speaker : public SoundDevice {
 public:
  Speaker(int fd, SoundWait wait) : fd_(fd), wait_(std::move(wait)) {}
  // Each kind switches its tone off in its own destructor, before this.
  ~Speaker() override { ::close(fd_); }
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  bool Play(unsigned hz, unsigned, double wait_ms) override {
    // With no time to sound, a tone would be no more than a click.
    if (hz == 0 || !(wait_ms > 0)) {
      wait_(wait_ms);
      return true;
    }
    if (!Set(hz)) {
      wait_(wait_ms);
      return false;
    }
    // Off again however the wait ends, a signal's RunEnd included.
    struct Off {
      Speaker& speaker;
      bool done = false;
      ~Off() {
        if (!done) speaker.Set(0);
      }
    } off{*this};
    wait_(wait_ms);
    off.done = true;
    return Set(0);
  }
  std::string_view Kind() const override { return "speaker"; }

 protected:
  // Sounds a tone (hz > 0) or silences the speaker (0); false when refused.
  virtual bool Set(unsigned hz) = 0;
  int fd_;

 private:
  SoundWait wait_;
};

class InputSpeaker : public Speaker {
 public:
  using Speaker::Speaker;
  ~InputSpeaker() override { Set(0); }

 protected:
  bool Set(unsigned hz) override {
    input_event ev{};
    ev.type = EV_SND;
    ev.code = SND_TONE;
    ev.value = static_cast<int>(hz > INT_MAX ? INT_MAX : hz);
    for (;;) {
      ssize_t n = ::write(fd_, &ev, sizeof ev);
      if (n < 0 && errno == EINTR) continue;
      return n == static_cast<ssize_t>(sizeof ev);
    }
  }
};

class ConsoleSpeaker : public Speaker {
 public:
  using Speaker::Speaker;
  ~ConsoleSpeaker() override { Set(0); }

 protected:
  bool Set(unsigned hz) override {
    unsigned long count = hz == 0 ? 0 : kTimerHz / hz;
    if (hz != 0 && count == 0) count = 1;
    return ::ioctl(fd_, KIOCSOUND, count) == 0;
  }
};

constexpr std::size_t kLongBits = sizeof(unsigned long) * CHAR_BIT;

bool HasBit(const unsigned long* bits, unsigned bit) {
  return (bits[bit / kLongBits] >> (bit % kLongBits)) & 1UL;
}

bool OffersTone(int fd) {
  unsigned long types[EV_MAX / kLongBits + 1] = {};
  unsigned long sounds[SND_MAX / kLongBits + 1] = {};
  if (::ioctl(fd, EVIOCGBIT(0, sizeof types), types) < 0 || !HasBit(types, EV_SND)) return false;
  if (::ioctl(fd, EVIOCGBIT(EV_SND, sizeof sounds), sounds) < 0) return false;
  return HasBit(sounds, SND_TONE);
}

// The first input device that offers tones and may be written to.
int FindInputSpeaker() {
  DIR* dir = ::opendir("/dev/input");
  if (!dir) return -1;
  int found = -1;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name.rfind("event", 0) != 0) continue;
    int fd = ::open(("/dev/input/" + name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (OffersTone(fd)) {
      found = fd;
      break;
    }
    ::close(fd);
  }
  ::closedir(dir);
  return found;
}

// The program's own terminal when it is a Linux virtual console on which the
// program may sound the tone (switching it off is the test).
int FindConsoleSpeaker() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    char type = 0;
    if (::ioctl(fd, KDGKBTYPE, &type) != 0) continue;
    if (::ioctl(fd, KIOCSOUND, 0UL) != 0) continue;
    int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (own >= 0) return own;
  }
  return -1;
}

}  // namespace

std::unique_ptr<SoundDevice> SpeakerOnInputDevice(int fd, SoundWait wait) {
  return std::make_unique<InputSpeaker>(fd, std::move(wait));
}

std::unique_ptr<SoundDevice> OpenSpeaker(SoundWait wait) {
  if (int fd = FindInputSpeaker(); fd >= 0)
    return std::make_unique<InputSpeaker>(fd, std::move(wait));
  if (int fd = FindConsoleSpeaker(); fd >= 0)
    return std::make_unique<ConsoleSpeaker>(fd, std::move(wait));
  return nullptr;
}
