// How passives write themselves into the cell maps, show their cells on the mini-map and set
// the crossings of the cells they stand on.
#include "buildings/passives/passive.h"

#include <vector>

#include "buildings/passives/passive_cells.h"
#include "core/object_ref_array.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"
#include "objects/mini_map_marks.h"

using namespace passive_cells;

namespace {

// The unit and the squad standing on a cell whose structure mark is about to go: a unit keeps
// no mark of its own under a structure placed over it.
void CollectUncoveredUnits(i32 x, i32 y, i32 level, const CGeneric* structure,
                           std::vector<CObjectRef<CMapObject>>& out) {
  // The two categories are searched separately, so one cell can add two entries. The list is not
  // checked for repeats: an object found from two cells of the footprint stands in it twice.
  for (i32 category : {5, 8}) {
    CObjectRef<CMapObject> found;
    if (FindObjectAtCell(category, x, y, level, found, structure)) out.push_back(found);
  }
}

// The rectangle grows by one cell on each side because a crossing may be stored in the
// neighbouring cell, so a change here also concerns the cells around the footprint. Without a
// current world nothing is updated.
void UpdateCellMaps(const CCellRect& rect, i32 level) {
  if (currentWorld) currentWorld->UpdateCellMapsInRect(rect.Grown(1), level, 0);
}

// Ground under a raised railroad piece: the altitude on layer 0, the floor base on layer 1.
i32 RaisedPieceGround(i32 x, i32 y, i32 level) { return level == 0 ? Altitude(x, y) : kEmptyGroundHeight; }

// The step is measured from whichever is higher, water or ground. With water level 30, altitude 20
// and a masked z of 50, the nibble call gets 50 - 30 = 20.
void SetHeightStep(i32 on, i32 x, i32 y, i32 z) {
  const i32 base = WaterLevel(x, y) > Altitude(x, y) ? WaterLevel(x, y) : Altitude(x, y);
  if (IsCellOnMap(x, y)) SetCellHeightNibble(on, x, y, (z & kHeightMask) - base);
}

// A crossing between two cells is stored once, in the cell that reaches the other by an up, left,
// upper-left or upper-right step. dx and dy lead from the cell asked about to that owner, and step
// names the owner's bit.
struct CCrossing {
  i32 dx, dy;
  u32 step;
};
// The crossing through each edge, owned by the cell or its neighbour.
constexpr CCrossing kEdgeCrossing[4] = {
    {0, 0, kStepUp}, {1, 0, kStepLeft}, {0, 1, kStepUp}, {0, 0, kStepLeft}};
// The crossing to each diagonal neighbour: upper-left, upper-right, lower-right, lower-left.
constexpr i32 kDiagDx[4] = {-1, 1, 1, -1};
constexpr i32 kDiagDy[4] = {-1, -1, 1, 1};
// Lower neighbours own the crossing themselves: the lower-left diagonal of (5, 5) is the
// upper-right step of (4, 6).
constexpr CCrossing kDiagCrossing[4] = {
    {0, 0, kStepUpLeft}, {0, 0, kStepUpRight}, {1, 1, kStepUpLeft}, {-1, 1, kStepUpRight}};

// Both cells of an edge reach the same bit, so one call settles it for both directions. Edge 1 of
// (5, 5) and edge 3 of (6, 5) both write the left step of (6, 5). An owner off the map is skipped
// by SetCrossing.
void SetEdge(i32 x, i32 y, i32 layer, i32 edge, bool open) {
  const CCrossing& c = kEdgeCrossing[edge];
  SetCrossing(x + c.dx, y + c.dy, layer, c.step, open);
}
void SetDiagonal(i32 x, i32 y, i32 layer, i32 diagonal, bool open) {
  const CCrossing& c = kDiagCrossing[diagonal];
  SetCrossing(x + c.dx, y + c.dy, layer, c.step, open);
}
// The diagonal between the two edge neighbours beside corner k (0 upper-left, 1 upper-right,
// 2 lower-right, 3 lower-left): left and upper cells cross by the left cell's NE bit, and so on.
void CloseCornerCross(i32 x, i32 y, i32 layer, i32 corner) {
  // Corner 2 of (5, 5) lies between (6, 5) and (5, 6); the upper-right step of (5, 6) joins them,
  // hence the entry {0, 1, kStepUpRight}.
  static constexpr CCrossing kCross[4] = {
      {-1, 0, kStepUpRight}, {1, 0, kStepUpLeft}, {0, 1, kStepUpRight}, {0, 1, kStepUpLeft}};
  const CCrossing& c = kCross[corner];
  SetCrossing(x + c.dx, y + c.dy, layer, c.step, false);
}
// The edge neighbours beside each corner: upper-left has left (3) and above (0), and so on.
constexpr i32 kCornerEdges[4][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};

}  // namespace

