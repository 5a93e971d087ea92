// The real voice back end: capture from SDL2's default capture device at 8 kHz mono, playback
// through a looping sound buffer of the sound layer (platform/voice_playback.h).
#include <SDL.h>

#include <algorithm>
#include <deque>
#include <mutex>

#include "platform/voice_codec.h"
#include "platform/voice_devices.h"
#include "platform/voice_playback.h"

namespace platform::voice {

namespace {

// Captures through SDL's audio callback, which appends samples to a queue that Read empties a
// frame at a time; one lock covers the queue. Playback comes from the streaming buffer instead.
// Capture and playback open independently, so either can be null while the other works.
constexpr size_t kMaxCapturedSamples = kVoiceSampleRate;  // a second; older samples go

class SdlCapture final : public CaptureSource {
 public:
  ~SdlCapture() override {
    // Closed before the members go, since the callback uses the queue and the lock.
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    started_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = int(kVoiceSampleRate);
    // Native byte order, so the callback can read its bytes as i16 directly.
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = u16(kFrameSamples);
    wanted.callback = &SdlCapture::Captured;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // The 1 asks for a capture device and the null name for the default one. The final 0 allows no
    // changes, so SDL converts to the wanted format.
    device_ = SDL_OpenAudioDevice(nullptr, 1, &wanted, &obtained, 0);
    if (device_ == 0) return false;
    // SDL opens devices paused; no callback runs until this.
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }
  bool Read(i16* frame) override {
    std::lock_guard guard(lock_);
    // Does not wait: a partial frame stays queued for a later call.
    if (captured_.size() < kFrameSamples) return false;
    std::copy_n(captured_.begin(), kFrameSamples, frame);
    captured_.erase(captured_.begin(), captured_.begin() + kFrameSamples);
    return true;
  }

 private:
  static void Captured(void* self, Uint8* stream, int length) {
    auto* capture = static_cast<SdlCapture*>(self);
    std::lock_guard guard(capture->lock_);
    const auto* samples = reinterpret_cast<const i16*>(stream);
    // length is in bytes: 320 bytes are 160 samples.
    capture->captured_.insert(capture->captured_.end(), samples, samples + length / 2);
    while (capture->captured_.size() > kMaxCapturedSamples) capture->captured_.pop_front();
  }

  std::mutex lock_;
  std::deque<i16> captured_;
  SDL_AudioDeviceID device_ = 0;
  bool started_ = false;
};

}  // namespace

bool SdlCapturePresent() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  const bool present = SDL_GetNumAudioDevices(1) > 0;
  // SDL counts initialisations, so this does not stop a capture already open.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return present;
}

VoiceDevices OpenSdlVoiceDevices() {
  VoiceDevices devices;
  auto capture = std::make_unique<SdlCapture>();
  // A capture that fails to open is destroyed here, undoing what it had started.
  if (capture->Open()) devices.capture = std::move(capture);
  devices.playback = OpenStreamingPlayback();
  return devices;
}

}  // namespace platform::voice
