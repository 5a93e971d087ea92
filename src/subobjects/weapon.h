// CWeapon: a weapon in a weapon slot of its carrier (or mounted on another weapon) with its
// ammunition, the one part mounted on it and its five inner seats. Humans are weapons too:
// CWeaponOf gives both classes the same body over their object-model faces.
#pragma once

#include "core/base_objects.h"
#include "core/object_list.h"
#include "objects/object_parts.h"
#include "platform/types.h"
#include "subobjects/sub_object.h"

class COwnedObject;
class CStream;

inline constexpr i32 kInnerSeats = kSubObjectSeats;
// The ticks between two looks of an idle weapon at its target.
inline constexpr i32 kWeaponRecheckTicks = 10;
// A passive flag: a weapon aims at the passive's hit point, not its centre.
inline constexpr u32 kPassiveAimsAtHitPoint = 0x100000;
inline constexpr i32 kWeaponValueElevationLimit = 23;
inline constexpr i32 kWeaponValueElevationMode = 24;
inline constexpr i32 kWeaponValueFixedElevation = 25;
inline constexpr i32 kWeaponValueBarrelCount = 26;
inline constexpr i32 kWeaponValueAmmoType = 28;
inline constexpr i32 kWeaponValueType = 29;
inline constexpr i32 kWeaponValueTargetClasses = 30;
inline constexpr i32 kWeaponValueRange = 32;
inline constexpr i32 kWeaponValueMinRange = 33;
inline constexpr i32 kWeaponValueSalvoMode = 36;
inline constexpr i32 kWeaponValueReloadTicks = 37;
inline constexpr i32 kWeaponValueUsesAmmo = 38;
inline constexpr i32 kWeaponValueRegenTicks = 39;
inline constexpr i32 kWeaponValueMaxAmmo = 40;
inline constexpr i32 kWeaponValueRandomShots = 41;
inline constexpr i32 kWeaponValueTraverseTolerance = 22;
inline constexpr i32 kWeaponValueTargetPriorities = 31;
inline constexpr i32 kWeaponValueMuzzleEffect = 43;
inline constexpr i32 kProjectileValueFlightTime = 46;
inline constexpr i32 kProjectileValueRangeBonus = 47;
inline constexpr i32 kProjectileValuePieceRecord = 43;

inline constexpr u16 kWeaponUsesSupply = 1u << 0;
inline constexpr u16 kWeaponFiresAtAir = 1u << 1;
inline constexpr u16 kWeaponOnAircraft = 1u << 2;
inline constexpr u16 kWeaponOnBuilding = 1u << 3;
inline constexpr u16 kWeaponFrameAnimated = 1u << 4;
inline constexpr u16 kWeaponTraverses = 1u << 5;
inline constexpr u16 kWeaponElevates = 1u << 6;
inline constexpr u16 kWeaponFiresAtGround = 1u << 7;
inline constexpr u16 kWeaponInterceptsKind1 = 1u << 8;
inline constexpr u16 kWeaponInterceptsKind2 = 1u << 9;
inline constexpr u16 kWeaponHumanAiming = 1u << 10;
inline constexpr u16 kWeaponUnlimitedAmmo = 1u << 12;

// Crew bonus kinds.
inline constexpr i32 kBonusDamage = 1;
inline constexpr i32 kBonusReload = 2;
inline constexpr i32 kBonusRange = 3;

inline constexpr u8 kNoHitSide = 255;
// The weapon mesh's point whose height is the muzzle's.
inline constexpr i32 kMeshMuzzlePoint = 4;

// Path-test answers.
inline constexpr i32 kPathOtherLayerOrFar = 0;
inline constexpr i32 kPathTooClose = 1;
inline constexpr i32 kPathOutsideArc = 2;
inline constexpr i32 kPathElevationLimit = 3;
inline constexpr i32 kPathBlocked = 4;
inline constexpr i32 kPathClear = 5;

// Shot answers.
inline constexpr i32 kShotBeamStarted = 0;
inline constexpr i32 kShotFired = 1;
inline constexpr i32 kShotRefused = 2;
inline constexpr i8 kNoMount = -1;
// Ammunition pieces shown never exceed the inner seats.
inline constexpr i32 kMaxAmmoPieces = kInnerSeats;

