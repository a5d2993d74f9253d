#include "console/sound.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/run_end.h"
#include "support/test.h"

namespace fs = std::filesystem;

namespace {

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The samples of a WAV file as this program writes it, after checking that
// its header describes the file exactly.
std::vector<int> WavSamples(const std::string& path) {
  std::string b = Slurp(path);
  EXPECT_GE(b.size(), 44u);
  if (b.size() < 44) return {};
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le(b, 16, 4), 16u);
  EXPECT_EQ(Le(b, 20, 2), 1u);  // PCM
  EXPECT_EQ(Le(b, 22, 2), 1u);  // mono
  EXPECT_EQ(Le(b, 24, 4), kWavRate);
  EXPECT_EQ(Le(b, 28, 4), kWavRate);
  EXPECT_EQ(Le(b, 32, 2), 1u);
  EXPECT_EQ(Le(b, 34, 2), 8u);
  EXPECT_EQ(b.substr(36, 4), "data");
  std::uint32_t data = Le(b, 40, 4);
  EXPECT_EQ(Le(b, 4, 4), 36 + data);
  EXPECT_EQ(b.size(), 44 + data) << "the header must describe every note written";
  std::vector<int> samples;
  for (std::size_t i = 44; i < b.size(); ++i)
    samples.push_back(static_cast<unsigned char>(b[i]) - 128);
  return samples;
}

// The frequency of a square wave in samples [from, to): rising edges counted
// over the span they cover. 0 for a flat line.
double Frequency(const std::vector<int>& s, std::size_t from, std::size_t to, unsigned rate) {
  std::vector<std::size_t> edges;
  for (std::size_t i = from + 1; i < to && i < s.size(); ++i)
    if (s[i - 1] <= 0 && s[i] > 0) edges.push_back(i);
  if (edges.size() < 2) return 0;
  return static_cast<double>(edges.size() - 1) * rate /
         static_cast<double>(edges.back() - edges.front());
}

struct Waits {
  std::vector<double> ms;
  SoundWait Recorder() {
    return [this](double w) {
      ms.push_back(w);
      return true;
    };
  }
};

