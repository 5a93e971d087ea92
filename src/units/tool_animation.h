// What the tool unit does with its tool: the tool record's work values, the three tool
// animations on the tool's pose track, stepping them, aiming and sending the tool home.
#pragma once

#include "buildings/effects/tool.h"
#include "platform/types.h"

// Tool record words after the abilities: repair amount, work interval, flying height, aim
// offset, then {first, last} of the start, work and return animations.
inline constexpr i32 kToolValueRepairAmount = 23;
inline constexpr i32 kToolValueWorkInterval = 24;
inline constexpr i32 kToolValueFlyingHeight = 25;
inline constexpr i32 kToolValueAimOffset = 26;
inline constexpr i32 kToolValueFrames = 27;
inline constexpr u32 kToolNeedsNoAim = 0x100;

enum EToolAnimation : i32 { kToolStart = 0, kToolWork = 1, kToolReturn = 2 };

struct CToolFrames {
  i32 first = 0;
  i32 last = 0;
};
CToolFrames ToolFramesOf(CTool& tool, EToolAnimation animation);
i32 ToolValue(CTool& tool, i32 value);

// The start or work animation: from its first frame forwards.
void BeginToolAnimation(CTool& tool, EToolAnimation animation);
// The return animation runs in whichever direction its range points.
void BeginToolReturnAnimation(CTool& tool);
// One frame of the running animation; 0 once it is over.
i32 StepToolAnimation(CTool& tool);
// One turning step towards the direction; 1 when the tool points there.
i32 AimToolTowards(CTool& tool, u8 direction);
inline void SetToolResting(CTool& tool) { tool.toolFlags |= kToolTurningHome; }
