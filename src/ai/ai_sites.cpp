// The computer player's cell queries: free cells, building sites, the reserved-cell and
// planned-footprint maps, and its buildings and sites of a key-building slot near a cell.
// A cell off the map or the player's world never passes a test and is never marked.
#include "ai/ai_player.h"

#include "ai/ai_cells.h"
#include <cstdlib>

#include "buildings/building.h"
#include "core/object_list.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "gamedata/level.h"
#include "objects/map_object.h"
#include "players/player.h"

namespace {

// Footprints are probed over a 7 x 7 square, 49 offsets; a cell covered farther out than 3 would
// be neither tested nor marked.
constexpr i32 kFootprintReach = 3;
// Marks that passive objects lay in the cell-flag byte.
constexpr u8 kPassiveMarkBit = 0x10;
constexpr u8 kSiteMarkBit = 0x08;
// The same value as kPassiveMarkBit, but tested in the surface map and not in the cell flags, so
// the two are not interchangeable.
constexpr u8 kSurfaceRefusedBit = 0x10;

// Only Has checks bounds. The other readers index the maps directly, so callers ask Has about a
// cell first.
struct CCellReader {
  CCellRect rect;

  explicit CCellReader(const CPlayer* player) : rect(AIWorldRect(player)) {}
  bool Has(i32 x, i32 y) const { return rect.Contains(x, y); }
  u32 Word(i32 x, i32 y) const { return cellMaps.cellWords[CellIndex(x, y)]; }
  u8 Flags(i32 x, i32 y) const { return cellMaps.cellFlags[CellIndex(x, y)]; }
  u8 Surface(i32 x, i32 y) const { return cellMaps.surface[CellIndex(x, y)]; }
  u8 Editor(i32 x, i32 y) const { return cellMaps.cellValue[CellIndex(x, y)]; }
};

// Every (dx, dy) of -3..3 x -3..3 that the object's footprint covers at its direction.
template <class Visit>
void ForCoveredCells(CMapObject& object, Visit&& visit) {
  for (i32 dx = -kFootprintReach; dx <= kFootprintReach; ++dx)
    for (i32 dy = -kFootprintReach; dy <= kFootprintReach; ++dy)
      if (object.CoversRelativeCell(dx, dy)) visit(dx, dy);
}

template <class Visit>
void ForOwnBuildings(CPlayer* player, Visit&& visit) {
  // Without a player nothing is visited. The visitor returns true to end the walk, which lets
  // searches stop at their first match while counts return false throughout.
  if (!player) return;
  CObjectList& buildings = *player->GetBuildings();
  for (i32 i = -1; NextLive(buildings, i);) {
    auto* building = AsGenericOrNull((*buildings)[i].Get());
    if (building && visit(*building)) return;
  }
}

}  // namespace

// The start cell comes in through x and y, and the found cell goes out through them. It is tested
// first, then square rings of growing distance, so the result lies in the nearest ring that has a
// free cell.
i32 CAIPlayer::FindFreeCellNear(i32& x, i32& y, i32 r) {
  const CCellReader cells(player);
  r = ClampRadiusToRect(x, y, r, cells.rect);
  auto free = [&](i32 cx, i32 cy) {
    if (!cells.Has(cx, cy)) return false;
    const u32 word = cells.Word(cx, cy);
    // Kinds below 8 pass here, a wider choice than the 0 to 4 and 7 that IsSiteClear demands: a
    // cell found here need not be fit for a building.
    if (CellKind(word) >= 8 || plannedFootprints.Test(cx, cy) || CellObjectMarker(word, 0) != 0)
      return false;
    if (cells.Editor(cx, cy) != 0) return false;
    x = cx;
    y = cy;
    return true;
  };
  if (free(x, y)) return 1;
  const i32 x0 = x, y0 = y;
  // Within a ring the row at y0 + d comes first, then y0 - d, then the columns x0 - d and x0 + d.
  // From (10, 10) the first cell tried after the start is (9, 11).
  for (i32 d = 1; d <= r; ++d) {
    for (i32 cx = x0 - d; cx <= x0 + d; ++cx)
      if (free(cx, y0 + d)) return 1;
    for (i32 cx = x0 - d; cx <= x0 + d; ++cx)
      if (free(cx, y0 - d)) return 1;
    for (i32 cy = y0 - d; cy <= y0 + d; ++cy)
      if (free(x0 - d, cy)) return 1;
    for (i32 cy = y0 - d; cy <= y0 + d; ++cy)
      if (free(x0 + d, cy)) return 1;
  }
  return 0;
}