void BlockCornerCrossesWhere(i32 x, i32 y, i32 layer, bool (*in)(i32, i32, const void*),
                             const void* context) {
  for (i32 corner = 0; corner < 4; ++corner) {
    const i32 a = kCornerEdges[corner][0], b = kCornerEdges[corner][1];
    // This closes crossings but does not open them. If either neighbour is inside, the bit is left
    // alone; for a deck that neighbour is a deck cell, and BlockDeckCells sets the same diagonal
    // when it handles it.
    if (!in(x + kEdgeDx[a], y + kEdgeDy[a], context) && !in(x + kEdgeDx[b], y + kEdgeDy[b], context))
      CloseCornerCross(x, y, layer, corner);
  }
}
void SetPassiveEdge(i32 x, i32 y, i32 layer, i32 edge, bool open) { SetEdge(x, y, layer, edge, open); }
void SetPassiveDiagonal(i32 x, i32 y, i32 layer, i32 diagonal, bool open) {
  SetDiagonal(x, y, layer, diagonal, open);
}

// The height comes from mesh 0. The quadrant is the facing divided by 64, as MarkCells passes it:
// facing 64 gives quadrant 1.
i32 CPassive::GetMeshCellHeight(i32 row, i32 column, i32 quadrant) {
  return MeshCellHeightFacing(GetMesh(0), row, column, quadrant);
}

// The cases match a single bit exactly. With none of the mini-map bits set the default answers
// 0x50.
u32 CPassive::GetCellMarkCode() const {
  const u32 kind = GetPassiveFlags() & kPassiveMiniMapBits;
  switch (kind) {
    case 0x400: return 0x4FF;
    case 0x800: return 0x840;
    case 0x1000: return 0x1050;
    case 0x2000: return 0x2060;
    case 0x4000: return 0x4070;
    case 0x8000: return 0x8080;
    default: return kind + 0x50;
  }
}

// Both flags must be set; a track that is solid, or a not-solid passive without track, does not
// count.
bool CPassive::IsRaisedRailroad() const {
  return (GetPassiveFlags() & (kPassiveTrack | kPassiveNotSolid)) ==
         (kPassiveTrack | kPassiveNotSolid);
}

