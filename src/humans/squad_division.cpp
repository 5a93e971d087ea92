// Squads dividing and merging, and the one operation that moves humans into a new squad from
// a squad, a vehicle or a building.
#include <utility>

#include "core/direction_math.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "gamedata/parameter_database.h"
#include "humans/human.h"
#include "humans/human_squad.h"
#include "humans/squad_actions.h"
#include "humans/squad_directions.h"
#include "objects/approach_cells.h"
#include "objects/cell_occupancy.h"
#include "objects/object_creation.h"
#include "objects/order.h"
#include "units/unit_script_cells.h"

namespace {

// The neighbours a division tries, as offsets from the squad's facing index.
constexpr i32 kDivisionOrder[8] = {0, 1, -1, 2, -2, 3, -3, 4};

bool IsSquadObject(CGeneric* object) {
  return object && IsOfClass(object->GetClassId(), kClassHumanSquad);
}

// Returns the whole word, so a mark in either byte makes it nonzero. A cell off the map reads as
// empty.
u16 SquadPresence(i32 x, i32 y, i32 level) {
  if (!IsCellOnMap(x, y) || level < 0 || level > 1) return 0;
  return cellMaps.squadPresence[level][CellIndex(x, y)];
}

// Another squad on the cell already walks to (x, y).
bool IsClaimedByOtherSquad(CHumanSquad& squad, i32 x, i32 y) {
  CObjectRefArray others;
  CollectHumanSquadsInCell(0xFFFF, 0, squad.GetCellX(), squad.GetCellY(), squad.GetLevel(), others);
  for (CObjectRef<>& entry : others) {
    auto* other = static_cast<CHumanSquad*>(AsGeneric(entry.Get()));
    // The dividing squad is on this cell too and must not count as its own rival.
    const COrder* order = other && other != &squad ? other->GetCurrentOrder() : nullptr;
    if (order && order->commandId == kCommandMove && order->firstPoint[0] == x &&
        order->firstPoint[1] == y)
      return true;
  }
  return false;
}

// The first free neighbour that passes; else the last passing one; else false.
bool ChooseDivisionCell(CHumanSquad& squad, CMapPos* out) {
  const i32 x = squad.GetCellX();
  const i32 y = squad.GetCellY();
  const i32 level = squad.GetLevel();
  const i32 mode = squad.GetMovementClassOfRecord();
  // Adding 8 keeps the sum positive for the remainder. Facing index 0 with offset -3 gives 5, the
  // same neighbour as turning three steps left.
  const i32 d0 = (u8(squad.GetDirection()) >> 5) + 8;
  bool any = false;
  for (i32 offset : kDivisionOrder) {
    const i32 d = (d0 + offset) % 8;
    const i32 cx = x + kNeighbourOffsets[d][0];
    const i32 cy = y + kNeighbourOffsets[d][1];
    if (!IsCellOnMap(cx, cy)) continue;
    if (CellObjectMarker(cellMaps.cellWords[CellIndex(cx, cy)], level) != 0) continue;
    if (!KindSuitsMode(GetCellKind(cx, cy, level), mode) || !IsStepAllowed(x, y, cx, cy, level))
      continue;
    *out = CMapPos{u16(cx), u16(cy), u16(level)};
    // The cell is already written to out, so if no later neighbour is free the last passing one
    // stands, even with another squad on it or heading there.
    any = true;
    if (SquadPresence(cx, cy, level) == 0 && !IsClaimedByOtherSquad(squad, cx, cy)) return true;
  }
  return any;
}

// At most nine entries: sorted in place, stable.
template <class T, class Less>
void InsertionSort(T* items, i32 n, Less less) {
  for (i32 i = 1; i < n; ++i)
    for (i32 j = i; j > 0 && less(items[j], items[j - 1]); --j) std::swap(items[j], items[j - 1]);
}

// One entry per distinct recordId among the living members; kind -1 is an unused entry.
struct CKindCount {
  i32 kind = -1;
  i32 count = 0;
};

}  // namespace

// Asks whether this squad may join the other: the other needs a free seat and the same player, and
// this one needs crew. Distance plays no part here.
bool CHumanSquad::CanMergeWith(CGeneric* object) {
  if (!IsSquadObject(object) || !(object->flags & kFlagActive)) return false;
  auto* other = static_cast<CHumanSquad*>(object);
  return other != this && other->crewCount < kCrewSeats && other->GetPlayer() == player &&
         crewCount > 0;
}

