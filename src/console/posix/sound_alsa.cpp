// Notes as a square wave on an ALSA playback device. The device is opened
// non-blocking and fed a period at a time; between periods the program
// sleeps, so a long note costs next to no processor time.
#include "console/sound.h"

#ifdef VORLAN_HAVE_ALSA

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

namespace {

constexpr unsigned kRate = 44100;
constexpr unsigned kLatencyUs = 200000;
constexpr std::int16_t kLevel = 6000;  // well below full scale: a square wave is loud

// ALSA reports its troubles on standard error; choosing a device prints nothing.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

// libasound is loaded at the first note, so that a run without sound does
// not pay for loading it at start.
struct AlsaLib {
  decltype(&::snd_config_delete) snd_config_delete;
  decltype(&::snd_config_load) snd_config_load;
  decltype(&::snd_config_top) snd_config_top;
  decltype(&::snd_input_buffer_open) snd_input_buffer_open;
  decltype(&::snd_input_close) snd_input_close;
  decltype(&::snd_lib_error_set_handler) snd_lib_error_set_handler;
  decltype(&::snd_pcm_avail_update) snd_pcm_avail_update;
  decltype(&::snd_pcm_close) snd_pcm_close;
  decltype(&::snd_pcm_delay) snd_pcm_delay;
  decltype(&::snd_pcm_drop) snd_pcm_drop;
  decltype(&::snd_pcm_get_params) snd_pcm_get_params;
  decltype(&::snd_pcm_open) snd_pcm_open;
  decltype(&::snd_pcm_open_lconf) snd_pcm_open_lconf;
  decltype(&::snd_pcm_prepare) snd_pcm_prepare;
  decltype(&::snd_pcm_recover) snd_pcm_recover;
  decltype(&::snd_pcm_set_params) snd_pcm_set_params;
  decltype(&::snd_pcm_start) snd_pcm_start;
  decltype(&::snd_pcm_state) snd_pcm_state;
  decltype(&::snd_pcm_writei) snd_pcm_writei;
};

std::optional<AlsaLib> LoadAlsa() {
  void* handle = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return std::nullopt;
  AlsaLib lib{};
  bool complete = true;
  auto load = [&](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(handle, name));
    complete = complete && fn;
  };
  load(lib.snd_config_delete, "snd_config_delete");
  load(lib.snd_config_load, "snd_config_load");
  load(lib.snd_config_top, "snd_config_top");
  load(lib.snd_input_buffer_open, "snd_input_buffer_open");
  load(lib.snd_input_close, "snd_input_close");
  load(lib.snd_lib_error_set_handler, "snd_lib_error_set_handler");
  load(lib.snd_pcm_avail_update, "snd_pcm_avail_update");
  load(lib.snd_pcm_close, "snd_pcm_close");
  load(lib.snd_pcm_delay, "snd_pcm_delay");
  load(lib.snd_pcm_drop, "snd_pcm_drop");
  load(lib.snd_pcm_get_params, "snd_pcm_get_params");
  load(lib.snd_pcm_open, "snd_pcm_open");
  load(lib.snd_pcm_open_lconf, "snd_pcm_open_lconf");
  load(lib.snd_pcm_prepare, "snd_pcm_prepare");
  load(lib.snd_pcm_recover, "snd_pcm_recover");
  load(lib.snd_pcm_set_params, "snd_pcm_set_params");
  load(lib.snd_pcm_start, "snd_pcm_start");
  load(lib.snd_pcm_state, "snd_pcm_state");
  load(lib.snd_pcm_writei, "snd_pcm_writei");
  if (!complete) {
    ::dlclose(handle);
    return std::nullopt;
  }
  return lib;  // the library stays loaded for the rest of the run
}

// Loaded once; null when the library is missing.
const AlsaLib* Alsa() {
  static const std::optional<AlsaLib> lib = LoadAlsa();
  return lib ? &*lib : nullptr;
}

class AlsaPcm : public SoundDevice {
 public:
  AlsaPcm(const AlsaLib& alsa, snd_pcm_t* pcm, SoundWait wait)
      : alsa_(alsa), pcm_(pcm), wait_(std::move(wait)) {}
  ~AlsaPcm() override { alsa_.snd_pcm_close(pcm_); }
  AlsaPcm(const AlsaPcm&) = delete;
  AlsaPcm& operator=(const AlsaPcm&) = delete;

