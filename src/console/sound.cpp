/*
 * Picks the device that notes are played on and falls back to silence when none opens or one
 * fails. ChooseSound gives its caller a device, never null, and Sound sends it each note with the
 * scaled wait. Silence spends that wait too, so a tune keeps its pace.
 */
#include "console/sound.h"

#include "console/signals.h"

bool WaitRealTime(double ms) {
  // Typed input does not end this wait: it returns true or throws RunEnd.
  return Wait(ms);
}

namespace {

class Silence : public SoundDevice {
 public:
  explicit Silence(SoundWait wait) : wait_(std::move(wait)) {}
  bool Play(unsigned, unsigned, double wait_ms) override {
    wait_(wait_ms);
    return true;
  }
  std::string_view Kind() const override { return "off"; }

 private:
  SoundWait wait_;
};

}  // namespace

std::unique_ptr<SoundDevice> OpenSilence(SoundWait wait) {
  return std::make_unique<Silence>(std::move(wait));
}

std::unique_ptr<SoundDevice> ChooseSound(std::string_view choice, double scale,
                                         const SoundWait& wait, const SoundOpeners& open) {
  std::unique_ptr<SoundDevice> device;
  // Tested before the scale, so a WAV file is written even at scale 0.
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
  return device ? std::move(device) : OpenSilence(wait);
}

Sound::Sound(std::unique_ptr<SoundDevice> device, double scale, SoundWait wait)
    : device_(std::move(device)), scale_(scale), wait_(std::move(wait)) {
  // Reads the member, since the parameter has been moved from.
  if (!device_) device_ = OpenSilence(wait_);
}

// At scale 0.25 a held note of 4000 ms waits 1000. A failing Play has already waited, so the note
// is not repeated.
void Sound::Tone(unsigned hz, unsigned ms, bool hold) {
  // A device that fails is not tried again; the tune goes on as silence.
  if (!device_->Play(hz, ms, hold ? ms * scale_ : 0)) device_ = OpenSilence(wait_);
}
