// The mesh module's console entries and the values they bind.
#include "mesh/mesh_console.h"

#include "core/console_entry.h"
#include "mesh/mesh.h"

float flareDepthFactor = 0.1f;
float headLightProjectionFactor = 1.5f;
float headLightConeColorFactor = 0.5f;
float omniProjectionFactor = 1.0f;
float flareColorFactor = 1.0f;
i32 preloadMeshes = 1;
i32 meshConsoleRegistered = 0;

namespace {

constexpr i32 kEntryCount = 7;

}  // namespace

i32 RegisterMeshConsoleEntries() {
  CConsoleEntry entries[kEntryCount];
  entries[0].InitFloatVariable("FlareDepthFactor", flareDepthFactor).SetRange(0, 1);
  entries[1]
      .InitFloatVariable("HeadLightProjectionFactor", headLightProjectionFactor)
      .SetRange(0, 10);
  entries[2]
      .InitFloatVariable("HeadLightConeColorFactor", headLightConeColorFactor)
      .SetRange(0, 1);
  entries[3].InitFloatVariable("OmniProjectionFactor", omniProjectionFactor).SetRange(0, 10);
  entries[4].InitFloatVariable("FlareColorFactor", flareColorFactor).SetRange(0, 1);
  entries[5].InitIntVariable("PreloadMeshes", preloadMeshes).SetRange(0, 1);
  entries[6].InitCommand("ReloadMeshes", CMesh::ReloadAll);
  const i32 count = RegisterConsoleEntries(entries, kEntryCount);
  meshConsoleRegistered = count == kEntryCount ? 1 : 0;
  return count;
}