TEST(SoundWavTest, EveryNoteFullLengthAtItsFrequencyWhateverTheWait) {
  TempFolder dir("sound");
  Waits waits;
  auto wav = OpenWav(dir / "out.wav", waits.Recorder());
  ASSERT_NE(wav, nullptr);
  EXPECT_EQ(wav->Kind(), "wav");
  EXPECT_TRUE(WavSamples(dir / "out.wav").empty()) << "a valid, empty file before any note";

  struct Note {
    unsigned hz, ms;
    double wait;
  } notes[] = {{196, 4000, 0}, {392, 1000, 250}, {267, 2000, 2000}, {0, 100, 0}, {330, 21, 0}};
  std::size_t at = 0;
  for (const Note& n : notes) {
    EXPECT_TRUE(wav->Play(n.hz, n.ms, n.wait));
    std::vector<int> s = WavSamples(dir / "out.wav");
    std::size_t count = static_cast<std::size_t>(kWavRate) * n.ms / 1000 & ~std::size_t{1};
    ASSERT_EQ(s.size(), at + count) << n.hz << " Hz for " << n.ms << " ms";
    if (n.hz == 0) {
      for (std::size_t i = at; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << "a rest is silence";
    } else if (n.ms >= 1000) {
      EXPECT_NEAR(Frequency(s, at, s.size(), kWavRate), n.hz, n.hz * 0.01);
    }
    at = s.size();
  }
  std::vector<double> expected;
  for (const Note& n : notes) expected.push_back(n.wait);
  EXPECT_EQ(waits.ms, expected) << "the file holds whole notes; the wait is the scaled one";
}

TEST(SoundWavTest, AFileThatCannotBeCreatedGivesSilence) {
  TempFolder dir("sound");
  fs::create_directory(dir / "taken.wav");
  EXPECT_EQ(OpenWav(dir / "taken.wav"), nullptr);
  EXPECT_EQ(ChooseSound("wav:" + (dir / "taken.wav").string(), 1)->Kind(), "off");
  EXPECT_EQ(ChooseSound("wav:" + (dir / "missing/x.wav").string(), 1)->Kind(), "off");
}

// In a child, so that the file size limit binds nothing else: the first note
// fits, the second does not. Exit code bits: 1 the first note failed, 2 the
// second was reported as played, 4 a wait went missing, 8 the third note
// still reached the file.
TEST(SoundWavTest, AWriteFailureMidRunFallsBackToSilence) {
  TempFolder dir("sound");
  std::string path = dir / "out.wav";
  std::size_t first = static_cast<std::size_t>(kWavRate) * 1000 / 1000;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
    rlimit limit{44 + first + 1000, 44 + first + 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int code = 0;
    Waits waits;
    auto device = OpenWav(path, waits.Recorder());
    if (!device || !device->Play(196, 1000, 10)) code |= 1;
    if (device && device->Play(262, 4000, 20)) code |= 2;
    if (waits.ms != std::vector<double>{10, 20}) code |= 4;
    // The same through the terminal's sound, which then goes silent.
    Sound sound(OpenWav(path, waits.Recorder()), 0.5);
    sound.Tone(196, 100);
    sound.Tone(262, 4000);
    sound.Tone(330, 100);
    if (sound.Kind() != "off") code |= 8;
    // The note the file no longer took, and the one after it, take no time.
    if (waits.ms != std::vector<double>{10, 20, 50, 2000}) code |= 4;
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // What was written whole is still a readable file.
  std::vector<int> s = WavSamples(path);
  EXPECT_EQ(s.size(), static_cast<std::size_t>(kWavRate) * 100 / 1000 & ~std::size_t{1});
}

// A device that plays until it is told to fail.
struct FlakyDevice : SoundDevice {
  explicit FlakyDevice(int fail_at, std::vector<std::pair<unsigned, double>>& log)
      : fail_at(fail_at), log(log) {}
  bool Play(unsigned hz, unsigned, double wait_ms) override {
    log.emplace_back(hz, wait_ms);
    return static_cast<int>(log.size()) != fail_at;
  }
  std::string_view Kind() const override { return "flaky"; }
  int fail_at;
  std::vector<std::pair<unsigned, double>>& log;
};

TEST(SoundTest, ScalesTheWaitAndDropsAFailedDevice) {
  std::vector<std::pair<unsigned, double>> played;
  Sound sound(std::make_unique<FlakyDevice>(2, played), 0.25);
  for (unsigned hz : {196u, 262u, 330u, 392u}) sound.Tone(hz, 4000);
  EXPECT_EQ(played, (std::vector<std::pair<unsigned, double>>{{196, 1000}, {262, 1000}}))
      << "the rest of the tune is silence";
  EXPECT_EQ(sound.Kind(), "off");
}

// With no device to play it (none there, sound off, the device failed) a
// tune takes no time at all, at any wait scale.
TEST(SoundTest, ATuneThatNoDevicePlaysTakesNoTime) {
  Waits waits;
  SoundOpeners none{[](const SoundWait&) { return std::unique_ptr<SoundDevice>(); },
                    [](const SoundWait&) { return std::unique_ptr<SoundDevice>(); }};
  for (const char* choice : {"auto", "off", "speaker", "alsa", "wav:"}) {
    Sound sound(ChooseSound(choice, 1, waits.Recorder(), none), 1);
    for (unsigned hz : {196u, 262u, 330u}) sound.Tone(hz, 4000);
    EXPECT_EQ(sound.Kind(), "off") << choice;
  }
  Sound unset(nullptr, 1);
  unset.Tone(440, 30000);
  EXPECT_EQ(waits.ms, std::vector<double>{});
}

// The tone values written to a speaker's input device, in order.
std::vector<int> SpeakerTones(const std::string& path) {
  std::string b = Slurp(path);
  std::vector<int> tones;
  for (std::size_t at = 0; at + sizeof(input_event) <= b.size(); at += sizeof(input_event)) {
    input_event ev{};
    b.copy(reinterpret_cast<char*>(&ev), sizeof ev, at);
    EXPECT_EQ(ev.type, EV_SND);
    EXPECT_EQ(ev.code, SND_TONE);
    tones.push_back(ev.value);
  }
  return tones;
}

TEST(SoundSpeakerTest, TheToneIsSwitchedOffWhateverEndsTheNote) {
  struct Case {
    const char* what;
    unsigned hz;
    double wait;
    bool signal;  // the wait ends through a signal's RunEnd
    std::vector<int> tones;
  } cases[] = {
      {"a note", 392, 4000, false, {392, 0}},
      {"a signal during the note", 196, 21000, true, {196, 0}},
      {"no time to sound: not even a click", 262, 0, false, {}},
      {"a rest", 0, 500, false, {}},
  };
  for (const Case& c : cases) {
    TempFolder dir("sound");
    std::string path = dir / "speaker";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    std::vector<double> waits;
    auto speaker = SpeakerOnInputDevice(fd, [&](double ms) {
      waits.push_back(ms);
      if (c.signal) throw RunEnd::Exit(130);
      return true;
    });
    EXPECT_EQ(speaker->Kind(), "speaker");
    if (c.signal) {
      EXPECT_THROW(speaker->Play(c.hz, 1000, c.wait), RunEnd) << c.what;
    } else {
      EXPECT_TRUE(speaker->Play(c.hz, 1000, c.wait)) << c.what;
    }
    EXPECT_EQ(waits, std::vector<double>{c.wait}) << c.what;
    EXPECT_EQ(SpeakerTones(path), c.tones) << c.what;
    speaker.reset();  // closing switches it off once more
    std::vector<int> tones = SpeakerTones(path);
    ASSERT_FALSE(tones.empty());
    EXPECT_EQ(tones.back(), 0) << c.what;
  }
}

TEST(SoundSpeakerTest, ARefusedToneStillWaitsAndReportsTheFailure) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);  // writing to a pipe nobody reads fails
  ::signal(SIGPIPE, SIG_IGN);
  std::vector<double> waits;
  auto speaker = SpeakerOnInputDevice(fds[1], [&](double ms) {
    waits.push_back(ms);
    return true;
  });
  EXPECT_FALSE(speaker->Play(330, 4000, 4000));
  EXPECT_EQ(waits, std::vector<double>{4000});
}