  bool Setup() {
    if (alsa_.snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate,
                                 1, kLatencyUs) < 0)
      return false;
    snd_pcm_uframes_t buffer = 0, period = 0;
    if (alsa_.snd_pcm_get_params(pcm_, &buffer, &period) < 0 || buffer == 0 || period == 0)
      return false;
    period_ = static_cast<std::int64_t>(std::min(period, buffer));
    samples_.resize(static_cast<std::size_t>(period_));
    return true;
  }

  bool Play(unsigned hz, unsigned, double wait_ms) override {
    // A wait scaled to nothing sends nothing to the device.
    if (!(wait_ms > 0)) {
      wait_(wait_ms);
      return true;
    }
    std::int64_t total = std::llround(wait_ms * kRate / 1000);
    // However the note ends early (a signal's RunEnd), the device goes quiet at once.
    struct Drop {
      const AlsaLib& alsa;
      snd_pcm_t* pcm;
      bool done = false;
      ~Drop() {
        if (!done) {
          alsa.snd_pcm_drop(pcm);
          alsa.snd_pcm_prepare(pcm);
        }
      }
    } drop{alsa_, pcm_};
    auto start = std::chrono::steady_clock::now();
    cut_ = false;
    if (!Feed(hz, total)) {
      drop.done = true;  // Fail has dropped it already
      return false;
    }
    // A device that takes samples faster than it plays them (a null or file
    // device) must not shorten the wait: hold until the note's time is up,
    // less the period still queued.
    std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    double rest = wait_ms - Ms(period_) - spent.count();
    // A note cut short by a key: what is queued is dropped, quiet at once.
    if (cut_ || (rest > 0 && !wait_(rest))) return true;
    drop.done = true;
    return true;
  }
  std::string_view Kind() const override { return "alsa"; }

 private:
  static double Ms(std::int64_t frames) { return static_cast<double>(frames) * 1000 / kRate; }

  void Start() {
    if (alsa_.snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) alsa_.snd_pcm_start(pcm_);
  }

  // A device that stops taking samples: the rest of the note is waited out
  // in silence, and the device is given up.
  bool Fail(std::int64_t left) {
    alsa_.snd_pcm_drop(pcm_);
    wait_(Ms(left));
    return false;
  }

  bool Feed(unsigned hz, std::int64_t total) {
    std::int64_t done = 0;
    double waited = 0, allowed = Ms(total) + 2000;  // a stalled device must not hold the run
    auto Sleep = [&](std::int64_t frames) {
      double ms = std::max(1.0, Ms(frames));
      waited += ms;
      if (!wait_(ms)) cut_ = true;
    };
    while (done < total) {
      if (cut_) return true;
      if (waited > allowed) return Fail(total - done);
      snd_pcm_sframes_t avail = alsa_.snd_pcm_avail_update(pcm_);
      if (avail < 0) {
        if (alsa_.snd_pcm_recover(pcm_, static_cast<int>(avail), 1) < 0) return Fail(total - done);
        continue;
      }
      std::int64_t want = std::min(period_, total - done);
      if (avail < want) {
        Start();
        Sleep(want - avail);
        continue;
      }
      std::int64_t count = std::min<std::int64_t>({avail, total - done, period_});
      for (std::int64_t i = 0; i < count; ++i) {
        auto at = static_cast<std::uint64_t>(done + i);
        bool high = (at * 2 * hz / kRate) % 2 == 0;
        samples_[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(hz == 0 ? 0
                                                                          : high  ? kLevel
                                                                                  : -kLevel);
      }
      snd_pcm_sframes_t wrote =
          alsa_.snd_pcm_writei(pcm_, samples_.data(), static_cast<snd_pcm_uframes_t>(count));
      if (wrote == -EAGAIN) {
        Start();
        Sleep(period_);
        continue;
      }
      if (wrote < 0) {
        if (alsa_.snd_pcm_recover(pcm_, static_cast<int>(wrote), 1) < 0) return Fail(total - done);
        continue;
      }
      done += wrote;
    }
    Start();
    // Hold until about one period is left to play, so that the next note
    // follows without a gap and the wait matches the note.
    for (;;) {
      if (cut_) return true;
      if (waited > allowed) return Fail(0);
      snd_pcm_sframes_t delay = 0;
      if (alsa_.snd_pcm_delay(pcm_, &delay) < 0 || delay <= period_) break;
      Sleep(delay - period_);
    }
    return true;
  }

  const AlsaLib& alsa_;
  snd_pcm_t* pcm_;
  SoundWait wait_;
  bool cut_ = false;  // a wait of the note came back early
  std::int64_t period_ = 0;
  std::vector<std::int16_t> samples_;
};

}  // namespace

bool AlsaBuiltIn() {
  return true;
}

std::unique_ptr<SoundDevice> OpenAlsa(const std::string& pcm_name, const std::string& local_config,
                                      SoundWait wait) {
  const AlsaLib* alsa = Alsa();
  if (!alsa) return nullptr;
  alsa->snd_lib_error_set_handler(Quiet);
  snd_pcm_t* pcm = nullptr;
  int err;
  if (local_config.empty()) {
    err = alsa->snd_pcm_open(&pcm, pcm_name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  } else {
    snd_config_t* top = nullptr;
    if (alsa->snd_config_top(&top) < 0) return nullptr;
    snd_input_t* in = nullptr;
    err = alsa->snd_input_buffer_open(&in, local_config.data(),
                                      static_cast<ssize_t>(local_config.size()));
    if (err >= 0) {
      err = alsa->snd_config_load(top, in);
      alsa->snd_input_close(in);
    }
    if (err >= 0)
      err = alsa->snd_pcm_open_lconf(&pcm, pcm_name.c_str(), SND_PCM_STREAM_PLAYBACK,
                                     SND_PCM_NONBLOCK, top);
    alsa->snd_config_delete(top);
  }
  if (err < 0 || !pcm) return nullptr;
  auto device = std::make_unique<AlsaPcm>(*alsa, pcm, std::move(wait));
  if (!device->Setup()) return nullptr;
  return device;
}

#else  // built without ALSA

bool AlsaBuiltIn() {
  return false;
}

std::unique_ptr<SoundDevice> OpenAlsa(const std::string&, const std::string&, SoundWait) {
  return nullptr;
}

#endif
