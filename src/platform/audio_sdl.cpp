// The SDL2 sound back end: one output device at 44,100 Hz, s16 stereo, 512 frames a period,
// whose callback renders the mixer. SDL_AUDIODRIVER=disk writes the same frames to a file.
#include <SDL.h>

#include "platform/audio_output.h"

namespace platform::audio {

namespace {

constexpr u16 kPeriodFrames = 512;

class SdlOutput final : public Output {
 public:
  const char* Description() const override { return "SDL2 audio output"; }
  const char* Module() const override { return "sdl2"; }
  bool Open(std::shared_ptr<Mixer> openedMixer) override {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    started = true;
    mixer = std::move(openedMixer);
    SDL_AudioSpec wanted{};
    wanted.freq = int(kMixRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = u8(kMixChannels);
    wanted.samples = kPeriodFrames;
    wanted.callback = &SdlOutput::Fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
      Close();
      return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
  }
  void Close() override {
    if (device != 0) SDL_CloseAudioDevice(device);  // waits for a running callback
    device = 0;
    mixer.reset();
    if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    started = false;
  }

 private:
  static void Fill(void* self, Uint8* stream, int length) {
    auto* output = static_cast<SdlOutput*>(self);
    output->mixer->Mix(reinterpret_cast<i16*>(stream), u32(length) / (kMixChannels * 2));
  }

  std::shared_ptr<Mixer> mixer;
  SDL_AudioDeviceID device = 0;
  bool started = false;
};

}  // namespace

std::unique_ptr<Output> MakeSdlOutput() { return std::make_unique<SdlOutput>(); }

}  // namespace platform::audio
