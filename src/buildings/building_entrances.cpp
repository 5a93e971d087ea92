// Entrance cells of buildings, kept per record and quarter turn; the depot's dock point and
// the free cell near it; squads sent off the exit cell.
#include "buildings/building.h"

#include "buildings/building_terrain.h"
#include "core/direction_math.h"
#include "core/hash_map.h"
#include "core/random.h"
#include "gamedata/cell_word.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"
#include "objects/order.h"

namespace {

// Footprints are tested as if the object stood on cell 128, 128, so neighbouring cells keep
// positive coordinates; the anchor is subtracted again before an offset is stored.
constexpr i32 kAnchorCell = 128;
constexpr i32 kMaxEntranceSteps = 5;
constexpr i32 kFreeCellRings = 4;
constexpr i32 kDockDistance = 2;

struct CEntranceCells {
  // Four cells per quarter turn, from quarter * 4 on, as x and y relative to the object's cell.
  // The first x of a quarter also tells whether that quarter has been computed.
  i16 offsets[kEntranceOffsets][2] = {};
};

class CEntranceCacheMap : public CHashMap<CU32KeyTraits, CEntranceCells> {
 public:
  CEntranceCacheMap() { SetBucketCount(kEntranceCacheBuckets); }
};

CEntranceCacheMap& Cache() {
  static CEntranceCacheMap cache;
  return cache;
}

bool FootprintCovers(u32 code, i32 x, i32 y) {
  return FootprintCoversCell(code, kAnchorCell, kAnchorCell, x, y);
}

// Ground kind of a cell for the free-cell search: layer 0 its own, elsewhere 0 with a floor.
u32 GroundKindOn(i32 x, i32 y, i32 layer) {
  // The upper layer has no kinds of its own: its floor bit, 19 for layer 1, stands for kind 0, and
  // a missing floor for 15, which no movement class accepts.
  const u32 word = CellWordAt(x, y);
  if (layer == 0) return CellKind(word);
  return (word & (1u << (18 + layer))) ? 0 : 15;
}

// Class 0 accepts kinds 0 to 7, any other class 8 to 10, so on layer 1 only class 0 can find a
// cell. The map and layer checks must precede the read of the cell word.
bool QualifiesAsFreeCell(i32 x, i32 y, i32 layer, i32 movementClass) {
  if (!IsCellOnMap(x, y) || layer < 0 || layer > 1) return false;
  if (((CellWordAt(x, y) >> (12 + 3 * layer)) & 7) != 0) return false;
  const u32 kind = GroundKindOn(x, y, layer);
  return movementClass == 0 ? kind <= 7 : (kind >= 8 && kind <= 10);
}

i32 Clamp(i32 value, i32 low, i32 high) { return value < low ? low : value > high ? high : value; }

}  // namespace

void CBuildingEntranceCache::InitBuckets(u32 count) {
  Cache().RemoveAll();
  Cache().SetBucketCount(count);
}

u32 CBuildingEntranceCache::GetBucketCount() { return Cache().GetBucketCount(); }

i32 CBuildingEntranceCache::Find(i32 recordId, i16 out[kEntranceOffsets][2]) {
  CEntranceCells cells;
  if (!Cache().Lookup(u32(recordId), cells)) return 0;
  for (i32 i = 0; i < kEntranceOffsets; ++i) {
    out[i][0] = cells.offsets[i][0];
    out[i][1] = cells.offsets[i][1];
  }
  return 1;
}

// Replaces the record's whole entry, so the caller must pass the quarters computed earlier along
// with the new one.
void CBuildingEntranceCache::Store(i32 recordId, const i16 cells[kEntranceOffsets][2]) {
  CEntranceCells value;
  for (i32 i = 0; i < kEntranceOffsets; ++i) {
    value.offsets[i][0] = cells[i][0];
    value.offsets[i][1] = cells[i][1];
  }
  Cache().SetAt(u32(recordId), value);
}

void CBuildingEntranceCache::Clear() { Cache().RemoveAll(); }