// A nonzero kind writes the passive into the maps and 0 takes it out. If x, y or level is -1, all
// three are replaced by the passive's own place, even those given; a direction of -1 is replaced
// separately by its own facing.
void CPassive::MarkCells(u32 kind, i32 x, i32 y, i32 level, i32 direction) {
  if (x == -1 || y == -1 || level == -1) {
    x = position.CellX();
    y = position.CellY();
    level = position.Layer();
  }
  const u8 facing = direction == -1 ? angles.values[0] : u8(direction);
  const u32 flags = GetPassiveFlags();
  // Bridges and flat passives leave before the level check, and their routines are not given the
  // level.
  if (flags & kPassiveBridgeBits) return MarkBridgeCells(kind, x, y, facing);
  if (flags & kPassiveFlatBits) return MarkFlatCells(kind, x, y, facing);
  if (level < 0 || level > 1) return;
  const bool marking = kind != 0;
  const u8 code = GetMiniMapCode();
  const bool raised = IsRaisedRailroad();
  // Solid passives that are no corner or edge piece own the cell's marker and floor; the others
  // leave both as they are.
  const bool layered = !(flags & (kPassiveCornerOrEdgeBits | kPassiveNotSolid));
  std::vector<CObjectRef<CMapObject>> uncovered;
  auto markCell = [&](i32 cx, i32 cy, i32 height) {
    if (!IsCellOnMap(cx, cy)) return;
    // Collected only while clearing, and before the next line changes the marker, so the search
    // still meets the cell as it was under the structure.
    if (layered && !marking) CollectUncoveredUnits(cx, cy, level, this, uncovered);
    if (layered) SetCellMarkerAndFloor(kind, cx, cy, level, height);
    // The ground must be strictly above the water: with both at 30 the land-surface kind is
    // neither set nor cleared.
    if ((flags & kPassiveLandSurface) && WaterLevel(cx, cy) < Altitude(cx, cy) && currentWorld)
      currentWorld->SetCellFlags(marking ? kGroundKindLandSurface : 0, cx, cy, level);
    if (flags & kPassiveTrack) SetCellFlag(cx, cy, kCellFlagTrack, marking);
    // From here on only the mini-map is concerned, and the returns below skip just that. A write
    // to the cell maps must stay above this line.
    if (code == kMiniMapUndrawn) return;
    if (raised) {
      // Marking compares with the ground of the cell in hand, clearing with the ground at the
      // passive's own cell, so one answer then holds for the whole footprint.
      const i32 ground = marking ? RaisedPieceGround(cx, cy, level) : RaisedPieceGround(x, y, level);
      // A raised piece 128 or more below the ground is not drawn: over ground at 200, height 72 is
      // skipped and 73 is drawn.
      if (position.Height() <= ground - 128) return;
      // A shown occupant keeps its mini-map cell when the piece is marked; clearing does not ask.
      if (marking && IsCellShownOccupied(cx, cy, level)) return;
    }
    MarkOnMiniMap(code, cx, cy, level, marking ? 1 : 0);
  };
  const u32 footprint = IsOneCell() ? kOneCellFootprint : GetFootprintCode(facing);
  if (IsOneCell()) {
    // A one-cell passive takes the height of the whole mesh, a larger one the height of the mesh
    // above each cell.
    markCell(x, y, GetMeshHeight());
  } else {
    // The anchor is the cell of the 4 by 4 footprint that lies on (x, y). With x = 10 and anchor
    // column 1, column 3 falls on 12.
    const i32 ax = FootprintAnchorColumn(footprint), ay = FootprintAnchorRow(footprint);
    for (i32 row = 0; row < 4; ++row)
      for (i32 col = 0; col < 4; ++col)
        if (FootprintHasCell(footprint, col, row))
          markCell(x - ax + col, y - ay + row, GetMeshCellHeight(row, col, facing >> 6));
  }
  // As a load marks them, which marks the units after the structures.
  for (CObjectRef<CMapObject>& unit : uncovered) unit->MarkStandingCellsAgain();
  // Such a passive changed no marker, floor or land-surface kind above, so the cell maps need no
  // update.
  if ((flags & kPassiveNotSolid) && !(flags & (kPassiveCornerOrEdgeBits | kPassiveLandSurface)))
    return;
  UpdateCellMaps(GetFootprintRectAt(footprint, x, y), level);
}

