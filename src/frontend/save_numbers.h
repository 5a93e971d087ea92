// How saved games are numbered: the dialog saves from 0, the quick-save ring, the saves at a
// mission's end, the autosave, each save's restart companion and the running game's restart
// state. Save files are named by these numbers.
#pragma once

#include "platform/types.h"

inline constexpr i32 kQuickSaveFirst = 20000;
inline constexpr i32 kQuickSaveSlots = 4;
inline constexpr i32 kEndOfMissionSaveBase = 40000;
inline constexpr i32 kAutosaveNumber = 99999;
inline constexpr i32 kRestartCopyOffset = 100000;
inline constexpr i32 kRestartSaveNumber = 999999;
