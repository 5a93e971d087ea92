// The natives campaign and mission scripts share for the session: sounds now and queued,
// music, user events to every running script, the campaign's argument, the time of day, the
// parameter files, the loading screen's picture and lifetime, the hidden interface buttons and
// the worlds the view may switch to. None prints a line; a null string does nothing.
#pragma once

#include <span>

#include "script/native_slots.h"

// Queued sounds past this many are dropped.
inline constexpr i32 kMaxDelayedSounds = 1024;
// The bits of the hidden-buttons mask that name a button.
inline constexpr u32 kInterfaceButtonBits = 0x3FFFFF;
inline constexpr i32 kLastDayTime = 597;
inline constexpr i32 kUserEventCount = 8;

std::span<const CNamedNative> SessionNatives();
bool InstallSessionNatives();
void UninstallSessionNatives();
