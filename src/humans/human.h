// CHuman: a soldier, itself a weapon: a crew member in a seat of a vehicle or building, or a
// member of a squad. Its body phase machine, walking inside the squad, armour, regeneration,
// experience, voice and stream form.
// The object model's faces keep three of its fields under their own names: the body phase is
// `lifeState` (16 dying or dead), the posture `actionState`, the human flags `markerByte`.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "core/strings.h"
#include "gamedata/record_values.h"
#include "platform/types.h"
#include "humans/human_animation.h"
#include "humans/human_type_cache.h"
#include "subobjects/weapon.h"

inline constexpr i32 kHumanValueVoicePack = 47;
inline constexpr i32 kHumanValueHitPoints = 51;
inline constexpr i32 kHumanValueRegeneration = 52;
inline constexpr i32 kHumanValueArmourStanding = 53;
inline constexpr i32 kHumanValueArmourLying = 54;
inline constexpr i32 kHumanValueRange = 55;
inline constexpr i32 kHumanValueFirstStep = 56;
inline constexpr i32 kHumanValueStandingStep = 63;
inline constexpr i32 kHumanValueStartSpeed = 64;
inline constexpr i32 kHumanValueStartSpeedCells = 65;
inline constexpr i32 kHumanValueDashSpeed = 66;
inline constexpr i32 kHumanValueAnimation = 68;
inline constexpr u32 kPassiveWeaponType = 12;

inline constexpr u8 kHumanStanding = 2;
inline constexpr u8 kHumanLying = 3;

// Human flags.
inline constexpr u8 kHumanPassive = 1u << 0;
inline constexpr u8 kHumanMarked = 1u << 1;
inline constexpr u8 kHumanRegenerates = 1u << 2;
inline constexpr u8 kHumanNotAiming = 1u << 3;

// Body phases.
enum HumanPhase : u8 {
  kPhaseIdlePose = 0,
  kPhaseIdleAnimation = 1,
  kPhaseMoving = 2,
  kPhaseReturning = 3,
  kPhaseScattered = 4,
  kPhaseDetouring = 5,
  kPhaseToPoint = 6,
  kPhaseFiringStanding = 8,
  kPhasePostureSet = 9,
  kPhaseFiringLying = 11,
  kPhaseSeated = 12,
  kPhaseSeatedRole3 = 13,
  kPhaseSeatFiring = 14,
  kPhasePassenger = 15,
  kPhaseDying = 16,
};

inline constexpr i32 kFormationPlaces = 9;
// Offsets of the nine formation places from the squad's position, in 1/256 cell.
inline constexpr i16 kFormationOffsets[kFormationPlaces][2] = {
    {4, -4}, {-85, 5}, {86, 4}, {-8, -81}, {-65, -70}, {68, -67}, {5, 85}, {-65, 72}, {68, 67}};

class CHuman : public CWeaponOf<CObjectHuman> {
 public:
  CHuman();
  ~CHuman() override;

  u32 GetClassId() const override { return kClassHuman; }
  // A missing sound pack leaves the human silent; the load still answers true.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 id) override;
  // With flag, the sound pack when the owner's player has voices on.
  void CreateParts(i32 flag) override;
  void ReleaseLinks(i32 reason) override;
  // The body phase machine; 0 once a dead human's dying animation is over.
  i32 Tick(u32 tickFlags) override;
  // The container's world position plus the mount offset, unturned.
  void GetWorldPosition(CMapPos* out) override;
  u16 GetHitPoints() override { return hitPoints; }
  u16 GetCrewHitPoints() override { return hitPoints; }
  // Its own direction: in a squad the squad's facing does not turn it.
  void GetWorldDirection(u8* out) override { *out = GetLocalDirection(); }
  u16 GetMaxExperienceLevel() override { return 8; }
  // In a squad the human's direction is its own: the squad does not turn it.
  u8 GetMountDirectionFor(u8 topDirection) override;
  u8 GetMountDirection() override;
  i32 GetCrewBonus(i32 kind) override;
  void CeaseFire() override;
  void BeginAim(i32 sameTarget) override;
  void NotifyAimEnd() override { markerByte |= kHumanNotAiming; }
  void NotifyAimStart() override { markerByte &= u8(~kHumanNotAiming); }

  bool TakeHumanDamage(i32& damage, bool ignoreArmour) override;
  void SetPlacement(i32 x, i32 y, i32 level, u8 direction) override;
  void SetState(u8 posture) override;
  void HandleDeath() override { DieWithEffects(); }
  CRefCounted* GetVoicePack() override { return voicePack.Get(); }

