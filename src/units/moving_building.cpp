// The vehicle that deploys into its building: making the building, the deploy command and
// its states, the building's weapon as the unit's script sees it, and the way back.
#include "units/moving_building.h"

#include "buildings/building.h"
#include "buildings/building_mobile_form.h"
#include "core/archive_stream.h"
#include "objects/object_creation.h"
#include "objects/object_parts.h"
#include "objects/owned_object_target_search.h"
#include "objects/world_links.h"
#include "script/native_slots.h"
#include "units/kind_natives.h"

namespace {

class CMovingBuildingForms : public IMobileForms {
 public:
  i32 TakeBuilding(CGeneric& unit, i32 x, i32 y, i32 layer, u8 direction,
                   CBuilding& building) override {
    CMovingBuilding* mobile = AsMovingBuilding(&unit);
    if (!mobile) return 0;
    mobile->TakeBuilding(x, y, layer, direction, building);
    return 1;
  }
};
CMovingBuildingForms theMovingBuildingForms;

// Weapon ability bits of the building's weapon and the target kinds they give.
constexpr u16 kWeaponHitsLandedAircraft = 0x2;
constexpr u16 kWeaponHitsGround = 0x80;


template <i32 Index, auto Method>
constexpr NativeBody kDeployable = &KindNative<&AsMovingBuilding, Index, Method>;

using M = CMovingBuilding;

const CNamedNative kDeployableNatives[] = {
    {290, "FindTargetForBuildingWeapon", kDeployable<290, &M::FindTargetForBuildingWeapon>},
    {291, "GetBuildingWeaponHeight", kDeployable<291, &M::GetBuildingWeaponHeight>},
    {292, "IsDeploying", kDeployable<292, &M::IsDeploying>},
    {293, "StartDeploying", kDeployable<293, &M::StartDeploying>},
};

bool InstallDeployableNatives() { return InstallNamedNatives(kDeployableNatives); }
void UninstallDeployableNatives() { RestoreNamedStandIns(kDeployableNatives); }

}  // namespace

// static_cast checks nothing, so the class id is tested first; null and other classes give null.
CMovingBuilding* AsMovingBuilding(CGeneric* object) {
  if (!object || !IsOfClass(object->GetClassId(), kClassMovingBuilding)) return nullptr;
  return static_cast<CMovingBuilding*>(object);
}

void RegisterMovingBuildingServices() {
  mobileForms.Install(&theMovingBuildingForms);
  AddNativeInstaller({&InstallDeployableNatives, &UninstallDeployableNatives});
}

CMovingBuilding::~CMovingBuilding() { building.Reset(nullptr); }

// Load reads in this same order: the unit's own data, then the building reference.
bool CMovingBuilding::Save(CStream& stream) {
  if (!CUnit::Save(stream)) return false;
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) return false;
  archive->WriteObjectRef(building.Get());
  return stream.IsGood();
}

bool CMovingBuilding::Load(CStream& stream) {
  if (!CUnit::Load(stream)) return false;
  CArchiveStream* archive = AsArchiveStream(stream);
  if (!archive) return false;
  building.Reset(nullptr);
  building.Attach(ReadCountedObjectAs<CBuilding>(*archive, kClassBuilding));
  if (!stream.IsGood()) stream.SetState(kStreamFailed);
  return true;
}

// Only reason 0 drops the building; other reasons leave it with the vehicle.
void CMovingBuilding::ReleaseLinks(i32 reason) {
  if (reason == 0) building.Reset(nullptr);
  CUnit::ReleaseLinks(reason);
}

// A building that belongs to the world is dropped whole; otherwise it stays and only its own links
// to that world go.
void CMovingBuilding::ReleaseLinksToWorld(CLevel* world) {
  CUnit::ReleaseLinksToWorld(world);
  if (!building) return;
  if (BelongsToWorld(building.Get(), world))
    building.Reset(nullptr);
  else
    building->ReleaseLinksToWorld(world);
}

i32 CMovingBuilding::SetPlayer(CObjectOwner* newPlayer) {
  if (building) building->SetPlayer(newPlayer);
  return COwnedObject::SetPlayer(newPlayer);
}

void CMovingBuilding::NotifyDestroyed(i32 reason, CObjectOwner* killer) {
  if (building) building->ReleaseLimitCharge();
  COwnedObject::NotifyDestroyed(reason, killer);
}

