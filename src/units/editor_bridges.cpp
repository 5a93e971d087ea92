// The editor's instant bridges: plan, ramps, pieces.
#include "units/editor_bridges.h"

#include <cstdlib>
#include <vector>

#include "buildings/passives/passive.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "objects/object_creation.h"
#include "units/bridge_ramps.h"
#include "units/construction_cells.h"
#include "units/construction_placement.h"

namespace {

constexpr i32 kCodeSpan = 1;
constexpr i32 kCodeHead = 2;
constexpr u8 kRampSurface = 3;
constexpr i32 kWaterCornerDepth = 32;

// Pieces are checked and placed at deckZ, while ramps and the lowering of terrain work to deck,
// the deck top. The pair dx, dy is the raw difference between the two given positions, not a unit
// step.
struct CBridgePlan {
  bool wide = false;
  i32 record = -1;
  bool standOn = false;
  i32 dx = 0, dy = 0;
  i32 deckZ = 0, deck = 0;
  CMapPosArray cells;
};

// The side a pair of heads (equal rows or columns) or a single head leaves by, for a bridge
// running (dx, dy) away from it; -1 for a pair that shares neither.
i32 PairSide(const CMapPos& a, const CMapPos& b, i32 dx, i32 dy) {
  // Heads in one row mean the bridge runs along y: (5, 8) and (6, 8) with dy 4 give 0, towards +y,
  // and with dy -4 give 1.
  return a.y == b.y ? (dy < 1 ? 1 : 0) : a.x == b.x ? (dx < 1 ? 3 : 2) : -1;
}

// The longer axis decides and a tie goes to y, so (3, -3) gives 1.
i32 SingleSide(i32 dx, i32 dy) {
  return std::abs(dy) < std::abs(dx) ? (dx < 1 ? 3 : 2) : (dy < 1 ? 1 : 0);
}

// Every planned corner at once: land corners to the deck, water corners to 32 below it.
void ShapeRamp(const CRampEnd& end, i32 deck) {
  // Without a current level or a ramp plan nothing is touched.
  CTerrainCellArray corners;
  CCellRect rect;
  if (!currentWorld || !PlanRampCorners(end, deck, corners, &rect)) return;
  for (const CTerrainCell& corner : corners) {
    // Water corners are listed only where they stand above their target.
    const i32 target = corner.profile == 1 ? deck : deck - kWaterCornerDepth;
    if (corner.profile == 1) currentWorld->SetCellSurface(kRampSurface, corner.x, corner.y);
    currentWorld->SetCellAltitude(u16(target), corner.x, corner.y);
    // Only cells clear for building get their layer-0 floor written directly; the altitude is set
    // for every listed corner.
    if (IsClearForBuilding(corner.x, corner.y, 0)) cellMaps.floor[0][CellIndex(corner.x, corner.y)] = u16(target);
  }
  // The cell maps are refreshed once, after the last corner, so they are derived from the finished
  // ramp.
  currentWorld->UpdateCellMapsInRect(rect, 0, 0);
}

// Lays the piece for one planned cell; side is -1 for a span piece, otherwise the side its head
// leaves by. A cell that already carries a bridge is left alone, so joining an existing bridge
// lays nothing twice.
void LayPiece(const CBridgePlan& plan, const std::vector<u16>& span, i32 index, i32 side) {
  const CMapPos& cell = plan.cells[index];
  if (IsBridgeCell(cell.x, cell.y)) return;
  i32 variant = 0;
  u8 direction = 0;
  // The check reads the whole plan as x, y, code triples and answers with the piece's variant and
  // direction.
  CheckBridgePlacement(reinterpret_cast<const u16(*)[3]>(span.data()), plan.cells.GetSize(), index,
                       side, u16(plan.deckZ), plan.record, &variant, &direction);
  CRefPtr<CGeneric> made;
  // The high half of the record stays and the variant is added as the low half: 0x00030002 with
  // variant 5 becomes 0x00030005.
  made.Attach(CreateObjectFromRecord(i32(u32(plan.record) & 0xFFFF0000u) + variant, nullptr, 1));
  CPassive* piece = AsPassive(made.Get());
  if (!piece) return;
  // The terrain is lowered only once the piece exists, so a failed creation leaves the ground as
  // it was.
  LowerTerrainUnderBridge(cell.x, cell.y, u16(plan.deck), side);
  piece->PlaceBridge(cell.x, cell.y, direction, u16(plan.deckZ), i8(side));
}

// The search starts behind the near heads, which carry the same code; -1 means the plan has no far
// head.
i32 FirstHeadFrom(const CMapPosArray& cells, i32 from) {
  for (i32 i = from; i < cells.GetSize(); ++i)
    if (cells[i].z == kCodeHead) return i;
  return -1;
}

// The plan is evaluated in full before anything changes. Then both banks are shaped, and the
// pieces follow on the finished terrain.
i32 BuildInstantly(bool wide, i32 x1, i32 y1, i32 x2, i32 y2, i32 record) {
  if (record == -1) return 0;
  CBridgePlan plan;
  plan.wide = wide;
  plan.record = record;
  plan.standOn = IsBridgeRecord(record) != 0;
  plan.dx = x2 - x1, plan.dy = y2 - y1;
  const CMapPos from{u16(x1), u16(y1), 0}, to{u16(x2), u16(y2), 0};
  const bool planned = wide ? EvaluateWideBridge(from, to, record, plan.cells, plan.deckZ, plan.deck)
                            : EvaluateNarrowBridge(from, to, record, plan.cells, plan.deckZ, plan.deck);
  const i32 heads = wide ? 2 : 1;
  if (!planned || plan.cells.GetSize() < heads) return 0;
  const i32 count = plan.cells.GetSize();

  const CMapPos a = plan.cells[0];
  const CMapPos b = wide ? plan.cells[1] : a;
  const i32 nearSide = wide ? PairSide(a, b, plan.dx, plan.dy) : SingleSide(plan.dx, plan.dy);
  const bool bridgeA = IsBridgeCell(a.x, a.y), bridgeB = wide && IsBridgeCell(b.x, b.y);
  // Stand-on bridges get no ramps, and a near end whose heads all lie on an existing bridge needs
  // none.
  if (!plan.standOn && (wide ? !(bridgeA && bridgeB) : !bridgeA)) {
    CRampEnd near;
    near.heads[0] = a, near.heads[1] = b, near.headCount = heads;
    near.side = nearSide;
    // Only heads not yet on a bridge are marked; a narrow bridge has b equal to a, so its second
    // mark repeats the first.
    near.planHead[0] = !bridgeA, near.planHead[1] = wide ? !bridgeB : !bridgeA;
    ShapeRamp(near, plan.deck);
  }
  const i32 farIndex = FirstHeadFrom(plan.cells, heads);
  i32 farSide = -1;
  if (farIndex >= 0) {
    CRampEnd far;
    far.headCount = heads;
    far.heads[0] = plan.cells[farIndex];
    // A wide bridge needs two far heads next to each other in the list. With only one, farSide
    // stays -1 and the far bank keeps its shape.
    const bool pair = wide && farIndex < count - 1 && plan.cells[farIndex + 1].z == kCodeHead;
    if (wide && pair) far.heads[1] = plan.cells[farIndex + 1];
    // Seen from the far bank the bridge runs the other way, hence the negated differences.
    farSide = wide ? (pair ? PairSide(far.heads[0], far.heads[1], -plan.dx, -plan.dy) : -1)
                   : SingleSide(-plan.dx, -plan.dy);
    far.side = farSide;
    if (!plan.standOn && (!wide || pair)) ShapeRamp(far, plan.deck);
  }

  // The cells are flattened to three values each, the layout LayPiece hands on as rows of three.
  std::vector<u16> span(std::size_t(count) * 3);
  for (i32 i = 0; i < count; ++i) {
    span[std::size_t(i) * 3] = plan.cells[i].x;
    span[std::size_t(i) * 3 + 1] = plan.cells[i].y;
    span[std::size_t(i) * 3 + 2] = plan.cells[i].z;
  }
  for (i32 i = 0; i < count; ++i) {
    const i32 code = plan.cells[i].z;
    if (code == kCodeSpan) {
      LayPiece(plan, span, i, -1);
    } else if (code == kCodeHead) {
      const i32 side = i == 0 ? nearSide : farSide;
      LayPiece(plan, span, i, side);
      // A wide head row is laid as a pair, and the extra step of i keeps its second cell from
      // being taken for a far head: cells 0 and 1 get nearSide and the loop goes on at 2.
      if (wide && i + 1 < count) LayPiece(plan, span, ++i, side);
    } else {
      break;
    }
  }
  return 1;
}

}  // namespace

i32 BuildWideBridgeInstantly(i32 x1, i32 y1, i32 x2, i32 y2, i32 bridgeRecord) {
  return BuildInstantly(true, x1, y1, x2, y2, bridgeRecord);
}

i32 BuildNarrowBridgeInstantly(i32 x1, i32 y1, i32 x2, i32 y2, i32 bridgeRecord) {
  return BuildInstantly(false, x1, y1, x2, y2, bridgeRecord);
}
