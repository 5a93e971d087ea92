/*
 * Measures distances, angles and ground heights for shots, largely by forwarding to shared table
 * and distance helpers. The overloads taking positions reduce them to deltas first, and map
 * lookups wrap cell coordinates to 0..255.
 */
#include "projectiles/shot_geometry.h"

#include <cmath>

#include "gamedata/cell_distance.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "objects/footprints.h"

i8 Elevation(i32 dz, i32 h) { return ElevationOfRise(dz, h); }

i32 ShotDistance2(i32 dx, i32 dy) { return OctagonalDistance(dx, dy); }

i32 ShotDistance3(i32 dx, i32 dy, i32 dz) { return OctagonalDistance3(dx, dy, dz); }

i32 ShotDistance2(const CMapPos& a, const CMapPos& b) {
  return ShotDistance2(i32(b.x) - a.x, i32(b.y) - a.y);
}

i32 ShotDistance3(const CMapPos& a, const CMapPos& b) {
  return ShotDistance3(i32(b.x) - a.x, i32(b.y) - a.y, b.Height() - a.Height());
}

u32 IntegerRoot(u64 sum) {
  // A double holds only 53 bits exactly, so for a large sum this estimate can be off; the loops
  // move it to the exact integer root.
  u64 root = u64(std::sqrt(double(sum)));
  while (root * root > sum) --root;
  while ((root + 1) * (root + 1) <= sum) ++root;
  return u32(root);
}

i32 GroundHeight(i32 x, i32 y, i32 level) {
  if (level != 0) return kEmptyGroundHeight;
  const i32 cell = CellIndex(x & 255, y & 255);
  const i32 layer = cellMaps.heightLayer[cell] & kHeightMask;
  const i32 altitude = cellMaps.altitude[cell];
  return altitude > layer ? altitude : layer;
}

u32 ShotCellKind(i32 x, i32 y, i32 level) {
  return CellKindOnLayer(cellMaps.cellWords[CellIndex(x & 255, y & 255)], level);
}
