// The front end's delayed music start: a screen that wants its music to begin a few frames
// later sets the countdown, and the frame update starts the default menu music when it runs out.
#pragma once

#include "platform/types.h"

// Frames until the music starts; 0 starts nothing (and cancels a pending start).
void SetMusicCountdown(i32 frames);
i32 GetMusicCountdown();
// Once per frame: counts down and, on reaching 0, starts the default front-end music.
void StepMusicCountdown();
