/*
 * Turns a mesh's 4 x 4 footprint through four quadrants and packs each result into a 32-bit code
 * and a 64-bit side word. Each code holds the turned cell mask in its low 16 bits and the anchor
 * and centre offsets in its top byte; the side word has one nibble per cell. The cell mask and
 * side bits must be complete before the codes are computed, since nothing here updates them later.
 * The extents are a separate pass over the node tree and do not depend on the footprint.
 */
#include "mesh/footprint_codes.h"

#include <cmath>

#include "mesh/mesh_object.h"
#include "mesh/node_walk.h"

namespace {

constexpr i32 kCells = 16;

// Quadrant 1 is the stored orientation. Each case maps 0..15 onto itself without collisions, so no
// cell is lost: cell 1 goes to 8, 1, 7 and 14 for quadrants 0 to 3.
i32 RotatedCell(i32 quadrant, i32 cell) {
  const i32 row = cell / 4;
  const i32 column = cell % 4;
  switch (quadrant) {
    case 0: return row + (3 - column) * 4;
    case 1: return cell;
    case 2: return column * 4 - row + 3;
    default: return 15 - cell;
  }
}

// Which source side bit becomes the new bit 8, 4, 2 and 1.
u32 RotatedSides(i32 quadrant, u32 sides) {
  // In quadrant 0 a source bit 8 becomes 4. Even quadrant 1, which leaves the cells in place,
  // swaps bits 2 and 8.
  static constexpr u8 kSources[4][4] = {{4, 8, 1, 2}, {2, 4, 8, 1}, {1, 2, 4, 8}, {8, 1, 2, 4}};
  static constexpr u8 kTargets[4] = {8, 4, 2, 1};
  u32 out = 0;
  for (i32 i = 0; i < 4; ++i)
    if (sides & kSources[quadrant][i]) out |= kTargets[i];
  return out;
}

u32 ZeroGroupsBefore(u32 mask, const u32 (&groups)[4]) {
  u32 count = 0;
  for (u32 group : groups) {
    if (mask & group) return count;
    ++count;
  }
  return count;
}

// 4, 3, 2 or 1 for the first non-zero group of the mask in the given order, 0 for none.
u32 FirstGroupValue(u32 mask, const u32 (&groups)[4]) { return 4 - ZeroGroupsBefore(mask, groups); }

u32 CentreOffsets(u32 mask) {
  // Without this an empty mask would give 10, the same value as a full one.
  if (mask == 0) return 0;
  static constexpr u32 kColumnsLow[4] = {0x1111, 0x2222, 0x4444, 0x8888};
  static constexpr u32 kRowsLow[4] = {0x000F, 0x00F0, 0x0F00, 0xF000};
  static constexpr u32 kRowsHigh[4] = {0xF000, 0x0F00, 0x00F0, 0x000F};
  static constexpr u32 kColumnsHigh[4] = {0x8888, 0x4444, 0x2222, 0x1111};
  const i32 u = i32(FirstGroupValue(mask, kColumnsLow));
  const i32 v = i32(FirstGroupValue(mask, kRowsLow));
  const i32 t = i32(ZeroGroupsBefore(mask, kRowsHigh));
  const i32 h = i32(ZeroGroupsBefore(mask, kColumnsHigh));
  const u32 x = u32((u - t) / 2 + t) & 3;
  const u32 y = u32((v - h) / 2 + h) & 3;
  return x * 4 + y;
}

// |value| x 256 truncated, its low 16 bits.
u16 ExtentOf(float value) {
  // The sign is lost, so 1.5 and -1.5 both give 384. Values too large for 64 bits, and NaN, fail
  // the comparison and become 0, which keeps the conversion defined.
  const double scaled = std::trunc(std::fabs(double(value)) * 256.0);
  return u16(u64(scaled < 1.8e19 ? scaled : 0.0));
}

}  // namespace

void ComputeFootprintCodes(CMesh& mesh) {
  static constexpr u32 kAnchors[4][2] = {{0, 3}, {0, 0}, {3, 0}, {3, 3}};
  for (i32 quadrant = 0; quadrant < 4; ++quadrant) {
    u32 code = 0;
    u64 sides = 0;
    for (i32 cell = 0; cell < kCells; ++cell) {
      const i32 turned = RotatedCell(quadrant, cell);
      const i32 nibble = 15 - turned;
      // An empty cell has all four side bits set; an occupied one has just its own.
      u64 value = 15;
      if (mesh.footprintMask & (1u << (15 - cell))) {
        code |= 1u << (15 - turned);
        value = RotatedSides(quadrant, mesh.cellSides[cell]);
      }
      sides |= value << (4 * nibble);
    }
    const u32 anchor = kAnchors[quadrant][0] * 4 + kAnchors[quadrant][1];
    // The anchor takes bits 28 to 31 and the centre bits 24 to 27: a full footprint in quadrant 3
    // has anchor 15 and centre 10, so its top byte is 0xFA. The centre is taken from the turned
    // mask, so this must follow the cell loop.
    code |= (anchor * 16 + CentreOffsets(code & 0xFFFF)) << 24;
    mesh.rotatedMasks[quadrant] = code;
    mesh.rotatedSides[quadrant] = sides;
  }
}

void ComputeExtents(CMeshObject& mesh) {
  float minX = 10000, maxX = -10000, minY = 10000, maxY = -10000;
  WalkNodeDepths(mesh.rootNode, [&](const CMeshNode& node, i32 depth) {
    if (depth != 0) return;
    const i32 used = UsedVertexCount(node);
    for (i32 v = 0; v < used; ++v) {
      const CMeshVec3& p = node[v].position;
      if (p.x < minX) minX = p.x;
      if (p.x > maxX) maxX = p.x;
      if (p.y < minY) minY = p.y;
      if (p.y > maxY) maxY = p.y;
    }
  });
  // The stored order is minY, maxY, maxX, minX.
  mesh.extents[0] = ExtentOf(minY);
  mesh.extents[1] = ExtentOf(maxY);
  mesh.extents[2] = ExtentOf(maxX);
  mesh.extents[3] = ExtentOf(minX);
}
