// Squads in the way of units: the spread cell of a crowding squad, vehicles sending squads
// ahead aside and crushing those under their body, and the member seats a squad answers with
// when it is nothing more than a unit.
#include "core/direction_math.h"
#include "core/random.h"
#include "objects/object_mesh.h"
#include "objects/object_parts.h"
#include "subobjects/sub_object.h"
#include "units/unit.h"
#include "units/unit_rest.h"

namespace {

// Sends foot squads out of a vehicle's way, kills the members it drives over, and finds a nearby
// cell for a squad that has to spread out. ClearSquadsFromPath scans the cells ahead and gives the
// squads there goals to the side. CrushSquadsUnderneath gathers squads from the cells the body may
// touch, tests each member's position against the body and kills through KillMember. Both do
// nothing when the unit is itself a squad. Their working lists are static and shared by all units,
// so they are emptied after use.
constexpr u16 kAllPlayers = 0xFFFF;
constexpr i32 kCellsAhead = 4;
constexpr i32 kSideCells = 3;
constexpr i32 kAlongPath = 32;
constexpr i32 kBodyMargin = 21;
constexpr i32 kHalfWidth = 128;
// For each direction of travel, the two directions leading off the path to either side.
constexpr u8 kSideDirs[8][2] = {{1, 3}, {2, 0}, {3, 1}, {0, 2}, {5, 7}, {6, 4}, {7, 5}, {4, 6}};

// Does no range check; callers make sure that the cell is on the map first.
u16 SquadCounter(i32 x, i32 y, i32 layer) { return cellMaps.squadPresence[layer][CellIndex(x, y)]; }

i32 AbsTurn(u8 from, u8 to) {
  // The signed byte takes the short way round: from 250 to 10 the difference wraps to 16, not 240.
  // The result lies between 0 and 128.
  const i32 d = i8(u8(to - from));
  return d < 0 ? -d : d;
}

bool IsOwnedBy(CUnit& unit, u16 mask) {
  CObjectOwner* owner = unit.GetPlayer();
  const i32 n = owner ? owner->GetIffNumber() : -1;
  // The sign test comes first so that a unit without an owner never shifts by -1.
  return n >= 0 && ((mask >> n) & 1);
}

// The best cell so far; the other fields mean something only once found is set.
struct CSpreadChoice {
  bool found = false;
  bool squadFree = false;
  i32 ticks = 0;
  i32 x = 0;
  i32 y = 0;
};

// A free neighbour that no squad passes; one without squads at all beats the cheaper one.
void ConsiderSpreadCell(CUnit& unit, CSpreadChoice& best, i32 x, i32 y, i32 layer, i32 count,
                        const i32* steps) {
  if (GetOccupancyKind(x, y, layer) != 0) return;
  const i32 groundClass = GroundClassOfCell(x, y, layer);
  if (groundClass == 0xFF || unit.GetTerrainAccess()[groundClass] == 0) return;
  const u16 counter = SquadCounter(x, y, layer);
  const bool squadFree = counter == 0;
  // A nonzero low byte rules the cell out. A counter such as 0x0200 passes, but only while no
  // squad-free cell has been found.
  if (!squadFree && (best.squadFree || (counter & 0xFF) != 0)) return;
  const i32 ticks = unit.EstimateStepTicks(count, steps);
  // Fewer ticks win and a tie keeps the earlier cell, except that the first squad-free cell
  // replaces one with squads even if it is slower to reach.
  if (best.found && ticks >= best.ticks && !(squadFree && !best.squadFree)) return;
  best = {true, squadFree, ticks, x, y};
}

// The squads of the cell next to a diagonal step that cross it toward the vehicle's path.
void AddCrossingSquads(i32 x, i32 y, i32 layer, i32 direction, u16 playerMask,
                       CObjectRefArray& out) {
  static CObjectRefArray crossing;
  CollectHumanSquadsInCell(playerMask, 0, x, y, layer, crossing);
  for (i32 i = 0; i < crossing.GetSize(); ++i) {
    CUnit* squad = AsUnit(AsGeneric(crossing[i].Get()));
    if (squad && (squad->flags & kUnitMoving) && (squad->flags & kUnitStepping) &&
        squad->StepDirection() == direction)
      out.Add(crossing[i]);
  }
  crossing.RemoveAll();
}

}  // namespace

void CollectCrossingSquads(i32 x, i32 y, i32 layer, i32 d, u16 playerMask, CObjectRefArray& out) {
  // Directions 4 to 7 are the diagonals; a straight step has no pair of flanking cells to cross.
  if (d < 4 || d > 7) return;
  const i32 ax = x + kDirDx[d & 3], ay = y + kDirDy[d & 3];
  const i32 bx = x + kDirDx[(d + 3) & 3], by = y + kDirDy[(d + 3) & 3];
  if (!IsCellOnMap(ax, ay) || !IsCellOnMap(bx, by) || !(SquadCounter(ax, ay, layer) & 0xFF) ||
      !(SquadCounter(bx, by, layer) & 0xFF))
    return;
  // For d = 5 the flanking cells lie in directions 1 and 0, and the squads wanted there step in
  // directions 4 and 6, the diagonals next to 5.
  AddCrossingSquads(ax, ay, layer, ((d - 1) & 3) + 4, playerMask, out);
  AddCrossingSquads(bx, by, layer, ((d + 1) & 3) + 4, playerMask, out);
}

