// The block rectangle of a world, kept on the block map.
#include "objects/map_scans.h"

CBlockRect BlocksOfWorld(const CCellRect& world) {
  const CCellRect cells = ClampToMap(world);
  if (cells.IsEmpty()) return CBlockRect();
  return {cells.x0 / kBlockSize, cells.y0 / kBlockSize, (cells.x1 - 1) / kBlockSize,
          (cells.y1 - 1) / kBlockSize};
}
