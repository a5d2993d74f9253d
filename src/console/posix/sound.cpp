#include "console/sound.h"

#include "console/signals.h"

bool WaitRealTime(double ms) {
  return Wait(ms);
}

namespace {

// No device plays the tune: it takes no time, and the player is not kept
// before a blank screen for a tune nobody hears.
class Silence : public SoundDevice {
 public:
  bool Play(unsigned, unsigned, double) override { return true; }
  std::string_view Kind() const override { return "off"; }
};

}  // namespace

std::unique_ptr<SoundDevice> OpenSilence() {
  return std::make_unique<Silence>();
}

std::unique_ptr<SoundDevice> ChooseSound(std::string_view choice, double scale,
                                         const SoundWait& wait, const SoundOpeners& open) {
  std::unique_ptr<SoundDevice> device;
  if (choice.substr(0, 4) == "wav:") {
    std::string path(choice.substr(4));
    if (!path.empty()) device = OpenWav(path, wait);
  } else if (choice == "off" || !(scale > 0)) {
    // nothing to hear
  } else if (choice == "speaker") {
    device = open.speaker(wait);
  } else if (choice == "alsa") {
    device = open.alsa(wait);
  } else {
    device = open.speaker(wait);
    if (!device) device = open.alsa(wait);
  }
  return device ? std::move(device) : OpenSilence();
}

Sound::Sound(std::unique_ptr<SoundDevice> device, double scale)
    : device_(std::move(device)), scale_(scale) {
  if (!device_) device_ = OpenSilence();
}

void Sound::Tone(unsigned hz, unsigned ms, bool hold) {
  // A device that fails is not tried again; the tune goes on as silence.
  if (!device_->Play(hz, ms, hold ? ms * scale_ : 0)) device_ = OpenSilence();
}
