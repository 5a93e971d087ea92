// The sub-object root: the mounted part, the five inner seats, the turning arc and the stream
// form every weapon, human, rotating part and tool begins with.
#include "subobjects/sub_object.h"

#include <cstdlib>

#include "core/archive_stream.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"

namespace {

// Treats a part as a node in a tree: container points up, the mounted part and inner seats are
// counted links down, and ownerObject is a plain shortcut to the owned object above. CreateParts
// finds that shortcut, reads the mount's place and arc from the container and then builds the
// mounted part, so the container must be set before it runs. Player, colour and visibility are
// asked upwards through ownerObject, while lights, effects and ticks are passed down to the
// mounted part. Turning works on byte angles, 256 to the circle, whose wrap-around the arithmetic
// relies on.
constexpr i32 kValueRange = 17;
constexpr i32 kValueMountedPart = 21;
// Container chains are short; a chain that loops back on itself is cut off.
constexpr u32 kMaxChainDepth = 64;

// The shorter way round the byte circle: from 250 to 4 the difference wraps to 10, and from 4 to
// 250 it is -10.
i32 SignedStep(u8 from, u8 to) { return i8(u8(to - from)); }

// The direction clamped into the arc rest +- range.
u8 ClampToArc(u8 direction, i8 rest, u8 range) {
  // Measured from rest, so an arc across the zero angle needs no special case: rest -16, range 32
  // and direction 40 give an offset of 56, which is cut to direction 16. A range of 128 clamps
  // nothing.
  const i32 off = i8(u8(direction - u8(rest)));
  if (std::abs(off) <= range) return direction;
  return off > 0 ? u8(rest + range) : u8(rest - range);
}

// Reading a reference adds no count, which suits the plain owner link.
void TransferSubObject(CTransfer& t, CSubObjectFields& part) {
  // The same calls read and write, so their order is the stream layout; moving or inserting one
  // changes what saved data means.
  t.Ref(part.mountedPart, kClassGeneric);
  for (CRefPtr<CGeneric>& seat : part.innerSeats) t.Ref(seat, kClassGeneric);
  t.Ref(part.ownerObject, kClassGeneric);
  t.U8(part.turnRate).U8(part.elevationRate).U8(part.restDirection).U8(part.homeDirection);
  t.U8(part.turnRange).U32(part.fullCircle).U8(part.upperElevation).U8(part.lowerElevation);
  t.Position(part.mountOffset);
  // Load still answers true after a bad read; the failure travels in the stream's state.
  if (t.IsReading() && !t.IsGood()) t.Stream().SetState(kStreamFailed);
}

}  // namespace

CSubObjectFields* AsSubObject(CGeneric* object) {
  if (!object || !IsOfClass(object->GetClassId(), kClassSubObject)) return nullptr;
  // The fields are a base beside the face, not derived from CGeneric, so this needs a cross cast
  // at run time; a static_cast would not compile.
  return dynamic_cast<CSubObjectFields*>(object);
}

template <class Face>
CSubObjectOf<Face>::~CSubObjectOf() {
  for (i32 seat = kSubObjectSeats - 1; seat >= 0; --seat) innerSeats[seat].Release();
  mountedPart.Release();
}

template <class Face>
void CSubObjectOf<Face>::EmptySlot(CRefPtr<CGeneric>& slot) {
  if (!slot) return;
  // Must come before Release, which may destroy the object and leaves the slot empty. An object
  // also held elsewhere then keeps no pointer to this part.
  slot->SetContainer(nullptr);
  slot.Release();
}

template <class Face>
bool CSubObjectOf<Face>::Load(CStream& stream) {
  if (!Face::Load(stream)) return false;
  // Passing the part as its plain fields lets one transfer function serve all the faces.
  ReadForm(stream, static_cast<CSubObjectFields&>(*this), TransferSubObject);
  return true;
}

template <class Face>
bool CSubObjectOf<Face>::Save(CStream& stream) {
  if (!Face::Save(stream)) return false;
  WriteForm(stream, static_cast<CSubObjectFields&>(*this), TransferSubObject);
  return true;
}

