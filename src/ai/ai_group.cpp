// The AI group's members and offsets, the queries its behaviour asks, and its saved form.
#include "ai/ai_group.h"

#include "ai/ai_cells.h"
#include "ai/ai_containers.h"
#include "ai/ai_player.h"
#include "core/class_registry.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "objects/command_ids.h"
#include "objects/commandable_object.h"
#include "objects/generic.h"
#include "objects/order.h"
#include "units/unit.h"

namespace {

// In cells; IsBusy treats a move as finished once all members are this close to its point.
constexpr i32 kArrivedRange = 8;

CClassRecord aiGroupClass;

bool IsMemberFighting(CGeneric* member) {
  auto* unit = dynamic_cast<CUnit*>(member);
  return unit && IsLiveObject(unit->GetWeaponTarget());
}

// Serves both saving and loading, so the order of the calls is the stream form: moving one changes
// how existing saves are read. The target is handled apart because loading and saving it take
// different calls.
void TransferGroup(CTransfer& t, CAIGroup& group) {
  t.Nested(group.members);
  t.U32(group.destinationX).U32(group.destinationY).U32(group.destinationLayer);
  t.Position(group.position);
  t.U32s(group.spareValues);
  if (t.IsReading()) {
    group.target.Release();
    LoadCheckedObjectRef(t.Stream(), group.target, 0);
  } else {
    SaveObjectRef(t.Stream(), group.target);
  }
  t.U32(group.tickCounter).U32(group.mode).U32(group.spareValue).U32(group.groupFlags);
  t.U32(group.noTargetCounter).U32(group.stuckCounter).U32(group.evasionCounter);
  t.Ref(group.ai, kClassAIPlayer);
}

}  // namespace

void CAIUnitPosTraits::Load(CStream& stream, CAIUnitPos& entry) {
  LoadCheckedObjectRef(stream, entry.unit, kClassUnit);
  for (i16& offset : entry.offset) {
    u16 wire = 0;
    stream.ReadU16(wire);
    // Offsets travel as unsigned 16-bit words and the cast restores the sign: -3 is written as
    // 65533 and read back as -3.
    offset = i16(wire);
  }
  if (!stream.IsGood()) stream.SetState(kStreamFailed);
}

void CAIUnitPosTraits::Save(CStream& stream, const CAIUnitPos& entry) {
  SaveObjectRef(stream, entry.unit);
  for (i16 offset : entry.offset) stream.WriteU16(u16(offset));
}

CAIGroup::~CAIGroup() {
  target.Release();
  members.RemoveAll();
}

i32 CAIGroup::AddMember(CGeneric* unit) {
  if (members.IsEmpty()) {
    destinationX = unit->position.CellX();
    destinationY = unit->position.CellY();
    destinationLayer = 0;
  }
  // The first member is measured against itself and gets offset 0. The same fallback serves when
  // the leader's entry yields no object.
  const CGeneric* leader = members.IsEmpty() ? unit : GetMember(0);
  const i32 leaderX = leader ? leader->position.x : unit->position.x;
  const i32 leaderY = leader ? leader->position.y : unit->position.y;
  CAIUnitPos entry;
  entry.unit.Reset(unit);
  // The shift rounds down, so a member slightly behind the leader on an axis gets -1 and one
  // slightly ahead gets 0.
  entry.offset[0] = i16((i32(unit->position.x) - leaderX) >> kCellShift);
  entry.offset[1] = i16((i32(unit->position.y) - leaderY) >> kCellShift);
  members.Add(std::move(entry));
  return 1;
}

// Only the first matching entry goes, so a unit added twice remains once. Removing the leader
// makes the last member the new one, and offsets are carried over unchanged rather than measured
// anew.
i32 CAIGroup::RemoveMember(CGeneric* unit) {
  for (i32 i = 0; i < members.GetSize(); ++i) {
    if (members[i].unit.Get() != unit) continue;
    const i32 last = members.GetSize() - 1;
    if (i != last) {
      members[i].unit = members[last].unit;
      for (i32 k = 0; k < 3; ++k) members[i].offset[k] = members[last].offset[k];
    }
    members.SetSize(last);
    if (members.IsEmpty()) {
      target.Release();
      groupFlags = 0;
    }
    return 1;
  }
  return 0;
}

CGeneric* CAIGroup::GetMember(i32 index) const {
  return index >= 0 && index < members.GetSize() ? AsGenericOrNull(members[index].unit.Get()) : nullptr;
}

// Tests a square, not a circle, with its edges included. Entries that yield no object are skipped
// and do not hold the group back.
i32 CAIGroup::AllWithin(i32 x, i32 y, i32 r) const {
  for (const CAIUnitPos& entry : members) {
    const CGeneric* member = AsGenericOrNull(entry.unit.Get());
    if (!member) continue;
    const i32 cx = member->position.CellX();
    const i32 cy = member->position.CellY();
    if (cx < x - r || cx > x + r || cy < y - r || cy > y + r) return 0;
  }
  return 1;
}

// Answers 0 without a leader, which a caller cannot tell from row 0.
i32 CAIGroup::GetLeaderCellY() const {
  const CGeneric* leader = GetMember(0);
  return leader ? leader->position.CellY() : 0;
}

i32 CAIGroup::IsFighting() const {
  for (const CAIUnitPos& entry : members)
    if (IsMemberFighting(AsGenericOrNull(entry.unit.Get()))) return 1;
  return 0;
}

i32 CAIGroup::IsBusy() const {
  auto* leader = dynamic_cast<CCommandableObject*>(GetMember(0));
  const COrder* order = leader ? leader->GetCurrentOrder() : nullptr;
  // The leader's move order alone does not make the group busy: once everyone is within range,
  // only members still moving or fighting do.
  if (order && order->commandId == kCommandMove &&
      !AllWithin(order->firstPoint[0], order->firstPoint[1], kArrivedRange))
    return 1;
  for (const CAIUnitPos& entry : members) {
    CGeneric* member = AsGenericOrNull(entry.unit.Get());
    if (member && ((member->flags & kUnitMoving) || IsMemberFighting(member))) return 1;
  }
  return 0;
}

// The base part must come first, as Load reads it before the group's own fields.
bool CAIGroup::Save(CStream& stream) {
  if (!CObjectBase::Save(stream)) return false;
  WriteForm(stream, *this, TransferGroup);
  return stream.IsGood();
}

bool CAIGroup::Load(CStream& stream) {
  if (!CObjectBase::Load(stream) || !stream.IsGood()) return false;
  ReadForm(stream, *this, TransferGroup);
  // The mode is also the index of the AI player's group list, so an unknown value must not pass.
  // The method still answers true after this, which means callers have to look at the stream's
  // state as well.
  if (mode != kGroupAttackForce && mode != kGroupDefenceForce && mode != kGroupCaptureForce)
    stream.SetState(kStreamFailed);
  // Every force a computer player keeps has moved its members, which set their control flag;
  // the flag is no part of a unit's stream form, so without this a loaded force would march at
  // another speed than the unsaved one.
  if (stream.IsGood())
    for (i32 i = 0; i < members.GetSize(); ++i)
      if (CGeneric* member = GetMember(i)) member->SetScriptControlFlag(1);
  return true;
}

void RegisterAIGroupClass() { RegisterClassOf<CAIGroup>(aiGroupClass, kClassAIGroup); }
void UnregisterAIGroupClass() { UnregisterClass(aiGroupClass); }
