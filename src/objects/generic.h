// CGeneric: the root of every game object, tying it to its parameter record, meshes, sound
// pack, position, angles and container, and declaring the virtual slots its branches fill.
#pragma once

#include "core/base_objects.h"
#include "core/cached_downcast.h"
#include "platform/types.h"
#include "gamedata/class_ids.h"
#include "objects/object_mesh.h"
#include "objects/object_owner.h"

class CLevel;
class CRecordEntry;
class CScriptCode;

inline constexpr u32 kFlagActive = 2;
inline constexpr u8 kFlagByteEventBits = 0x0F;
inline constexpr u32 kFlagEventTicks = 20;
inline constexpr u8 kVariantUnchosen = 4;

class CGeneric;
// Record value N of an object's record; 0 when the object has no record.
u32 RecordValue(const CGeneric& object, i32 n);

class CGeneric : public CObjectBase {
 public:
  CGeneric();
  ~CGeneric() override;

  // Life and links: creation, stream form, removal and destruction.
  u32 GetClassId() const override { return kClassGeneric; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  void Uninitialize() override;
  virtual bool InitFromRecord(i32 recordId);
  virtual void CreateParts(i32) {}
  virtual void FinishCreation() {}
  // Commandable objects run the compiled unit script; others ignore it.
  virtual void AttachScript(CScriptCode* code) { (void)code; }
  virtual i32 PlaceAtCell(i32, i32, i32, u8, i32) { return 0; }
  virtual void ReleaseLinks(i32) {}
  // The object lets go of its links into world, which is being removed.
  virtual void ReleaseLinksToWorld(CLevel* world) { (void)world; }
  // killer: the player credited with a destruction, or null.
  virtual void Remove(i32 reason, CObjectOwner* killer);
  virtual bool QueryPair(i32, i32) { return false; }
  virtual void HookPair(i32, i32) {}
  virtual void HookSingle(i32) {}
  virtual void ChooseVariant();
  virtual i32 Tick(u32 tickFlags);
  virtual void NotifyDestroyed(i32, CObjectOwner*) {}
  virtual void Destroy(i32 remainsDamage, CObjectOwner* killer);
  virtual void SpawnDestructionEffects();
  virtual CGeneric* SpawnRemains(i32 remainsDamage);
  virtual CGeneric* Self() { return nullptr; }

  // Position and container.
  virtual CMapPos* GetPositionFor(i32, CMapPos* out);
  virtual CMapPos* GetPositionInto(CMapPos* out);
  virtual i32 GetPositionAt(i32, CMapPos* out);
  virtual i32 GetPositionOf(i32, CMapPos* out);
  virtual CGeneric* GetTopObject();
  virtual CGeneric* MarkVisited(i32 pass);
  virtual i32 SetContainer(CGeneric* newContainer);
  virtual i32 MoveBy(i32 dx, i32 dy, i32 dDirection);
  virtual i32 SetPosition(const CMapPos& newPosition, const CByte3& newAngles, i32 flag);
  virtual void GetWorldPosition(CMapPos* out);
  virtual void GetWorldDirection(u8* out);
  virtual u16 GetFineX() { return position.x; }
  virtual u16 GetFineY() { return position.y; }
  virtual i32 GetCellX() { return position.CellX(); }
  virtual i32 GetCellY() { return position.CellY(); }
  virtual i32 GetLevel() { return position.Layer(); }
  virtual i32 GetDirection() { return angles.values[0]; }
  // Points that shots and effects start from; map objects take them from their mesh.
  virtual i32 GetLaunchPointPosition(i32, CMapPos*) { return 0; }
  virtual void GetTopCentre(CMapPos*) {}
  virtual i32 GetFirstLaunchPoint(i32, CMapPos*) { return 0; }
  virtual i32 GetFirstEmitterPoint(i32, CMapPos*) { return 0; }
  // Where a shot from a position aims at the object, answering the side (0..4) it shows
  // there, and the point of a side: the object's position and side 0 until its class knows.
  virtual u8 GetHitPoint(const CMapPos& from, CMapPos* out) {
    (void)from;
    GetWorldPosition(out);
    return 0;
  }
  virtual void GetPositionForSide(u8 side, CMapPos* out) {
    (void)side;
    GetWorldPosition(out);
  }
  // A squad member's offsets within its squad (1/256 cell): 0 for every other object.
  virtual void GetSquadOffsets(i16 out[3]) { out[0] = out[1] = out[2] = 0; }

  // Parts and crew: the weapon and crew seats of owned objects.
  virtual CGeneric* GetWeapon(i32) { return nullptr; }
  virtual i32 SetWeapon(CGeneric*, i32, i32) { return 0; }
  virtual i32 ClearWeapon(i32) { return 0; }
  virtual i32 RemoveWeapon(CGeneric*, i32) { return 0; }
  virtual void GetMountPoint(const CGeneric*, CMapPos*) {}
  virtual void GetMountAngles(const CGeneric*, u8*, u8*) {}
  virtual CGeneric* GetCrewMember(i32) { return nullptr; }
  virtual i32 SetCrewMember(CGeneric*, i32) { return 0; }
  virtual i32 ClearCrewMember(i32) { return 0; }
  virtual i32 RemoveCrewMember(CGeneric*, i32) { return 0; }
  virtual i32 QueryPartState() { return 0; }
  virtual u16 GetCrewCount() { return 0; }
  virtual u16 GetCrewCapacity() { return 0; }
  virtual CGeneric* GetSquadObject() { return nullptr; }

  // Owner and queries: the player, visibility and what kind of object this is.
  virtual CObjectOwner* GetPlayer();
  virtual i32 SetPlayer(CObjectOwner* player);
  virtual i32 GetRange() { return 0; }
  virtual bool QueryRange() { return false; }
  // The slow visibility update of owned objects; the root sees nothing to update.
  virtual void UpdateVisibility(i32 full) { (void)full; }
  virtual u16 GetVisibleMask() { return 0xFFFF; }
  virtual i32 IsAircraft() { return 0; }
  // A tool's two abilities, which decide the tool unit's commands and targets.
  virtual u32 HasAbility1() { return 0; }
  virtual u32 HasAbility2() { return 0; }
  virtual i32 IsFlying() { return 0; }
  virtual i32 ClassQuery1() { return 0; }
  virtual i32 ClassQuery2() { return 0; }
  virtual i32 ClassQuery3() { return 1; }
  virtual i32 ClassQuery4() { return 1; }
  virtual i32 ClassQuery5() { return 0; }
  // The ability mask of a rotating sub-object, which units read for their sensors.
  virtual u32 GetSensorAbilities() { return 0; }

  // Hit points and values shown in the panel.
  virtual u16 GetHitPoints() { return 0; }
  // The hit points of the humans aboard; a human answers its own.
  virtual u16 GetCrewHitPoints() { return 0; }
  virtual u16 GetMaxHitPoints() { return 0; }
  // The record's shadow kind, the value at byte offset 20 of the record; an object hidden from
  // sight (a train in a tunnel) casts none.
  virtual i32 GetRecordValue20();
  virtual u16 GetExperience() { return 0; }
  virtual u16 GetExperienceLevel() { return 0; }
  virtual u16 GetMaxExperienceLevel() { return 0; }
  virtual u16 GetAmmo() { return 0; }
  virtual u16 GetMaxAmmo() { return 0; }
  virtual u16 GetExtraValue() { return 0; }
  virtual u16 GetMaxExtraValue() { return 0; }
  // Buildings answer their third own field to scripts.
  virtual i32 GetBuildingScriptValue() { return 0; }

  // Script queries: waiting, relations and what the object knows of cells.
  // From here to the drawing section, the script-visible unit methods and operations:
  // commandable objects answer them, platoons some of them, every other object these
  // defaults (location getters: its own cell).
  virtual void Wait(i32 ticks) { (void)ticks; }
  virtual i32 IsWaiting() { return 0; }
  virtual void EndCommand(i32 result) { (void)result; }
  virtual i32 IsIdle() { return 0; }
  virtual i32 GetPlayerColour() { return 0; }
  virtual i32 IsCellVisible(i32 x, i32 y, i32 level) { (void)x, (void)y, (void)level; return 0; }
  virtual i32 IsCellKnown(i32 x, i32 y, i32 level) { (void)x, (void)y, (void)level; return 0; }
  virtual i32 GetCellMemory(i32 x, i32 y, i32 level) { (void)x, (void)y, (void)level; return 0; }
  virtual i32 IsEnemyOf(CGeneric* other) { (void)other; return 0; }
  virtual i32 IsNeutralTo(CGeneric* other) { (void)other; return 0; }
  virtual i32 IsFriendOf(CGeneric* other) { (void)other; return 0; }
  virtual i32 CanSee(CGeneric* other) { (void)other; return 0; }
  virtual const char16_t* GetScriptText() { return u""; }

  // Distances and the cells an object covers.
  virtual i32 GetEntryMinX() { return 0; }
  virtual i32 GetEntryMinY() { return 0; }
  virtual i32 GetEntryMaxX() { return 0; }
  virtual i32 GetEntryMaxY() { return 0; }
  virtual i32 GetAreaMinX() { return 0; }
  virtual i32 GetAreaMinY() { return 0; }
  virtual i32 GetAreaMaxX() { return 0; }
  virtual i32 GetAreaMaxY() { return 0; }
  virtual i32 CellDistanceToCell(i32 x, i32 y) { (void)x, (void)y; return 0; }
  virtual i32 CellDistanceToObject(CGeneric* other) { (void)other; return 0; }
  virtual i32 CellDistanceToFootprint(CGeneric* other) { (void)other; return 0; }
  virtual i32 FineDistanceToCell(i32 x, i32 y) { (void)x, (void)y; return 0; }
  virtual i32 FineDistance3DToCell(i32 x, i32 y) { (void)x, (void)y; return 0; }
  virtual i32 FineDistanceToObject(CGeneric* other) { (void)other; return 0; }
  virtual i32 FineDistance3DToObject(CGeneric* other) { (void)other; return 0; }
  virtual i32 FineDistanceToFootprint(CGeneric* other) { (void)other; return 0; }
  virtual i32 FineDistance3DToFootprint(CGeneric* other) { (void)other; return 0; }

  // Orders and movement.
  virtual void MoveTo(i32, i32, i32) {}
  virtual void MoveToDirect(i32, i32, i32) {}
  virtual void MoveToAltitude1(i32, i32, i32) {}
  virtual void MoveToAltitude1Direct(i32, i32, i32) {}
  virtual void MoveToAltitude2(i32, i32, i32) {}
  virtual void MoveToAltitude2Direct(i32, i32, i32) {}
  virtual void MoveToAltitude3(i32, i32, i32) {}
  virtual void MoveToAltitude3Direct(i32, i32, i32) {}
  virtual void AttackPosition(i32, i32, i32) {}
  virtual void AttackPositionWithin(i32, i32, i32, i32) {}
  virtual void MoveToObject(CGeneric*) {}
  virtual void StopMovement() {}
  virtual void Land() {}
  virtual void TurnToFacing(i32) {}
  virtual void GoToSupplyService() {}
  virtual void LetCrewOut(i32) {}
  virtual void Deploy() {}
  virtual void Undeploy() {}
  virtual i32 IsUnderWay() { return 0; }
  virtual i32 IsAtSupplyService() { return 0; }
  virtual i32 IsLettingCrewOut() { return 0; }
  virtual i32 IsDeployed() { return 0; }
  virtual i32 CanDeploy() { return 0; }
  virtual i32 IsCrewed() { return 0; }
  virtual i32 GetLocationX() { return position.CellX(); }
  virtual i32 GetLocationY() { return position.CellY(); }
  virtual i32 GetLocationLevel() { return position.Layer(); }
  virtual i32 GetLocationDirection() { return angles.values[0]; }
  virtual i32 GetDestinationX() { return position.CellX(); }
  virtual i32 GetDestinationY() { return position.CellY(); }
  virtual i32 GetDestinationLevel() { return position.Layer(); }
  virtual void SetScriptControlFlag(i32) {}
  virtual i32 CanStandOnCell(i32, i32, i32) { return 0; }
  virtual i32 IsOnGround() { return 0; }
  virtual void RequestResupply() {}
  virtual i32 HasMovementFlag8() { return 0; }
  virtual void SetLinkedObject(CGeneric*) {}
  virtual void SetLinkedPoint(i32, i32, i32) {}
  virtual void PlayAcknowledgement(i32) {}

  // Weapons and targets.
  // What a carrier hears from its weapons; units pass these on to their scripts. A found
  // target answered with non-zero is the carrier's to handle. Reasons: 0 finished, 1 given
  // up, 2 out of ammunition.
  virtual void OnAmmoLow(CGeneric* weapon) { (void)weapon; }
  virtual void OnOutOfAmmo(CGeneric* weapon) { (void)weapon; }
  virtual void RequestAmmoSupply(CGeneric* weapon) { (void)weapon; }
  virtual i32 OnWeaponTargetFound(CGeneric* weapon, CGeneric* candidate) { (void)weapon, (void)candidate; return 0; }
  virtual void OnWeaponTargetEnded(CGeneric* weapon, i32 reason) { (void)weapon, (void)reason; }
  virtual i32 GetWeaponCount() { return 0; }
  virtual i32 GetWeaponKind() { return 0; }
  virtual i32 GetActiveFiringHeight() { return 0; }
  virtual i32 GetWeaponHeight() { return 0; }
  virtual i32 GetWeaponRange() { return 0; }
  virtual void SetWeaponTargets(CGeneric*, i32, i32) {}
  virtual void AttackPointWithWeapons(i32, i32, i32, i32, i32) {}
  virtual i32 TestFireAtObject(CGeneric*) { return 0; }
  virtual i32 TestFireAtCell(i32, i32, i32) { return 0; }
  virtual void SetHoldFire(i32) {}
  virtual i32 GetHoldFire() { return 0; }
  virtual void CeaseFireAll() {}
  virtual i32 UsesAmmo() { return 0; }
  virtual i32 CanAttackAir() { return 0; }
  virtual i32 CanAttackGround() { return 0; }
  virtual i32 GetFirepowerA() { return 0; }
  virtual i32 GetFirepowerB() { return 0; }
  virtual i32 HasWeaponA() { return 0; }
  virtual i32 HasWeaponB() { return 0; }
  virtual i32 CanAttack(CGeneric*) { return 0; }
  virtual i32 HasSensor1() { return 0; }
  virtual i32 HasPlainSensor1() { return 0; }
  virtual i32 HasSensor2() { return 0; }
  virtual i32 HasSensor4() { return 0; }
  virtual i32 HasSensor8() { return 0; }
  virtual i32 HasPlainSensor8() { return 0; }
  virtual CGeneric* FindLastAttacker() { return nullptr; }
  virtual CGeneric* FindRecentAttacker() { return nullptr; }
  virtual void ForgetAttacker() {}
  virtual i32 GetHeadingToObject(CGeneric*) { return 0; }
  virtual i32 GetHeadingToCell(i32, i32, i32) { return 0; }
  virtual i32 GetAimDirectionToObject(CGeneric*) { return 0; }
  virtual i32 GetAimDirectionToCell(i32, i32, i32) { return 0; }
  virtual i32 IsActiveWeaponReversed() { return 0; }
  virtual i32 NeedsAmmo() { return 0; }
  virtual i32 GetArmamentLevels() { return 0; }

  // Supply and work: artefacts, supply points, assembly points and construction.
  // A script slot that no native binds.
  virtual i32 UnboundScriptQuery() { return 0; }
  virtual i32 GetArtefactX() { return 0; }
  virtual i32 GetArtefactY() { return 0; }
  virtual i32 GetArtefactLevel() { return 0; }
  virtual void SetAvailable(i32) {}
  virtual i32 IsAvailable() { return 0; }
  virtual i32 FindSupplyDockPoint() { return 0; }
  virtual i32 GetDockPointX() { return 0; }
  virtual i32 GetDockPointY() { return 0; }
  virtual i32 GetDockPointLevel() { return 0; }
  virtual i32 FindSupplyBuildingPoint() { return 0; }
  virtual i32 GetSupplyPointY() { return 0; }
  virtual i32 GetSupplyPointLevel() { return 0; }
  virtual i32 IsOnSupplyBuilding() { return 0; }
  virtual i32 IsSupplyBuildingAt(i32, i32, i32) { return 0; }
  virtual CGeneric* FindNearestBuildingOfKind(i32) { return nullptr; }
  virtual CGeneric* ChooseBuildingOfKind(i32) { return nullptr; }
  virtual void RequestSelfDestruction() {}
  virtual void RequestRecycling() {}
  virtual i32 FindAssemblyPoint() { return 0; }
  virtual i32 GetAssemblyPointX() { return 0; }
  virtual i32 GetAssemblyPointY() { return 0; }
  virtual i32 GetAssemblyPointLevel() { return 0; }
  // The construction unit's operations.
  virtual void StartBuildingJob() {}
  virtual void StartConstructionJob() {}
  virtual i32 IsConstructing() { return 0; }
  virtual void SetBuildingJob(i32, i32, i32, i32, i32) {}
  virtual void SetBuildKind(i32) {}
  virtual i32 GetBuildKind() { return 0; }
  virtual i32 IsAtWorkCell() { return 0; }
  virtual i32 IsWorkCell(i32, i32, i32) { return 0; }
  virtual i32 ComputeWorkCell() { return 0; }
  virtual i32 GetWorkCellY() { return 0; }
  virtual i32 GetWorkCellLevel() { return 0; }
  virtual i32 PlanConstruction(i32, i32, i32, i32, i32, i32) { return 0; }
  virtual i32 AddWorkCell(i32, i32, i32) { return 0; }
  virtual i32 CanWorkOnCell(i32, i32, i32) { return 0; }
  virtual void ClearWorkPlan() {}
  virtual i32 GetTargetCellX() { return 0; }
  virtual i32 GetTargetCellY() { return 0; }
  virtual i32 GetTargetCellLevel() { return 0; }
  virtual i32 HasWorkLeft() { return 0; }
  virtual i32 AdvanceToNextCell() { return 0; }
  // What unit scripts need of supply buildings until those answer it themselves: the cell
  // that the building's positional order set; false when it has none.
  virtual bool GetSupplyOrderPoint(i32* x, i32* y, i32* level) {
    (void)x, (void)y, (void)level;
    return false;
  }

  // Drawing: lights and what the render passes and effects read.
  // 0 by day, 255 at night.
  virtual void SetLights(u8 level) { lightsLevel = level; }
  // The rotation phase of a spinning mesh part (a propeller), which the renderer turns it by.
  virtual u8 GetSpinPhase() { return 0; }
  // What the render passes read: transparent-pass membership, the rotor byte, the side colour
  // index, whether crew members stand by their own mesh's slot 54, the texture frame byte and
  // the scream flags (bits 0 and 8 show the scream marker).
  virtual i32 IsTransparent() { return 0; }
  virtual u8 GetRotorAngle() { return 0; }
  virtual u8 GetSideColor() { return 0; }
  virtual i32 AnchorsCrew() { return 0; }
  virtual u8 GetTextureFrame() { return 0; }
  virtual u16 GetScreamFlags() { return 0; }
  // What an effect drawn for the object reads of its life: ticks left, the tick offset of
  // looping animations, the whole life and whether it shows now. An object that is no effect
  // sits at the end of a life of one tick, always shown.
  virtual i32 GetRemainingTicks() { return 0; }
  virtual i32 GetAnimationPhase() { return 0; }
  virtual i32 GetTotalTicks() { return 1; }
  virtual i32 IsShown() { return 1; }
  // How hard the view shakes near it, 0..15.
  virtual i32 GetShakeStrength() { return 0; }
  // The points a trail emitter laid, oldest chain order, each with the mesh that draws it;
  // other objects have none.
  struct CEffectPoint {
    CMapPos position;
    u8 direction = 0;
    CObjectMesh* mesh = nullptr;
    u16 timeLeft = 0;
    u16 lifetime = 0;
  };
  using EffectPointVisitor = void (*)(void* context, const CEffectPoint& point);
  virtual void ForEachEffectPoint(EffectPointVisitor visit, void* context) { (void)visit, (void)context; }

  void SetFlagByte(u8 bits) { flagByte |= bits; }
  void ClearFlagByte(u8 bits) { flagByte &= u8(~bits); }
  void SetFlagByteStamped(u8 bits);
  u8 TakeFlagByte();
  void KillAndDestroy(i32 remainsDamage, CObjectOwner* killer);
  bool IsActive() const { return (flags & kFlagActive) != 0; }

  CObjectMesh* GetMesh(i32 n) const { return meshes[n].Get(); }
  CRefCounted* GetSoundPack() const { return soundPack.Get(); }
  const CRecordEntry* GetRecordEntry() const;

  i32 recordId = -1;
  const u32* record = nullptr;
  u8 variant = kVariantUnchosen;
  u8 flagByte = 0;
  u32 flagTick = 0;
  CMapPos position;
  CByte3 angles;
  CGeneric* container = nullptr;
  u16 animationFrame = 0;
  u16 extraValues[3] = {};
  u8 lightsLevel = 0xFF;

 protected:
  // Takes the record's meshes and sound pack; false when the first mesh or a named sound
  // pack cannot be had.
  bool TakeRecordResources();
  // The record's meshes alone; false, and the meshes kept, when the first does not load.
  bool TakeRecordMeshes();
  // The stream form; recordless objects (attachments) accept an absent record.
  bool LoadGeneric(CStream& stream, bool requireRecord);
  // Detail variant n (0..2) shows mesh, with one more reference.
  void SetMesh(i32 n, CObjectMesh* mesh) { meshes[n].Reset(mesh); }

 private:
  CRefPtr<CObjectMesh> meshes[3];
  CRefPtr<CRefCounted> soundPack;
};


// Block lists hold map objects and attachments, whose class ids say what they are; only ids
// that plain objects share too need the cast.
inline CGeneric* AsGeneric(CObjectBase* object) {
  const u32 id = object->GetClassId();
  if (IsOfClass(id, kClassMapObject) || id == kClassObjectAttachment)
    return static_cast<CGeneric*>(object);
  return CachedDowncast<CGeneric>(object);
}
// The same for slots that may be empty.
inline CGeneric* AsGenericOrNull(CObjectBase* object) { return object ? AsGeneric(object) : nullptr; }
