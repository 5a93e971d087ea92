// The root game object's construction, record binding, stream form and default behaviour.
#include "objects/generic.h"

#include "core/archive_stream.h"
#include "core/random.h"
#include "core/stream.h"
#include "core/transfer.h"
#include "gamedata/block_sight_summary.h"
#include "gamedata/parameter_database.h"
#include "gamedata/parameter_streams.h"
#include "gamedata/record_entry.h"
#include "gamedata/record_values.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/object_services.h"
#include "script/script_code.h"

namespace {

// Null or an empty name gives null without asking the mesh source; TakeRecordMeshes fails on that
// for the first mesh and falls back for the other two.
CObjectMesh* MeshNamed(const char* name) {
  if (!name || !*name) return nullptr;
  return meshSource->GetMesh(name);
}

// The generic object's fields after its record's name; a load stops at a damaged head.
bool TransferGeneric(CTransfer& t, CGeneric& g) {
  // Save and Load both run this one chain, so the order of the calls is the stream layout.
  t.U8(g.variant).U8(g.flagByte).U32(g.flagTick).Position(g.position).Angles(g.angles);
  // Stopping here keeps the container reference and all that follows from being read out of a
  // damaged stream.
  if (t.IsReading() && !t.IsGood()) {
    t.Stream().SetState(kStreamFailed);
    return false;
  }
  t.Ref(g.container, kClassGeneric).U16(g.animationFrame);
  for (u16& value : g.extraValues) t.U16(value);
  t.U8(g.lightsLevel);
  return true;
}

}  // namespace

u32 RecordValue(const CGeneric& object, i32 n) {
  const CRecordEntry* entry = object.GetRecordEntry();
  // The 0 for a missing record differs from the -1 that means "none" in several values, so callers
  // testing for -1 must test the record as well.
  return entry ? entry->GetValue(n) : 0;
}

CGeneric::CGeneric() { ++liveGenericCount; }

CGeneric::~CGeneric() {
  ForgetScriptHandle(this);
  soundPack.Release();
  // Slots may share one mesh, but each holds its own reference, so each is released.
  for (i32 n = 2; n >= 0; --n) meshes[n].Release();
  --liveGenericCount;
}

const CRecordEntry* CGeneric::GetRecordEntry() const {
  // Tests record, not recordId: after a failed load the id can remain while record is null, and
  // the answer is then null.
  return record ? ::GetRecordEntry(recordId) : nullptr;
}

bool CGeneric::TakeRecordMeshes() {
  const CRecordEntry* entry = ::GetRecordEntry(recordId);
  if (!entry) return false;
  CObjectMesh* first = MeshNamed(entry->GetString(kValueFirstMesh));
  if (!first) return false;
  meshes[0].Attach(first);
  // An unnamed or unavailable mesh repeats the slot before it: names A, none, C give A, A, C,
  // while A, B, none give A, B, B.
  for (i32 n = 1; n < 3; ++n) {
    CObjectMesh* mesh = MeshNamed(entry->GetString(kValueFirstMesh + n));
    if (mesh)
      meshes[n].Attach(mesh);
    else
      meshes[n].Reset(meshes[n - 1].Get());
  }
  return true;
}

bool CGeneric::TakeRecordResources() {
  if (!TakeRecordMeshes()) return false;
  const CRecordEntry* entry = ::GetRecordEntry(recordId);
  i32 soundPackId = i32(entry->GetValue(kValueSoundPack));
  // An id of -1 means the record names no sound pack, which is no failure. A named pack that
  // cannot be had is one, though the meshes have already been replaced by then.
  if (soundPackId != -1) {
    CRefCounted* pack = soundPackSource->GetSoundPack(soundPackId);
    if (!pack) return false;
    soundPack.Attach(pack);
  }
  return true;
}

bool CGeneric::InitFromRecord(i32 id) {
  Initialize();
  recordId = id;
  position = CMapPos();
  angles = CByte3();
  container = nullptr;
  animationFrame = 0;
  for (u16& value : extraValues) value = 0;
  // A negative id makes a recordless object: it takes no meshes or sound pack and still succeeds.
  if (id >= 0) {
    record = GetRecord(id);
    // Failing here returns before the initialized and active flags are set below.
    if (!record || !TakeRecordResources()) return false;
  }
  flags |= kFlagInitialized | kFlagActive;
  return true;
}

void CGeneric::Uninitialize() {
  if (container) container->RemoveWeapon(this, -1);
  for (CRefPtr<CObjectMesh>& mesh : meshes) mesh.Release();
  flags &= ~(kFlagInitialized | kFlagActive);
}