// The charge is released before the change and taken after it, so that it comes off the old owner
// and goes onto the new one.
void CMovingBuilding::ChangePlayer(CObjectOwner* newPlayer, i32 reason) {
  if (building) building->ReleaseLimitCharge();
  CUnit::ChangePlayer(newPlayer, reason);
  if (building) building->TakeLimitCharge();
}

void CMovingBuilding::OnDriverLost() {
  if (IsDeploying()) SetState(kDeployEnding);
}

// The caller gets the creation reference with the result; an object of another class is released
// here so that it does not leak.
CMovingBuilding* CMovingBuilding::CreateForBuilding(i32 recordId, CObjectOwner* owner) {
  CGeneric* made = CreateObjectFromRecord(recordId, owner, 1);
  CMovingBuilding* unit = AsMovingBuilding(made);
  if (!unit && made) made->Release();
  return unit;
}

// The crew of a framed building is taken from the building inside the frame; a frame that holds
// none is the source itself. The link keeps the frame, not its content.
void CMovingBuilding::TakeBuilding(i32 x, i32 y, i32 layer, u8 direction, CBuilding& from) {
  building.Reset(&from);
  CBuilding* source = &from;
  if (from.kind == kBuildingFrame)
    if (CBuilding* held = AsBuilding(from.contained.Get())) source = held;
  MoveCrewBySeat(*source, *this);
  PlaceAtCellEx(x, y, layer, direction, 1, 1, 1, 0);
}

CGeneric* CMovingBuilding::GetFormLink() { return building.Get(); }

CBuilding* CMovingBuilding::GetBuildingProper() const {
  CBuilding* own = building.Get();
  if (own && own->kind == kBuildingFrame)
    if (CBuilding* held = AsBuilding(own->contained.Get())) return held;
  return own;
}

namespace {

// A record that makes anything but a building makes nothing here.
CRefPtr<CBuilding> MakeBuilding(i32 record, CObjectOwner* owner) {
  // This pointer owns the new object: if it is no building, the result is null and the object is
  // released on return.
  CRefPtr<CGeneric> made;
  made.Attach(CreateObjectFromRecord(record, owner, 1));
  return CRefPtr<CBuilding>(AsBuilding(made.Get()));
}

}  // namespace

// Ends with either the building itself or a frame whose unpack target it is. A record of -1, a
// wrong one or a frame that cannot be made leaves the link as it was, so callers test building
// again.
void CMovingBuilding::CreateBuilding() {
  const i32 record = i32(RecordValue(*this, kMovingBuildingValueBuilding));
  if (record == -1) return;
  CRefPtr<CBuilding> made = MakeBuilding(record, player);
  if (!made) return;
  const i32 frameRecord = i32(RecordValue(*made, kValuePackFrame));
  if (frameRecord == -1) {
    building.Reset(made.Get());
    return;
  }
  CRefPtr<CBuilding> frame = MakeBuilding(frameRecord, player);
  if (!frame) return;
  frame->SetUnpackTarget(made.Get());
  building.Reset(frame.Get());
}

// The shift turns the facing byte into a quarter 0 to 3, so 0xC0 becomes 3. Without a building
// nothing fits.
bool CMovingBuilding::BuildingFits(u8 facing) {
  const CMapPos cell{u16(GetCellX()), u16(GetCellY()), u16(GetLevel())};
  return building && building->CanPlaceAtEx(cell, facing >> 6, 0, 0, 1, cell) != 0;
}

// The command's block and target are not read: the vehicle deploys on its own cell, at its facing
// cut down to a quarter, so 100 becomes 64. A building made here stays with the vehicle when it
// does not fit, and the next try uses it again.
void CMovingBuilding::StartDeploy() {
  CCommandBlock block;
  CRefPtr<CGeneric> target;
  TakeCommand(&block, &target);
  if (!building) CreateBuilding();
  const u8 facing = u8(angles.values[0] & 0xC0);
  if (!BuildingFits(facing)) return;
  if (IsFlyingClass())
    SetGoal(-1, -1, 1, facing, 0xF1, -1);
  else
    TurnTo(facing);
  SetIdle(0);
  SetState(kDeployTurning);
}

