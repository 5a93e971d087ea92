// The demo's special effects: the definitions of data/demo/effects.txt, each written as it
// stands to "Meshes\<name>.aod", and the textures they draw with, painted here
// ("Textures\<name>.tex"): an explosion's 4 x 4 frames of a growing fireball, smoke puffs, a
// scorch mark, tyre marks, three blood stains and a muzzle flash.
#pragma once

#include <string>
#include <vector>

#include "demo_data/demo_file.h"

namespace demo_data {

// Appends the files to files; false with the reason in error.
bool BuildDemoEffects(const std::string& source, std::vector<DemoFile>& files, std::string& error);

}  // namespace demo_data