template <class Face>
void CSubObjectOf<Face>::Uninitialize() {
  // Children are detached while this part is still whole, before the face shuts down.
  EmptySlot(mountedPart);
  for (CRefPtr<CGeneric>& seat : innerSeats) EmptySlot(seat);
  Face::Uninitialize();
}

template <class Face>
bool CSubObjectOf<Face>::InitFromRecord(i32 id) {
  if (!Face::InitFromRecord(id)) return false;
  for (CRefPtr<CGeneric>& seat : innerSeats) seat.Release();
  turnRate = u8(RecordValue(*this, kSubObjectValueTurnRate));
  elevationRate = u8(RecordValue(*this, kSubObjectValueElevationRate));
  return true;
}

template <class Face>
void CSubObjectOf<Face>::CreateParts(i32 flag) {
  u32 depth = 0;
  // Stops at the nearest owned object, so a weapon on a turret on a tank answers to the tank and
  // not to the turret.
  for (CGeneric* up = this->container; up && depth < kMaxChainDepth; up = up->container, ++depth)
    if (IsOfClass(up->GetClassId(), kClassOwnedObject)) {
      ownerObject = up;
      break;
    }
  // With no owned object above and no earlier link, the part answers to its immediate container,
  // which may be null.
  if (!ownerObject) ownerObject = this->container;
  if (this->container) {
    this->container->GetMountPoint(this, &mountOffset);
    u8 rest = 0;
    u8 range = 0;
    this->container->GetMountAngles(this, &rest, &range);
    restDirection = i8(rest);
    turnRange = range;
  }
  fullCircle = turnRange == kFullCircleRange ? 1 : 0;
  const bool inBuilding = ownerObject && IsOfClass(ownerObject->GetClassId(), kClassBuilding);
  // Home is straight ahead when the arc reaches it, otherwise the middle of the arc: rest 20 with
  // range 32 gives home 0, rest 64 with range 32 gives home 64. On a building it is the rest
  // direction in both cases.
  homeDirection = inBuilding || std::abs(i32(restDirection)) > turnRange ? restDirection : 0;
  SetLocalDirection(u8(homeDirection));
  upperElevation = 0;
  lowerElevation = 0;
  const i32 partId = i32(RecordValue(*this, kValueMountedPart));
  // Without flag nothing new is created; a part mounted earlier just gets the call passed on.
  if (!flag || partId < 0 || !this->record) {
    if (mountedPart) mountedPart->CreateParts(flag);
    return;
  }
  CObjectOwner* player = GetOwnerPlayer();
  // A version of the part held by the player replaces the one named in the record; a negative
  // answer falls back to the record's own.
  const i32 version = player ? player->GetUpdatedObjectRecord(partId) : -1;
  CGeneric* part = CreateObjectFromRecord(version >= 0 ? version : partId, nullptr, 0);
  if (!part) return;
  // Mounting comes first because the part's own CreateParts looks up through its container for its
  // owner and mount.
  SetWeapon(part, -1, 0);
  part->CreateParts(flag);
  // Gives back the reference from creation; the slot holds its own since SetWeapon.
  part->Release();
}

template <class Face>
void CSubObjectOf<Face>::ReleaseLinks(i32 reason) {
  if (mountedPart) mountedPart->ReleaseLinks(reason);
  for (CRefPtr<CGeneric>& seat : innerSeats)
    if (seat) seat->ReleaseLinks(reason);
  Face::ReleaseLinks(reason);
}

template <class Face>
void CSubObjectOf<Face>::ReleaseLinksToWorld(CLevel* world) {
  if (mountedPart) mountedPart->ReleaseLinksToWorld(world);
}

template <class Face>
void CSubObjectOf<Face>::ChooseVariant() {
  Face::ChooseVariant();
  if (mountedPart) mountedPart->ChooseVariant();
  for (CRefPtr<CGeneric>& seat : innerSeats)
    if (seat) seat->ChooseVariant();
}