// The other squad must stand on (x, y) or one of its eight neighbours, on the same level, and be
// allowed to step there. Seats and player are not compared.
bool CHumanSquad::CanMergeFrom(CGeneric* object, i32 x, i32 y, i32 level) {
  if (!IsSquadObject(object)) return false;
  auto* other = static_cast<CHumanSquad*>(object);
  const i32 dx = other->GetCellX() - x;
  const i32 dy = other->GetCellY() - y;
  if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || other->GetLevel() != level) return false;
  return IsStepAllowed(other->GetCellX(), other->GetCellY(), x, y, level);
}

// The answer goes to gMergeCell, which the next call overwrites. When no adjacent cell is found it
// holds the other squad's own cell and the result is false; for an object that is no squad it is
// left unchanged.
bool CHumanSquad::FindMergeCell(CGeneric* object) {
  if (!IsSquadObject(object)) return false;
  auto* other = static_cast<CHumanSquad*>(object);
  CFootprintStand stand;
  stand.x = other->GetCellX();
  stand.y = other->GetCellY();
  stand.level = other->GetLevel();
  ClampIntoLevel(&stand.x, &stand.y);
  CApproachQuery query;
  query.reference = position;
  query.mode = GetMovementClassOfRecord();
  query.checkUnits = 1;
  CMapPos found;
  if (FindAdjacentCellAt(stand, query, &found, 0, 0)) {
    gMergeCell = CScriptCell{found.x, found.y, found.z};
    return true;
  }
  gMergeCell = CScriptCell{other->GetCellX(), other->GetCellY(), other->GetLevel()};
  return false;
}

// With seat -1 the members to leave are chosen by kind; otherwise the member in that seat goes
// alone. A null result means that no member has moved, since the checks all come before
// TakeMembersFrom.
CHumanSquad* CHumanSquad::DivideOff(i32 seat, i32 walk, i32 single) {
  if (crewCount < 2) return nullptr;
  CMapPos target{u16(GetCellX()), u16(GetCellY()), u16(GetLevel())};
  // Without walk the target stays the squad's own cell, and no neighbour needs to be open.
  if (walk && !ChooseDivisionCell(*this, &target)) return nullptr;
  CKindCount kinds[kCrewSeats];
  i32 kindCount = 0;
  i32 living = 0;
  for (i32 s = 0; s < kCrewSeats; ++s) {
    CHuman* member = GetMember(s);
    // Members who are not alive still hold seats, so the living are counted apart from crewCount.
    if (!member || !member->IsAlive()) continue;
    ++living;
    i32 k = 0;
    while (k < kindCount && kinds[k].kind != member->recordId) ++k;
    if (k == kindCount) kinds[kindCount++].kind = member->recordId;
    ++kinds[k].count;
  }
  if (living < 2) return nullptr;
  // Sorting by kind makes a tie independent of who sits in which seat.
  InsertionSort(kinds, kindCount,
                [](const CKindCount& a, const CKindCount& b) { return u32(a.kind) < u32(b.kind); });
  i32 kind = -1;
  i32 count = 0;
  if (seat == -1) {
    if (kindCount == 1) {
      kind = kinds[0].kind;
      // With a single kind the squad is halved, rounding down: of 7 members 3 leave and 4 stay.
      count = crewCount / 2;
    } else {
      // The fewest members; among equal counts the lower kind, first in the sorted list.
      const CKindCount* fewest = &kinds[0];
      for (i32 k = 1; k < kindCount; ++k)
        if (kinds[k].count < fewest->count) fewest = &kinds[k];
      kind = fewest->kind;
      // With mixed kinds the rarest leaves as a whole: from five of one kind and two of another,
      // the two go.
      count = fewest->count;
    }
    if (single) count = 1;
  } else {
    CHuman* member = GetMember(seat);
    if (!member || !member->IsAlive()) return nullptr;
    kind = member->recordId;
    count = 1;
  }
  const u32* record = GetRecord(kind);
  // The human's record names the record of the squad to create. A negative value means this kind
  // cannot form one.
  const i32 squadRecord = record ? i32(record[kHumanValueSquadRecord]) : -1;
  if (squadRecord < 0) return nullptr;
  CGeneric* created = CreateObjectFromRecord(squadRecord, player, 1);
  CRefPtr<CGeneric> hold;
  hold.Attach(created);
  if (!IsSquadObject(created)) return nullptr;
  auto* squad = static_cast<CHumanSquad*>(created);
  const CMapPos here{u16(GetCellX()), u16(GetCellY()), u16(GetLevel())};
  squad->TakeMembersFrom(this, here, target, kind, count, 0, seat, walk);
  // TakeMembersFrom refreshes the flags of the new squad; those of the giver are refreshed here.
  UpdateCrewFlags();
  // Dividing is no longer offered: the interface refreshes the commands.
  if (crewCount < 2) flags |= kUnitRefreshPanel;
  return squad;
}