i32 CAIPlayer::IsSiteClear(CMapObject& prototype, i32 x, i32 y, i32 rotation) {
  // A quarter turn is 64 of 256 angle units, so rotation 3 gives 192. The prototype keeps this
  // angle after the call, and the footprint test below depends on it.
  prototype.angles.values[0] = u8((rotation & 3) * 64);
  const CCellReader cells(player);
  bool clear = true;
  ForCoveredCells(prototype, [&](i32 dx, i32 dy) {
    const i32 cx = x + dx, cy = y + dy;
    // The footprint walk cannot be stopped from inside, so the remaining cells are skipped once
    // one has failed.
    if (!clear) return;
    if (!cells.Has(cx, cy) || (cells.Surface(cx, cy) & kSurfaceRefusedBit)) {
      clear = false;
      return;
    }
    // The full 3 x 3 around each covered cell must lie in the world and hold no object, which
    // keeps a gap of one cell to whatever stands there. For cell (20, 20) that is 19 to 21 on both
    // axes.
    for (i32 nx = cx - 1; nx <= cx + 1 && clear; ++nx) {
      for (i32 ny = cy - 1; ny <= cy + 1 && clear; ++ny) {
        const u32 word = cells.Has(nx, ny) ? cells.Word(nx, ny) : 0;
        clear = cells.Has(nx, ny) && CellObjectMarker(word, 0) == 0 && CellKind(word) != 5 &&
                !(cells.Flags(nx, ny) & kPassiveMarkBit);
      }
    }
    // The stricter test looks at the covered cell and its lower neighbours, the same 2 x 2 that
    // the reserving methods mark. A planned cell at x = 20 marks 19 and 20; a candidate cell at x
    // = 21 in the same row tests 20 and 21 and is refused, while one at x = 22 gets past this map.
    for (i32 nx = cx - 1; nx <= cx && clear; ++nx) {
      for (i32 ny = cy - 1; ny <= cy && clear; ++ny) {
        if (!cells.Has(nx, ny)) {
          clear = false;
          break;
        }
        const u32 kind = CellKind(cells.Word(nx, ny));
        clear = !reservedCells.Test(nx, ny) && !plannedFootprints.Test(nx, ny) &&
                (kind <= 4 || kind == 7) && cells.Editor(nx, ny) == 0 &&
                !(cells.Flags(nx, ny) & kSiteMarkBit);
      }
    }
  });
  return clear ? 1 : 0;
}

// Marks are added to reservedCells for the direction the object has now; cells outside the world
// are skipped, so a footprint at the edge is marked in part.
void CAIPlayer::ReserveAroundObject(CMapObject& object, i32 x, i32 y) {
  const CCellReader cells(player);
  auto mark = [&](i32 cx, i32 cy) {
    for (i32 nx = cx - 1; nx <= cx; ++nx)
      for (i32 ny = cy - 1; ny <= cy; ++ny)
        if (cells.Has(nx, ny)) reservedCells.Set(nx, ny);
  };
  i32 covered = 0;
  ForCoveredCells(object, [&](i32, i32) { ++covered; });
  // An object that covers a single cell is marked at its own position, whatever offset that cell
  // has. One that covers no cell marks nothing.
  if (covered == 1) {
    mark(x, y);
    return;
  }
  ForCoveredCells(object, [&](i32 dx, i32 dy) { mark(x + dx, y + dy); });
}

