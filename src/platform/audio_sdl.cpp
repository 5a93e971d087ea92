// The SDL2 sound back end: one output device per process at 44,100 Hz, s16 stereo, 512 frames a
// period, whose callback renders the mixer of every open sound device and adds them, as a
// sound card mixes the streams of several programs. SDL_AUDIODRIVER=disk writes the same frames
// to a file: with a device of its own per sound device, the second would truncate the file and
// write over what the first writes.
#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/audio_output.h"

namespace platform::audio {

namespace {

constexpr u16 kPeriodFrames = 512;

// The process's one SDL output and the mixers it renders. The list changes only while the
// device's callback is locked out (SDL_LockAudioDevice), so the callback reads it unguarded;
// opening and closing are serialised by their own lock, never held inside the callback.
class SharedStream {
 public:
  bool Attach(const std::shared_ptr<Mixer>& mixer) {
    std::lock_guard hold(openLock_);
    if (device_ == 0 && !OpenDevice()) return false;
    SDL_LockAudioDevice(device_);
    mixers_.push_back(mixer);
    SDL_UnlockAudioDevice(device_);
    return true;
  }
  void Detach(const Mixer* mixer) {
    std::lock_guard hold(openLock_);
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    std::erase_if(mixers_, [&](const std::shared_ptr<Mixer>& held) { return held.get() == mixer; });
    const bool last = mixers_.empty();
    SDL_UnlockAudioDevice(device_);
    if (!last) return;
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  bool OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = int(kMixRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = u8(kMixChannels);
    wanted.samples = kPeriodFrames;
    wanted.callback = &SharedStream::Fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  static void Fill(void* self, Uint8* stream, int length) {
    auto* shared = static_cast<SharedStream*>(self);
    auto* out = reinterpret_cast<i16*>(stream);
    const u32 frames = u32(length) / (kMixChannels * 2);
    const size_t samples = size_t(frames) * kMixChannels;
    std::fill_n(out, samples, i16(0));
    if (shared->mixers_.size() == 1) {
      shared->mixers_.front()->Mix(out, frames);
      return;
    }
    shared->sum_.assign(samples, 0);
    shared->part_.resize(samples);
    for (const std::shared_ptr<Mixer>& mixer : shared->mixers_) {
      mixer->Mix(shared->part_.data(), frames);
      for (size_t i = 0; i < samples; ++i) shared->sum_[i] += shared->part_[i];
    }
    for (size_t i = 0; i < samples; ++i) out[i] = i16(std::clamp(shared->sum_[i], -32768, 32767));
  }

  std::mutex openLock_;
  SDL_AudioDeviceID device_ = 0;
  std::vector<std::shared_ptr<Mixer>> mixers_;
  // The callback's own scratch: only the callback touches it.
  std::vector<i32> sum_;
  std::vector<i16> part_;
};

SharedStream& Stream() {
  static SharedStream* stream = new SharedStream;  // outlives every device closed at exit
  return *stream;
}

class SdlOutput final : public Output {
 public:
  ~SdlOutput() override { Close(); }
  const char* Description() const override { return "SDL2 audio output"; }
  const char* Module() const override { return "sdl2"; }
  bool Open(std::shared_ptr<Mixer> openedMixer) override {
    if (mixer) return true;
    if (!Stream().Attach(openedMixer)) return false;
    mixer = std::move(openedMixer);
    return true;
  }
  void Close() override {
    if (mixer) Stream().Detach(mixer.get());
    mixer.reset();
  }

 private:
  std::shared_ptr<Mixer> mixer;
};

}  // namespace

std::unique_ptr<Output> MakeSdlOutput() { return std::make_unique<SdlOutput>(); }

}  // namespace platform::audio