// Fills this squad from source and stands it on from. A squad's members keep their offsets and
// directions; humans from another source start at an entry point and scatter. A count below 0 sets
// no limit, kind -1 accepts any kind and seat -1 any seat. Returns how many were taken.
i32 CHumanSquad::TakeMembersFrom(COwnedObject* source, const CMapPos& from, const CMapPos& to,
                                 i32 kind, i32 count, i32 flaggedOnly, i32 seat, i32 walk) {
  if (!source || source == this) return 0;
  ClearCrewSeat(-1);
  const bool fromSquad = IsSquadObject(source);
  u8 direction = u8(source->GetDirection());
  CMapPos start;
  if (!fromSquad) {
    // The bearing is reversed and rounded down to one of eight directions, which EntryOffset needs
    // as a row: 70 becomes 198, then 192, row 6.
    direction = u8((source->GetDirectionToCell(to.x, to.y) + 128) & 0xE0);
    start = EntryOffset(direction, kExitHeight);
  }
  // Read before PlaceOnCell below, because afterwards this squad's own mark could be in the word.
  const bool occupied = SquadPresence(to.x, to.y, to.z) != 0;
  i32 taken = 0;
  for (i32 s = kCrewSeats - 1; s >= 0 && (count < 0 || taken < count); --s) {
    CObjectHuman* face = source->GetCrewHuman(s);
    CHuman* human = AsRealHuman(face);
    if (!human || !human->IsAlive()) continue;
    // Naming a seat overrides flaggedOnly; without a seat, flaggedOnly limits the choice to humans
    // in the passenger state.
    const bool considered =
        seat == -1 ? !flaggedOnly || human->actionState == kPassengerState : s == seat;
    if (!considered || (kind != -1 && human->recordId != kind)) continue;
    const i32 free = FindFreeMemberSeat();
    // With no free seat left, no later human could be taken either.
    if (free < 0) break;
    // Holds the human while it belongs to neither the old seat nor the new one.
    CRefPtr<CGeneric> held(human);
    // Offset and direction are read while the human is still seated, so unseating and seating
    // cannot affect what JoinFormation gets.
    const CMapPos offset = human->mountOffset;
    const u8 ownDirection = human->GetLocalDirection();
    source->UnseatCrewMember(human, s);
    SetCrewMember(human, free);
    // The formation place is the running number taken, not the seat, so places fill from 0 without
    // gaps.
    SeatHuman(human, taken, 0);
    if (fromSquad) {
      human->JoinFormation(taken, 0, ownDirection, i16(offset.x), i16(offset.y), i16(offset.z));
    } else {
      human->JoinFormation(taken, 0, direction, i16(start.x), i16(start.y), kExitHeight);
      human->Scatter(occupied ? 1 : 0);
    }
    ++taken;
  }
  // With nobody taken the squad is not placed on a cell and gets no order.
  if (!taken) return 0;
  UpdateCrewFlags();
  if (!fromSquad && taken > 1) LineUpAcross(direction, start);
  // PlaceOnCell is given one facing for the whole squad, so each member's own direction is saved
  // before it and set again after it.
  u8 directions[kCrewSeats] = {};
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (CHuman* member = GetMember(s)) directions[s] = member->GetLocalDirection();
  PlaceOnCell(from.x, from.y, from.z, direction, 6);
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (CHuman* member = GetMember(s)) member->SetDirection(directions[s]);
  ReportMembersAmmunition();
  if (!fromSquad) {
    memberActivity |= kActivityReturning;
    // A squad that got out onto an occupied cell walks on at once. One that divided off goes to
    // its target only if walk is set.
    if (occupied) OrderMoveTo(FreeCellBeside(from.x, from.y, from.z, direction));
  } else if (walk) {
    OrderMoveTo(to);
  }
  return taken;
}