void CGeneric::Remove(i32 reason, CObjectOwner*) {
  // Reason 0 releases the links and ends activity, reason 1 does neither, and any other reason
  // only releases the links.
  if (reason != 1) ReleaseLinks(reason);
  if (reason == 0) flags &= ~kFlagActive;
}

void CGeneric::ChooseVariant() {
  // Only an unchosen variant (4 at construction) is drawn, giving 0..3; one already chosen or
  // loaded in that range is kept.
  if (variant > 3) variant = u8(RandomDraw(kRandomVariants) & 3);
}

CMapPos* CGeneric::GetPositionFor(i32, CMapPos* out) {
  *out = position;
  return out;
}

CMapPos* CGeneric::GetPositionInto(CMapPos* out) {
  *out = position;
  return out;
}

i32 CGeneric::GetPositionAt(i32, CMapPos* out) {
  *out = position;
  return 0;
}

i32 CGeneric::GetPositionOf(i32, CMapPos* out) {
  *out = position;
  return 0;
}

// The root never answers itself, so a container chain in which no class overrides this ends in
// null.
CGeneric* CGeneric::GetTopObject() { return container ? container->GetTopObject() : nullptr; }

CGeneric* CGeneric::MarkVisited(i32 pass) {
  return container ? container->MarkVisited(pass) : nullptr;
}

i32 CGeneric::SetContainer(CGeneric* newContainer) {
  // A contained object must first be given null before it can enter another container; otherwise
  // the call answers 0 and changes nothing. The pointer holds no reference to the container.
  if (newContainer && container) return 0;
  container = newContainer;
  // The entries that stand for this object now stand for another top object.
  ForgetBlockSightSummaries();
  return 1;
}

CObjectOwner* CGeneric::GetPlayer() { return container ? container->GetPlayer() : nullptr; }

i32 CGeneric::SetPlayer(CObjectOwner* player) {
  if (container) container->SetPlayer(player);
  return 1;
}

i32 CGeneric::Tick(u32) {
  u32 frames = meshes[0] ? meshes[0]->GetFrameCount() : 1;
  // No mesh or no frames counts as one frame, which keeps animationFrame at 0. With three frames
  // it runs 0, 1, 2, 0.
  if (frames == 0) frames = 1;
  ++animationFrame;
  if (animationFrame >= frames) animationFrame = 0;
  return 1;
}

i32 CGeneric::MoveBy(i32 dx, i32 dy, i32 dDirection) {
  position.x = u16(position.x + dx);
  position.y = u16(position.y + dy);
  // Directions wrap at 256: 250 turned by 10 becomes 4.
  angles.values[0] = u8(angles.values[0] + dDirection);
  return 1;
}

i32 CGeneric::SetPosition(const CMapPos& newPosition, const CByte3& newAngles, i32) {
  position = newPosition;
  angles = newAngles;
  return 1;
}

void CGeneric::GetWorldPosition(CMapPos* out) {
  if (!container) {
    *out = position;
    return;
  }
  // The container resolves its own place first, through its own containers if it has any, and the
  // mount point is then added to that.
  container->GetWorldPosition(out);
  CMapPos offset;
  container->GetMountPoint(this, &offset);
  // The sum wraps at 16 bits, so an offset of 0xFFFF acts as -1: 0x1000 becomes 0x0FFF.
  out->x = u16(out->x + offset.x);
  out->y = u16(out->y + offset.y);
  out->z = u16(out->z + offset.z);
}

void CGeneric::GetWorldDirection(u8* out) {
  u8 direction = angles.values[0];
  // A chain that loops back on itself is cut off rather than followed for ever.
  u32 depth = 0;
  for (CGeneric* up = container; up && depth < 64; up = up->container, ++depth)
    direction = u8(direction + up->angles.values[0]);
  *out = direction;
}

i32 CGeneric::GetRecordValue20() { return i32(RecordValue(*this, kValueShadowKind)); }

void CGeneric::SetFlagByteStamped(u8 bits) {
  // One stamp serves the whole byte, so setting any bit here also renews event bits still waiting
  // to be taken.
  flagTick = CurrentGameTick();
  flagByte |= bits;
}

u8 CGeneric::TakeFlagByte() {
  u8 answer = flagByte;
  // Event bits, the low four, are reported up to an age of 20 ticks and dropped from 21 on. A
  // flagByte of 0x93 answers 0x93 in time and 0x90 later; either way 0x90 stays stored, so an
  // event is reported at most once.
  if (CurrentGameTick() - flagTick > kFlagEventTicks) answer &= u8(~kFlagByteEventBits);
  flagByte &= u8(~kFlagByteEventBits);
  return answer;
}