template <class Face>
void CSubObjectOf<Face>::SetLights(u8 level) {
  if (mountedPart) mountedPart->SetLights(level);
  this->lightsLevel = level;
}

template <class Face>
i32 CSubObjectOf<Face>::SetContainer(CGeneric* newContainer) {
  const i32 answer = Face::SetContainer(newContainer);
  // The owner link is not counted, so it must not outlast the container through which it was
  // found. The mounted part's link is dropped on a change of container too, and its next
  // CreateParts finds it anew.
  if (!newContainer) ownerObject = nullptr;
  if (CSubObjectFields* part = AsSubObject(mountedPart.Get())) part->ownerObject = nullptr;
  return answer;
}

template <class Face>
CGeneric* CSubObjectOf<Face>::GetWeapon(i32) {
  return mountedPart.Get();
}

template <class Face>
i32 CSubObjectOf<Face>::SetWeapon(CGeneric* part, i32, i32) {
  if (!part) return 0;
  mountedPart.Reset(part);
  part->SetContainer(this);
  return 1;
}

template <class Face>
i32 CSubObjectOf<Face>::ClearWeapon(i32) {
  if (!mountedPart) return 0;
  EmptySlot(mountedPart);
  return 1;
}

template <class Face>
i32 CSubObjectOf<Face>::RemoveWeapon(CGeneric*, i32) {
  // The slot is emptied whichever part is passed in.
  return ClearWeapon(-1);
}

template <class Face>
void CSubObjectOf<Face>::GetMountPoint(const CGeneric*, CMapPos* out) {
  CMapPos own;
  if (CObjectMesh* mesh = this->GetMesh(0)) {
    // The mesh point is added to this part's own place in its container, which the container works
    // out the same way, so nested mounts add up. Negative offsets survive as wrapped u16: 65526
    // (-10) plus 30 gives 20.
    const CMeshPoint point = mesh->GetPoint(0, 0);
    if (point.x != kUndefinedMeshPoint) own = CMapPos{u16(point.x), u16(point.y), u16(point.z)};
  }
  CMapPos inContainer;
  if (this->container) this->container->GetMountPoint(this, &inContainer);
  *out = CMapPos{u16(own.x + inContainer.x), u16(own.y + inContainer.y), u16(own.z + inContainer.z)};
}

template <class Face>
void CSubObjectOf<Face>::GetMountAngles(const CGeneric*, u8* rest, u8* range) {
  *rest = 0;
  *range = kFullCircleRange;
  // The full circle set above stands when there is no mesh to narrow it.
  if (CObjectMesh* mesh = this->GetMesh(0)) mesh->GetSlotAngles(0, rest, range);
}

template <class Face>
CGeneric* CSubObjectOf<Face>::GetCrewMember(i32 seat) {
  return seat >= 0 && seat < kSubObjectSeats ? innerSeats[seat].Get() : nullptr;
}

template <class Face>
i32 CSubObjectOf<Face>::SetCrewMember(CGeneric* object, i32 seat) {
  if (!object) return 0;
  // Seat -1 asks for the first free one; if all are taken it stays -1 and the next test refuses
  // it. An occupied seat is refused too, never replaced.
  if (seat == -1)
    for (i32 s = 0; s < kSubObjectSeats && seat < 0; ++s)
      if (!innerSeats[s]) seat = s;
  if (seat < 0 || seat >= kSubObjectSeats || innerSeats[seat]) return 0;
  innerSeats[seat].Reset(object);
  object->SetContainer(this);
  return 1;
}

template <class Face>
i32 CSubObjectOf<Face>::ClearCrewMember(i32 seat) {
  if (seat == -1) {
    for (CRefPtr<CGeneric>& each : innerSeats) EmptySlot(each);
    return 1;
  }
  if (seat < 0 || seat >= kSubObjectSeats) return 0;
  EmptySlot(innerSeats[seat]);
  return 1;
}