// Fills only the four entries of the direction's quarter. Each mesh point is moved out of the
// footprint towards its nearest side, and the cell reached becomes the offset.
void ComputeEntranceCells(CMapObject& object, u8 direction, i16 out[kEntranceOffsets][2]) {
  const i32 quarter = direction >> 6;
  const u8 snapped = u8(quarter << 6);
  const u32 code = object.GetFootprintCode(snapped);
  CObjectMesh* mesh = object.GetMesh(0);
  for (i32 k = 0; k < 4; ++k) {
    i16* offset = out[quarter * 4 + k];
    const CMeshPoint point =
        mesh ? mesh->GetPoint(kFirstEntranceMeshPoint + k, snapped) : CMeshPoint{};
    if (point.x == kUndefinedMeshPoint) {
      offset[0] = offset[1] = kUndefinedEntrance;
      continue;
    }
    // Positions count 256 to a cell, with 128 as its middle. A point.x of 300 gives 33196, which
    // is cell 129 with 172 left over.
    const i32 px = kAnchorCell * 256 + 128 + point.x;
    const i32 py = kAnchorCell * 256 + 128 + point.y;
    i32 cx = CellOf(px);
    i32 cy = CellOf(py);
    const i32 fx = px & 255;
    const i32 fy = py & 255;
    // A side is a whole cell farther if the neighbour there is covered too. With fx 100 and only
    // the left neighbour covered, left costs 356 and right 155, so right is nearer.
    const i32 toMinusX = fx + (FootprintCovers(code, cx - 1, cy) ? 256 : 0);
    const i32 toPlusX = 255 - fx + (FootprintCovers(code, cx + 1, cy) ? 256 : 0);
    const i32 toMinusY = fy + (FootprintCovers(code, cx, cy - 1) ? 256 : 0);
    const i32 toPlusY = 255 - fy + (FootprintCovers(code, cx, cy + 1) ? 256 : 0);
    const bool stepMinusX = toMinusX < toPlusX;
    const bool stepMinusY = toMinusY < toPlusY;
    const i32 xDistance = stepMinusX ? toMinusX : toPlusX;
    const i32 yDistance = stepMinusY ? toMinusY : toPlusY;
    i32 dx = 0;
    i32 dy = 0;
    if (yDistance <= xDistance)
      dy = stepMinusY ? -1 : 1;
    else
      dx = stepMinusX ? -1 : 1;
    // A point already outside keeps its cell. The step limit can end the walk while it is still
    // inside a deep footprint.
    for (i32 steps = 0; steps < kMaxEntranceSteps && FootprintCovers(code, cx, cy); ++steps) {
      cx += dx;
      cy += dy;
    }
    offset[0] = i16(cx - kAnchorCell);
    offset[1] = i16(cy - kAnchorCell);
  }
}

void CBuilding::GetEntranceCells(i32 id, u8 direction, i16 out[kEntranceOffsets][2]) {
  GetEntranceCellsOf(*this, id, direction, out);
}

// The cache is keyed by id alone, so the object must be of that record: its mesh and footprint
// answer for later ones too. Only the requested quarter is computed; the others keep their cells
// or markers.
void GetEntranceCellsOf(CMapObject& object, i32 id, u8 direction, i16 out[kEntranceOffsets][2]) {
  const i32 quarter = direction >> 6;
  if (!CBuildingEntranceCache::Find(id, out)) {
    for (i32 i = 0; i < kEntranceOffsets; ++i) out[i][0] = out[i][1] = kEntranceNotComputed;
  } else if (out[quarter * 4][0] != kEntranceNotComputed) {
    return;
  }
  ComputeEntranceCells(object, direction, out);
  CBuildingEntranceCache::Store(id, out);
}

// The point is centred in its cell, so x 0x1234 becomes 0x1280, while the height stays exact. The
// direction goes to an eighth turn: 20 gives 32, and 250 wraps to 0.
void CBuilding::GetDockPoint(CMapPos* out, u8* direction) {
  const u8 facing = angles.values[0];
  CObjectMesh* mesh = GetMesh(0);
  const CMeshPoint point = mesh ? mesh->GetPoint(kDockMeshPoint, facing) : CMeshPoint{};
  const bool defined = point.x != kUndefinedMeshPoint;
  const i32 x = position.x + (defined ? point.x : 0);
  const i32 y = position.y + (defined ? point.y : 0);
  out->x = u16((x & 0xFF00) | 0x80);
  out->y = u16((y & 0xFF00) | 0x80);
  out->z = u16(position.z + (defined ? point.z : 0));
  *direction = u8((facing + 16) & 0xE0);
}

