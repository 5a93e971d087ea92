// The two natives that put a video on screen from a script: a cut-scene with its background
// (played at once in a game, queued for the campaign's start in the front end) and a video the
// in-game interface plays when its file is there.
#pragma once

#include <span>

#include "script/native_slots.h"

std::span<const CNamedNative> CutsceneNatives();
bool InstallCutsceneNatives();
void UninstallCutsceneNatives();
