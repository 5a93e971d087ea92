// The music outside a game: a race's front-end music, which repeats until something else
// plays, and the end-of-mission music.
#pragma once

#include "platform/types.h"

// The race's own menu music, or the first race's shared one for a race without record.
// Nothing while menu music is held or music is switched off, or when that race's repeating
// track already plays.
void PlayMenuMusic(i32 race);
// The lobby holds the menu music (off) and gives it back (on, in the front end).
void SetMenuMusicAllowed(i32 on);
// The race's music for a mission won (result not 0) or lost, while music is on; the next menu
// music restarts.
void PlayMissionEndMusic(i32 race, i32 result);
// The race whose menu music plays; -1 before any and after end-of-mission music.
i32 MenuMusicRace();
// Back to the start-up state (tests, and a new session).
void ResetMenuMusic();
