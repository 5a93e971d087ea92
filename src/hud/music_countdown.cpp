// The music countdown of the front end's screens.
#include "hud/music_countdown.h"

#include "audio/menu_music.h"

namespace {

i32 countdown = 0;

}  // namespace

void SetMusicCountdown(i32 frames) { countdown = frames > 0 ? frames : 0; }

i32 GetMusicCountdown() { return countdown; }

void StepMusicCountdown() {
  if (countdown == 0) return;
  if (--countdown == 0) PlayMenuMusic(0);
}
