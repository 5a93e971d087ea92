// Transports: the cargo groups, their stream form and the gate squads board through.
#include "units/transport.h"

#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/parameter_database.h"
#include "gamedata/parameter_streams.h"
#include "gamedata/record_values.h"
#include "gamedata/worlds.h"
#include "objects/object_parts.h"
#include "subobjects/sub_object.h"

namespace {

// Keeps a transport's passengers in cargo groups by source squad, and decides who may board.
// PassesGate tests the transport's condition and the owner, TakesKind tests one human, and the
// squad and human checks are built on them. Boarding moves a human from a squad seat into a group
// and sets its link back to the transport. passengerCount has to follow every change to the
// groups, because IsFull relies on it. The stream holds the unit, then the cargo, then the
// transport's own fields.
void TransferGroup(CTransfer& t, CCargoGroup& group) {
  TransferRecordId(t, group.squadRecord);
  t.Nested(group.humans);
  t.U32(group.ownerSlot).Ref(group.sourceSquad, kClassHumanSquad);
}

void TransferTransport(CTransfer& t, CTransport& transport) {
  t.U32(transport.passengerCount).U32(transport.isPurchaseCarrier).U32(transport.isBuildingCarrier);
  t.U16(transport.dropSite.x).U16(transport.dropSite.y).U16(transport.dropSite.z);
  t.U8(transport.dropDirection).U32(transport.siteReserved).U8(transport.carryDirection);
  t.U32(transport.deliveryReported).U32(transport.isObjectCarrier);
  t.Ref(transport.deliveredObject, kClassGeneric).U32(transport.unloadSingle);
}

i32 SlotOf(const CObjectOwner* owner) { return owner ? owner->GetIffNumber() : -1; }

// An object without an owner belongs to no world, and the index is checked before it is used on
// the worlds table.
bool BelongsToWorld(CGeneric* object, CLevel* world) {
  COwnedObject* owned = object ? AsOwnedObject(object) : nullptr;
  CObjectOwner* owner = owned ? owned->GetPlayer() : nullptr;
  const i32 index = owner ? owner->GetWorldIndex() : -1;
  return world && index >= 0 && index < kWorldCount && worlds[index] == world;
}

}  // namespace

bool CCargoGroup::Load(CStream& stream) {
  ReadForm(stream, *this, TransferGroup);
  // Only humans ride as passengers: a group that names anything else is refused whole.
  for (CObjectRef<>& human : humans) {
    // The loop has to end right after RemoveAll, which empties the array it is walking.
    if (human && !AsHuman(AsGenericOrNull(human.Get()))) {
      humans.RemoveAll();
      stream.SetState(kStreamFailed);
      break;
    }
  }
  return stream.IsGood();
}

bool CCargoGroup::Save(CStream& stream) {
  WriteForm(stream, *this, TransferGroup);
  return stream.IsGood();
}

CTransport* AsTransport(CGeneric* object) {
  if (!object || !IsOfClass(object->GetClassId(), kClassTransport)) return nullptr;
  return dynamic_cast<CTransport*>(object);
}

CTransport::CTransport() = default;

CTransport::~CTransport() {
  deliveredObject.Release();
  cargo.RemoveAll();
}

void CTransport::ClearCarrierLinks() {
  ForEachPassenger([](CGeneric& passenger) {
    if (CObjectHuman* human = AsHuman(&passenger)) human->SetCarrier(nullptr);
  });
}

void CTransport::Uninitialize() {
  // The links are reached through the cargo, so they must be cleared before the groups are
  // removed.
  ClearCarrierLinks();
  cargo.RemoveAll();
  passengerCount = 0;
  deliveredObject.Release();
  CUnit::Uninitialize();
}

void CTransport::ReleaseLinks(i32 reason) {
  CUnit::ReleaseLinks(reason);
  ForEachPassenger([reason](CGeneric& passenger) { passenger.ReleaseLinks(reason); });
  // Other reasons are passed on to the passengers, but only reason 0 also empties the transport.
  if (reason == 0) {
    ClearCarrierLinks();
    cargo.RemoveAll();
    passengerCount = 0;
  }
  deliveredObject.Release();
}

void CTransport::ReleaseLinksToWorld(CLevel* world) {
  CUnit::ReleaseLinksToWorld(world);
  // Each passenger is told to drop its own links to that world and stays aboard; only the squad
  // and delivery references are tested here.
  for (CCargoGroup* group : cargo) {
    if (!group) continue;
    for (CObjectRef<>& human : group->humans)
      if (CGeneric* h = AsGenericOrNull(human.Get())) h->ReleaseLinksToWorld(world);
    if (BelongsToWorld(group->sourceSquad.Get(), world)) group->sourceSquad.Release();
  }
  if (BelongsToWorld(deliveredObject.Get(), world)) deliveredObject.Release();
}

