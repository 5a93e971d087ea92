// The world a placement is judged in, and the view-aligned frame's rows.
#include "hud/cursor/placement_world.h"

#include <cmath>
#include <cstdlib>

#include "core/random.h"
#include "core/object_list.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "objects/generic.h"
#include "objects/cell_line.h"
#include "players/player.h"

namespace {

// The angle of (dx, dy) in 256 steps, 64 a quarter turn, from the rounded arctangent table.
i32 Arctan(i32 ratio256) {
  // Filled on the first call. The index is the ratio times 256, from 0 to 1, so the results run
  // from 0 to 32, an eighth of a turn: index 128 (a half) gives 19, index 256 gives 32.
  static i32 table[257];
  static bool built = false;
  if (!built) {
    for (i32 i = 0; i <= 256; ++i) table[i] = i32(std::lround(std::atan(i / 256.0) * 128.0 / 3.14159265358979));
    built = true;
  }
  return table[ratio256 < 0 ? 0 : ratio256 > 256 ? 256 : ratio256];
}

// Direction 0 points to smaller y, 64 to larger x, 128 to larger y and 192 to smaller x. Two equal
// points give 64.
i32 DirectionOf(i32 dx, i32 dy) {
  if (dy == 0) return dx >= 0 ? 64 : 192;
  if (dx == 0) return dy < 0 ? 0 : 128;
  const i32 ax = std::abs(dx), ay = std::abs(dy);
  const i32 small = ax < ay ? ax : ay, large = ax < ay ? ay : ax;
  // Dividing the smaller side by the larger keeps the ratio within the table; the cases below then
  // measure from the nearest axis. For (2, 1) t is 19 and the result 64 + 19 = 83; for (1, 2) it
  // is 128 - 19 = 109.
  const i32 t = Arctan(small * 256 / large);
  if (dx > 0 && dy > 0) return ax > ay ? 64 + t : 128 - t;
  if (dx < 0 && dy > 0) return ax > ay ? 192 - t : 128 + t;
  if (dx < 0 && dy < 0) return ax > ay ? 192 + t : 256 - t;
  return ax > ay ? 64 - t : t;
}

i32 Clamp(i32 v, i32 low, i32 high) { return v < low ? low : v > high ? high : v; }

}  // namespace

CMarkWorld PlacementWorldOf(const CPlayer* player) {
  CMarkWorld world;
  // The rectangle's far edges are exclusive, so this covers the whole map.
  world.rect = CCellRect{0, 0, kMapSize, kMapSize};
  if (!player || !player->world) return world;
  world.rect = player->world->rect;
  world.border = player->world->borderWidth;
  world.playerBit = player->playerBit;
  return world;
}

void ComputeFrameRows(const CCellRect& rect, i32 x1, i32 y1, i32 x2, i32 y2, u32 angle, i32 rows[256][2]) {
  // Positions are in 256ths of a cell, and the 128 puts each corner at its cell's centre.
  const i32 ax = x1 * 256 + 128, ay = y1 * 256 + 128, cx = x2 * 256 + 128, cy = y2 * 256 + 128;
  const i32 mx = ax + (cx - ax) / 2, my = ay + (cy - ay) / 2;
  const i32 d = DirectionOf(cx - ax, cy - ay);
  // The missing corners are the first one turned about the middle, by r1 and by half a turn more.
  // For view angle 0 and a diagonal of direction 96, r1 is 2 * (0 - 96 - 64) = -320, or 192 as a
  // byte: three quarter turns, which lands on (x1, y2).
  const u8 r1 = u8(2 * (i32(angle) - d - 64));
  const u8 r2 = u8(r1 + 128);
  const float u = float(ax - mx), v = float(ay - my);
  const i32 corners[4][2] = {
      {ax, ay},
      {mx + i32(u * Cosine(r1) - v * Sine(r1)), my + i32(u * Sine(r1) + v * Cosine(r1))},
      {cx, cy},
      {mx + i32(u * Cosine(r2) - v * Sine(r2)), my + i32(u * Sine(r2) + v * Cosine(r2))}};
  i32 cells[4][2];
  for (i32 k = 0; k < 4; ++k) {
    cells[k][0] = Clamp(corners[k][0] / 256, rect.x0, rect.x1 - 1);
    cells[k][1] = Clamp(corners[k][1] / 256, rect.y0, rect.y1 - 1);
  }
  // -1 marks a row not yet touched, which the span test below relies on.
  for (i32 y = 0; y < 256; ++y) rows[y][0] = rows[y][1] = -1;
  CMapPosArray line;
  for (i32 k = 0; k < 4; ++k) {
    const i32* from = cells[k];
    // The corners are stored in order round the frame, so each joins the next and the last joins
    // the first. Tracing the outline is enough, because a row's outermost cells lie on it.
    const i32* to = cells[(k + 1) & 3];
    TraceCellLine(from[0], from[1], to[0], to[1], kCellLineThin, line);
    for (i32 n = 0; n < line.GetSize(); ++n) {
      const i32 x = line[n].x, y = line[n].y;
      if (y < 0 || y >= 256) continue;
      i32* span = rows[y];
      if (span[0] < 0) span[0] = span[1] = x;
      else {
        if (x < span[0]) span[0] = x;
        if (x > span[1]) span[1] = x;
      }
    }
  }
}

u8 SelectedMinerFlags(CObjectRefArray** selection, const CPlayer* player) {
  u32 flags = 0;
  if (selection && player) {
    for (i32 i = -1; NextLive(*selection, i);) {
      CGeneric* object = AsGeneric((**selection)[i].Get());
      if (!IsOfClass(object->GetClassId(), kClassMiner)) continue;
      CObjectOwner* owner = object->GetPlayer();
      if (!owner || owner->GetPlayerBit() != player->playerBit) continue;
      const u32 kind = (RecordValue(*object, 20) >> 3) & 7;
      // Kind 1 allows land and water, kind 2 water alone, any other kind land alone. The miners'
      // rules add up: a land miner and a water miner together give 3, and 7 once the 0x04 that
      // goes with land is added.
      flags |= kind == 1 ? 3 : kind == 2 ? 2 : 1;
    }
  }
  if (flags == 0) flags = 1;
  if (flags & 1) flags |= 0x04;
  return u8(flags);
}