// Marks the same 2 x 2 per covered cell as ReserveAroundObject, but in plannedFootprints. The
// prototype must already have the site's direction, since the footprint is read from it as it
// stands.
void CAIPlayer::ReserveSiteFootprint(CMapObject& prototype, i32 x, i32 y) {
  const CCellReader cells(player);
  ForCoveredCells(prototype, [&](i32 dx, i32 dy) {
    for (i32 nx = x + dx - 1; nx <= x + dx; ++nx)
      for (i32 ny = y + dy - 1; ny <= y + dy; ++ny)
        if (cells.Has(nx, ny)) plannedFootprints.Set(nx, ny);
  });
}

void CAIPlayer::RebuildPlannedFootprints() {
  // While the flag is set the map is left alone, so a change to either list reaches it through
  // this method only after the flag has been cleared.
  if (plannedCellsCurrent) return;
  plannedFootprints.ClearAll();
  for (CAIBuildSiteArray* sites : {&constructionPlan, &startedConstructions}) {
    for (i32 i = 0; i < sites->GetSize(); ++i) {
      const CAIBuildSite site = (*sites)[i];
      CObjectRef<> hold;
      if (CMapObject* prototype = AIPrototype(player, site.recordId, i32(site.rotation & 0xFF), hold))
        ReserveSiteFootprint(*prototype, site.cell.x, site.cell.y);
    }
  }
  plannedCellsCurrent = 1;
}

// Adds to reservedCells without clearing it, so marks from earlier calls remain.
void CAIPlayer::ReserveAroundOwnBuildings() {
  ForOwnBuildings(player, [&](CGeneric& building) {
    if (auto* object = dynamic_cast<CMapObject*>(&building))
      ReserveAroundObject(*object, building.GetCellX(), building.GetCellY());
    return false;
  });
  // Started constructions are reserved like standing buildings. Sites that are merely planned are
  // left to plannedFootprints, which IsSiteClear tests as well.
  for (i32 i = 0; i < startedConstructions.GetSize(); ++i) {
    const CAIBuildSite site = startedConstructions[i];
    CObjectRef<> hold;
    if (CMapObject* prototype = AIPrototype(player, site.recordId, i32(site.rotation & 0xFF), hold))
      ReserveAroundObject(*prototype, site.cell.x, site.cell.y);
  }
}

i32 CAIPlayer::FindSiteInSquareRings(i32 slot, i32 x, i32 y, i32 rings, i32& outX, i32& outY,
                                     i32 skipClearance) {
  CObjectRef<> hold;
  CMapObject* prototype = AIPrototype(player, GetSlotRecord(slot), 0, hold);
  if (!prototype || rings < 0) return 0;
  const CCellReader cells(player);
  auto passes = [&](i32 cx, i32 cy) {
    // The outputs are written before the tests, so after a failed search they hold the last cell
    // tried; callers must go by the return value.
    outX = cx;
    outY = cy;
    if (!cells.Has(cx, cy) || !CanPlaceBuilding(*prototype, cx, cy, 0)) return false;
    return skipClearance != 0 || IsSiteClear(*prototype, cx, cy, 0) != 0;
  };
  // Ring 0 is the start cell itself. Later rings try the row y - d first, then y + d, then the two
  // columns, all at rotation 0.
  for (i32 d = 0; d <= rings; ++d) {
    for (i32 cx = x - d; cx <= x + d; ++cx)
      if (passes(cx, y - d)) return 1;
    for (i32 cx = x - d; cx <= x + d; ++cx)
      if (passes(cx, y + d)) return 1;
    for (i32 cy = y - d; cy <= y + d; ++cy)
      if (passes(x - d, cy)) return 1;
    for (i32 cy = y - d; cy <= y + d; ++cy)
      if (passes(x + d, cy)) return 1;
  }
  return 0;
}