  // Placement inside the container.
  void SetMountXY(i32 x, i32 y);
  // Both ignored while scattered.
  void SetMountHeight(i32 z);
  void SetMountHeightAndAngles(i32 z, const CByte3& tilt);
  void SetDirection(u8 direction) { SetLocalDirection(direction); }
  void ClearTilt();
  i8 GetFormationPlace() const { return formationPlace; }
  void SetHitPoints(u16 points, u16 newExperience, u8 level) override;
  void SetCarrier(CGeneric* transport) override { carrier.Reset(transport); }
  CGeneric* GetCarrier() const { return carrier.Get(); }
  bool IsPassive() const { return (markerByte & kHumanPassive) != 0; }
  u8 GetPhase() const { return lifeState; }
  bool IsDying() const { return lifeState == kPhaseDying; }

  // Voice: the record's sound pack when the player has voices on.
  void ReloadSoundPack(CObjectOwner* player) override;
  void EnsureSoundPack();

  // Postures, animations and body phases.
  void JoinFormation(i32 place, i32 lie, u8 direction, i32 x, i32 y, i32 z);
  void StartIdle();
  void NextIdleAnimation();
  void SetLying(i32 flag);
  void StartMoving();
  // One turning step of at most |speed|; 1 once facing direction.
  i32 TurnTo(u8 direction, i32 speed);
  void Die();
  void DieWithEffects();
  void StartFiringDelay() override;
  // The pose distance to the seat role's firing pose, 0 when the seat has no firing role.
  i32 StartSeatFiring() override;
  bool IsDeadFinished() const;
  bool IsReturning() const { return lifeState == kPhaseReturning; }
  bool IsScattered() const { return lifeState == kPhaseScattered; }
  bool IsDetouring() const { return lifeState == kPhaseDetouring; }
  bool IsWalkingToPoint() const { return lifeState == kPhaseToPoint; }
  i32 CanHoldAim() override;

  // Walking inside the squad.
  void ReturnToPlace();
  void ReturnAroundComrades();
  void WalkToPoint(const CMapPos& point);
  void Scatter(i32 flag);
  // 1 while under way, 0 on arrival.
  i32 WalkStep(i32 stopWhenArrived);
  void PlanDetour();
  void FollowSquad(const CMapPos& oldPosition, const CMapPos& newPosition);
  void SetSideShift(i32 flag);
  void ShiftBy(i32 n);
  void SetPassage(i32 flag, i32 widthX, i32 widthY);
  void ComputeShift(i32 s);
  void StartWalkCycle(i32 animation, bool randomize);
  void StepWalkCycle();
  // The walking step length per tick, in 1/256 cell.
  i32 GetWalkStep();

  // Health, supply and experience.
  void Regenerate(CGeneric* owner);
  void TickCarried(const CMapPos& at, CGeneric* transport, CObjectOwner* owner) override;
  // 1 when nothing is to be done, 0 when the owner object was told.
  i32 CheckAmmunition();
  void SetExperienceLevel(i32 level) { SetLevel(level); }
  // The muzzle (with useMuzzle) turned by the human's direction, from its mount offset.
  void GetBarrelPoint(i32 barrel, CMapPos* position, CByte3* angles, i32 useMuzzle) override;
  void GetMountPosition(CMapPos* position, u8* heading) override;
  const CMapPos& GetMuzzleOffset() const;

  u16 hitPoints = 0;
  i8 formationPlace = -1;
  u32 lying = 0;
  u16 animEnd = 0;
  i16 animStep = 0;
  i16 animPeriod = 0;
  u16 animSpan = 0;
  CMapPos formationPos;
  CMapPos moveTarget;
  CMapPos detourPoint;
  u8 shiftFlags = 0;
  u8 passageAxis = 0;
  i8 sideOffset = 0;
  i8 shiftRequest = 0;
  u8 returnDelay = 0;
  u8 passageLimit = 0;
  CWideString name;
  CRefPtr<CGeneric> carrier;
  CAnimationRecord animation;
  CRefPtr<CRefCounted> voicePack;
  CMapPosArray path;
  u32 reserved = 0;
  CHumanType muzzleOffsets;

 private:
  void TakeVoicePack(CObjectOwner* globalPlayer, bool replace);
  CObjectOwner* OwnerPlayer();
  void SetPose(u32 pose);
  u16 GetPoseLimit() const;
  void StartAnimation(i32 k);
  void AdvanceAnimation();
  bool AnimationEnded() const;
  void StartIdleAnimation();
  void TickWeapon(u32 tickFlags);
  void TickMountedPart();
  bool InSquad() const;
  i32 RestartSeatAnimation();
};

// The human behind an object, or null.
CHuman* AsRealHuman(CGeneric* object);
