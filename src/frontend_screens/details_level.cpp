// The details levels over the renderer's, the terrain's and the meshes' switches.
#include "frontend_screens/details_level.h"

#include "core/console_variables.h"
#include "mesh/mesh.h"
#include "mesh/texture_quality.h"
#include "render/display_gamma.h"
#include "render_world/engine_switches.h"
#include "terrain/render_options.h"
#include "terrain/terrain_options.h"

// Turns a details level into settings of the renderer, the terrain and the meshes, and offers the
// distances as console variables. ApplyDetailsLevel copies a level's pair from this table into the
// live near and far values, so a changed entry takes effect when that level is next applied. The
// values are squared distances: 225 and 400 stand for 15 and 20.
float DetailDistance[3][2] = {{225.0f, 400.0f}, {361.0f, 576.0f}, {625.0f, 900.0f}};
// Declared with its row, registered after the distances.
#define DETAILS_SWITCHES(VARIABLE) \
  VARIABLE(i32, TraceKeyBindings, 0, "1 traces each command of the keyboard page with its key text")
// The variable and its console row come from one list, so the two can't drift apart.
DETAILS_SWITCHES(ORVANTA_CONSOLE_STORAGE)

namespace {

constexpr u32 kRenderOptionRain = 0;
constexpr u32 kRenderOptionSnow = 1;
constexpr u32 kRenderOptionLowResTextures = 13;

}  // namespace

void ApplyDetailsLevel(i32 level) {
  if (level < 0 || level > 2) return;
  // Kept for the comparison at the end, which decides on the texture reload.
  const u32 before = MeshTextureQuality;
  const bool low = level == 0;
  MeshShadows = low ? 0 : 1;
  MeshSpots = low ? 0 : 1;
  if (low) {
    EnableRenderOption(kRenderOptionLowResTextures);
    DisableRenderOption(kRenderOptionRain);
    DisableRenderOption(kRenderOptionSnow);
  } else {
    DisableRenderOption(kRenderOptionLowResTextures);
    EnableRenderOption(kRenderOptionRain);
    EnableRenderOption(kRenderOptionSnow);
  }
  SetFogMode(low ? 1 : 2);
  DetailNearDistanceSq = DetailDistance[level][0];
  DetailFarDistanceSq = DetailDistance[level][1];
  // Clears the two bits this level decides and leaves the other quality bits as they were.
  u32 quality = MeshTextureQuality & ~(kTextureQualityBetter | kTextureQualityFinest);
  if (level == 2) {
    quality |= kTextureQualityBetter;
    if (FineTextureCapability) quality |= kTextureQualityFinest;
  }
  MeshTextureQuality = quality;
  // The XOR leaves the bit set when old and new differ. Going from level 2 to 1 reloads if the
  // finest bit was set; going from 0 to 1 with it clear does not.
  if ((before ^ quality) & kTextureQualityFinest) CMesh::ReloadAllTextures();
}

namespace {

constexpr const char* kMiddleDetail = "the squared distance of middle detail at that detail level";
constexpr const char* kLowestDetail = "the squared distance of lowest detail at that detail level";

// The distances of each details level, then the key-binding trace, in registration order.
constexpr CConsoleVariableRow kDetailsEntries[] = {
    {"DetailNear0", DetailDistance[0][0], kMiddleDetail},
    {"DetailFar0", DetailDistance[0][1], kLowestDetail},
    {"DetailNear1", DetailDistance[1][0], kMiddleDetail},
    {"DetailFar1", DetailDistance[1][1], kLowestDetail},
    {"DetailNear2", DetailDistance[2][0], kMiddleDetail},
    {"DetailFar2", DetailDistance[2][1], kLowestDetail},
    DETAILS_SWITCHES(ORVANTA_CONSOLE_ROW)
};

}  // namespace

#undef DETAILS_SWITCHES

i32 RegisterDetailsConsoleEntries() { return RegisterConsoleVariables(kDetailsEntries); }