template <class Face>
i32 CSubObjectOf<Face>::RemoveCrewMember(CGeneric* object, i32 seat) {
  // Seat -1 searches for the object. A seat given outright must really hold it, or nothing is
  // removed.
  if (seat == -1)
    for (i32 s = 0; s < kSubObjectSeats && seat < 0; ++s)
      if (object && innerSeats[s].Get() == object) seat = s;
  if (seat < 0 || seat >= kSubObjectSeats || !object || innerSeats[seat].Get() != object) return 0;
  EmptySlot(innerSeats[seat]);
  return 1;
}

template <class Face>
i32 CSubObjectOf<Face>::GetRange() {
  const i32 own = i32(RecordValue(*this, kValueRange));
  const i32 part = mountedPart ? mountedPart->GetRange() : 0;
  return own > part ? own : part;
}

template <class Face>
i32 CSubObjectOf<Face>::Tick(u32 tickFlags) {
  // The mounted part ticks only when the face's own tick answers non-zero, yet the answer here is
  // 1 either way.
  if (Face::Tick(tickFlags) && mountedPart) mountedPart->Tick(tickFlags);
  return 1;
}

template <class Face>
u16 CSubObjectOf<Face>::GetVisibleMask() {
  return ownerObject ? ownerObject->GetVisibleMask() : Face::GetVisibleMask();
}

template <class Face>
u16 CSubObjectOf<Face>::GetAmmo() {
  return mountedPart ? mountedPart->GetAmmo() : 0;
}

template <class Face>
u16 CSubObjectOf<Face>::GetMaxAmmo() {
  return mountedPart ? mountedPart->GetMaxAmmo() : 0;
}

template <class Face>
void CSubObjectOf<Face>::NotifyDestroyed(i32 a, CObjectOwner*) {
  if (mountedPart) mountedPart->NotifyDestroyed(a, nullptr);
}

template <class Face>
void CSubObjectOf<Face>::SpawnDestructionEffects() {
  Face::SpawnDestructionEffects();
  if (mountedPart) mountedPart->SpawnDestructionEffects();
}

template <class Face>
CGeneric* CSubObjectOf<Face>::SpawnRemains(i32) {
  // The root's remains come with the container chain's player and take no damage here.
  Face::SpawnRemains(0);
  if (mountedPart) mountedPart->SpawnRemains(0);
  return nullptr;
}

template <class Face>
i32 CSubObjectOf<Face>::GetPlayerColour() {
  return ownerObject ? ownerObject->GetPlayerColour() : 0;
}

template <class Face>
CObjectOwner* CSubObjectOf<Face>::GetOwnerPlayer() {
  return ownerObject ? ownerObject->GetPlayer() : nullptr;
}

template <class Face>
u8 CSubObjectOf<Face>::GetMountDirectionFor(u8 topDirection) {
  if (!this->container) return 0;
  u8 sum = 0;
  u32 depth = 0;
  CGeneric* up = this->container;
  // Stops below the top-most container, whose own angle is left out in favour of topDirection: a
  // turret at 30 on a hull, asked for hull direction 200, gives 230 whatever way the hull faces
  // now.
  for (; up->container && depth < kMaxChainDepth; up = up->container, ++depth)
    sum = u8(sum + up->angles.values[0]);
  return u8(sum + topDirection);
}

template <class Face>
u8 CSubObjectOf<Face>::GetMountDirection() {
  u8 sum = 0;
  u32 depth = 0;
  for (CGeneric* up = this->container; up && depth < kMaxChainDepth; up = up->container, ++depth)
    sum = u8(sum + up->angles.values[0]);
  return sum;
}