TEST(SoundAlsaTest, SquareWaveOfTheScaledLengthThroughTheDevice) {
  if (!AlsaBuiltIn()) GTEST_SKIP() << "built without ALSA";
  TempFolder dir("sound");
  std::string raw = dir / "out.raw";
  // A device that takes samples as fast as they come and keeps them in a file.
  std::string config =
      "pcm.capture { type file slave.pcm { type null } file \"" + raw + "\" format raw }";
  std::vector<double> waits;
  {
    auto alsa = OpenAlsa("capture", config, [&](double ms) {
      waits.push_back(ms);
      return true;
    });
    ASSERT_NE(alsa, nullptr);
    EXPECT_EQ(alsa->Kind(), "alsa");
    EXPECT_TRUE(alsa->Play(196, 4000, 1000));
    EXPECT_TRUE(alsa->Play(392, 4000, 0)) << "a wait scaled to nothing plays nothing";
    EXPECT_TRUE(alsa->Play(330, 2000, 500));
  }
  std::string b = Slurp(raw);
  std::vector<int> s;
  for (std::size_t at = 0; at + 1 < b.size(); at += 2)
    s.push_back(static_cast<std::int16_t>(Le(b, at, 2)));
  // The device takes samples at once; the waits make up the notes' time,
  // less what stays queued at the end of each.
  double waited = 0;
  for (double ms : waits) waited += ms;
  EXPECT_LE(waited, 1500);
  EXPECT_GE(waited, 1000);
  const unsigned rate = 44100;
  ASSERT_EQ(s.size(), rate + rate / 2);
  EXPECT_NEAR(Frequency(s, 0, rate, rate), 196, 196 * 0.01);
  EXPECT_NEAR(Frequency(s, rate, s.size(), rate), 330, 330 * 0.01);
}