// 1 means the vehicle is still there, 0 that the building has taken its place. The fit is tested
// again because the ground may have filled during the turn, and a flyer must be down and at rest.
i32 CMovingBuilding::PlaceBuilding() {
  if (!building) {
    SetStateAndSettle(kDeployEnding);
    return 1;
  }
  const u8 facing = u8(angles.values[0] & 0xC0);
  if ((IsFlyingClass() && ((flags & kUnitMoving) || airLevels != 0)) || !BuildingFits(facing)) {
    SetStateAndSettle(kDeployEnding);
    return 1;
  }
  // Removing the vehicle may drop its last reference and its link to the building; these two keep
  // both alive, as both are still used below.
  CRefPtr<CMovingBuilding> self(this);
  CRefPtr<CBuilding> held(building.Get());
  const i32 x = GetCellX(), y = GetCellY(), layer = GetLevel();
  Remove(0, nullptr);
  // The building takes over visibility, the share of hit points, cover and selection: 150 of 300
  // points make 500 of 1000. With a maximum of 0 there is no share, so the building keeps its own
  // points.
  held->SetVisibleMask(GetVisibleMask());
  // The product of two 16-bit hit points does not fit 32 bits.
  if (GetMaxHitPoints() != 0)
    held->SetHitPoints(ScaleHitPoints(held->GetMaxHitPoints(), GetHitPoints(), GetMaxHitPoints()));
  held->SetCoverLevel(coverLevel);
  if (held->kind == kBuildingFrame)
    held->StartUnpackFromUnit(x, y, layer, facing, *this);
  else
    held->UnpackFromUnit(x, y, layer, facing, *this);
  if (IsSelected()) held->SetSelected(true, false);
  building.Reset(nullptr);
  return 0;
}

// CUnit goes first, and a nonzero answer from it ends the call; after that turning waits, placing
// tries once and ending settles.
i32 CMovingBuilding::Behave() {
  if (CUnit::Behave()) return 1;
  switch (GetState()) {
    case kDeployTurning:
      if (!IsTurning()) SetStateAndSettle(kDeployPlacing);
      return 1;
    case kDeployPlacing:
      return PlaceBuilding();
    case kDeployEnding:
      SettleIdle();
      return 1;
    default:
      return 0;
  }
}

i32 CMovingBuilding::BehaveWithoutDriver() {
  if (CUnit::BehaveWithoutDriver()) return 1;
  switch (GetState()) {
    case kDeployTurning:
    case kDeployPlacing:
      return 1;
    case kDeployEnding:
      SettleIdle();
      return 1;
    default:
      return 0;
  }
}

// A deploy command starts anew from idle or from a deploy state. Another command sends a deploying
// vehicle to kDeployEnding first and reaches CUnit once that state is over. The range test needs
// the deploy states to be consecutive.
void CMovingBuilding::ContinueCommand() {
  const i32 state = GetState();
  const bool deploying = state >= kDeployTurning && state <= kDeployEnding;
  if (GetCommandId() == kCommandDeploy) {
    if (state == kStateIdle || deploying)
      StartDeploy();
    else
      CUnit::ContinueCommand();
    return;
  }
  if (state == kDeployEnding) return;
  if (deploying)
    SetState(kDeployEnding);
  else
    CUnit::ContinueCommand();
}

void CMovingBuilding::StopCommand() {
  CUnit::StopCommand();
  if (IsDeploying()) SetState(kDeployEnding);
}

// Makes the building if needed, so its weapon can be asked for before the first deploy.
CObjectWeapon* CMovingBuilding::GetBuildingWeapon() {
  if (!building) CreateBuilding();
  CBuilding* proper = GetBuildingProper();
  return proper ? AsWeapon(proper->GetWeapon(0)) : nullptr;
}

CGeneric* CMovingBuilding::FindTargetForBuildingWeapon() {
  CObjectWeapon* weapon = GetBuildingWeapon();
  if (!weapon) return nullptr;
  const u16 abilities = weapon->GetAmmoFlags();
  // An ability word of 0x82 gives landed aircraft, water and ground; objects and crews are asked
  // of the weapon separately. The search range is the vehicle's own.
  u32 mask = 0;
  if (abilities & kWeaponHitsLandedAircraft) mask = kTargetLandedAircraft;
  if (abilities & kWeaponHitsGround) mask |= kTargetWater | kTargetGround;
  if (weapon->CanAttackObjects()) mask |= kTargetAllBuildings | kTargetAllUnits;
  if (weapon->CanAttackCrews()) mask |= kTargetCrews;
  return FindBestTarget(mask, kSideEnemies, kRuleNearest, kKindAll, 0, GetRange());
}

// The shift drops the low byte, so 384 becomes 1; no weapon gives 0.
i32 CMovingBuilding::GetBuildingWeaponHeight() {
  CObjectWeapon* weapon = GetBuildingWeapon();
  return weapon ? weapon->GetFiringHeight() >> 8 : 0;
}
