// What the level viewer adds to the session fixture for the terrain's own drawing: the demo
// data's effect files, the four-tile texture of the environment "Teren1" and the water's cube
// map (data/demo/). Written through the virtual file system.
#pragma once

namespace level_view {

// False when one could not be read or written.
bool WriteTerrainFixtureFiles();

}  // namespace level_view
