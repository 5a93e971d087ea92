// Bridge pieces: their cells, their links to neighbouring pieces with the variant and
// direction those links choose, their crossings and ramps, and the build robot's planning.
#include "buildings/passives/passive.h"

#include "buildings/passives/passive_cells.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"

using namespace passive_cells;

namespace {

// Link mask bits: 1 above, 2 right, 4 below, 8 left.
constexpr u8 kImpliedLinks[4][kBridgeVariants] = {
    {4, 5, 12, 14, 15, 7, 13}, {8, 10, 9, 13, 15, 14, 11}, {1, 5, 3, 11, 15, 13, 7}, {2, 10, 6, 7, 15, 11, 14}};

struct CPiece {
  u8 variant, quadrant;
};
// By link mask, then side -1..3.
constexpr CPiece kPieces[16][5] = {
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, {{0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}},
    {{0, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3}}, {{2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, {{1, 0}, {0, 0}, {0, 2}, {0, 0}, {0, 0}},
    {{2, 3}, {2, 3}, {2, 3}, {2, 3}, {2, 3}}, {{3, 3}, {5, 0}, {6, 2}, {3, 3}, {3, 3}},
    {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}, {{2, 1}, {2, 1}, {2, 1}, {2, 1}, {2, 1}},
    {{1, 1}, {0, 1}, {0, 1}, {0, 3}, {0, 1}}, {{3, 2}, {3, 2}, {3, 2}, {5, 3}, {6, 1}},
    {{2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}}, {{3, 1}, {6, 0}, {5, 2}, {3, 1}, {3, 1}},
    {{3, 0}, {3, 0}, {3, 0}, {6, 3}, {5, 1}}, {{4, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}}};

// The land side's link bit and the edge it opens (0 above, 1 right, 2 below, 3 left).
constexpr u8 kSideLink[4] = {1, 4, 8, 2};
// Land sides and edges are numbered differently: side 1 lies below, which is link bit 4 but edge
// 2, so a side has to pass through this table before it serves as an edge.
constexpr i32 kSideEdge[4] = {0, 2, 3, 1};
// The link bit of each edge.
constexpr u8 kEdgeLink[4] = {1, 2, 4, 8};

bool HasSide(i32 side) { return side >= -1 && side <= 3; }

// Only the mask is cut to its range. Callers check the side with HasSide first, because side + 1
// indexes the row directly; -1, no land side, takes column 0.
CPiece PieceFor(i32 mask, i32 side) { return kPieces[mask & 15][side + 1]; }

// The bridge piece on (x, y) that links to pieces of this group (wide) or to narrow pieces, at z.
CPassive* LinkableBridgeAt(i32 x, i32 y, u16 z, bool narrow, i32 group, const CGeneric* excluded) {
  if (GroundKind(x, y) != kCellKindBridge) return nullptr;
  CObjectRef<CMapObject> found;
  CPassive* piece = AsPassive(FindObjectAtCell(4, x, y, 0, found, excluded));
  // The heights must match exactly; pieces one unit apart do not link.
  if (!piece || piece->position.z != z) return nullptr;
  return (narrow ? piece->IsNarrowBridge() : piece->GetRecordGroup() == group) ? piece : nullptr;
}

}  // namespace

// A nonzero kind lays the bridge into the cell maps and 0 takes it out. The former ground is not
// remembered, so clearing derives it again from each cell's altitude and water level.
void CPassive::MarkBridgeCells(u32 kind, i32 x, i32 y, u8 direction) {
  const bool marking = kind != 0;
  const bool narrow = IsNarrowBridge();
  const bool track = (GetPassiveFlags() & kPassiveTrack) != 0;
  const u8 code = GetMiniMapCode();
  const i32 z = position.Height();
  const u32 footprint = IsOneCell() ? kOneCellFootprint : GetFootprintCode(direction);
  const i32 ax = FootprintAnchorColumn(footprint), ay = FootprintAnchorRow(footprint);
  for (i32 row = 0; row < 4; ++row)
    for (i32 col = 0; col < 4; ++col) {
      // The footprint's anchor cell falls on (x, y), so the other cells are counted from there.
      const i32 cx = x - ax + col, cy = y - ay + row;
      if (!FootprintHasCell(footprint, col, row) || !IsCellOnMap(cx, cy)) continue;
      const i32 altitude = Altitude(cx, cy);
      const u32 ground = marking ? kCellKindBridge
                         : altitude < WaterLevel(cx, cy) ? kGroundKindShallowWater
                                                         : 0;
      if (currentWorld)
        currentWorld->SetCellFlags(ground, cx, cy, 0);
      else
        SetGroundKind(cx, cy, ground);
      const i32 deck = narrow ? z + GetMeshCellHeight(row, col, direction >> 6) : z;
      SetFloor(cx, cy, 0, u16(marking ? deck : altitude));
      // The nibble takes the clearance under the deck, measured from the water surface where that
      // lies above the ground.
      const i32 base = WaterLevel(cx, cy) > altitude ? WaterLevel(cx, cy) : altitude;
      SetCellHeightNibble(marking ? 1 : 0, cx, cy, z - base);
      if (track) SetCellFlag(cx, cy, kCellFlagTrack, marking);
      if (code != kMiniMapUndrawn) MarkOnMiniMap(code, cx, cy, 0, marking ? 1 : 0);
    }
  if (currentWorld)
    currentWorld->UpdateCellMapsInRect(GetFootprintRectAt(footprint, x, y).Grown(1), 0, 0);
}

// Edges 0 and 2 are vertical, 1 and 3 horizontal, so equal lowest bits of edge and quadrant mean
// the same axis. A narrow piece with angle 64 is in quadrant 1 and links only across edges 1 and
// 3.
bool CPassive::MayLinkAcross(i32 edge) {
  return !IsNarrowBridge() || (edge & 1) == ((angles.values[0] >> 6) & 1);
}

CPassive* CPassive::LinkedBridgeAcross(i32 edge) {
  if (!MayLinkAcross(edge)) return nullptr;
  const i32 x = position.CellX() + kEdgeDx[edge], y = position.CellY() + kEdgeDy[edge];
  return LinkableBridgeAt(x, y, position.z, IsNarrowBridge(), GetRecordGroup(), this);
}

void CPassive::LinkBridge() {
  // Codes 0 above, 1 below, 2 left, 3 right: each neighbour adds the bit of its own side.
  static constexpr i32 kOrder[4][2] = {{0, 0}, {2, 1}, {3, 2}, {1, 3}};
  // Only this piece changes here. Each added link may turn it or change its variant, and the next
  // edge is tested against that new state.
  for (const auto& [edge, code] : kOrder)
    if (LinkedBridgeAcross(edge)) AddBridgeLink(code);
}

// The present links are read back from variant and quadrant, the new bit is added and the table
// names the piece to show. Variant 0 in quadrant 0 implies 4; code 0 adds 1, and mask 5 without a
// land side gives variant 1, quadrant 0.
void CPassive::AddBridgeLink(i32 code) {
  static constexpr u8 kCodeLink[4] = {1, 4, 8, 2};
  const i32 variant = GetVariant();
  if (code < 0 || code > 3 || variant >= kBridgeVariants || !HasSide(side)) return;
  const i32 implied = kImpliedLinks[angles.values[0] >> 6][variant];
  const i32 links = implied | kCodeLink[code];
  if (links == implied) return;
  const CPiece piece = PieceFor(links, side);
  angles.values[0] = u8(piece.quadrant << 6);
  // The variant sits in the low bits of the record id, so joining it to the group selects the
  // sibling record.
  if (piece.variant != variant) ChangeRecord(GetRecordGroup() | piece.variant);
}

namespace {

bool OnBridgeGround(i32 x, i32 y, const void*) {
  return GroundKind(x, y) == kCellKindBridge || Marker(x, y, 0) == kOccupancyStructure;
}

}  // namespace

// The order matters: the first loop closes every edge without a linked bridge, the land side
// included, and the last step opens that edge again where the ramp meets the ground.
void CPassive::BlockBridgeCells() {
  const i32 x = position.CellX(), y = position.CellY();
  const bool narrow = IsNarrowBridge();
  for (i32 edge = 0; edge < 4; ++edge) SetPassiveEdge(x, y, 0, edge, LinkedBridgeAcross(edge) != nullptr);
  if (narrow) {
    for (i32 d = 0; d < 4; ++d) SetPassiveDiagonal(x, y, 0, d, false);
  } else {
    // Diagonal neighbour d lies past corner d, between edges kCornerSides[d].
    static constexpr i32 kDx[4] = {-1, 1, 1, -1}, kDy[4] = {-1, -1, 1, 1};
    static constexpr i32 kCornerSides[4][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
    for (i32 d = 0; d < 4; ++d) {
      const auto bridged = [&](i32 cx, i32 cy) {
        return LinkableBridgeAt(cx, cy, position.z, false, GetRecordGroup(), this) != nullptr;
      };
      const i32 a = kCornerSides[d][0], b = kCornerSides[d][1];
      // A diagonal opens only when the whole two by two block is bridged: the diagonal neighbour
      // and both cells beside it. For corner 0 these are the cells up-left, left and above.
      const bool open = bridged(x + kDx[d], y + kDy[d]) && bridged(x + kEdgeDx[a], y + kEdgeDy[a]) &&
                        bridged(x + kEdgeDx[b], y + kEdgeDy[b]);
      SetPassiveDiagonal(x, y, 0, d, open);
    }
    BlockCornerCrossesWhere(x, y, 0, &OnBridgeGround, nullptr);
  }
  if (side < 0 || side > 3) return;
  const i32 deck = position.Height() + (narrow ? GetMeshHeight() : 0);
  const i32 edge = kSideEdge[side];
  // A narrow deck may differ far more from the land than a wide one and still open the edge, 256
  // against 40.
  if (EdgeEndsWithin(x, y, edge, deck, narrow ? 256 : 40)) SetPassiveEdge(x, y, 0, edge, true);
}

// Returns 1 only for narrow bridges; a wide bridge piece gives 0, as do -1 and records of other
// classes.
i32 IsBridgeRecord(i32 recordId) {
  const CRecordEntry* entry = recordId == -1 ? nullptr : GetRecordEntry(recordId);
  if (!entry || !IsOfClass(entry->GetValue(kValueClassId), kClassPassive)) return 0;
  return (entry->GetValue(kValuePassiveFlags) & kPassiveNarrowBridge) ? 1 : 0;
}

// Works out the piece for entry i of a planned span from its neighbours in the plan, its land side
// and the bridges already standing. Bad arguments leave both results at 0.
void CheckBridgePlacement(const u16 (*span)[3], i32 count, i32 i, i32 landSide, u16 z,
                          i32 recordId, i32* outVariant, u8* outDirection) {
  *outVariant = 0;
  *outDirection = 0;
  if (!span || i < 0 || i >= count || !HasSide(landSide)) return;
  // The first entry with a zero third value ends the plan; entries behind it are not looked at.
  i32 used = 0;
  while (used < count && span[used][2] != 0) ++used;
  i32 mask = 0;
  const i32 x = span[i][0], y = span[i][1];
  for (i32 j = i - 4 < 0 ? 0 : i - 4; j <= i + 4 && j < used; ++j) {
    if (j == i) continue;
    const i32 dx = span[j][0] - x, dy = span[j][1] - y;
    if (dx == 0 && dy == -1) mask |= 1;
    if (dx == 0 && dy == 1) mask |= 4;
    if (dy == 0 && dx == -1) mask |= 8;
    if (dy == 0 && dx == 1) mask |= 2;
  }
  if (landSide >= 0) mask |= kSideLink[landSide];
  const bool narrow = IsBridgeRecord(recordId) != 0;
  // The span runs along the axis on which its two ends lie further apart; a tie, such as a single
  // entry, counts as vertical.
  const bool eastWest = used > 0 && Difference(span[0][0], span[used - 1][0]) >
                                        Difference(span[0][1], span[used - 1][1]);
  for (i32 edge = 0; edge < 4; ++edge) {
    const bool vertical = (edge & 1) == 0;
    if (narrow && vertical == eastWest) continue;
    CPassive* piece = LinkableBridgeAt(x + kEdgeDx[edge], y + kEdgeDy[edge], z, narrow,
                                       recordId & ~0xFFFF, nullptr);
    if (!piece) continue;
    // A standing narrow bridge counts only when it runs along the same axis, so crossing narrow
    // bridges stay unlinked.
    if (narrow && ((piece->angles.values[0] >> 6) & 1) != (vertical ? 0 : 1)) continue;
    mask |= kEdgeLink[edge];
  }
  // With planned cells above and below, the mask is 5 and gives variant 1, quadrant 0. With land
  // above instead of a planned cell the mask is again 5, but column 0 of the land sides gives the
  // end piece, variant 0.
  const CPiece piece = PieceFor(mask, landSide);
  *outVariant = piece.variant;
  *outDirection = u8(piece.quadrant << 6);
}

// Lowers the corner points of the cell that reach too near the deck. With a land side, the two
// corners on that side are left alone so that the shore keeps its height: land above touches only
// the two lower corners.
void LowerTerrainUnderBridge(i32 x, i32 y, u16 z, i32 landSide) {
  static constexpr i32 kCorners[5][4][2] = {
      {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{0, 1}, {1, 1}, {-1, -1}, {-1, -1}},
      {{0, 0}, {1, 0}, {-1, -1}, {-1, -1}}, {{1, 0}, {1, 1}, {-1, -1}, {-1, -1}},
      {{0, 0}, {0, 1}, {-1, -1}, {-1, -1}}};
  if (!HasSide(landSide)) return;
  const i32 height = z & kHeightMask;
  for (const auto& corner : kCorners[landSide + 1]) {
    if (corner[0] < 0) continue;
    const i32 cx = x + corner[0], cy = y + corner[1];
    // At deck height 100 a corner at 90 stays, while one at 91 is lowered to 80.
    if (!IsCellOnMap(cx, cy) || height >= Altitude(cx, cy) + 10) continue;
    const u16 lowered = u16(height >= 20 ? height - 20 : 0);
    if (currentWorld)
      currentWorld->SetCellAltitude(lowered, cx, cy);
    else
      cellMaps.altitude[CellIndex(cx, cy)] = lowered;
  }
}