i32 CAIPlayer::FindSiteFacingEnemy(i32 slot, i32 x, i32 y, i32 inner, i32 outer, i32& outX,
                                   i32& outY, i32 skipClearance) {
  CObjectRef<> hold;
  CMapObject* prototype = AIPrototype(player, GetSlotRecord(slot), 0, hold);
  if (!prototype) return 0;
  const CCellReader cells(player);
  // Direction 0 steps towards smaller y, 1 towards larger x, 2 towards larger y and 3 towards
  // smaller x.
  constexpr i32 kStepX[] = {0, 1, 0, -1};
  constexpr i32 kStepY[] = {-1, 0, 1, 0};
  auto passes = [&](i32 cx, i32 cy) {
    if (!cells.Has(cx, cy)) return false;
    i32 tx = 0, ty = 0;
    const i32 d = GetDirectionToEnemy(cx, cy, tx, ty);
    if (d < 0) return false;
    // Seven cells in a line along the direction to the enemy, three to each side of the candidate,
    // must be in the world and unplanned, with a marker of at most 1.
    for (i32 k = -3; k <= 3; ++k) {
      const i32 ax = cx + k * kStepX[d & 3], ay = cy + k * kStepY[d & 3];
      if (!cells.Has(ax, ay) || plannedFootprints.Test(ax, ay) ||
          CellObjectMarker(cells.Word(ax, ay), 0) > 1)
        return false;
    }
    if (!CanPlaceBuilding(*prototype, cx, cy, d)) return false;
    if (!skipClearance && !IsSiteClear(*prototype, cx, cy, d)) return false;
    // Unlike in FindSiteInSquareRings, the outputs change only when a cell passes.
    outX = cx;
    outY = cy;
    return true;
  };
  // Rows go from y - inner - 1 up to y - outer, and in each the columns move outwards, right side
  // before left. With the 0 and 6 that FortifySites passes, that is y - 1 to y - 6 and x - 6 to x
  // + 6.
  for (i32 j = inner + 1; j <= outer; ++j)
    for (i32 i = inner; i <= outer; ++i)
      if (passes(x + i, y - j) || passes(x - i, y - j)) return 1;
  return 0;
}

i32 CAIPlayer::FindSlotBuildingNear(i32 slot, i32 x, i32 y, i32 r, i32& outX, i32& outY) {
  i32 found = 0;
  ForOwnBuildings(player, [&](CGeneric& building) {
    if (GetSlotOfRecord(building.recordId) != slot) return false;
    // Written for each building of the slot on the way, even one out of reach, so the outputs
    // count only when 1 is returned. The match is the first in list order, not the nearest.
    outX = building.GetCellX();
    outY = building.GetCellY();
    found = InSquare(outX, outY, x, y, r) ? 1 : 0;
    return found != 0;
  });
  return found;
}

i32 CAIPlayer::CountSlotBuildingsNear(i32 slot, i32 x, i32 y, i32 r) {
  i32 count = 0;
  ForOwnBuildings(player, [&](CGeneric& building) {
    count += GetSlotOfRecord(building.recordId) == slot &&
             InSquare(building.GetCellX(), building.GetCellY(), x, y, r);
    return false;
  });
  return count;
}

// Complements CountSlotBuildingsNear, which sees the player's building list alone; FortifySites
// adds the two so that work under way or planned also uses up a site's limit. An entry present in
// both lists counts twice.
i32 CAIPlayer::CountSlotSitesNear(i32 slot, i32 x, i32 y, i32 r) {
  i32 count = 0;
  for (const CAIBuildSiteArray* sites : {&startedConstructions, &constructionPlan})
    for (const CAIBuildSite& site : *sites)
      count += GetSlotOfRecord(site.recordId) == slot && InSquare(site.cell.x, site.cell.y, x, y, r);
  return count;
}

i32 CAIPlayer::HasSlotBuildingAt(i32 x, i32 y, i32 slot) {
  i32 found = 0;
  ForOwnBuildings(player, [&](CGeneric& building) {
    found = GetSlotOfRecord(RecordOf(&building)) == slot && building.GetCellX() == x &&
            building.GetCellY() == y;
    return found != 0;
  });
  return found;
}

// Needs the exact cell and ignores the site's rotation.
i32 CAIPlayer::HasSlotSiteAt(i32 x, i32 y, i32 slot) {
  for (const CAIBuildSiteArray* sites : {&constructionPlan, &startedConstructions})
    for (const CAIBuildSite& site : *sites)
      if (site.cell.x == x && site.cell.y == y && GetSlotOfRecord(site.recordId) == slot) return 1;
  return 0;
}