bool CUnit::GetMemberPosition(i32 seat, CMapPos* out) {
  CGeneric* member = GetCrewMember(seat);
  CObjectHuman* human = AsHuman(member);
  CSubObjectFields* part = AsSubObject(member);
  if (!human || !part || !human->IsAlive()) return false;
  *out = position;
  // The offset is added as it stands, without turning it by the squad's facing. On failure out is
  // not written.
  out->x = u16(position.x + part->mountOffset.x);
  out->y = u16(position.y + part->mountOffset.y);
  return true;
}

bool CUnit::KillMember(i32 seat, CUnit* vehicle) {
  CObjectHuman* human = AsHuman(GetCrewMember(seat));
  if (!human || !human->IsAlive()) return false;
  // Marked dead before the search below, so that this member is not taken for a survivor. The
  // squad is destroyed only when nobody is left alive.
  human->lifeState = kHumanDead;
  for (i32 s = 0; s < kCrewSeats; ++s) {
    CObjectHuman* other = AsHuman(GetCrewMember(s));
    if (other && other->IsAlive()) return true;
  }
  // The object keeps no killer of its own, so the crushing vehicle's owner is credited now.
  CObjectRef<CUnit> hold(this);
  KillAndDestroy(0, vehicle ? vehicle->GetPlayer() : nullptr);
  return true;
}

// The cell passed in is the start and is overwritten only on success; level is read but not
// changed.
bool CUnit::FindSpreadCell(i32* x, i32* y, i32* level) {
  const i32 sx = *x;
  const i32 sy = *y;
  const i32 layer = *level;
  if (!IsCellOnMap(sx, sy)) return false;
  CSpreadChoice best;
  for (i32 k = 0; k < 8; ++k) {
    if (!IsCellOnMap(sx + kDirDx[k], sy + kDirDy[k]) || !IsStepOpen(sx, sy, k, layer)) continue;
    ConsiderSpreadCell(*this, best, sx + kDirDx[k], sy + kDirDy[k], layer, 1, &k);
  }
  if (!best.found) {
    for (i32 k1 = 0; k1 < 8; ++k1) {
      const i32 mx = sx + kDirDx[k1];
      const i32 my = sy + kDirDy[k1];
      if (!IsCellOnMap(mx, my) || !IsStepOpen(sx, sy, k1, layer)) continue;
      for (i32 k2 = 0; k2 < 8; ++k2) {
        const i32 nx = mx + kDirDx[k2];
        const i32 ny = my + kDirDy[k2];
        if (!IsCellOnMap(nx, ny) || !IsStepOpen(mx, my, k2, layer)) continue;
        // Two steps can lead back to the start or to a direct neighbour, which the first pass has
        // already turned down.
        if (std::abs(nx - sx) <= 1 && std::abs(ny - sy) <= 1) continue;
        const i32 steps[2] = {k1, k2};
        ConsiderSpreadCell(*this, best, nx, ny, layer, 2, steps);
      }
    }
    // Two cells away only a cell without squads is worth the walk.
    if (best.found && !best.squadFree) best.found = false;
  }
  if (!best.found) return false;
  *x = best.x;
  *y = best.y;
  return true;
}

void CUnit::ClearSquadsFromPath(i32 direction) {
  if (IsSquad() || direction < 0 || direction > 7) return;
  static CObjectRefArray squads;
  const i32 layer = GetLevel();
  const u16 friends = AlliesOf(*this);
  i32 x = GetCellX();
  i32 y = GetCellY();
  // Allied squads are left alone while the vehicle stands on its goal. The same happens from the
  // goal cell onward in the loop, as the mask is not widened again.
  u16 mask = StandsOnGoal(*this, x, y, layer) ? u16(kAllPlayers & ~friends) : kAllPlayers;
  const u8 along = kDirFacing[direction];
  const u8 against = kDirFacing[kDirOpposite[direction]];
  for (i32 i = 0; i < kCellsAhead; ++i) {
    x += kDirDx[direction];
    y += kDirDy[direction];
    if (!IsCellOnMap(x, y)) break;
    if (StandsOnGoal(*this, x, y, layer)) mask &= u16(~friends);
    CollectHumanSquadsInCell(mask, 0, x, y, layer, squads);
    for (i32 n = 0; n < squads.GetSize(); ++n) {
      CUnit* squad = AsUnit(AsGeneric(squads[n].Get()));
      if (!squad) continue;
      const u8 facing = squad->angles.values[0];
      if (squad->flags & kUnitMoving) {
        if (IsOwnedBy(*squad, friends)) continue;
        // Only a squad walking along the path is in its way, not one crossing it.
        if (AbsTurn(facing, along) > kAlongPath && AbsTurn(facing, against) > kAlongPath) continue;
      }
      const u8* sides = kSideDirs[direction];
      // Picks the side that needs the smaller turn from the squad's facing; a tie goes to the
      // first.
      const i32 side = AbsTurn(facing, kDirFacing[sides[0]]) <= AbsTurn(facing, kDirFacing[sides[1]])
                           ? sides[0]
                           : sides[1];
      i32 tx = x;
      i32 ty = y;
      // Walks up to three cells sideways and stops at the first without squads. If none is free,
      // the last cell reached on the map is used.
      for (i32 j = 0; j < kSideCells; ++j) {
        const i32 nx = tx + kDirDx[side];
        const i32 ny = ty + kDirDy[side];
        if (!IsCellOnMap(nx, ny)) break;
        tx = nx;
        ty = ny;
        if (SquadCounter(tx, ty, layer) == 0) break;
      }
      if ((tx == x && ty == y) || squad->IsBoarding()) continue;
      squad->SetGoal(tx, ty, layer, 0xFF, 0xFF, -1);
      squad->SetStateAndSettle(kUnitStateMoving);
      squad->ReactToPush();
      squad->RequestDash();
    }
    // Emptied for each cell, so squads already sent aside are not handled again with the next one.
    squads.RemoveAll();
  }
}

