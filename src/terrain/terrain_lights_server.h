// The terrain's answers to the mesh drawing: a cell's local light from the frame's light map,
// and the lights the meshes add to it; and the water's side of the device's loss handling.
// RegisterTerrainServices also serves the level model's terrain shading (terrain_shading_server.h).
#pragma once

void RegisterTerrainServices();
