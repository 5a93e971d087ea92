// How much memory the animation and geometry arrays of the cached mesh objects take, and the
// console command that prints it into the debug text grid.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CMeshObject;

// Bytes: triangles 8 each, weights and weight indices 4, patch positions and texture
// coordinates 12 and patch faces 140, scale and translation keys 12 and rotation keys 64.
struct CMeshStatistics {
  i32 triangleBytes = 0;
  i32 weightBytes = 0;
  i32 patchBytes = 0;
  i32 scaleBytes = 0;
  i32 translationBytes = 0;
  i32 rotationBytes = 0;
};

// Adds the mesh's arrays over all its nodes.
void AddMeshStatistics(CMeshStatistics& sum, const CMeshObject& mesh);
// Over every mesh object of the mesh cache.
CMeshStatistics GatherMeshStatistics();
// "F=%d;  B=%d;  U=%d;  S=%d + T=%d + R=%d = %d", the last the three key arrays together.
CNarrowString FormatMeshStatistics(const CMeshStatistics& statistics);
// The cache's line at column 0, row 23 of the debug text grid.
void PrintMeshStatistics();

// The statistics command and the shadows' darkness; the count registered.
i32 RegisterMeshStatisticsConsoleEntries();
