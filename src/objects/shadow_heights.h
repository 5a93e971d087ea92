// Two height offsets in 1/256 cell that shadows and standing heights share: how far an object
// sunk into the ground (a mine, a dug-in gun) lies below its stand, and how far a floating
// object rides above the water's cell.
#pragma once

#include "platform/types.h"

inline constexpr i32 ShadowDropHeight = 64;
inline constexpr i32 WaterLiftHeight = 32;
