// The notes of the tunes: a tone of some frequency for some time, on the PC
// speaker, through ALSA or into a WAV file; with none of them a tune takes
// no time. VORLAN_SOUND chooses the device when the terminal starts.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Waits that many real milliseconds: true when the time has passed, false
// when a key typed on the terminal cut it short (the note stops there). A
// signal that ends the run cuts the wait short and throws RunEnd.
using SoundWait = std::function<bool(double ms)>;
bool WaitRealTime(double ms);

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // Sounds hz for a note of ms milliseconds and returns after wait_ms real
  // milliseconds (the note's length times the wait scale). False when the
  // device has failed; the wait has then passed all the same. The tone is
  // off again when this returns or throws.
  virtual bool Play(unsigned hz, unsigned ms, double wait_ms) = 0;
  // "speaker", "alsa", "wav" or "off".
  virtual std::string_view Kind() const = 0;
};

// No sound: a note takes no time.
std::unique_ptr<SoundDevice> OpenSilence();

// The PC speaker: an input device that offers tones, else the Linux
// console's own when the program runs on one. Null when neither may be used.
std::unique_ptr<SoundDevice> OpenSpeaker(SoundWait wait = WaitRealTime);
// A speaker on an input device that is already open; takes the descriptor.
std::unique_ptr<SoundDevice> SpeakerOnInputDevice(int fd, SoundWait wait = WaitRealTime);

// A square wave through an ALSA playback device; null when the program was
// built without ALSA or the device does not open. local_config, when not
// empty, is ALSA configuration text in which pcm_name is defined.
bool AlsaBuiltIn();
std::unique_ptr<SoundDevice> OpenAlsa(const std::string& pcm_name = "default",
                                      const std::string& local_config = "",
                                      SoundWait wait = WaitRealTime);

// A square wave written to a WAV file (mono, 8-bit, kWavRate samples a
// second), every note at its full length whatever the wait, the header
// brought up to date after each note. Null when the file cannot be created.
inline constexpr unsigned kWavRate = 22050;
std::unique_ptr<SoundDevice> OpenWav(const std::string& path, SoundWait wait = WaitRealTime);

// How ChooseSound opens the speaker and the sound card; each gives null
// when its device is not there.
struct SoundOpeners {
  using Opener = std::function<std::unique_ptr<SoundDevice>(const SoundWait& wait)>;
  Opener speaker = [](const SoundWait& wait) { return OpenSpeaker(wait); };
  Opener alsa = [](const SoundWait& wait) { return OpenAlsa("default", "", wait); };
};

// The device that a VORLAN_SOUND value names: "speaker", "alsa", "wav:PATH",
// "off", or "auto" (also for an empty or unknown value): the speaker when
// it may be used, else ALSA when a device opens, else silence (no wait). A device
// that is not there gives silence. With a wait scale of 0 no note is heard
// at all, so only a WAV file is opened then.
std::unique_ptr<SoundDevice> ChooseSound(std::string_view choice, double scale,
                                         const SoundWait& wait = WaitRealTime,
                                         const SoundOpeners& open = {});

// What the terminal plays its notes on: the chosen device until it fails,
// silence (no wait) from then on.
class Sound {
 public:
  Sound(std::unique_ptr<SoundDevice> device, double scale);
  // Without hold, the note takes no time: a WAV file still gets it whole,
  // a speaker or a sound card plays nothing.
  void Tone(unsigned hz, unsigned ms, bool hold = true);
  std::string_view Kind() const { return device_->Kind(); }

 private:
  std::unique_ptr<SoundDevice> device_;
  double scale_;
};
