// What the header writer and the save descriptions share: the running mission's title and
// play time, and a save path's bare name.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

// The translated title of the first loaded world's level; empty without worlds.
CWideString CurrentMissionTitle();
// World 0's elapsed ticks, 0xFFFFFFFF without world 0.
u32 CurrentPlayTime();
// The file name without folder and extension.
CNarrowString SavedNameOf(const CNarrowString& path);
