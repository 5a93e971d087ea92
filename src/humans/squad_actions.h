// The squad's own action ids, the members' activity codes while the squad boards or gathers,
// and the height a human leaves a vehicle at.
#pragma once

#include "platform/types.h"

inline constexpr u16 kActionBoard = 23;
inline constexpr u16 kActionDivide = 24;
inline constexpr u16 kActionDivideOne = 25;
inline constexpr u16 kActionMerge = 26;

inline constexpr u8 kActivityWalking = 1;
inline constexpr u8 kActivityReturning = 2;
inline constexpr u8 kActivityUnderWay = 4;

inline constexpr i32 kExitHeight = -768;
