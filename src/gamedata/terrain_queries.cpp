// Bilinear height queries over the corner maps and the standing height of a cell.
#include "gamedata/terrain_queries.h"

#include <algorithm>

#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"

namespace {

// Corners of the last row and column fall back on the map's edge instead of leaving it.
u16 Interpolate(const CMapPos& pos, u16 (*corner)(i32 x, i32 y)) {
  // The low byte of each coordinate is the offset within the cell in 1/256 steps, so the four
  // corner weights add up to 65536 and the division truncates. With corners 100 on the left and
  // 200 on the right, fx = 128 and fy = 0, top is 38400 and the result is 150.
  const i32 x = pos.CellX();
  const i32 y = pos.CellY();
  const u64 fx = pos.x & 0xFF;
  const u64 fy = pos.y & 0xFF;
  const i32 x1 = std::min(x + 1, kMapSize - 1);
  const i32 y1 = std::min(y + 1, kMapSize - 1);
  const u64 top = (256 - fx) * corner(x, y) + fx * corner(x1, y);
  const u64 bottom = (256 - fx) * corner(x, y1) + fx * corner(x1, y1);
  return u16((top * (256 - fy) + bottom * fy) / 65536);
}

u16 AltitudeCorner(i32 x, i32 y) { return cellMaps.altitude[CellIndex(x, y)]; }
u16 LayerCorner(i32, i32) { return kEmptyGroundHeight; }
u16 WaterCorner(i32 x, i32 y) { return cellMaps.heightLayer[CellIndex(x, y)] & kHeightMask; }

}  // namespace

u16 ComputeGroundHeight(CMapPos& pos) {
  // On any layer but 0 each corner has the same constant height, so the result is flat wherever
  // the position lies.
  const u16 h = Interpolate(pos, pos.Layer() != 0 ? LayerCorner : AltitudeCorner);
  pos.z = WithHeight(pos.z, h);
  return h;
}

u16 ComputeWaterHeight(CMapPos& pos) {
  const u16 h = Interpolate(pos, WaterCorner);
  pos.z = h;
  return h;
}

u16 GroundOrLoweredWaterHeight(CMapPos& pos) {
  // The water query overwrites the whole z, so it works on a copy; the ground query below still
  // needs the layer held in pos.z.
  CMapPos water = pos;
  // Signed arithmetic keeps shallow water from wrapping: a surface at 20 gives -12, and the ground
  // wins.
  const i32 lowered = i32(ComputeWaterHeight(water)) - 32;
  const u16 ground = ComputeGroundHeight(pos);
  const u16 h = lowered > ground ? u16(lowered) : ground;
  pos.z = WithHeight(pos.z, h);
  return h;
}

CServiceSlot<IBridgeDecks> bridgeDecks("bridge decks");

i32 BridgeDeckAt(i32 x, i32 y) {
  if (!IsCellOnMap(x, y)) return -1;
  if (CellKind(cellMaps.cellWords[CellIndex(x, y)]) != kCellKindBridge) return -1;
  return bridgeDecks->DeckHeight(x, y);
}

u16 GetCellStandingHeight(i32 x, i32 y) {
  if (!IsCellOnMap(x, y)) return kEmptyGroundHeight;
  // The offset 128 is half a cell, which makes the interpolated height the truncated mean of the
  // four corners.
  CMapPos pos{u16(x << 8 | 128), u16(y << 8 | 128), 0};
  const u32 kind = CellKind(cellMaps.cellWords[CellIndex(x, y)]);
  i32 height = IsWaterCellKind(kind) ? ComputeWaterHeight(pos)
               : kind == 6           ? GroundOrLoweredWaterHeight(pos)
                                     : ComputeGroundHeight(pos);
  // A missing deck is -1, which can never exceed the unsigned height.
  i32 deck = BridgeDeckAt(x, y);
  return u16(deck > height ? deck : height);
}

u16 GetCellFloorHeight(i32 x, i32 y, i32 layer) {
  if (!IsCellOnMap(x, y)) return kEmptyGroundHeight;
  const i32 i = CellIndex(x, y);
  const i32 floorLayer = layer != 0 ? 1 : 0;
  // This reads the cell's single map value without interpolation, so it can differ from the
  // standing height on a slope.
  u16 height = cellMaps.floor[floorLayer][i];
  if (IsWaterCellKind(CellKindOnLayer(cellMaps.cellWords[i], floorLayer))) {
    const u16 water = u16(cellMaps.heightLayer[i] & kHeightMask);
    if (water > height) height = water;
  }
  return height;
}
