// The mesh texture quality bits that the details level sets: bit 0 the better textures, bit 1
// the finest ones, which choose the files a mesh resolves its textures to.
#pragma once

#include "platform/types.h"

inline constexpr u32 kTextureQualityBetter = 0x1;
inline constexpr u32 kTextureQualityFinest = 0x2;
extern u32 MeshTextureQuality;