// A note cut short by a key that is waiting: no time passes, but a WAV file
// still gets the note whole, so the file is the same whatever was typed.
TEST(SoundTest, ANoteWithoutHoldTakesNoTimeButTheWavFileGetsItWhole) {
  TempFolder dir;
  std::string path = dir / "out.wav";
  Waits waits;
  Sound sound(OpenWav(path, waits.Recorder()), 1.0);
  sound.Tone(440, 1000, false);
  sound.Tone(440, 1000);
  EXPECT_EQ(waits.ms, (std::vector<double>{0, 1000}));
  std::string b = Slurp(path);
  EXPECT_EQ(b.size(), 44u + 2 * kWavRate);
  EXPECT_EQ(sound.Kind(), "wav");
}

TEST(SoundAlsaTest, NoDeviceNoAlsa) {
  EXPECT_EQ(OpenAlsa("no-such-device-here"), nullptr);
}

TEST(SoundTest, ChoosingTheDevice) {
  TempFolder dir("sound");
  struct Case {
    std::string choice;
    double scale;
    const char* kind;
  } cases[] = {
      {"off", 1, "off"},
      {"wav:" + (dir / "a.wav").string(), 0, "wav"},  // the file is written even when nothing waits
      {"wav:" + (dir / "b.wav").string(), 1, "wav"},
      {"wav:", 1, "off"},
      // With nothing to wait, nothing is sounded and no device is opened.
      {"auto", 0, "off"},
      {"speaker", 0, "off"},
      {"alsa", 0, "off"},
      {"", 0, "off"},
      {"no such device", 0, "off"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseSound(c.choice, c.scale)->Kind(), c.kind) << c.choice;
  EXPECT_TRUE(fs::exists(dir / "a.wav"));
}

// A device that only has a kind.
class Named : public SoundDevice {
 public:
  explicit Named(std::string_view kind) : kind_(kind) {}
  bool Play(unsigned, unsigned, double) override { return true; }
  std::string_view Kind() const override { return kind_; }

 private:
  std::string_view kind_;
};

TEST(SoundTest, ChoosingFallsBackToWhatIsThere) {
  // Stand-ins for a speaker and a sound card, each there or not; "tried"
  // lists the devices asked to open, S the speaker and A the sound card.
  struct Case {
    const char* choice;
    double scale;
    bool speaker, alsa;
    const char* kind;
    const char* tried;
  } cases[] = {
      {"auto", 1, true, true, "speaker", "S"},
      {"auto", 1, false, true, "alsa", "SA"},
      {"auto", 1, false, false, "off", "SA"},
      {"", 1, false, true, "alsa", "SA"},
      {"no such device", 1, true, false, "speaker", "S"},
      {"speaker", 1, true, true, "speaker", "S"},
      {"speaker", 1, false, true, "off", "S"},  // no other device instead
      {"alsa", 1, true, true, "alsa", "A"},
      {"alsa", 1, true, false, "off", "A"},
      {"off", 1, true, true, "off", ""},
      // With nothing to hear, nothing is opened.
      {"auto", 0, true, true, "off", ""},
      {"speaker", 0, true, true, "off", ""},
      {"alsa", 0, true, true, "off", ""},
  };
  for (const Case& c : cases) {
    std::string tried;
    SoundOpeners open;
    open.speaker = [&](const SoundWait&) -> std::unique_ptr<SoundDevice> {
      tried += 'S';
      return c.speaker ? std::make_unique<Named>("speaker") : nullptr;
    };
    open.alsa = [&](const SoundWait&) -> std::unique_ptr<SoundDevice> {
      tried += 'A';
      return c.alsa ? std::make_unique<Named>("alsa") : nullptr;
    };
    std::unique_ptr<SoundDevice> device = ChooseSound(c.choice, c.scale, WaitRealTime, open);
    ASSERT_NE(device, nullptr) << c.choice;
    EXPECT_EQ(device->Kind(), c.kind) << c.choice << " at scale " << c.scale;
    EXPECT_EQ(tried, c.tried) << c.choice << " at scale " << c.scale;
  }
}

}  // namespace
