// Approach cells around a footprint: candidates, terrain by mode, free and fallback choice.
#include "objects/approach_cells.h"

#include "gamedata/cell_maps.h"
#include "objects/cell_occupancy.h"
#include "objects/footprints.h"
#include "objects/map_object.h"

namespace {

// Chooses the cell beside a footprint that lies nearest to a reference point. The public functions
// differ in the rules and query they hand to Search, which walks the neighbours through
// ForEachNeighbour, drops those that are off the map, excluded or of unsuitable terrain, and keeps
// the best so far in the caller's output. A free cell beats a fallback cell, then a lower slope
// wins where flatness counts, then the shorter distance. When nothing qualifies the result is 0
// and the output is left untouched.
struct CSearchRules {
  bool withCorners = false;
  bool referenceFree = false;
  bool ignoreUnits = false;
  bool stepFromStand = false;
  bool byFlatness = false;
  i32 groundHeight = 0;  // what the footprint's own corners are levelled to
};

constexpr i32 kFlatEnough = 32;
// As the largest i32 this ranks behind any real slope, yet such a cell can still be chosen when no
// better one is found.
constexpr i32 kUnbuildableSlope = 0x7FFFFFFF;
constexpr u32 kCellKindShallows = 6;  // ground or lowered water

// The spread of the cell's four corner altitudes; corners of the footprint's rectangle count at
// the height it is levelled to.
i32 CornerSlope(const CFootprintStand& stand, const CCellRect& footprint, i32 groundHeight, i32 x,
                i32 y) {
  // Above level 0 altitude plays no part, so all cells there count as equally flat.
  if (stand.level > 0) return 0;
  if (GetCellKind(x, y, 0) == kCellKindShallows) return kUnbuildableSlope;
  // The two limits start the wrong way round so that the first corner sets both.
  i32 low = 0x7FFFFFFF;
  i32 high = -0x7FFFFFFF;
  for (i32 cy = y; cy <= y + 1; ++cy)
    for (i32 cx = x; cx <= x + 1; ++cx) {
      // The bounds are inclusive because they are corners, not cells. A one-cell stand at (5,5)
      // has corners 5 to 6, so its neighbour (6,5) shares the levelled corners (6,5) and (6,6).
      bool levelled = cx >= footprint.x0 && cx <= footprint.x1 && cy >= footprint.y0 &&
                      cy <= footprint.y1;
      // The far corners of the last column or row lie at kMapSize, beyond the altitude map, so the
      // last entry stands in for them.
      i32 h = levelled ? groundHeight
                       : cellMaps.altitude[CellIndex(cx < kMapSize ? cx : kMapSize - 1,
                                                     cy < kMapSize ? cy : kMapSize - 1)];
      low = h < low ? h : low;
      high = h > high ? h : high;
    }
  i32 slope = high - low;
  // Small unevenness is treated as level so that distance decides: a spread of 31 scores 0, while
  // 32 scores 32.
  return slope < kFlatEnough ? 0 : slope;
}

template <class F>
void ForEachNeighbour(const CFootprintStand& stand, bool withCorners, F&& visit) {
  if (stand.oneCell) {
    // Without corners the step of 2 visits just the even entries, so the neighbour tables must
    // keep the straight directions there.
    for (i32 n = 0; n < 8; n += withCorners ? 1 : 2)
      visit(stand.x + kNeighbourDx[n], stand.y + kNeighbourDy[n]);
    return;
  }
  i32 ax = FootprintAnchorColumn(stand.code);
  i32 ay = FootprintAnchorRow(stand.code);
  u64 grown =
      withCorners ? FootprintCodeToRingMask(stand.code) : FootprintCodeToCrossMask(stand.code);
  // Taking the footprint's own cells out of the grown mask leaves the cells around it.
  u64 edge = grown & ~FootprintCodeToMask(stand.code);
  // The loops reach one cell beyond a four by four footprint on each side. Row -1, column -1 is
  // bit 45, row 0, column 0 is bit 36, and row 4, column 4 is bit 0; subtracting the anchor turns
  // these into map cells.
  for (i32 row = -1; row <= 4; ++row)
    for (i32 col = -1; col <= 4; ++col)
      if (edge >> (8 * (4 - row) + (4 - col)) & 1) visit(stand.x - ax + col, stand.y - ay + row);
}

CCellRect StandRect(const CFootprintStand& stand) {
  return stand.oneCell ? CCellRect{stand.x, stand.y, stand.x + 1, stand.y + 1}
                       : GetFootprintRectAt(stand.code, stand.x, stand.y);
}

i32 Search(const CFootprintStand& stand, const CApproachQuery& query, const CSearchRules& rules,
           CMapPos* out) {
  i32 refCellX = query.reference.CellX();
  i32 refCellY = query.reference.CellY();
  CCellRect footprint = StandRect(stand);
  i32 best = 0x7FFFFFFF;
  i32 bestScore = 0;
  bool bestFree = false;
  bool found = false;
  bool unitsTested = query.checkUnits && !rules.ignoreUnits;
  ForEachNeighbour(stand, rules.withCorners, [&](i32 x, i32 y) {
    // This test comes first because the later ones index map arrays with the cell.
    if (!IsCellOnMap(x, y)) return;
    for (const auto& cell : query.excluded)
      if (cell[0] == x && cell[1] == y) return;
    const CFootprintStand* other = query.other;
    // The other footprint blocks cells only on the same level as this stand.
    if (other && other->level == stand.level &&
        (other->oneCell ? (x == other->x && y == other->y)
                        : FootprintCoversCell(other->code, other->x, other->y, x, y)))
      return;
    if (!KindSuitsMode(GetCellKind(x, y, stand.level), query.mode)) return;
    // The step is judged from the stand's own cell, not from the footprint cell nearest to the
    // candidate.
    if (rules.stepFromStand && !IsStepAllowed(stand.x, stand.y, x, y, stand.level)) return;
    u32 occupancy = GetOccupancyKind(x, y, stand.level);
    bool unitsThere = unitsTested && cellMaps.squadPresence[stand.level][CellIndex(x, y)] != 0;
    // With referenceFree the reference cell counts as free whatever occupies it, units included.
    bool isFree = (rules.referenceFree && x == refCellX && y == refCellY) ||
                  (occupancy == kOccupancyFree && !unitsThere);
    // A fallback cell has free ground but units on it when units are tested; when they are not,
    // occupancy kinds 1 and 2 are accepted as well.
    bool fallback =
        occupancy == kOccupancyFree || (!unitsTested && (occupancy == 1 || occupancy == 2));
    // Once a free cell has been found, fallback cells no longer compete.
    if (!isFree && (bestFree || !fallback)) return;
    // Distance runs to the cell's centre in units of 256 per cell: column 10 has its centre at
    // 2688.
    i32 distance =
        OctagonalDistance(x * 256 + 128 - query.reference.x, y * 256 + 128 - query.reference.y);
    i32 score = rules.byFlatness ? CornerSlope(stand, footprint, rules.groundHeight, x, y) : 0;
    // Slope and distance are compared only between cells of the same class, so the first free cell
    // replaces a fallback however near that was. On a full tie the cell visited earlier stays.
    if (found && isFree == bestFree &&
        (score > bestScore || (score == bestScore && distance >= best)))
      return;
    best = distance;
    bestScore = score;
    bestFree = isFree;
    found = true;
    *out = CMapPos{u16(x), u16(y), u16(stand.level)};
  });
  return found ? 1 : 0;
}

}  // namespace

