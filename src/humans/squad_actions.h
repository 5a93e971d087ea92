// The members' activity codes while the squad boards or gathers, and the height a human leaves a vehicle at.
#pragma once

#include "objects/command_ids.h"
#include "platform/types.h"

inline constexpr u8 kActivityWalking = 1;
inline constexpr u8 kActivityReturning = 2;
inline constexpr u8 kActivityUnderWay = 4;

inline constexpr i32 kExitHeight = -768;