// Spreads the members in a line through start, at right angles to direction. They are ordered by
// where their formation places lie, so that those on the left stand on the left.
void CHumanSquad::LineUpAcross(u8 direction, const CMapPos& start) {
  i32 lowest = -1;
  // The member in the lowest filled seat gives the spacing for the whole line.
  for (i32 s = 0; s < kCrewSeats && lowest < 0; ++s)
    if (GetMember(s)) lowest = s;
  // A member without a mesh has no width: the line then stands on the entry point.
  i32 spacing = 0;
  if (CObjectMesh* mesh = lowest >= 0 ? GetMember(lowest)->GetMesh(0) : nullptr) {
    u16 extents[4] = {};
    u16 height = 0;
    mesh->GetExtents(extents, &height);
    spacing = extents[0] + extents[1];
  }
  struct CPlace {
    i32 seat;
    i8 key;
  };
  CPlace order[kCrewSeats];
  i32 n = 0;
  for (i32 s = 0; s < kCrewSeats; ++s) {
    if (!GetMember(s)) continue;
    const i32 dx = kFormationOffsets[s][0] - i16(start.x);
    const i32 dy = kFormationOffsets[s][1] - i16(start.y);
    // The signed byte puts bearings left of the direction below 0 and those right of it above,
    // also across the wrap: bearing 10 against direction 224 gives 42, bearing 200 gives -24.
    order[n++] = CPlace{s, i8(u8(BearingOfDelta(dx, dy) - direction))};
  }
  InsertionSort(order, n, [](const CPlace& a, const CPlace& b) {
    return a.key != b.key ? a.key < b.key : a.seat > b.seat;
  });
  // The member at index half stands on start itself. With 5 members and a spacing of 40, the line
  // is 80 and 40 to the left, start, then 40 and 80 to the right. With 4 members the left side has
  // one more than the right.
  const i32 half = n / 2;
  const i8* left = kLeftOf[direction >> 5];
  const i8* right = kRightOf[direction >> 5];
  for (i32 p = 0; p < n; ++p) {
    i32 x = i16(start.x);
    i32 y = i16(start.y);
    if (p < half) {
      x += left[0] * spacing * (half - p);
      y += left[1] * spacing * (half - p);
    } else if (p > half) {
      x += right[0] * spacing * (p - half);
      y += right[1] * spacing * (p - half);
    }
    GetMember(order[p].seat)->SetMountXY(x, y);
  }
}

// Returns 0 and changes nothing if this squad is full or the member is missing or not alive. The
// giver's crew flags are left to the caller, since MergeInto may move several members in a row.
i32 CHumanSquad::TransferMember(CHumanSquad* source, CHuman* member) {
  const i32 seat = FindFreeCrewSeat();
  if (!source || !member || !member->IsAlive() || seat < 0) return 0;
  CRefPtr<CGeneric> held(member);
  // The mount offset is rebased from the giver's position to this squad's: with the giver at 2688,
  // this squad at 2560 and an offset of 16, it becomes 144.
  const i32 x = source->position.x - position.x + i16(member->mountOffset.x);
  const i32 y = source->position.y - position.y + i16(member->mountOffset.y);
  const u8 direction = member->GetLocalDirection();
  source->UnseatCrewMember(member, -1);
  SetCrewMember(member, seat);
  SeatHuman(member, seat, 0);
  // The newcomer takes on this squad's posture, not that of the squad it left.
  member->JoinFormation(seat, i32(crawling), direction, x, y, 0);
  member->CheckAmmunition();
  member->ReturnToPlace();
  memberActivity |= kActivityWalking;
  UpdateCrewFlags();
  return 1;
}

namespace {

// Hands G's living members of kind to T from seat 8 down; false when a transfer failed.
bool TransferKind(CHumanSquad& giver, CHumanSquad& target, i32 kind, i32 single, bool* done) {
  for (i32 s = kCrewSeats - 1; s >= 0; --s) {
    CHuman* member = giver.GetMember(s);
    if (!member || !member->IsAlive() || member->recordId != kind) continue;
    if (!target.TransferMember(&giver, member)) return false;
    // done tells the caller to stop altogether, because the target is full or one member was
    // enough. A true result without done means this kind has run out.
    if (target.crewCount >= kCrewSeats || single) {
      *done = true;
      return true;
    }
  }
  return true;
}

}  // namespace

// If this squad has members of the target's most common kind, only those move. Otherwise its own
// kinds follow, the most common first, until the target is full. The result is 1 even if no
// transfer succeeded, and 0 only for a missing target or one without a most common kind.
i32 CHumanSquad::MergeInto(CHumanSquad* target, i32 single) {
  if (!target) return 0;
  const i32 kind = target->GetMostAndLeastCommonCrew(false).mostId;
  if (kind < 0) return 0;
  bool hasKind = false;
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (CHuman* member = GetMember(s); member && member->IsAlive() && member->recordId == kind)
      hasKind = true;
  bool done = false;
  if (hasKind) {
    TransferKind(*this, *target, kind, single, &done);
  } else {
    while (!done && target->crewCount < kCrewSeats) {
      const i32 next = GetMostAndLeastCommonCrew(false).mostId;
      // A failed transfer ends the loop, which would otherwise choose the same kind again.
      if (next < 0 || !TransferKind(*this, *target, next, single, &done)) break;
    }
  }
  UpdateCrewFlags();
  return 1;
}
