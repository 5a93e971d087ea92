// Construction placement tests: line cells and bridge plans.
#include "units/construction_placement.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "buildings/passives/passive.h"
#include "gamedata/level_console.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "objects/cell_line.h"
#include "objects/cell_occupancy.h"
#include "objects/object_mesh.h"
#include "units/construction_cells.h"

namespace {

// Decides which cells construction may use and at what height a bridge deck runs. Line jobs are
// traced and judged cell by cell through CanBuildOnCell. Bridge plans check that the first cell or
// row can be left in the chosen direction, take the bank heights there, and walk outwards until a
// far bank fits or a cell stops them. CSpanRun carries the deck height along that walk, so cells
// must be judged in order. The codes left in z are 2 for an end, 1 for a span cell and 0 for a
// cell outside the plan.
constexpr i32 kBuildingCategory = 3;

i32 Sign(i32 v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// A line two cells wide: each cell of the thin line followed by its neighbour across the
// line's main axis (+y beside a line along x, +x beside one along y), no cell twice.
void TraceDoubleCellLine(const CMapPos& from, const CMapPos& to, CMapPosArray& out) {
  CMapPosArray thin;
  TraceCellLine(from.x, from.y, to.x, to.y, kCellLineThin, thin);
  out.SetSize(0);
  // Equal extents count as along x, so a line of one cell (5,5) gives (5,5) and (5,6).
  const bool alongX = std::abs(i32(to.x) - i32(from.x)) >= std::abs(i32(to.y) - i32(from.y));
  // On slanted lines a side cell can also be a later cell of the thin line, so both are looked up
  // before being added.
  auto listed = [&](const CMapPos& c) {
    for (const CMapPos& o : out)
      if (o.x == c.x && o.y == c.y) return true;
    return false;
  };
  for (const CMapPos& cell : thin) {
    const CMapPos side{u16(cell.x + (alongX ? 0 : 1)), u16(cell.y + (alongX ? 1 : 0)), 0};
    if (!listed(cell)) out.Add({cell.x, cell.y, 0});
    // Side cells beyond the map are left out, so not every thin cell has its partner directly
    // behind it in the list.
    if (IsCellOnMap(side.x, side.y) && !listed(side)) out.Add(side);
  }
}

bool IsCellInBuildingFootprint(i32 x, i32 y, const CCellRect& world) {
  if (!world.Contains(x, y)) return false;
  CObjectRef<CMapObject> found;
  return FindObjectAtCell(kBuildingCategory, x, y, 0, found, nullptr) != nullptr;
}

// The piece's stand-on flag and axis match a bridge leaving in direction.
bool IsStandOnPieceFor(i32 x, i32 y, i32 direction) {
  CObjectRef<CMapObject> keep;
  CPassive* piece = BridgePieceAt(x, y, keep);
  return piece && IsBridgeRecord(piece->recordId) &&
         BridgePieceAxis(*piece) == (direction < 2 ? 0 : 1);
}

// Compares the ids above their low 16 bits: 0x30001 and 0x30005 belong together, 0x40001 does not.
bool SameGroup(i32 a, i32 b) { return (a & ~0xFFFF) == (b & ~0xFFFF); }

// An existing bridge a plan starts from: its piece must suit the record.
bool JoinableHeight(i32 x, i32 y, i32 record, bool standOn, i32& height) {
  CObjectRef<CMapObject> keep;
  CPassive* piece = BridgePieceAt(x, y, keep);
  if (!piece) return false;
  // Stand-on bridges accept any bridge record, other bridges just pieces of their own group.
  // height is written on success alone.
  if (standOn ? !IsBridgeRecord(piece->recordId) : !SameGroup(piece->recordId, record))
    return false;
  height = BridgePieceHeight(*piece);
  return true;
}

void ZeroCodes(CMapPosArray& cells, i32 from) {
  for (i32 i = std::max(from, 0); i < cells.GetSize(); ++i) cells[i].z = 0;
}

i32 Mean2(i32 a, i32 b) { return (a + b) / 2; }

// Whether a corner of the cell lies below the cell's liquid level.
bool UnderLiquid(i32 x, i32 y) {
  // The level is read at the cell's first corner and compared with all four.
  const i32 liquid = LiquidLevelAt(x, y);
  return AltitudeAt(x, y) < liquid || AltitudeAt(x + 1, y) < liquid || AltitudeAt(x, y + 1) < liquid ||
         AltitudeAt(x + 1, y + 1) < liquid;
}

// A cell judged alone as a span cell; false stops the plan at it.
struct CSpanRun {
  bool standOn = false;
  bool joining = false;
  i32 record = -1;
  i32 allowance = 0;
  // Running deck height, raised by JudgeSpanCell where ground reaches it.
  i32 z = 0;
  // Reference height at the near end; it stays fixed while z may rise, so that small rises cannot
  // add up beyond the slope limit.
  i32 limit = 0;
  // Index of the first cell that raised the deck, -1 while the starting height still holds.
  i32 firstRise = -1;
};

bool JudgeSpanCell(CSpanRun& run, CMapPos& cell, i32 index) {
  const i32 x = cell.x, y = cell.y;
  const i32 slope = ConstructionSlopeLimit();
  if (IsBridgeCell(x, y)) {
    i32 height = 0;
    // An existing bridge can be passed when the plan itself began on one and the piece has exactly
    // the running height.
    if (run.joining && JoinableHeight(x, y, run.record, run.standOn, height) && height == run.z) {
      cell.z = 1;
      return true;
    }
    return false;
  }
  if (!IsFreeOnLayer(x, y, 0)) return false;
  if (run.standOn) {
    if (!IsSpanGround(GroundKindAt(x, y, 0))) return false;
    cell.z = 1;
    return true;
  }
  const i32 a = AltitudeAt(x, y);
  if (a < run.z) {
    // The ground may lie less than the allowance below the deck: with z 1000 and allowance 300,
    // ground at 701 passes and 700 stops the plan.
    if (run.z - run.allowance >= a) return false;
    cell.z = 1;
    return true;
  }
  // A joined bridge must keep its height, so ground reaching the deck ends it. Otherwise the 16
  // taken off leaves room for the lift below: ground at 1010 puts the deck at 1026.
  if (run.joining || std::abs(a - run.limit) >= slope - 16) return false;
  cell.z = 1;
  run.z = a + 16;
  if (run.firstRise < 0) run.firstRise = index;
  return true;
}

bool StartRun(CSpanRun& run, i32 record, const CMapPos& from, const CMapPos& to) {
  if (from.z != 0 || to.z != 0 || record < 0 || !GetRecordEntry(record)) return false;
  run.record = record;
  run.standOn = IsBridgeRecord(record) != 0;
  run.allowance = i32(RecordValueOfId(record, kValueBridgeDepthAllowance));
  return true;
}

void FinishRun(const CSpanRun& run, CMapPosArray& cells, bool farFound, i32 deckStart, i32& deckZ,
               i32& deckTop) {
  // Without a far end, the cells from the first rise on are void, since they were judged for a
  // raised deck, and the height goes back to the start. With a far end, the caller must have set
  // deckZ already.
  if (!farFound) {
    if (run.firstRise >= 0) ZeroCodes(cells, run.firstRise);
    deckZ = deckStart;
  }
  deckTop = deckZ;
  if (run.standOn) deckTop += RecordMeshHeight(run.record);
}

bool SharesAxis(const CMapPos& a, const CMapPos& b) { return a.x == b.x || a.y == b.y; }

// The direction a row of the first cell and its partner leaves in.
i32 RowDirection(const CMapPos& first, const CMapPos& partner, i32 dx, i32 dy) {
  // A row lying along x is left along y, and the other way round: (4,7) and (5,7) with dy 3 give
  // direction 0. Directions 0 and 1 are +y and -y, 2 and 3 are +x and -x.
  if (partner.y == first.y) return dy > 0 ? 0 : 1;
  return dx > 0 ? 2 : 3;
}

bool RowCanLeave(const CMapPos& first, const CMapPos& partner, i32 dx, i32 dy, i32 record,
                 bool standOn) {
  if (!SharesAxis(first, partner)) return false;
  const i32 d = RowDirection(first, partner, dx, dy);
  return CanBridgeLeaveCell(first.x, first.y, d, record, standOn) &&
         CanBridgeLeaveCell(partner.x, partner.y, d, record, standOn);
}

}  // namespace

i32 ConstructionSlopeLimit() { return terrainStepLimit1; }

CPassive* BridgePieceAt(i32 x, i32 y, CObjectRef<CMapObject>& keep) {
  if (!IsCellOnMap(x, y)) return nullptr;
  return AsPassive(FindObjectAtCell(4, x, y, 0, keep, nullptr));
}

// Half turns count as the same axis: angles 0 and 128 give 0, angles 64 and 192 give 1.
i32 BridgePieceAxis(CPassive& piece) { return (piece.angles.values[0] / 64) % 2; }

i32 BridgePieceHeight(CPassive& piece) { return piece.position.Height(); }

i32 RecordMeshHeight(i32 recordId) {
  const CRecordEntry* entry = recordId < 0 ? nullptr : GetRecordEntry(recordId);
  const char* name = entry ? entry->GetString(kValueFirstMesh) : nullptr;
  if (!name || !*name) return 0;
  CObjectMesh* mesh = meshSource->GetMesh(name);
  if (!mesh) return 0;
  const i32 height = mesh->GetHeight();
  // GetMesh handed over a reference, which is given back once the height is read.
  mesh->Release();
  return height;
}

u32 RecordValueOfId(i32 recordId, i32 index) {
  const CRecordEntry* entry = recordId < 0 ? nullptr : GetRecordEntry(recordId);
  return entry ? entry->GetValue(index) : 0;
}

// Ground is settled before occupancy, so standing on a cell does not excuse unsuitable ground.
// trenchRelaxed skips the ground test for trenches and has no effect on other kinds.
bool CanBuildOnCell(i32 kind, i32 x, i32 y, i32 layer, const CMapPos& unit, const CCellRect& world,
                    i32 allowOwnCell, i32 trenchRelaxed) {
  if (!IsCellOnMap(x, y) || layer < 0 || layer > 1) return false;
  bool groundPasses = true;
  if (!(kind == kJobTrench && trenchRelaxed)) {
    const u32 k = GroundKindAt(x, y, layer);
    // Flattening is the one job allowed on the two bank kinds, and just on layer 0.
    if (k >= 8 || (layer == 0 && k == kGroundShallows))
      groundPasses = kind == kJobFlatTerrain && layer == 0 && (k == kGroundBankLow || k == kGroundBankHigh);
  }
  if (!groundPasses) return false;
  if (kind == kJobWall && IsCellInBuildingFootprint(x, y, world)) return false;
  if (IsClearForBuilding(x, y, layer)) return true;
  // The robot's own presence makes the cell fail the clear test, so its cell is let through here
  // when the caller permits it.
  return allowOwnCell && IsOwnCell(unit, x, y);
}

void EvaluateCellLine(i32 kind, CMapPosArray& cells, const CMapPos& from, const CMapPos& to,
                      const CMapPos& unit, const CCellRect& world, i32 allowOwnCell) {
  // The layer comes from the unit when its own cell is allowed, and is 0 otherwise; the z of from
  // and to is not used.
  const i32 layer = allowOwnCell ? unit.Layer() : 0;
  if (kind == kJobRoad)
    TraceDoubleCellLine(from, to, cells);
  else
    TraceCellLine(from.x, from.y, to.x, to.y, kCellLineThin, cells);
  for (CMapPos& cell : cells)
    cell.z = CanBuildOnCell(kind, cell.x, cell.y, layer, unit, world, allowOwnCell, 0) ? 1 : 0;
}

// Looks at the cell, the one ahead and, on land, the one behind, which must be plain ground so
// that the bridge can be reached. Neighbours off the map need no test of their own: they read as
// border ground and as not free, which fails the checks.
bool CanBridgeLeaveCell(i32 x, i32 y, i32 direction, i32 bridgeRecord, bool standOn) {
  if (direction < 0 || direction > 3 || !IsCellOnMap(x, y)) return false;
  const i32 nx = x + kBridgeDx[direction], ny = y + kBridgeDy[direction];
  const i32 bx = x - kBridgeDx[direction], by = y - kBridgeDy[direction];
  const u32 kind = GroundKindAt(x, y, 0);
  const u32 next = GroundKindAt(nx, ny, 0);
  if (standOn) {
    if (kind == kGroundBridge)
      return IsStandOnPieceFor(x, y, direction) && IsSpanGround(next) && IsFreeOnLayer(nx, ny, 0);
    if (kind != kGroundShallows) return false;
    if (!IsFreeOnLayer(x, y, 0) || !IsFreeOnLayer(nx, ny, 0)) return false;
    if (!IsSpanGround(next) && !(next == kGroundBridge && IsStandOnPieceFor(nx, ny, direction)))
      return false;
    return IsPlainGround(GroundKindAt(bx, by, 0));
  }
  if (IsBankGround(kind)) {
    if (!IsFreeOnLayer(x, y, 0) || !IsFreeOnLayer(nx, ny, 0)) return false;
    // A bank cell ahead also counts as the start of the gap if it lies lower than this one.
    const bool lowerBank = (next == kGroundBankLow || next == kGroundBankHigh) &&
                           AltitudeAt(nx, ny) < AltitudeAt(x, y);
    if (!IsSpanGround(next) && !lowerBank) return false;
    return IsPlainGround(GroundKindAt(bx, by, 0));
  }
  if (kind != kGroundBridge) return false;
  CObjectRef<CMapObject> keep;
  CPassive* piece = BridgePieceAt(x, y, keep);
  if (!piece || !SameGroup(piece->recordId, bridgeRecord)) return false;
  const i32 h = BridgePieceHeight(*piece);
  if (IsSpanGround(next)) return IsFreeOnLayer(nx, ny, 0);
  if (next == kGroundBridge) {
    CObjectRef<CMapObject> keepNext;
    CPassive* other = BridgePieceAt(nx, ny, keepNext);
    // Passing along an existing bridge needs equal height and the same group, so the deck
    // continues without a step.
    return other && BridgePieceHeight(*other) == h && SameGroup(other->recordId, bridgeRecord);
  }
  // Any other ground ahead will do as long as it is free and lies below the deck.
  return AltitudeAt(nx, ny) < h && IsFreeOnLayer(nx, ny, 0);
}

bool CanStartNarrowBridgeAt(i32 x, i32 y, i32 layer, i32 bridgeRecord) {
  if (layer != 0 || bridgeRecord < 0) return false;
  const bool standOn = IsBridgeRecord(bridgeRecord) != 0;
  for (i32 d = 0; d < 4; ++d)
    if (CanBridgeLeaveCell(x, y, d, bridgeRecord, standOn)) return true;
  return false;
}

bool CanStartWideBridgeAt(i32 x, i32 y, i32 layer, i32 bridgeRecord) {
  if (layer != 0 || bridgeRecord < 0) return false;
  const bool standOn = IsBridgeRecord(bridgeRecord) != 0;
  for (i32 d = 0; d < 4; ++d) {
    if (!CanBridgeLeaveCell(x, y, d, bridgeRecord, standOn)) continue;
    for (i32 side : {-1, 1}) {
      // The partner lies across the direction of travel: beside the cell in x for directions 0 and
      // 1, in y for 2 and 3.
      const i32 px = d < 2 ? x + side : x, py = d < 2 ? y : y + side;
      if (CanBridgeLeaveCell(px, py, d, bridgeRecord, standOn)) return true;
    }
  }
  return false;
}

// Gives a, the height at the end cell's landward edge, and b, the height one corner further
// inland. dx and dy point from the end towards the span, so the far end is measured by passing
// them negated.
void GetNarrowBridgeEndHeights(i32 x, i32 y, i32 dx, i32 dy, bool standOn, i32& a, i32& b) {
  if (standOn) {
    a = b = UnderLiquid(x, y) ? LiquidLevelAt(x, y) : AltitudeAt(x, y);
    return;
  }
  if (std::abs(dx) > std::abs(dy)) {
    // Leaving (10,5) towards +x, a is the mean of corners (10,5) and (10,6), and b that of (9,5)
    // and (9,6).
    const i32 edge = dx > 0 ? x : x + 1;
    const i32 out = dx > 0 ? edge - 1 : edge + 1;
    a = Mean2(AltitudeAt(edge, y), AltitudeAt(edge, y + 1));
    b = Mean2(AltitudeAt(out, y), AltitudeAt(out, y + 1));
  } else {
    const i32 edge = dy > 0 ? y : y + 1;
    const i32 out = dy > 0 ? edge - 1 : edge + 1;
    a = Mean2(AltitudeAt(x, edge), AltitudeAt(x + 1, edge));
    b = Mean2(AltitudeAt(x, out), AltitudeAt(x + 1, out));
  }
}

void GetWideBridgeEndHeights(i32 x0, i32 y0, i32 x1, i32 y1, i32 dx, i32 dy, bool standOn,
                             i32& a, i32& b) {
  // Stand-on bridges rest on the water surface where a corner is under it, the first cell being
  // asked before the second, and on the ground otherwise.
  if (standOn) {
    a = b = UnderLiquid(x0, y0)   ? LiquidLevelAt(x0, y0)
            : UnderLiquid(x1, y1) ? LiquidLevelAt(x1, y1)
                                  : AltitudeAt(x0, y0);
    return;
  }
  if (y0 == y1) {
    // Two cells side by side have three corners along an edge: for (4,7) and (5,7) they are at x
    // 4, 5 and 6. The two cells must share a row or a column.
    const i32 xmin = std::min(x0, x1);
    const i32 edge = dy > 0 ? y0 : y0 + 1;
    const i32 out = dy > 0 ? edge - 1 : edge + 1;
    a = (AltitudeAt(xmin, edge) + AltitudeAt(xmin + 1, edge) + AltitudeAt(xmin + 2, edge)) / 3;
    b = (AltitudeAt(xmin, out) + AltitudeAt(xmin + 1, out) + AltitudeAt(xmin + 2, out)) / 3;
  } else {
    const i32 ymin = std::min(y0, y1);
    const i32 edge = dx > 0 ? x0 : x0 + 1;
    const i32 out = dx > 0 ? edge - 1 : edge + 1;
    a = (AltitudeAt(edge, ymin) + AltitudeAt(edge, ymin + 1) + AltitudeAt(edge, ymin + 2)) / 3;
    b = (AltitudeAt(out, ymin) + AltitudeAt(out, ymin + 1) + AltitudeAt(out, ymin + 2)) / 3;
  }
}

namespace {

bool FarCellGround(i32 x, i32 y, i32 dx, i32 dy, bool standOn) {
  if (!IsClearForBuilding(x, y, 0)) return false;
  const u32 kind = GroundKindAt(x, y, 0);
  if (!standOn) {
    if (!IsBankGround(kind)) return false;
  } else if (kind == kGroundBankLow) {
    const i32 liquid = LiquidLevelAt(x, y);
    const i32 corners[4] = {AltitudeAt(x, y), AltitudeAt(x + 1, y), AltitudeAt(x, y + 1),
                            AltitudeAt(x + 1, y + 1)};
    bool under = false;
    i32 lo = 0x7FFFFFFF, hi = -0x7FFFFFFF;
    for (i32 h : corners) {
      if (h < liquid) {
        under = true;
      } else {
        lo = std::min(lo, h);
        hi = std::max(hi, h);
      }
    }
    // A low bank can carry a stand-on end if it is partly under water and its dry corners differ
    // by at most 256. With no dry corner lo stays above hi, and the spread is not tested.
    if (!under || (lo <= hi && hi - lo > 256)) return false;
  } else if (kind != kGroundShallows) {
    return false;
  }
  const bool alongX = std::abs(dx) > std::abs(dy);
  // The cell beyond the far end, in the direction of travel, has to be plain ground so that the
  // bridge leads somewhere.
  const i32 bx = alongX ? x + Sign(dx) : x, by = alongX ? y : y + Sign(dy);
  return IsPlainGround(GroundKindAt(bx, by, 0));
}

// Picks the deck height for a far end with edge height a and inland height b, taking the first
// case that fits. outZ may be written before a case is given up, so it counts just when the result
// is true.
bool FarDeck(i32 a, i32 b, bool joining, i32 z, i32 limit, bool standOn, i32& outZ) {
  const i32 slope = ConstructionSlopeLimit();
  if (standOn) {
    outZ = z;
    return true;
  }
  if (joining) {
    // The deck is fixed by the bridge being joined, so the far bank has to be within the slope
    // limit of it.
    if (std::abs(z - b) >= slope) return false;
    outZ = z;
    return true;
  }
  if (std::abs(limit - b) >= 2 * slope) return false;
  // Both banks dip towards the gap, so the deck is put 64 above the higher edge: z 1000 and a 1020
  // give 1084. If that is too steep for either side, the cases below are tried.
  if (z < limit && a < b) {
    const i32 zz = std::max(a, z) + 64;
    outZ = zz;
    if (std::abs(zz - limit) < slope && std::abs(zz - b) < slope) return true;
  }
  if (a < z && std::abs(z - b) < slope) {
    outZ = z;
    return true;
  }
  if (std::abs(a - limit) < slope) {
    outZ = a;
    return true;
  }
  // The middle is within the slope limit of both sides, because their difference was found to be
  // under twice the limit above: 1000 and 1100 give 1050.
  outZ = (b + limit) / 2;
  return true;
}

}  // namespace

bool CheckNarrowBridgeSpan(i32 x, i32 y, i32 dx, i32 dy, bool joining, i32 z, i32 limitHeight,
                           bool standOn, i32& outZ) {
  if (!FarCellGround(x, y, dx, dy, standOn)) return false;
  i32 a = 0, b = 0;
  GetNarrowBridgeEndHeights(x, y, -dx, -dy, standOn, a, b);
  return FarDeck(a, b, joining, z, limitHeight, standOn, outZ);
}

bool CheckWideBridgeSpan(i32 x0, i32 y0, i32 x1, i32 y1, i32 dx, i32 dy, bool joining, i32 z,
                         i32 limitHeight, bool standOn, i32& outZ) {
  if (!FarCellGround(x0, y0, dx, dy, standOn) || !FarCellGround(x1, y1, dx, dy, standOn))
    return false;
  i32 a = 0, b = 0;
  GetWideBridgeEndHeights(x0, y0, x1, y1, -dx, -dy, standOn, a, b);
  return FarDeck(a, b, joining, z, limitHeight, standOn, outZ);
}

// Returns true once the near end is usable, even if no far end is found; callers tell the two
// apart by a second code 2 in the cells. A finished plan of five cells may read 2, 1, 1, 2, 0.
bool EvaluateNarrowBridge(const CMapPos& from, const CMapPos& to, i32 bridgeRecord,
                          CMapPosArray& cells, i32& deckZ, i32& deckTop) {
  CSpanRun run;
  if (!StartRun(run, bridgeRecord, from, to)) return false;
  TraceCellLine(from.x, from.y, to.x, to.y, kCellLineThin, cells);
  if (cells.IsEmpty()) return false;
  const i32 dx = i32(to.x) - i32(from.x), dy = i32(to.y) - i32(from.y);
  const i32 direction = std::abs(dx) > std::abs(dy) ? (dx > 0 ? 2 : 3) : (dy > 0 ? 0 : 1);
  const CMapPos first = cells[0];
  if (!CanBridgeLeaveCell(first.x, first.y, direction, bridgeRecord, run.standOn)) {
    ZeroCodes(cells, 0);
    return false;
  }
  run.joining = IsBridgeCell(first.x, first.y);
  if (run.joining) {
    if (!JoinableHeight(first.x, first.y, bridgeRecord, run.standOn, run.z)) return false;
    run.limit = run.z;
  } else {
    GetNarrowBridgeEndHeights(first.x, first.y, dx, dy, run.standOn, run.z, run.limit);
  }
  const i32 deckStart = run.z;
  cells[0].z = 2;
  bool farFound = false;
  // Bridges run straight along an axis, so a slanted line keeps its first cell and nothing more.
  if (dx != 0 && dy != 0) {
    ZeroCodes(cells, 1);
  } else {
    for (i32 i = 1; i < cells.GetSize(); ++i) {
      CMapPos& cell = cells[i];
      i32 outZ = 0;
      // The far end is tried before the cell is judged as span, so the bridge stops at the first
      // bank that fits. The height in run already includes rises from the cells before.
      if (CheckNarrowBridgeSpan(cell.x, cell.y, dx, dy, run.joining, run.z, run.limit, run.standOn,
                                outZ)) {
        cell.z = 2;
        deckZ = outZ;
        ZeroCodes(cells, i + 1);
        farFound = true;
        break;
      }
      if (!JudgeSpanCell(run, cell, i)) {
        ZeroCodes(cells, i);
        break;
      }
    }
  }
  FinishRun(run, cells, farFound, deckStart, deckZ, deckTop);
  return true;
}

// Works like the narrow plan with rows of two cells. The list must hold each end row as
// neighbours, so cells are swapped where the trace put them in another order; the codes follow the
// positions after the swaps.
bool EvaluateWideBridge(const CMapPos& from, const CMapPos& to, i32 bridgeRecord,
                        CMapPosArray& cells, i32& deckZ, i32& deckTop) {
  CSpanRun run;
  if (!StartRun(run, bridgeRecord, from, to)) return false;
  TraceDoubleCellLine(from, to, cells);
  const i32 n = cells.GetSize();
  const i32 dx = i32(to.x) - i32(from.x), dy = i32(to.y) - i32(from.y);
  if (n == 0) return false;
  if (n == 1) {
    cells[0].z = 0;
    return false;
  }
  if (!SharesAxis(cells[0], cells[1])) {
    ZeroCodes(cells, 0);
    return false;
  }
  // Two cells give no usable direction of travel, so both directions across the pair are tried and
  // the first that both cells can leave in is taken.
  if (n == 2) {
    const i32 first = cells[0].y == cells[1].y ? 0 : 2;
    for (i32 d : {first, first + 1}) {
      if (CanBridgeLeaveCell(cells[0].x, cells[0].y, d, bridgeRecord, run.standOn) &&
          CanBridgeLeaveCell(cells[1].x, cells[1].y, d, bridgeRecord, run.standOn)) {
        cells[0].z = cells[1].z = 2;
        GetWideBridgeEndHeights(cells[0].x, cells[0].y, cells[1].x, cells[1].y, kBridgeDx[d],
                                kBridgeDy[d], run.standOn, deckZ, run.limit);
        deckTop = deckZ + (run.standOn ? RecordMeshHeight(bridgeRecord) : 0);
        return true;
      }
    }
    ZeroCodes(cells, 0);
    return false;
  }
  i32 second = 2;
  // Looks for another partner for the first cell, at index 2 or else 3. With -1 there is none, and
  // the second test below fails.
  if (n >= 4 && !SharesAxis(cells[0], cells[2])) second = SharesAxis(cells[0], cells[3]) ? 3 : -1;
  const bool firstPasses = RowCanLeave(cells[0], cells[1], dx, dy, bridgeRecord, run.standOn);
  const bool secondPasses =
      second > 0 && RowCanLeave(cells[0], cells[second], dx, dy, bridgeRecord, run.standOn);
  if (!firstPasses && !secondPasses) {
    ZeroCodes(cells, 0);
    return false;
  }
  if (secondPasses) {
    const CMapPos& p = cells[second];
    // If both partners work, the one lying across the line's longer extent wins: for a line mainly
    // along x, the partner with the same x.
    const bool prefer = (p.x == cells[0].x && std::abs(dx) > std::abs(dy)) ||
                        (p.y == cells[0].y && std::abs(dy) > std::abs(dx));
    if (!firstPasses || prefer) std::swap(cells[1], cells[second]);
  }
  // One cell of the row on an existing bridge is enough to make this a continuation at that
  // bridge's height.
  run.joining = IsBridgeCell(cells[0].x, cells[0].y) || IsBridgeCell(cells[1].x, cells[1].y);
  if (run.joining) {
    const CMapPos& on = IsBridgeCell(cells[0].x, cells[0].y) ? cells[0] : cells[1];
    if (!JoinableHeight(on.x, on.y, bridgeRecord, run.standOn, run.z)) return false;
    run.limit = run.z;
  } else {
    GetWideBridgeEndHeights(cells[0].x, cells[0].y, cells[1].x, cells[1].y, dx, dy, run.standOn,
                            run.z, run.limit);
  }
  const i32 deckStart = run.z;
  cells[0].z = cells[1].z = 2;
  bool farFound = false;
  for (i32 i = 2; i < n; ++i) {
    i32 outZ = 0;
    i32 partner = -1;
    // The partner may be one or two places on, since the trace mixes thin cells and side cells. It
    // is swapped up to i + 1 so that the end row stays together.
    for (i32 j : {i + 1, i + 2}) {
      if (j >= n || !SharesAxis(cells[i], cells[j])) continue;
      if (CheckWideBridgeSpan(cells[i].x, cells[i].y, cells[j].x, cells[j].y, dx, dy, run.joining,
                              run.z, run.limit, run.standOn, outZ)) {
        partner = j;
        break;
      }
    }
    if (partner > 0) {
      if (partner != i + 1) std::swap(cells[i + 1], cells[partner]);
      cells[i].z = cells[i + 1].z = 2;
      ZeroCodes(cells, i + 2);
      if (i + 2 < n) {
        // Copied by value, because the cell is taken out of the array before it is put back at i.
        const CMapPos c = cells[i + 2];
        for (i32 r : {i, i + 1}) {
          // Multiplying by the sign makes forward positive in either direction. A left-over cell
          // that is no further along than one of the row moves to the front of it, and the three
          // codes become 2, 2, 0.
          if ((i32(c.x) - i32(cells[r].x)) * Sign(dx) <= 0 &&
              (i32(c.y) - i32(cells[r].y)) * Sign(dy) <= 0) {
            cells.RemoveAt(i + 2);
            cells.InsertAt(i, c);
            cells[i].z = 2;
            cells[i + 1].z = 2;
            cells[i + 2].z = 0;
            break;
          }
        }
      }
      deckZ = outZ;
      farFound = true;
      break;
    }
    // Cells are judged singly here, not as rows, and a failure voids this cell and those after it.
    if (!JudgeSpanCell(run, cells[i], i)) {
      ZeroCodes(cells, i);
      break;
    }
  }
  FinishRun(run, cells, farFound, deckStart, deckZ, deckTop);
  return true;
}