void CGeneric::KillAndDestroy(i32 remainsDamage, CObjectOwner* killer) {
  // Cleared before the notification, so IsActive already answers false while NotifyDestroyed runs.
  flags &= ~kFlagActive;
  NotifyDestroyed(1, killer);
  Destroy(remainsDamage, killer);
}

void CGeneric::Destroy(i32 remainsDamage, CObjectOwner* killer) {
  // Remove may drop the last other reference, yet the effects and remains below still read this
  // object. After the closing Release it may be gone, so a caller needs its own reference to go on
  // using it.
  AddRef();
  // Through the slots, so a map object also leaves the grid and its branch's remains apply.
  Remove(0, killer);
  SpawnDestructionEffects();
  SpawnRemains(remainsDamage);
  Release();
}

void CGeneric::SpawnDestructionEffects() {
  i32 effectId = i32(RecordValue(*this, kValueDestructionEffect));
  // Without a record the value reads as 0, which would pass for a valid effect id, hence the
  // separate record test.
  if (!record || effectId == -1) return;
  CMapPos at;
  // The qualified calls bypass this object's own overrides of position and direction; its
  // containers are still asked for their position through their slots.
  CGeneric::GetWorldPosition(&at);
  u8 direction = 0;
  CGeneric::GetWorldDirection(&direction);
  if (meshes[0]) {
    CMeshPoint point = meshes[0]->GetPoint(kDestructionEffectPoint, direction);
    // A mesh without this point leaves the effect at the object's position; a defined one shifts
    // it in x and y only.
    if (point.x != kUndefinedMeshPoint) {
      at.x = u16(at.x + point.x);
      at.y = u16(at.y + point.y);
    }
  }
  CByte3 effectAngles;
  effectAngles.values[0] = direction;
  if (IsOfClass(GetClassId(), kClassBomber)) {
    effectAngles.values[1] = angles.values[1];
    effectAngles.values[2] = angles.values[2];
  }
  objectEffects->SpawnEffect(effectId, *this, at, effectAngles);
}

CGeneric* CGeneric::SpawnRemains(i32 remainsDamage) {
  i32 remainsId = i32(RecordValue(*this, kValueRemains));
  if (!record || remainsId == -1) return nullptr;
  CMapPos at;
  CGeneric::GetWorldPosition(&at);
  u8 direction = 0;
  // Through the slot: a soldier's remains lie its own way, not its squad's.
  GetWorldDirection(&direction);
  CGeneric* remains = CreateObjectFromRecord(remainsId, GetPlayer(), 1);
  if (!remains) return nullptr;
  CByte3 remainsAngles;
  remainsAngles.values[0] = direction;
  u32 classId = remains->GetClassId();
  // Stays null for remains that are not map objects; the passive branch uses it unchecked and so
  // relies on passive classes being map objects.
  auto* placed = IsOfClass(classId, kClassMapObject) ? static_cast<CMapObject*>(remains) : nullptr;
  if (placed) placed->SetVisibleMask(GetVisibleMask());
  if (IsOfClass(classId, kClassPassive)) {
    remains->PlaceAtCell(at.CellX(), at.CellY(), at.Layer(), angles.values[0], 1);
    if (remainsDamage > 0) placed->TakeDamage(at, CByte3(), -1, remainsDamage, 0, 0, 0, -1);
  } else if (IsOfClass(classId, kClassFlyingEffect)) {
    objectEffects->LaunchFlyingEffect(*remains, at, remainsAngles);
  } else {
    remains->SetPosition(at, remainsAngles, 1);
  }
  // The world holds the remains now; an object nobody took is gone with this release.
  u32 left = remains->Release();
  // The caller gets no reference of its own with this pointer.
  return left ? remains : nullptr;
}

bool CGeneric::Save(CStream& stream) {
  if (!CObjectBase::Save(stream)) return false;
  WriteRecordId(stream, recordId);
  WriteForm(stream, *this, TransferGeneric);
  return true;
}

bool CGeneric::Load(CStream& stream) { return LoadGeneric(stream, true); }

bool CGeneric::LoadGeneric(CStream& stream, bool requireRecord) {
  if (!CObjectBase::Load(stream)) return false;
  // The id comes before the form, as Save writes it, so the record and its resources are in place
  // before the fields are read.
  ReadRecordId(stream, recordId);
  record = recordId >= 0 ? GetRecord(recordId) : nullptr;
  // With a record, its resources must load. Without one, only a negative id with requireRecord
  // false passes; an id that finds no record fails even there.
  if (record ? !TakeRecordResources() : requireRecord || recordId >= 0) {
    record = nullptr;
    return false;
  }
  return ReadForm(stream, *this, TransferGeneric) && stream.IsGood();
}