void CUnit::CrushSquadsUnderneath() {
  if (IsSquad()) return;
  static CObjectRefArray squads;
  const i32 layer = GetLevel();
  const i32 x = GetCellX();
  const i32 y = GetCellY();
  if (!IsCellOnMap(x, y)) return;
  CollectHumanSquadsInCell(kAllPlayers, 0, x, y, layer, squads);
  // A stepping vehicle also covers part of the cell it is entering, so the squads there are tested
  // too.
  if (flags & kUnitStepping) {
    static CObjectRefArray next;
    const i32 d = StepDirection();
    const i32 nx = x + kDirDx[d];
    const i32 ny = y + kDirDy[d];
    if (IsCellOnMap(nx, ny)) {
      CollectHumanSquadsInCell(kAllPlayers, 0, nx, ny, layer, next);
      for (i32 i = 0; i < next.GetSize(); ++i) squads.Add(next[i]);
      next.RemoveAll();
    }
    CollectCrossingSquads(x, y, layer, d, kAllPlayers, squads);
  }
  if (squads.GetSize() == 0) return;
  u16 extents[4] = {};
  u16 height = 0;
  if (CObjectMesh* mesh = GetMesh(0)) mesh->GetExtents(extents, &height);
  const i32 ahead = extents[2] + kBodyMargin;
  const i32 behind = extents[3] + kBodyMargin;
  const i32 longest = ahead > behind ? ahead : behind;
  // A coarse radius around the body: a longest extent of 100 gives 178 and one of 200 gives 264,
  // the two formulas meeting at 192 for 128.
  const i32 reach = longest < 128 ? longest / 2 + 128 : longest + 64;
  // The opposite of the vehicle's facing, used to turn offsets into its own frame: facing 64 gives
  // 192.
  const u8 back = u8(256 - angles.values[0]);
  const float c = Cosine(back);
  const float s = Sine(back);
  for (i32 i = 0; i < squads.GetSize(); ++i) {
    CUnit* squad = AsUnit(AsGeneric(squads[i].Get()));
    if (!squad || squad == this || !(squad->flags & kFlagActive) || squad->GetPlayer() == GetPlayer())
      continue;
    for (i32 seat = 0; seat < kCrewSeats; ++seat) {
      CMapPos at;
      if (!squad->GetMemberPosition(seat, &at)) continue;
      const i32 dx = i32(at.x) - i32(position.x);
      const i32 dy = i32(at.y) - i32(position.y);
      const i32 ax = std::abs(dx), ay = std::abs(dy);
      // Larger offset plus half the smaller approximates the distance without a root: 100 and 60
      // give 130. Distant members are dropped before the rotation.
      if ((ax > ay ? ax : ay) + (ax < ay ? ax : ay) / 2 >= reach) continue;
      const i32 rx = RoundedTableProduct(dx, c) - RoundedTableProduct(dy, s);
      const i32 ry = RoundedTableProduct(dy, c) + RoundedTableProduct(dx, s);
      // In the vehicle's frame negative ry lies ahead and positive ry behind. The length comes
      // from the mesh, while the half width is fixed.
      if (ry < -ahead || ry > behind || std::abs(rx) > kHalfWidth) continue;
      if (!squad->KillMember(seat, this)) continue;
      CObjectOwner* victim = squad->GetPlayer();
      const i32 number = victim ? victim->GetIffNumber() : -1;
      if (player && number >= 0) player->CountHumansKilled(number, 1);
      // Killing a member whose owner counts the unit's former owner as a friend raises event 7.
      // Clearing capturedFrom first keeps it from being raised again for the next victim.
      if (victim && capturedFrom >= 0 && capturedFrom < 16 && ((victim->friendMask >> capturedFrom) & 1)) {
        capturedFrom = -1;
        NotifyScript7();
      }
    }
  }
  squads.RemoveAll();
}
