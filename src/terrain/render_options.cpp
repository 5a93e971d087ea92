// The render options' flags, their start values and what switching them does.
#include "terrain/render_options.h"

#include "mesh/camera.h"
#include "render/render_state.h"
#include "render/render_state_slots.h"
#include "render/texture_cache.h"
#include "terrain/terrain_display.h"

namespace {

// Holds the option flags and the fog detail; enabling and disabling share SwitchOption, which
// turns away numbers out of range or without a flag. Option 13 lives in terrainDisplayMode instead
// of the array, and RenderOptionFlag hides the difference.
constexpr i32 kNoFlag = -1;
constexpr i32 kStartValues[kRenderOptionCount] = {1, 1, 1, kNoFlag, kNoFlag, 1, 0, 1, 1, 1, 0, 0, 1, 0};

i32 optionFlags[kRenderOptionCount] = {1, 1, 1, 0, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0};
i32 fogDetail = 2;

void SwitchOption(u32 option, i32 value) {
  if (option >= kRenderOptionCount || kStartValues[option] == kNoFlag) return;
  // Compared before the store, which would hide the change; enabling while the mode is 2 also
  // counts, as it becomes 1.
  if (option == 13 && RenderOptionFlag(13) != value) ReleaseAllDeviceTextures();
  RenderOptionFlag(option) = value;
}

}  // namespace

// Does no range check, so callers must pass a number below kRenderOptionCount.
i32& RenderOptionFlag(u32 option) { return option == 13 ? terrainDisplayMode : optionFlags[option]; }

void SetFogDetail(i32 level) { fogDetail = level == 2 && RenderSupportsVertexFog() == 0 ? 1 : level; }

i32 GetStoredFogDetail() { return fogDetail; }

i32 GetFogDetail() {
  if (fogDetail == 2 && (environmentState.blackFog != 0 || CurrentCamera.layer != 0)) return 1;
  return fogDetail;
}

void EnableRenderOption(u32 option) { SwitchOption(option, 1); }
void DisableRenderOption(u32 option) { SwitchOption(option, 0); }

void ResetRenderOptions() {
  fogDetail = 2;
  for (u32 option = 0; option < kRenderOptionCount; ++option) {
    if (kStartValues[option] != kNoFlag) RenderOptionFlag(option) = kStartValues[option];
  }
}