// Flat passives live on layer 0 whatever their level. Each cell gets its occupancy kind, floor and
// height step, and the maps are updated once after the last cell, when the whole footprint is
// written.
void CPassive::MarkFlatCells(u32 kind, i32 x, i32 y, u8 direction) {
  const bool marking = kind != 0;
  const u32 flags = GetPassiveFlags();
  const u8 code = GetMiniMapCode();
  const u32 footprint = IsOneCell() ? kOneCellFootprint : GetFootprintCode(direction);
  ForEachFootprintCell(footprint, x, y, [&](i32 cx, i32 cy) {
    if (!IsCellOnMap(cx, cy)) return;
    SetOccupancyKind(cx, cy, 0, kind);
    // Clearing puts the floor back to the ground's altitude.
    SetFloor(cx, cy, 0, marking ? u16(position.Height()) : Altitude(cx, cy));
    SetHeightStep(marking ? 1 : 0, cx, cy, position.z);
    if (flags & kPassiveTrack) SetCellFlag(cx, cy, kCellFlagTrack, marking);
    if (code != kMiniMapUndrawn) MarkOnMiniMap(code, cx, cy, 0, marking ? 1 : 0);
  });
  UpdateCellMaps(GetFootprintRectAt(footprint, x, y), 0);
}

// Redraws the footprint on the mini-map without touching the cell maps, so it can be called
// whenever visibility or ownership changes.
void CPassive::RefreshMiniMapCells(i32 on) {
  if ((GetPassiveFlags() & kPassiveMiniMapBits) == 0x400) return;
  const i32 x = position.CellX(), y = position.CellY(), level = position.Layer();
  const bool raised = IsRaisedRailroad();
  // The depth test is made once, at the passive's own cell, and hides or shows the whole piece.
  if (raised && position.Height() <= RaisedPieceGround(x, y, level) - 128) return;
  const u8 code = GetMiniMapCode();
  const u32 footprint = IsOneCell() ? kOneCellFootprint : GetFootprintCode(angles.values[0]);
  ForEachFootprintCell(footprint, x, y, [&](i32 cx, i32 cy) {
    if (!IsCellOnMap(cx, cy) || (raised && IsCellShownOccupied(cx, cy, level))) return;
    MarkOnMiniMap(code, cx, cy, level, on);
  });
}

// Viewers are only added. The cells are redrawn whenever the mask holds the local viewer, even if
// that viewer saw the passive before.
void CPassive::ShowTo(u16 mask) {
  visibleMask = u16(visibleMask | mask);
  if (mask & miniMapMarks->LocalViewerBit()) RefreshMiniMapCells(1);
}

// The first matching kind decides, so the order counts: bridges and decks come before the
// not-solid test and still get their crossings when they carry that flag. Whatever matches nothing
// takes the general map-object rule.
void CPassive::BlockCells() {
  const u32 flags = GetPassiveFlags();
  if (flags & (kPassiveWideBridge | kPassiveNarrowBridge)) return BlockBridgeCells();
  if (flags & kPassiveDeck) return BlockDeckCells();
  if (flags & kPassiveNotSolid) return;
  if (flags & kPassiveCorner) return BlockCornerCells();
  if (flags & kPassiveEdge) return BlockEdgeCells();
  CMapObject::UpdateEdgeBits();
}

namespace {

// The deck's place as InDeck needs it, handed through BlockCornerCrossesWhere as an untyped
// pointer. It lives on the stack of BlockDeckCells and is used only during the call.
struct CDeckCells {
  u32 footprint;
  i32 x0, y0;
};
// The context must point to a CDeckCells; the cast cannot check it.
bool InDeck(i32 x, i32 y, const void* context) {
  const auto& deck = *static_cast<const CDeckCells*>(context);
  return FootprintCoversCell(deck.footprint, deck.x0, deck.y0, x, y);
}

}  // namespace

