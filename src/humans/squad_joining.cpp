// Humans that join a squad from outside: a crew member or passengers getting out, a landed
// paratrooper, a saved human; and the helpers that stand a new squad on its cell.
#include "core/direction_math.h"
#include "gamedata/cell_maps.h"
#include "gamedata/parameter_database.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "humans/human.h"
#include "humans/human_squad.h"
#include "humans/squad_actions.h"
#include "humans/squad_directions.h"
#include "objects/cell_occupancy.h"
#include "objects/object_creation.h"
#include "objects/order.h"

namespace {

constexpr i32 kFallbackCellsEast = 5;

i32 Clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// The bounds are those of the player's world, or the whole map if there is no player or world. The
// far edges x1 and y1 lie outside, so with x1 at 64 an x of 70 becomes 63.
void CHumanSquad::ClampIntoLevel(i32* x, i32* y) {
  CCellRect rect{0, 0, kMapSize, kMapSize};
  const i32 index = player ? player->GetWorldIndex() : -1;
  if (index >= 0 && index < kWorldCount && worlds[index]) rect = worlds[index]->rect;
  *x = Clamp(*x, rect.x0, rect.x1 - 1);
  *y = Clamp(*y, rect.y0, rect.y1 - 1);
}

// Searches the neighbours twice, with the last argument 0 and then 1. If both fail, the answer is
// the cell five to the east, clamped into the level, and that cell is not tested for being free.
CMapPos CHumanSquad::FreeCellBeside(i32 x, i32 y, i32 level, u8 direction) {
  CMapPos cell;
  if (FindFreeNeighbourCell(x, y, level, direction, 0, 1, &cell, 0) ||
      FindFreeNeighbourCell(x, y, level, direction, 0, 1, &cell, 1))
    return cell;
  i32 fx = x + kFallbackCellsEast;
  i32 fy = y;
  ClampIntoLevel(&fx, &fy);
  return CMapPos{u16(fx), u16(fy), u16(level)};
}

// Takes cell numbers and a level, not a fine position. If no order can be made, the squad keeps
// what it was doing.
void CHumanSquad::OrderMoveTo(const CMapPos& cell) {
  if (CObjectRef<COrder> order = MakeMoveOrder(cell.x, cell.y, cell.z)) BeginOrder(order.Get());
}

void CHumanSquad::PlaceOnCell(i32 x, i32 y, i32 level, u8 facing, i32 markIndex) {
  // The placement enters the block grid with the plain unit mark; other marks replace it.
  PlaceAtCellEx(x, y, level, facing, 1, 1, 1, 0);
  if (markIndex == 2) return;
  // Index 0 goes first so that the unit's entry in the cell words is released as well; replacing
  // the squad's own record would not do that.
  MarkCells(0, x, y, level, 1);
  MarkCells(u32(markIndex), x, y, level, 1);
}

// Stops at the first member whose check returns 0, so those in later seats are not checked in this
// call.
void CHumanSquad::ReportMembersAmmunition() {
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (CHuman* member = GetMember(s); member && !member->CheckAmmunition()) return;
}

// Adds one human to a squad that already stands on its cell, so seats are not cleared and nothing
// is placed. Returns 0, with nothing changed, if there is no living human or no free seat.
i32 CHumanSquad::AddLeavingHuman(CGeneric* source, CObjectHuman* leaving) {
  CHuman* human = AsRealHuman(leaving);
  const i32 seat = FindFreeMemberSeat();
  if (!human || !human->IsAlive() || seat < 0) return 0;
  CMapObject* from = source ? dynamic_cast<CMapObject*>(source) : nullptr;
  u8 direction = from ? u8(from->GetDirectionToCell(GetCellX(), GetCellY())) : u8(GetDirection());
  // Rounded to one of eight directions for the entry offset; the human itself gets the opposite
  // one. A bearing of 70 gives 192 for the offset and 64 for the human.
  direction = u8((direction + 128) & 0xE0);
  const CMapPos start = EntryOffset(direction);
  SetCrewMember(human, seat);
  SeatHuman(human, seat, 0);
  human->JoinFormation(seat, i32(crawling), u8(direction + 128), i16(start.x), i16(start.y), 0);
  human->CheckAmmunition();
  human->ReturnToPlace();
  memberActivity |= kActivityWalking;
  UpdateCrewFlags();
  return 1;
}

i32 CHumanSquad::TakePassengers(CGeneric* transport, i32 x, i32 y, i32 level,
                                CObjectRefArray& list, i32 placementFlag, i32 index) {
  CMapObject* from = transport ? dynamic_cast<CMapObject*>(transport) : nullptr;
  const u8 direction =
      from ? BearingOfDelta((x - from->GetCellX()) * 256, (y - from->GetCellY()) * 256) : 0;
  const CMapPos start = EntryOffset(direction, kExitHeight);
  // Has to be read before PlaceOnCell enters this squad in the same word.
  const bool occupied =
      IsCellOnMap(x, y) && level >= 0 && level < 2 && cellMaps.squadPresence[level][CellIndex(x, y)] != 0;
  ClearCrewSeat(-1);
  i32 taken = 0;
  for (i32 i = 0; i < list.GetSize(); ++i) {
    // An index of 0 or more picks a single list entry; a negative one takes them all.
    if (index >= 0 && i != index) continue;
    CHuman* human = AsRealHuman(AsGenericOrNull(list[i].Get()));
    const i32 seat = FindFreeMemberSeat();
    if (!human || seat < 0) continue;
    SetCrewMember(human, seat);
    SeatHuman(human, seat, 0);
    // The position in the list decides the formation place, so a skipped entry leaves its place
    // open. Entries past the last place fall back on the seat number.
    human->JoinFormation(i < kFormationPlaces ? i : seat, 0, direction, i16(start.x), i16(start.y),
                         kExitHeight);
    human->Scatter(occupied ? 1 : 0);
    ++taken;
  }
  UpdateCrewFlags();
  // With placementFlag the plain unit mark from the placement stays; otherwise index 6 replaces
  // it. The squad is placed even if nobody was taken.
  PlaceOnCell(x, y, level, direction, placementFlag ? 2 : 6);
  ReportMembersAmmunition();
  memberActivity |= kActivityReturning;
  if (occupied) OrderMoveTo(FreeCellBeside(x, y, level, direction));
  return taken;
}

void CHumanSquad::AddHumanFromRecord(const CMapPos& point, u8 direction, i32 recordId, i32 flag) {
  ClearCrewSeat(-1);
  CGeneric* created = CreateObjectFromRecord(recordId, nullptr, 0);
  CRefPtr<CGeneric> hold;
  hold.Attach(created);
  CHuman* human = AsRealHuman(created);
  const i32 seat = human ? ChooseSeatFor(human) : -1;
  if (seat >= 0) {
    SetCrewMember(human, seat);
    SeatHuman(human, seat, 1);
    // The low byte is the point inside its cell, with 128 as the middle. Taking off the seat's
    // formation offset leaves the distance from that place: 200 with a formation offset of 40
    // gives 32.
    human->JoinFormation(seat, 0, direction, (point.x & 0xFF) - kFormationOffsets[seat][0] - 128,
                         (point.y & 0xFF) - kFormationOffsets[seat][1] - 128, 0);
  }
  UpdateCrewFlags();
  // Runs even if no human could be created or seated, so the squad still gets its cell.
  PlaceAtCellEx(point.CellX(), point.CellY(), point.Layer(), direction, 1, 1, 1, flag);
}

// The counterpart of AddHumanFromRecord for a squad already in the field: seats are kept, its
// posture is passed on and no placement follows. Returns 0 if the human cannot be created or finds
// no seat.
i32 CHumanSquad::JoinFromParachute(i32 recordId, const CMapPos& point, u8 direction) {
  CGeneric* created = CreateObjectFromRecord(recordId, nullptr, 0);
  CRefPtr<CGeneric> hold;
  hold.Attach(created);
  CHuman* human = AsRealHuman(created);
  const i32 seat = human ? ChooseSeatFor(human) : -1;
  if (seat < 0) return 0;
  SetCrewMember(human, seat);
  SeatHuman(human, seat, 1);
  human->JoinFormation(seat, i32(crawling), direction,
                       (point.x & 0xFF) - kFormationOffsets[seat][0] - 128,
                       (point.y & 0xFF) - kFormationOffsets[seat][1] - 128, 0);
  UpdateCrewFlags();
  // Counted only once the human has a seat.
  if (player) player->CountCrewPlaced(1);
  return 1;
}

// Builds a new human from the original's record and carries over hit points, experience and
// ammunition; the original stays untouched. Placing the squad is left to the caller.
void CHumanSquad::AddCopyOfHuman(CHuman* original) {
  ClearCrewSeat(-1);
  if (!original) return;
  const i32 seat = FindFreeCrewSeat();
  // Without a free seat no object is created, and the test below ends the call.
  CGeneric* created = seat >= 0 ? CreateObjectFromRecord(original->recordId, nullptr, 0) : nullptr;
  CRefPtr<CGeneric> hold;
  hold.Attach(created);
  CHuman* human = AsRealHuman(created);
  if (!human) return;
  SetCrewMember(human, seat);
  SeatHuman(human, seat, 1);
  human->SetHitPoints(original->hitPoints, original->experience, u8(original->experienceLevel));
  human->SetAmmo(original->ammo, 1);
  UpdateCrewFlags();
}