// Considers straight neighbours only, and accepts the reference cell even when it is occupied.
i32 FindApproachCellAt(const CFootprintStand& stand, const CApproachQuery& query, CMapPos* out) {
  return Search(stand, query, CSearchRules{false, true, false, false}, out);
}

i32 FindFlatApproachCellAt(const CFootprintStand& stand, const CApproachQuery& query,
                           i32 groundHeight, CMapPos* out) {
  CSearchRules rules{false, true, false, false};
  rules.byFlatness = true;
  rules.groundHeight = groundHeight;
  return Search(stand, query, rules, out);
}

// Uses the same measure as the flat search, so a caller can compare a cell of its own with that
// search's choice.
i32 ApproachCellSlope(const CFootprintStand& stand, i32 groundHeight, i32 x, i32 y) {
  return CornerSlope(stand, StandRect(stand), groundHeight, x, y);
}

// Unlike the approach searches this one includes the diagonal neighbours and requires an allowed
// step from the stand.
i32 FindAdjacentCellAt(const CFootprintStand& stand, const CApproachQuery& query, CMapPos* out,
                       i32 ignoreUnits, i32 referenceFree) {
  return Search(stand, query, CSearchRules{true, referenceFree != 0, ignoreUnits != 0, true}, out);
}

CFootprintStand CMapObject::GetStand() {
  // The footprint code is taken from the object's first angle, so the cells around it can change
  // as it turns.
  return CFootprintStand{GetFootprintCode(angles.values[0]), IsOneCell(), position.CellX(),
                         position.CellY(), position.Layer()};
}

namespace {

CApproachQuery MakeQuery(const CMapPos& reference, i32 mode, i32 checkUnits) {
  CApproachQuery query;
  query.reference = reference;
  query.mode = mode;
  query.checkUnits = checkUnits;
  return query;
}

}  // namespace

i32 CMapObject::FindApproachCell(const CMapPos& reference, i32 mode, i32 checkUnits, CMapPos* out) {
  return FindApproachCellAt(GetStand(), MakeQuery(reference, mode, checkUnits), out);
}

i32 CMapObject::FindApproachCellExcluding(const CMapPos& reference, i32 mode, i32 checkUnits,
                                          const i32 excluded[2][2], CMapPos* out) {
  CApproachQuery query = MakeQuery(reference, mode, checkUnits);
  for (i32 n = 0; n < 2; ++n) {
    query.excluded[n][0] = excluded[n][0];
    query.excluded[n][1] = excluded[n][1];
  }
  return FindApproachCellAt(GetStand(), query, out);
}

// Passing 0 for both switches means that units block when checkUnits asks for it, and that the
// reference cell gets no exemption.
i32 CMapObject::FindAdjacentCell(const CMapPos& reference, i32 mode, i32 checkUnits, CMapPos* out) {
  return FindAdjacentCellAt(GetStand(), MakeQuery(reference, mode, checkUnits), out, 0, 0);
}
