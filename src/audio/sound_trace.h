// The trace log's line for each voice and music track started, with the game's tick and the
// output frame it begins at, while the "TraceSounds" setting asks for them: what lets a test
// that listens to the game's mix (the headless output's mix file) find each sound in it.
#pragma once

#include "platform/types.h"

// 0 (the default) or 1; a console variable.
extern i32 traceSoundStarts;

// kind names what plays ("voice", "music"), name the wave or track; the first form writes the
// frame the output has mixed up to, the second the frame the sound began at.
void TraceSoundStart(const char* kind, const char* name);
void TraceSoundStart(const char* kind, const char* name, u64 startFrame);