template <class Face>
i32 CSubObjectOf<Face>::TurnTowards(const u8* current, const u8* wanted) {
  // Positive when current lies past wanted, so the angle must go down: current 10 and wanted 250
  // give 16 and a step of -r.
  const i32 d = SignedStep(*wanted, *current);
  const i32 r = turnRate;
  const u8 local = GetLocalDirection();
  if (fullCircle) {
    if (std::abs(d) <= r) {
      // The remaining world difference is applied to the local angle, which is right because the
      // containers' share is the same in both.
      SetLocalDirection(u8(local + u8(*wanted - *current)));
      return 1;
    }
    SetLocalDirection(u8(local + (d > 0 ? -r : r)));
    return 0;
  }
  const u8 rest = u8(restDirection);
  if (std::abs(d) <= r) {
    SetLocalDirection(ClampToArc(u8(local + u8(*wanted - *current)), restDirection, turnRange));
    return 1;
  }
  // p and q are the offsets of the present and the wanted direction from rest. When they lie on
  // opposite sides, the shorter way may cross the blocked sector behind the arc, so the step goes
  // back through rest. With rest 0, local 100 and a target at -100, the short way would be up
  // through 128, but the step is -r.
  const i32 p = SignedStep(rest, local);
  const i32 q = i32(i8(u8(p - d)));
  i32 step = d > 0 ? -r : r;
  if (p >= 0 && q < 0) step = -r;
  if (p < 0 && q >= 0) step = r;
  SetLocalDirection(ClampToArc(u8(local + step), restDirection, turnRange));
  return 0;
}

template <class Face>
i32 CSubObjectOf<Face>::TurnHome() {
  const u8 home = u8(homeDirection);
  const u8 local = GetLocalDirection();
  const i32 r = turnRate;
  const i32 e = SignedStep(home, local);
  if (fullCircle) {
    if (std::abs(e) < r) {
      SetLocalDirection(home);
      return 1;
    }
    SetLocalDirection(u8(local + (e > 0 ? -r : r)));
    return 0;
  }
  if (std::abs(e) <= r) {
    SetLocalDirection(home);
    return 1;
  }
  // The same rule as in TurnTowards: with home and the present direction on opposite sides of
  // rest, the way leads through rest.
  const i32 h = SignedStep(u8(restDirection), home);
  const i32 g = SignedStep(u8(restDirection), local);
  i32 step = e > 0 ? -r : r;
  if (g >= 0 && h < 0) step = -r;
  if (g < 0 && h >= 0) step = r;
  // CreateParts chose a home inside the arc, so a step towards it from inside the arc needs no
  // clamp.
  SetLocalDirection(u8(local + step));
  return 0;
}

template <class Face>
i32 CSubObjectOf<Face>::SetOperator(CGeneric* object) {
  // Takes a reference but leaves the object's container as it is, unlike SetCrewMember;
  // ClearOperator likewise.
  innerSeats[kOperatorSeat].Reset(object);
  return 1;
}

template <class Face>
i32 CSubObjectOf<Face>::ClearOperator(CGeneric*) {
  innerSeats[kOperatorSeat].Release();
  return 1;
}

template <class Face>
void CSubObjectOf<Face>::ClearChainedState() {
  ownerObject = nullptr;
  CGeneric* part = mountedPart.Get();
  for (u32 depth = 0; part && depth < kMaxChainDepth; ++depth) {
    // The chain ends at the first mounted object that is not a sub-object, as it has no such link
    // to clear.
    CSubObjectFields* sub = AsSubObject(part);
    if (!sub) break;
    sub->ownerObject = nullptr;
    part = sub->mountedPart.Get();
  }
}

template <class Face>
u8 CSubObjectOf<Face>::GetWorldDirectionSum() {
  return u8(GetLocalDirection() + GetMountDirection());
}

template <class Face>
u8 CSubObjectOf<Face>::GetDirectionInCarrier() {
  // On an owned object the local angle is already relative to the carrier. Otherwise the one
  // container between is added, with wrap: 240 plus 30 gives 14.
  if (!this->container || IsOfClass(this->container->GetClassId(), kClassOwnedObject))
    return GetLocalDirection();
  return u8(this->container->angles.values[0] + GetLocalDirection());
}

// The template bodies live in this source file, so a face used elsewhere needs a line here and its
// extern twin in the header, or the link fails.
template class CSubObjectOf<CGeneric>;
template class CSubObjectOf<CObjectWeapon>;
template class CSubObjectOf<CObjectHuman>;