// Movement is free between the deck's own cells. Across its border an edge opens only where
// CanDeckCross agrees, and diagonals over the border are closed even beside an open edge.
void CPassive::BlockDeckCells() {
  const i32 x0 = position.CellX(), y0 = position.CellY(), level = position.Layer();
  const CDeckCells deck{IsOneCell() ? kOneCellFootprint : GetFootprintCode(angles.values[0]), x0, y0};
  ForEachFootprintCell(deck.footprint, x0, y0, [&](i32 x, i32 y) {
    for (i32 edge = 0; edge < 4; ++edge) {
      const bool in = InDeck(x + kEdgeDx[edge], y + kEdgeDy[edge], &deck);
      SetEdge(x, y, level, edge, in || CanDeckCross(edge, x, y, level));
    }
    for (i32 d = 0; d < 4; ++d) SetDiagonal(x, y, level, d, InDeck(x + kDiagDx[d], y + kDiagDy[d], &deck));
    // The remaining diagonals pass the deck's outer corners between two cells that are both
    // outside it.
    BlockCornerCrossesWhere(x, y, level, &InDeck, &deck);
  });
}

// A deck is entered at its two ends, not along its sides. Facings 0 and 128 give axis 0 and allow
// sides 0 and 2; 64 and 192 give axis 1 and allow sides 1 and 3.
i32 CPassive::CanDeckCross(i32 deckSide, i32 x, i32 y, i32 level) {
  const i32 axis = (angles.values[0] >> 6) & 1;
  if ((deckSide & 1) != axis) return 0;
  const i32 nx = x + kEdgeDx[deckSide], ny = y + kEdgeDy[deckSide];
  if (!IsCellOnMap(nx, ny)) return 0;
  CObjectRef<CMapObject> found;
  // A category 4 object next door settles the answer without a look at the ground: it must be a
  // deck on the same axis with z less than 10 away.
  if (CMapObject* other = FindObjectAtCell(4, nx, ny, level, found, this)) {
    CPassive* deck = AsPassive(other);
    return deck && (deck->GetPassiveFlags() & kPassiveDeck) &&
                   ((deck->angles.values[0] >> 6) & 1) == axis &&
                   Difference(deck->position.z, position.z) < 10
               ? 1
               : 0;
  }
  if (Marker(nx, ny, level) == kOccupancyStructure) return 0;
  const i32 z = position.Height();
  // Layer 1 has no altitude map of its own here, so the deck is compared with the fixed base
  // height.
  if (level != 0) return Difference(kEmptyGroundHeight, z) < 20 ? 1 : 0;
  if (GroundKind(nx, ny) == kCellKindBridge) return 0;
  // Both ends of the shared edge must be near the deck's height: a difference of 19 passes, 20
  // does not.
  return EdgeEndsWithin(x, y, deckSide, z, 20) ? 1 : 0;
}

// Here side names a corner, 0 upper-left and on clockwise. Side 1 at (5, 5) closes the crossing to
// (6, 4) and the one between (5, 4) and (6, 5); the straight edges stay as they are.
void CPassive::BlockCornerCells() {
  if (side < 0 || side > 3) return;
  const i32 x = position.CellX(), y = position.CellY(), level = position.Layer();
  // The two diagonals through the corner: the cell's own and the one between its neighbours.
  SetDiagonal(x, y, level, side, false);
  CloseCornerCross(x, y, level, side);
}