// A remainder of 15 already rounds up: 14 gives 0, 15 gives 32, and 240 wraps to 0.
u8 RoundToEighth(u8 direction) {
  return (direction & 31) < 15 ? u8(direction & 0xE0) : u8((direction & 0xE0) + 32);
}

// For any other kind of building, out stays unwritten. The dock point is taken at the quarter
// turn, but the search direction uses the full facing.
void CBuilding::FindFreeDockCell(CMapPos* out) {
  if (kind != kBuildingSupplyDepot) return;
  CObjectMesh* mesh = GetMesh(0);
  const CMeshPoint point =
      mesh ? mesh->GetPoint(kDockMeshPoint, angles.values[0] & 0xC0) : CMeshPoint{};
  const bool defined = point.x != kUndefinedMeshPoint;
  const i32 dockX = (position.x + (defined ? point.x : 0)) >> 8;
  const i32 dockY = (position.y + (defined ? point.y : 0)) >> 8;
  const u8 facing = RoundToEighth(u8((mesh ? mesh->GetDockAngle() : 0) + angles.values[0]));
  FindFreeCellNear(dockX, dockY, position.Layer(), facing, kDockDistance, 0,
                   WorldRectOf(*this), out);
}

// Starts distance cells from x, y in the given direction, clamped into rect, then widens in square
// rings. The answer is in cells, with the layer as z. If nothing qualifies, the start cell is
// returned all the same, without a sign of failure.
void FindFreeCellNear(i32 x, i32 y, i32 layer, u8 direction, i32 distance, i32 movementClass,
                      const CCellRect& rect, CMapPos* out) {
  const i32 sx = Clamp(x + RoundedTableProduct(distance, Sine(direction)), rect.x0, rect.x1 - 1);
  const i32 sy = Clamp(y - RoundedTableProduct(distance, Cosine(direction)), rect.y0, rect.y1 - 1);
  auto answer = [&](i32 cx, i32 cy) {
    *out = {u16(cx), u16(cy), u16(layer)};
  };
  if (QualifiesAsFreeCell(sx, sy, layer, movementClass)) return answer(sx, sy);
  auto tryCell = [&](i32 cx, i32 cy) {
    if (cx < rect.x0 || cx >= rect.x1 || cy < rect.y0 || cy >= rect.y1) return false;
    if (cx == x && cy == y) return false;
    return QualifiesAsFreeCell(cx, cy, layer, movementClass);
  };
  // Each ring tries its two full rows, then its columns without the corners, so no cell is tried
  // twice: ring 1 has 3 + 3 + 1 + 1 = 8 cells.
  for (i32 r = 1; r <= kFreeCellRings; ++r) {
    for (i32 row : {sy - r, sy + r})
      for (i32 cx = sx - r; cx <= sx + r; ++cx)
        if (tryCell(cx, row)) return answer(cx, row);
    for (i32 column : {sx - r, sx + r})
      for (i32 cy = sy - r + 1; cy <= sy + r - 1; ++cy)
        if (tryCell(column, cy)) return answer(column, cy);
  }
  answer(sx, sy);
}

// Returns -1 for an exit other than 0 or 1, 1 if at least one squad was sent off, and 0 otherwise.
// A squad without a free neighbour cell is passed over.
i32 CBuilding::MakeRoomAtExit(i32 exit) {
  if (exit < 0 || exit > 1) return -1;
  CMapPos at;
  if (!FindExitCell(nullptr, &at)) return 0;
  const i32 x = at.x >> 8;
  const i32 y = at.y >> 8;
  const i32 layer = at.Layer();
  CObjectRefArray squads;
  CollectHumanSquadsInCell(0xFFFF, 0, x, y, layer, squads);
  i32 sent = 0;
  for (CObjectRef<>& held : squads) {
    COwnedObject* squad = AsOwnedObject(AsGenericOrNull(held.Get()));
    CMapPos aside;
    if (!squad || !FindFreeNeighbourCell(x, y, layer, squad->angles.values[0], 0, 1, &aside, 0))
      continue;
    CObjectRef<COrder> order = MakeMoveOrder(aside.x, aside.y, aside.z);
    if (!order) break;
    squad->BeginOrder(order.Get());
    ++sent;
  }
  return sent > 0 ? 1 : 0;
}
