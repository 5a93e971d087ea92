// The sound section of a saved game: for the one-shot voices, then the loop voices, a u32
// count and per voice its object and its owner as object references. Which voices still sound
// is the sound thread's business (a shot ends when the card has played it), so a save writes
// both counts as 0 whatever plays: the bytes of a save depend on the game alone. A load reads
// the section, with entries as older saves hold them, and drops what it read: no voice survives
// a save and load; the requested sounds start again at the next sound update.
#pragma once

#include "platform/types.h"

class CStream;

inline constexpr u32 kMaxSavedVoices = 4096;

// Both need the save's archive stream; false (state 2) for any other stream.
bool SaveSoundState(CStream& stream);
// A count beyond the bytes left or the cap, or a reference that is no game object, fails the
// stream (state 2); no voice is made or changed.
bool LoadSoundState(CStream& stream);
