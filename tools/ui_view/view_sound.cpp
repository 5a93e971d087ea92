// Starting and stopping the viewer's sound engine.
#include "ui_view/view_sound.h"

#include "audio/music_stream.h"
#include "audio/sound_engine.h"
#include "audio/sound_services.h"

namespace ui_view {

namespace {

// Registers the sound services, then probes the device and starts the engine at one shared rate,
// giving up at the first failure; streams are enabled only once the engine runs.
constexpr u32 kViewSoundRate = 44100;
constexpr u32 kNormalPriority = 2;

}  // namespace

bool StartViewSound(platform::WindowHandle window) {
  RegisterMusicStreamService();
  RegisterPlaySoundServices();
  if (ProbeSoundDevice(window, kNormalPriority, kViewSoundRate) == 0) return false;
  if (StartSound(kViewSoundRate, 0) == 0) return false;
  SetStreamEnabled(1);
  return true;
}

void StopViewSound() { ShutdownSoundSystem(); }

}  // namespace ui_view
