// The sound section of a saved game: for the one-shot voices, then the loop voices, a u32
// count and per voice its object and its owner as object references (null for an object that
// only voices hold). The voices' holds are no part of the saved counts (core/unsaved_holds.h). A
// load reads the section and drops what it read: no voice survives a save and load, and a save
// right after the load differs only here; the requested sounds start again at the next sound
// update. The section is written also while no engine runs (two zeros).
#pragma once

#include "platform/types.h"

class CStream;

inline constexpr u32 kMaxSavedVoices = 4096;

// Both need the save's archive stream; false (state 2) for any other stream.
bool SaveSoundState(CStream& stream);
// A count beyond the bytes left or the cap, or a reference that is no game object, fails the
// stream (state 2); no voice is made or changed.
bool LoadSoundState(CStream& stream);
