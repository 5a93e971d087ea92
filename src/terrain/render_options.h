// The fog detail that decides whether a frame is cleared to the fog colour, and the fourteen
// numbered render options that the detail settings and the editor switch.
#pragma once

#include "platform/types.h"

inline constexpr u32 kRenderOptionCount = 14;
// The options' flags; 3 and 4 have none. Option 13 is the terrain display mode (0..2).
i32& RenderOptionFlag(u32 option);

// 0..2; 2 becomes 1 on a device without vertex fog.
void SetFogDetail(i32 level);
// The stored level, but 2 answers 1 under black fog and while the camera shows the underground.
i32 GetFogDetail();
i32 GetStoredFogDetail();
// n 0..13, others do nothing. Switching option 13 to a new state first drops the device
// images of every texture, so that they are made again at their next use.
void EnableRenderOption(u32 option);
void DisableRenderOption(u32 option);
// Fog detail 2 and the options' start values.
void ResetRenderOptions();
