// What the level viewer adds to the session fixture for the terrain's own drawing: the demo
// data's effect files, the tile texture of the environment "Teren1" and the water's cube map
// (data/demo/). Written through the virtual file system.
#pragma once

#include "platform/types.h"

namespace level_view {

// False when one could not be read or written.
bool WriteTerrainFixtureFiles();

// The tiles the fixture's four quadrants show in place of its tile choice (north-west,
// north-east, south-west, south-east): the first of the uniform grass 1, sand 1, rock 1 and
// soil 2 tiles of the demo's terrain set. 0 to 3 when its description cannot be read.
void FixtureQuadrantTiles(u32 tiles[4]);

}  // namespace level_view