bool CTransport::IsFull() {
  // With a capacity of 5 the fifth passenger fills the transport, and a capacity of 0 is full from
  // the start.
  return i32(RecordValue(*this, kTransportValueCapacity)) <= passengerCount;
}

bool CTransport::PassesGate(COwnedObject* squad, i32 force) {
  if (!squad || !(crewFlags & kCrewCanDrive) || IsFull()) return false;
  // Forcing lifts only the delivery role; the driver, the room and the owner are required all the
  // same.
  if ((isPurchaseCarrier || isBuildingCarrier || isObjectCarrier) && !force) return false;
  return squad->GetPlayer() == player;
}

bool CTransport::TakesKind(CObjectHuman* human) {
  // Kinds are bit masks and one shared bit is enough: 6 and 4 match, 6 and 1 do not.
  return human && human->IsAlive() &&
         (RecordValue(*this, kTransportValuePassengerKinds) & RecordValue(*human, kHumanValueSeatKinds)) != 0;
}

bool CTransport::CanTakeSquad(COwnedObject* squad, i32 force) {
  if (!PassesGate(squad, force)) return false;
  CUnit* unit = AsUnit(squad);
  // A squad that is not a unit gets an empty mask and is refused.
  const u32 kinds = unit ? unit->GetBoardingKindMask() : 0;
  return (RecordValue(*this, kTransportValuePassengerKinds) & kinds) != 0;
}

i32 CTransport::CountSquadMembersItCanTake(COwnedObject* squad) {
  if (!CanTakeSquad(squad, 0)) return 0;
  const i32 capacity = i32(RecordValue(*this, kTransportValueCapacity));
  i32 count = 0;
  // Those already counted use up room: with a capacity of 8 and 6 aboard, the count stops at 2.
  for (i32 s = 0; s < kCrewSeats && passengerCount + count < capacity; ++s)
    if (TakesKind(AsHuman(squad->GetCrewMember(s)))) ++count;
  return count;
}

bool CTransport::CanTakeHuman(COwnedObject* squad, CObjectHuman* human, i32 force) {
  return PassesGate(squad, force) && TakesKind(human);
}

bool CTransport::Load(COwnedObject* squad, CObjectHuman* human, i32 force) {
  if (!CanTakeHuman(squad, human, force)) return false;
  CCargoGroup* group = nullptr;
  // Takes the first group from this squad that has room. A tenth human finds the group of nine
  // full and starts another for the same squad.
  for (CCargoGroup* g : cargo)
    if (!group && g && g->sourceSquad.Get() == squad && g->humans.GetSize() < kCargoGroupSize) group = g;
  // Keeps the human referenced between leaving the seat and joining the group.
  CRefPtr<CGeneric> held(human);
  // Unseating comes before a group is made, so a refusal leaves the cargo unchanged.
  if (!squad->UnseatCrewMember(human, -1)) return false;
  if (!group) {
    group = new CCargoGroup;
    group->squadRecord = squad->recordId;
    group->ownerSlot = SlotOf(squad->GetPlayer());
    group->sourceSquad.Reset(squad);
    cargo.Add(group);
  }
  if (auto* part = dynamic_cast<CSubObjectOf<CObjectHuman>*>(human)) part->ClearChainedState();
  human->SetCarrier(this);
  group->humans.Add(CObjectRef<>(human));
  // Only the step from empty to one passenger asks for the refresh.
  if (++passengerCount == 1) flags |= kUnitRefreshPanel;
  return true;
}

// Humans who board from that squad afterwards start a new group, since the old one no longer
// matches it.
void CTransport::RemoveCargoObject(COwnedObject* squad) {
  for (CCargoGroup* group : cargo)
    if (group && group->sourceSquad.Get() == squad) group->sourceSquad.Release();
}

bool CTransport::Save(CStream& stream) {
  if (!CUnit::Save(stream)) return false;
  // A failed cargo write shows in the stream's state, not in the return value, which is false only
  // when the base class fails.
  if (!cargo.Save(stream)) stream.SetState(kStreamFailed);
  WriteForm(stream, *this, TransferTransport);
  return true;
}

bool CTransport::Load(CStream& stream) {
  if (!CUnit::Load(stream)) return false;
  cargo.Load(stream);
  ReadForm(stream, *this, TransferTransport);
  if (!stream.IsGood()) stream.SetState(kStreamFailed);
  // Only a building is fetched or picked up.
  CGeneric* fetched = deliveredObject.Get();
  if (fetched && !IsOfClass(fetched->GetClassId(), kClassBuilding)) {
    deliveredObject.Release();
    stream.SetState(kStreamFailed);
  }
  // The count is derived data: what the groups hold is what rides along.
  i32 held = 0;
  for (CCargoGroup* group : cargo) held += group ? group->humans.GetSize() : 0;
  // If the stream says 5 and the groups hold 4, the count becomes 4 and the stream fails, so the
  // count matches the groups even then.
  if (held != passengerCount) {
    passengerCount = held;
    stream.SetState(kStreamFailed);
  }
  return true;
}
