// A platoon's members: joining and leaving, the leader and the offsets kept from it, the
// formation's turns and the moves that send the members off.
#include "humans/platoon.h"

#include <utility>

#include "core/object_list.h"
#include "gamedata/cell_distance.h"
#include "objects/order.h"
#include "players/player.h"

namespace {

// Keeps a platoon's member list, the lead and the cell offsets, and sends the members off. Entry 0
// leads, and offsets count from it in cells of 256 fine units, rounded down, so one fine unit to
// the left is already cell -1. Joining measures an offset once; after that it changes only when
// the lead passes on, the formation turns or a caller sets or recomputes it. Moves and group
// orders work on a copied list, because carrying them out may change the members.
i16 CellsBetween(u16 fine, u16 leaderFine) { return i16((i32(fine) - i32(leaderFine)) >> 8); }

i32 Clamp(i32 v, i32 low, i32 high) { return v < low ? low : v > high ? high : v; }

}  // namespace

CPlatoonMember* CPlatoon::GetMemberEntry(i32 index) {
  return index >= 0 && index < members.GetSize() ? &members[index] : nullptr;
}

COwnedObject* CPlatoon::GetMember(i32 index) {
  CPlatoonMember* entry = GetMemberEntry(index);
  return entry ? AsOwnedObject(entry->unit.Get()) : nullptr;
}

i32 CPlatoon::FindMember(const CGeneric* unit) const {
  if (!unit) return -1;
  for (i32 i = 0; i < members.GetSize(); ++i)
    if (members[i].unit.Get() == unit) return i;
  return -1;
}

void CPlatoon::SetScriptFlag(bool on) {
  if (on)
    platoonFlags |= kPlatoonScriptFlag;
  else
    platoonFlags &= ~kPlatoonScriptFlag;
}

i32 CPlatoon::AddMember(COwnedObject* member) {
  if (!member || !IsOfClass(member->GetClassId(), kClassUnit)) return 0;
  // A unit that is already in counts as success and keeps its offset.
  if (FindMember(member) >= 0) return 1;
  if (members.IsEmpty()) leaderIndex = 0;
  const i32 at = members.Add(CPlatoonMember{});
  CPlatoonMember& entry = members[at];
  entry.unit.Reset(member);
  // The first member keeps (0, 0). For the others, a leader at x 2560 and a unit at 3100 give 540
  // >> 8 = 2 cells.
  if (at > 0) {
    CGeneric& leader = *members[0].unit;
    entry.offsetX = CellsBetween(member->position.x, leader.position.x);
    entry.offsetY = CellsBetween(member->position.y, leader.position.y);
  }
  return 1;
}

i32 CPlatoon::RemoveMember(COwnedObject* member) {
  i32 at = FindMember(member);
  if (at < 0) return 1;
  // The reference goes last: the member may live only through it.
  CObjectRef<> hold(members[at].unit.Get());
  member->SetPlatoon(nullptr, 0);
  // MakeLeader swaps the old leader into entry 1, which is then the one to remove. The offsets are
  // shifted while both are still in the list.
  if (at == 0 && members.GetSize() >= 2) {
    MakeLeader(1);
    at = 1;
  }
  members.RemoveAt(at);
  return 1;
}

void CPlatoon::RemoveAllMembers() {
  // The count taken at the start bounds the loop, even if units join while others leave. An entry
  // without a unit has no link to clear and is dropped directly.
  for (i32 n = members.GetSize(); n > 0 && !members.IsEmpty(); --n) {
    COwnedObject* first = AsOwnedObject(members[0].unit.Get());
    if (first)
      RemoveMember(first);
    else
      members.RemoveAt(0);
  }
}

void CPlatoon::MakeLeader(i32 index) {
  if (index <= 0 || index >= members.GetSize()) return;
  // Read before the loop, which changes these very entries. With the leader at (0, 0) and the new
  // one at (3, -1), the old leader ends at (-3, 1) and the new one at (0, 0).
  const i32 dx = members[index].offsetX - members[0].offsetX;
  const i32 dy = members[index].offsetY - members[0].offsetY;
  for (CPlatoonMember& member : members) {
    member.offsetX = i16(member.offsetX - dx);
    member.offsetY = i16(member.offsetY - dy);
  }
  std::swap(members[0], members[index]);
}

