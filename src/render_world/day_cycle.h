// The day cycle: the time of day from the game's tick counter (or the scene stamp), every
// environment list evaluated at it, and the results in the scene light and environment state.
#pragma once

#include "platform/types.h"

extern i32 FastDayCycle;  // 0..1: the time of day follows the scene stamp
// Advanced by the frame before every drawn view; it is the objects' pass-0 visit counter.
extern u32& SceneStamp;

// The time of day 0..255 for a tick counter and scene stamp.
float TimeOfDay(u32 tickCounter, u32 sceneStamp);
// Evaluates the lists at the session's current tick; an output whose list is empty keeps
// its value.
void UpdateEnvironment();
void UpdateEnvironmentAt(u32 tickCounter, u32 sceneStamp);