void CPassive::BlockEdgeCells() {
  if (side < 0 || side > 3) return;
  const i32 x = position.CellX(), y = position.CellY(), level = position.Layer();
  SetEdge(x, y, level, side, false);
  // The edge itself is closed in any case, but the diagonals at its ends only if the side lies on
  // the facing's axis, such as side 1 with facing 64.
  if ((side & 1) != ((angles.values[0] >> 6) & 1)) return;
  // The diagonals through both end corners of the edge.
  static constexpr i32 kEndCorners[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  // Side 1, the right edge, ends in the upper-right corner 1 and the lower-right corner 2.
  for (i32 corner : kEndCorners[side]) {
    SetDiagonal(x, y, level, corner, false);
    CloseCornerCross(x, y, level, corner);
  }
}

// The flag goes on both cells that the edge separates, so it can be read from either side. A side
// outside 0..3 writes nothing.
void CPassive::SetEdgeMarkers(i32 on) {
  if (side < 0 || side > 3) return;
  const i32 x = position.CellX(), y = position.CellY();
  SetCellFlag(x, y, kCellFlagEdgePiece, on != 0);
  SetCellFlag(x + kEdgeDx[side], y + kEdgeDy[side], kCellFlagEdgePiece, on != 0);
}

namespace {

// cells holds x, y pairs and n counts the pairs, not the numbers. With any set one common cell is
// enough, otherwise the other object must cover them all.
i32 CoveredBy(CMapObject& other, i32 x, i32 y, u8 direction, const i32* cells, i32 n, i32 any) {
  return (any ? other.OccupiesAnyCell(x, y, direction, cells, n)
              : other.OccupiesAllCells(x, y, direction, cells, n))
             ? 1
             : 0;
}

}  // namespace

// Tests the other object as if it stood at (x, y) with the given direction. The cells are the four
// that meet in the corner: side 1 at (5, 5) gives (5, 5), (5, 4), (6, 4) and (6, 5). Another level
// or a side outside 0..3 answers 0.
i32 CPassive::IsCornerCoveredBy(CMapObject& other, i32 x, i32 y, i32 level, u8 direction,
                                i32 any) {
  if (level != position.Layer() || side < 0 || side > 3) return 0;
  const i32 px = position.CellX(), py = position.CellY();
  static constexpr i32 kAround[4][6] = {{-1, 0, -1, -1, 0, -1},
                                        {0, -1, 1, -1, 1, 0},
                                        {1, 0, 1, 1, 0, 1},
                                        {0, 1, -1, 1, -1, 0}};
  const i32* d = kAround[side];
  const i32 cells[8] = {px, py, px + d[0], py + d[1], px + d[2], py + d[3], px + d[4], py + d[5]};
  return CoveredBy(other, x, y, direction, cells, 4, any);
}

// Works as the corner test does, with the two cells beside the edge: side 3 at (5, 5) gives (5, 5)
// and (4, 5).
i32 CPassive::IsEdgeCoveredBy(CMapObject& other, i32 x, i32 y, i32 level, u8 direction,
                              i32 any) {
  if (level != position.Layer() || side < 0 || side > 3) return 0;
  const i32 px = position.CellX(), py = position.CellY();
  const i32 cells[4] = {px, py, px + kEdgeDx[side], py + kEdgeDy[side]};
  return CoveredBy(other, x, y, direction, cells, 2, any);
}

i32 IsCellShownOccupied(i32 x, i32 y, i32 level) {
  IMiniMapMarks& view = *miniMapMarks;
  auto shown = [&](CMapObject& object) {
    // Objects that are not owned count as shown at once; owned ones must pass the three tests
    // below.
    if (IsOfClass(object.GetClassId(), kClassOwnedObject)) {
      if (!object.IsVisibleTo(view.LocalViewerMask())) return false;
      // Visibility is kept per block of 4 by 4 cells, so x = 13 asks block 3. A set bit means
      // hidden from that viewer.
      if (view.BlockVisibility(level, x >> 2, y >> 2) & view.LocalViewerBit()) return false;
      CObjectOwner* player = object.GetPlayer();
      if (player && !(player->GetPlayerBit() & view.LocalViewerMask())) return false;
    }
    return true;
  };
  CObjectRef<CMapObject> found;
  // A category 1 object decides alone: if it is hidden, the squads in the cell are not asked.
  if (CMapObject* object = FindObjectAtCell(1, x, y, level, found, nullptr)) return shown(*object);
  CObjectRefArray squads;
  CollectHumanSquadsInCell(0xFFFF, 0, x, y, level, squads);
  for (i32 i = 0; i < squads.GetSize(); ++i)
    if (auto* squad = static_cast<CMapObject*>(squads[i].Get()); squad && shown(*squad)) return 1;
  return 0;
}
