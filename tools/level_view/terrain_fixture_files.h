// What the level viewer adds to the session fixture for the terrain's own drawing: our
// effects for the terrain slots (8, 10, 11, 12, 15), the four-tile texture of the environment
// "Teren1" and the water's cube map. Written through the virtual file system.
#pragma once

namespace level_view {

// False when one could not be written.
bool WriteTerrainFixtureFiles();

}  // namespace level_view
