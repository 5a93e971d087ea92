// The mesh module's console entries and the values they bind.
#include "mesh/mesh_console.h"

#include "core/console_variables.h"
#include "mesh/mesh.h"

float flareDepthFactor = 0.1f;
float headLightProjectionFactor = 1.5f;
float headLightConeColorFactor = 0.5f;
float omniProjectionFactor = 1.0f;
float flareColorFactor = 1.0f;
i32 preloadMeshes = 1;
i32 meshConsoleRegistered = 0;

namespace {

// The rows have to refer to the variables themselves, since a constexpr table could not read their
// changeable values. The last two numbers of a row are the range that the header gives.
constexpr CConsoleVariableRow kMeshVariables[] = {
    {"FlareDepthFactor", flareDepthFactor, "how far a light's flare is drawn towards the camera",
     0.0f, 1.0f},
    {"HeadLightProjectionFactor", headLightProjectionFactor,
     "the brightness of the light a head light throws on the ground", 0.0f, 10.0f},
    {"HeadLightConeColorFactor", headLightConeColorFactor, "the brightness of a head light's cone",
     0.0f, 1.0f},
    {"OmniProjectionFactor", omniProjectionFactor,
     "the radius of the light a lamp throws on the ground", 0.0f, 10.0f},
    {"FlareColorFactor", flareColorFactor, "the brightness of a light's flare", 0.0f, 1.0f},
    {"PreloadMeshes", preloadMeshes, "1 keeps every mesh read from its file in the preloaded list",
     0, 1},
};
constexpr i32 kMeshVariableCount = i32(sizeof kMeshVariables / sizeof kMeshVariables[0]);

}  // namespace

i32 RegisterMeshConsoleEntries() {
  i32 count = RegisterConsoleVariables(kMeshVariables);
  // The command is tried only once all six variables are accepted, so a refusal among them leaves
  // it unregistered too.
  if (count == kMeshVariableCount) {
    CConsoleEntry reload;
    reload.InitCommand("ReloadMeshes", CMesh::ReloadAll)
        .SetDescription("loads every mesh in use anew from its file");
    count += reload.Register();
  }
  // Full success is 6 variables plus 1 command, 7 in all; a count of 6 means the command was
  // refused, and the flag becomes 0.
  meshConsoleRegistered = count == kMeshVariableCount + 1 ? 1 : 0;
  return count;
}