void CPlatoon::RecomputeOffsets() {
  if (members.IsEmpty() || !members[0].unit) return;
  const CMapPos leader = members[0].unit->position;
  for (CPlatoonMember& member : members) {
    if (!member.unit) continue;
    member.offsetX = CellsBetween(member.unit->position.x, leader.x);
    member.offsetY = CellsBetween(member.unit->position.y, leader.y);
  }
}

void CPlatoon::RotateFormation(i32 angle) {
  if (angle != 64 && angle != 128 && angle != 192) return;
  for (CPlatoonMember& member : members) {
    const i16 x = member.offsetX;
    const i16 y = member.offsetY;
    // Turns the plan only; nobody moves until the next order. The offset (2, 1) becomes (1, -2)
    // for 64, (-2, -1) for 128 and (-1, 2) for 192.
    if (angle == 64) {
      member.offsetX = y;
      member.offsetY = i16(-x);
    } else if (angle == 128) {
      member.offsetX = i16(-x);
      member.offsetY = i16(-y);
    } else {
      member.offsetX = i16(-y);
      member.offsetY = x;
    }
  }
}

i32 CPlatoon::AddUnitsInArea(i32 x0, i32 y0, i32 x1, i32 y1, i32 level) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  CPlayer* owner = Owner();
  CObjectRefArray* units = owner ? *owner->GetUnits() : nullptr;
  for (i32 i = 0; units && i < units->GetSize();) {
    auto* unit = dynamic_cast<CGeneric*>((*units)[i].Get());
    // Dead entries are cleared from the player's own list on the way; i stays, because the next
    // entry has moved into its place.
    if (!unit || !unit->IsInitialized()) {
      units->RemoveAt(i);
      continue;
    }
    ++i;
    COwnedObject* owned = AsOwnedObject(unit);
    const i32 x = unit->position.CellX();
    const i32 y = unit->position.CellY();
    if (!owned || FindMember(owned) >= 0 || x < x0 || x > x1 || y < y0 || y > y1 ||
        unit->position.Layer() != level)
      continue;
    owned->SetPlatoon(this, 1);
  }
  return members.GetSize();
}

void CPlatoon::Move(i32 x, i32 y, i32 level, i32 mode) {
  // The members' answers may change the platoon: each call works on its own list.
  CObjectRefArray moving;
  for (CPlatoonMember& member : members) moving.Add(CObjectRef<>(member.unit.Get()));
  if (mode != kMoveEachToOwnPlace) {
    CObjectRef<COrder> order = MakeMoveOrder(x, y, level);
    CPlayer* owner = Owner();
    if (!order || !owner) return;
    order->parameter = mode >= 1 && mode <= 3 ? u32(mode) : 0;
    owner->ExecuteMoveOrder(order.Get(), moving);
    return;
  }
  x = ClampScriptCell(x);
  y = ClampScriptCell(y);
  for (i32 i = 0; i < moving.GetSize(); ++i) {
    COwnedObject* unit = AsOwnedObject(dynamic_cast<CGeneric*>(moving[i].Get()));
    // Looked up again for each unit, since an order given to an earlier one may have taken this
    // one out or changed its index.
    const i32 at = FindMember(unit);
    if (!unit || at < 0) continue;
    // With target x 10, offset -12 and a lowest entry cell of 0, the unit is sent to 0 rather than
    // -2.
    const i32 tx = Clamp(x + members[at].offsetX, unit->GetEntryMinX(), unit->GetEntryMaxX());
    const i32 ty = Clamp(y + members[at].offsetY, unit->GetEntryMinY(), unit->GetEntryMaxY());
    CObjectRef<COrder> order = MakeMoveOrder(tx, ty, level);
    if (order) unit->ReceiveOrder(order.Get(), 0);
  }
}

void CPlatoon::GroupOrder(u16 command) {
  CPlayer* owner = Owner();
  CObjectRef<COrder> order;
  // Attach takes over the new order's first reference, so the order is freed on every return
  // unless someone else holds it.
  order.Attach(new COrder(command));
  if (!owner || !order) return;
  CObjectRefArray group;
  for (CPlatoonMember& member : members) group.Add(CObjectRef<>(member.unit.Get()));
  owner->ExecuteGroupOrder(order.Get(), group, command == kCommandRotateFormation ? 1 : 0);
}