// Word n of a record, fallback without the record.
i32 RecordWordOf(i32 recordId, i32 n, i32 fallback);

// Projectiles per shot by salvo mode; never below one, so that a shot always costs ammunition.
i32 ShotCostFor(i32 salvoMode, i32 barrelCount);

template <class Face>
class CWeaponOf : public CSubObjectOf<Face> {
 public:
  CWeaponOf() = default;
  ~CWeaponOf() override;

  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 id) override;
  void ReleaseLinks(i32 reason) override;
  // The target, the path cache's target and the object the line of fire met, when they live
  // in that world.
  void ReleaseLinksToWorld(CLevel* world) override;
  // The reload and regeneration counters; the base's tick first.
  i32 Tick(u32 tickFlags) override;
  void NotifyDestroyed(i32 reason, CObjectOwner* argument) override;
  // One step back to rest; a traversing weapon also needs the base's turn home.
  i32 TurnHome() override;
  // Fills the ammunition from the owner's current version of the record's ammunition.
  void CreateParts(i32 flag) override;

  // With the mounted part's.
  u16 GetAmmo() override;
  u16 GetMaxAmmo() override;
  i32 GetCurrentAmmo() override { return ammo; }
  u16 GetAmmoFlags() override { return weaponFlags; }
  void Resupply(i32 ammoRecord, i32 amount, i32 add) override;
  void SetAmmo(i32 amount, i32 notify) override;
  void Stop() override { fireState = 0; }
  i32 GetFiringHeight() override;
  i32 GetFirepowerA() override { return Firepower(kProjectileValueHardDamage); }
  i32 GetFirepowerB() override { return Firepower(kProjectileValueSoftDamage); }
  i32 GetWeaponKind() override;
  // What units read to choose weapons.
  i32 CanAttackObjects() override { return DealsDamage(kProjectileValueHardDamage); }
  i32 CanAttackCrews() override { return DealsDamage(kProjectileValueSoftDamage); }
  u8 GetFireState() override { return fireState; }

  // Weapon type from the record (0..13).
  u32 GetWeaponType();
  // The bonus of the human who mans the weapon, 0 unmanned; a human's own is the humans'.
  i32 GetCrewBonus(i32 kind) override;
  void SetUnlimitedAmmo(i32 flag) override;
  i32 GetBaseRange();
  i32 GetFireRange() override;
  i32 GetMinRange();
  i32 GetReloadTime();
  i32 GetHardDamageRate() { return DamageRate(kProjectileValueHardDamage, kWeaponValueHardBonus); }
  i32 GetSoftDamageRate() { return DamageRate(kProjectileValueSoftDamage, kWeaponValueSoftBonus); }
  bool ConsumesAmmo() const {
    return (weaponFlags & kWeaponUsesSupply) && !(weaponFlags & kWeaponUnlimitedAmmo);
  }
  bool OnBuilding() const { return (weaponFlags & kWeaponOnBuilding) != 0; }
  void SetHoldFire(i32 flag) override { holdFire = u8(flag); }
  i32 GetHoldFire() override { return holdFire; }
  i32 CountPieces();

  // Targets: orders, engagement and its end.
  void SetTarget(CGeneric* object, i32 shots, i32 force);
  // x, y in cells; refused off the map or beyond the height layers.
  void AttackPoint(i32 x, i32 y, i32 layer, i32 shots, i32 force);
  void EngageTarget(CGeneric* object, i32 shots);
  void EngagePoint(i32 fineX, i32 fineY, i32 z, i32 shots);
  void Disengage();
  virtual void CeaseFire();
  // Bit 1: engaged; bit 0: an interceptor of that kind that did not engage.
  virtual i32 InterceptProjectile(CGeneric* projectile, i32 interceptBits, i32 flightType);
  void NotifyShotBlocked(CGeneric* intendedTarget, CGeneric* objectHit) override;
  void FinishShot();
  // The automatic search of states 0, 6 and 7, and a building weapon's search for a target
  // of higher priority (1 when it switched).
  void SearchTarget();
  i32 SearchBetterTarget();
  // The carrier's search mask for what the weapon can hurt.
  u32 GetSearchMask();
  // Whether the projectile does that damage; -1 for the types without a rating.
  i32 HasHardDamage();
  i32 HasSoftDamage();
  // The record's priority byte for the object's class.
  i32 GetTargetPriority(CGeneric* object);
  virtual void BeginAim(i32 sameTarget);
  // Tell a unit carrier; the end only while the unit is not moving.
  virtual void NotifyAimEnd();
  virtual void NotifyAimStart();

  // The fire cycle.
  virtual i32 CanHoldAim() { return 1; }
  virtual void StartFiringDelay();
  // One aiming step towards the point; 1 once on it.
  i32 AimAt(const CMapPos& point);
  // One traverse step of the local direction; 1 when the total direction counts as on it.
  i32 TraverseToward(u8 current, u8 bearing);
  void SnapToRest();
  void RemoveFinishedEffects();
  void RemoveEffects();

  // Line of fire and trajectory tests; the path answers are kPath*.
  // outHit receives the object met (the target when the line is free); outDistance the
  // rounded length. Answers the number of steps walked.
  i32 TraceLineOfFire(const CMapPos& from, const CMapPos& to, CGeneric* targetObject, CMapPos* outEnd,
                      CRefPtr<CGeneric>* outHit, i32* outDistance, i32 snapToGround);
  i32 CanFireAt(CGeneric* object);
  i32 CanFireAtFrom(CGeneric* object, const CMapPos& firingPos, u8 carrierHeading);
  // x, y in cells; refused off the map or beyond the height layers. Not cached.
  i32 CanFireAtCell(i32 x, i32 y, i32 layer);
  i32 TestFire(CGeneric* object, const CMapPos& aim, const CMapPos& objectPos, const CMapPos& firingPos,
               u8 mountDirection);
  // 1 direct, 2 high arc, 0 neither.
  i32 TestPath(CGeneric* object, const CMapPos& aim, const CMapPos& firingPos);
  i32 TestPathToPoint(const CMapPos& point, const CMapPos& firingPos) { return TestPath(nullptr, point, firingPos); }
  i32 TestLine(const CMapPos& firingPos, CGeneric* object, const CMapPos& aim);
  i32 TestArcs(const CMapPos& firingPos, i32 maxElevation, CGeneric* object, const CMapPos& aim);
  i32 TestHighArc(const CMapPos& firingPos, CGeneric* object, const CMapPos& aim);
  // One of 0, 32, ..., 224 around the centre of the arc.
  u8 GetTargetSector(CGeneric* object);
  u8 GetPointSector(const CMapPos& point);

  // The shot: kShot* answers; a beam sets phaseTimerRef to its duration.
  i32 Shoot(i32& phaseTimerRef);
  virtual void GetMountPosition(CMapPos* outPos, u8* outHeading);
  virtual void GetBarrelPoint(i32 index, CMapPos* outPos, CByte3* outAngles, i32 rotate);
  void SpawnMuzzleEffect(const CMapPos& pos, const CByte3& angles, i32 index);
  bool IsEligible(CGeneric* object);
  bool IsHostile(CGeneric* object);
  bool HasAmmoForShot() const { return !ConsumesAmmo() || ammo >= shotCost; }
  bool MayFireAtGround() const { return (weaponFlags & kWeaponFiresAtGround) != 0; }
  i32 GetShotRangeFine() { return GetFireRange() + 128; }
  // The owning player's unlimited-ammunition setting.
  bool OwnerHasUnlimitedAmmo();
  i32 HoldPeriod() const { return OnBuilding() ? 30 : 40; }

  u8 fireState = 0;
  i32 stateTimer = 0;
  u8 holdFire = 0;
  u16 weaponFlags = 0;
  u8 firingAnimation = 0;
  i32 phaseTimer = 0;
  i16 phaseLength = 0;
  i16 retargetTimer = 0;
  i16 burstDelay = 0;
  // The projectile record fired, the owner's version of the record's ammunition type.
  i32 projectileRecord = -1;
  i32 ammoPieceRecord = -1;
  i32 ammo = 0;
  i32 reloadTimer = 0;
  i32 regenTimer = 0;
  i32 barrelCount = 0;
  i32 shotCost = 0;
  i32 nextBarrel = 0;
  // 2i weapon slot i, 2i + 1 the part mounted on slot i, -2 - j crew seat j.
  i8 mountCode = kNoMount;
  i32 shotsLeft = 0;
  u32 attackingPoint = 0;
  u8 arc = 1;
  CRefPtr<CGeneric> target;
  u8 hitSide = kNoHitSide;
  CMapPos aimPoint;
  CMapPos impactPoint;
  u32 lineHitsTarget = 0;
  u8 lastCarrierHeading = 0;
  CMapPos lastCarrierPos;
  CMapPos lastAimPoint;
  u32 inRange = 0;
  u32 aimed = 0;
  u32 rangeDirty = 0;
  u16 muzzleHeight = 0;
  // The projectiles of a running beam; made on first use.
  CObjectList beamProjectiles = nullptr;
  CRefPtr<CGeneric> lineHitObject;
  u32 lineHitSomething = 0;
  u32 lineHitIsTarget = 0;
  CRefPtr<CGeneric> pathCacheTarget;
  CMapPos pathCacheAim;
  CMapPos pathCacheFrom;
  u8 pathCacheHeading = 0;
  u8 pathCacheResult = 0;

 private:
  static constexpr i32 kProjectileValueHardDamage = 50;
  static constexpr i32 kProjectileValueSoftDamage = 51;
  static constexpr i32 kWeaponValueHardBonus = 34;
  static constexpr i32 kWeaponValueSoftBonus = 35;
  i32 DamageRate(i32 projectileValue, i32 bonusValue);
  void NotifyAmmoLevel();
  void RemovePieces(i32 count);
  void ClearPieceSeats(i32 count);
  void AddPieces(i32 count);
  void ReleaseBeamProjectiles();
  void EnterHold();
  void Regenerate();
  void ResetEngagement(i32 shots);
  void StartAiming(bool same);
  void EndEngagement(i32 reason);
  void ResumeAfterEngagement();
  i32 Firepower(i32 projectileValue);
  i32 DealsDamage(i32 projectileValue);
  // Fire-cycle states.
  void StepIdle();
  void StepAimed();
  void StepPreFire();
  void StepTurning();
  void StepBeam();
  void StepHold();
  void StepReturn();
  void StepFiringAnimation();
  void AfterShot(i32 result);
  void ReturnToIdle();
  bool MayFireAtWill();
  i32 FrameCount();
  bool TimedOutAiming(i32 limit);
  bool LostTarget();
  i32 CycleDistance(const CMapPos& from);
  void EndBeams();
  void RemoveEffectsIf(bool onlyFinished);
  CObjectHuman* GetGunner();
  CMapPos CarrierPosition();
  COwnedObject* GetOwnedCarrier();
  i32 WalkArcs(const CMapPos& from, i32 maxElevation, CGeneric* object, const CMapPos& aim, bool withLine);
  i32 JudgeFire(CGeneric* object, const CMapPos& aim, const CMapPos& objectPos, const CMapPos& firingPos,
                u8 mountDirection);
  // The centre of a cell at the height a point attack aims at; false off the map or layers.
  bool CellAimPoint(i32 x, i32 y, i32 layer, CMapPos* out);
  CGeneric* CreateShotProjectile(i32 index);
  u16 MaskFor(CGeneric* object, const CMapPos& point);
  void RevealCarrierTo(CGeneric* object);
  bool LineRefused(CGeneric* met);
  // The shot of the weapon's type, counted by Shoot.
  i32 ShootOfType(i32& phaseTimerRef);
  i32 ShootLine();
  i32 ShootBeam(i32& phaseTimerRef);
  i32 ShootPlain();
  // The line's end pulled back to the range; false when it was within.
  bool PullBackToRange(const CMapPos& from, i32 length);
};

class CWeapon : public CWeaponOf<CObjectWeapon> {
 public:
  u32 GetClassId() const override { return kClassWeapon; }
};

inline bool IsAlive(const CGeneric* object) { return object && (object->flags & 6u) == 6u; }
inline constexpr i32 kLastHeightLayer = 7;
inline constexpr i32 kLastMapCell = 255;

// The owned object above part in its container chain; the immediate container when none.
CGeneric* FindOwnerObject(CGeneric* part);

extern template class CWeaponOf<CObjectWeapon>;
extern template class CWeaponOf<CObjectHuman>;
