// CProjectile: a shot in flight. A weapon, strike, weather effect or sequence initialises it
// from its record, arms it with Aim and starts it with a launch; from then on each tick runs
// the flight routine of its flight type until it hits, explodes or runs out of lifetime.
#pragma once

#include <array>
#include <cstddef>

#include "core/base_objects.h"
#include "gamedata/class_ids.h"
#include "effects/attached_effect.h"
#include "effects/effect_object.h"
#include "objects/map_object.h"
#include "projectiles/hit_list.h"

class CLevel;
class CTransfer;

// Record fields read by the projectile code.
enum ProjectileRecordField : i32 {
  kFieldTailEffect = 12,
  kFieldFlightType = 39,
  kFieldFlightVariant = 40,
  kFieldWarningMode = 44,
  kFieldSpeed = 45,
  kFieldDuration = 46,
  kFieldRange = 47,
  kFieldAreaFlag = 48,
  kFieldBlastRadius = 49,
  kFieldHullDamage = 50,
  kFieldCrewDamage = 51,
  kFieldArmourPiercing = 52,
  kFieldImpactEffect = 54,
};

inline constexpr i32 kFlightLured = 15;
inline constexpr i32 kFlightBlast = 16;
inline constexpr u8 kNoTargetPart = 0xFF;
inline constexpr i8 kNoWeaponCode = -1;
// The highest a shot cruises.
inline constexpr i32 kCruiseCap = 7936;
// How near a mine a shot must come to reach it.
inline constexpr i32 kMineReach = 128;

class CProjectile : public CEffectObject {
 public:
  using FlightRoutine = void (CProjectile::*)();

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* slot) noexcept;

  CProjectile() = default;
  ~CProjectile() override;

  u32 GetClassId() const override { return kClassProjectile; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 recordId) override;
  i32 PlaceAtCell(i32, i32, i32, u8, i32) override { return 0; }
  void ReleaseLinks(i32 reason) override;
  void ReleaseLinksToWorld(CLevel* world) override;
  void Remove(i32 reason, CObjectOwner* killer) override;
  i32 Tick(u32 tickFlags) override;
  i32 TakeDamageFrom(CGeneric* attacker, const CMapPos& at, const CByte3& shot, i32 point,
                     i32 damage, i32 crewDamage, i32 penetration, i32 alert, i32 side) override;
  // The credited player; not counted, players outlive their shots.
  CObjectOwner* GetPlayer() override { return player; }
  i32 SetPlayer(CObjectOwner* newPlayer) override;

  CGeneric* GetShooter() const { return shooter.Get(); }
  void SetShooter(CGeneric* object) { shooter.Reset(object); }
  CMapObject* GetTrackedTarget() const { return trackedTarget.Get(); }
  const CMapPos& GetTargetPoint() const { return targetPoint; }
  // A beam runs from the shot to the point it was aimed at.
  void GetLinkPoint(u16 out[3]) override {
    out[0] = targetPoint.x, out[1] = targetPoint.y, out[2] = targetPoint.z;
  }
  i32 GetRecordType() const;
  i32 GetLifetime() const { return remainingTicks; }

  void SelectFlightRoutine(i32 type);
  // After InitFromRecord and before a launch.
  void Aim(i32 hullBonus, i32 crewBonus, i32 rangeBonus, CGeneric* shooterObject, i8 code,
           u8 salvo);

  // Launches.
  i32 Launch(const CMapPos& target);
  i32 LaunchAt(CMapObject* target, i32 part);
  // An explosion at once, without shooter.
  i32 LaunchFromPoint(const CMapPos& at, const CByte3& direction);
  i32 AttachToTarget(CMapObject* target, const CMapPos& point, i32 part, i32 modeFlag);
  i32 SetBeamTarget(CMapObject* target, const CMapPos& point, i32 part, i32 modeFlag);
  void FollowMuzzle(const CMapPos& at, const CByte3& direction);
  void UpdateBeamTarget();
  void StopBeam();
  void LaunchStrike(const CMapPos& start, const CMapPos& target, CObjectOwner* owner, i32 flag);
  void LaunchLowStrike(const CMapPos& start, const CMapPos& target, CObjectOwner* owner,
                       i32 flag);
  // Another airborne enemy near the projectile, or null; no reference handed over.
  CMapObject* FindNewTarget(CMapObject* lost);

  // Start kinematics.
  void StartShell();
  void StartLine();
  void StartSteeredAtPoint();
  void StartSteeredAtObject();
  void AimAtTargetPoint();
  void StartArc();
  void AimArcAtTargetPoint();
  void StartScattered();
  void StartVerticalClimb();
  void StartClimb();
  void SpawnTailEffect();
  CMapPos GetTailPoint() const;

  // Ends of flight.
  i32 HitObject(CGeneric* victim, const CMapPos& at, const CByte3& direction);
  i32 HitGround(const CMapPos& at);
  i32 Explode(CGeneric* victim, const CMapPos& centre, const CByte3& direction);
  void DealDamageStep(i32 hull, i32 crew);
  void SpawnImpactEffect(CGeneric* victim, CMapPos at, i32 member, i32 suppress);

  // Flight routines.
  void FlyShell();
  void FlySteerToPoint();
  void FlyHoming();
  void FlyClimbAndDive();
  void FlyTerrainFollow();
  void FlyGuided();
  void FlyArc();
  void FlyArcWithReaim();
  void FlyDamageOverTime();
  void FlyLine();
  void FlyFreeDescent();
  void FlyHomingOnInterceptor();
  void FlyBlastWave();
  void FlyFall();

  FlightRoutine flightRoutine = &CProjectile::FlyFall;
  i32 flightType = 0;
  i32 flightVariant = 0;
  i32 reaimCountdown = 0;
  u8 salvoIndex = 0;
  u8 stepCounter = 0;
  i32 hullDealt = 0;
  i32 hullPerStep = 0;
  i32 crewDealt = 0;
  i32 crewPerStep = 0;
  CHitList hitList;
  i32 blastRadius = 0;
  CMapPos targetPoint;
  CObjectRef<CMapObject> trackedTarget;
  u8 targetPart = kNoTargetPart;
  CObjectRef<CGeneric> shooter;
  CObjectOwner* player = nullptr;
  u32 reserved = 0;
  i8 shooterWeaponCode = kNoWeaponCode;
  i32 yaw16 = 0;
  i32 pitch16 = 0;
  i32 yawRateLimit = 0;
  i32 pitchRateLimit = 0;
  i32 fine[3] = {};
  i32 velocity[3] = {};
  i32 horizontalSpeed = 0;
  i32 pathSpeed = 0;
  i32 straight = 0;
  i32 pitchRate = 0;
  i32 yawRate = 0;
  i32 flightPhase = 0;
  i32 distanceLeft = 0;
  i32 initialDistance = 0;
  i32 hullDamage = 0;
  i32 crewDamage = 0;
  i32 range = 0;
  i32 reaimPending = 0;
  CMapPos waypoint;
  i32 waypointSteps = 0;
  u16 cruiseHeight = 0;
  i32 climbState = 0;
  i32 probeFlag = 0;
  i32 hasTailPoint = 0;
  i32 tailLength = 0;
  CObjectRef<CAttachedEffect> tailEffect;
  u8 warningAnswer = 0;

 private:
  // The next point of a flight; outside when it left the 16-bit map.
  struct CNewPoint {
    CMapPos point;
    i32 rawHeight = 0;  // the z before a negative one is held at 0
    bool outside = false;
  };
  // How a routine probes its next point and which hits stop it.
  struct CProbeRule {
    i32 tolerance = 0;
    bool guided = false;
    bool warn = false;
    bool arcFilter = false;       // stops on all but the shooter and never passes the object
    bool stopWithStored = false;  // a stop keeps the stored direction, not the display one
  };

  i32 RecordField(i32 field) const;
  i32 Speed() const { return RecordField(kFieldSpeed); }
  bool HasAreaFlag() const { return RecordField(kFieldAreaFlag) != 0; }

  CNewPoint NewPointFromFine() const;
  bool CountDownLifetime();
  void EndAtPosition();
  bool NeedsProbe(const CMapPos& point) const;
  bool HitStopsFlight(CGeneric* hit, bool arcFilter) const;
  void WarnTarget();
  // False when the flight ended there.
  bool ProbeAt(const CNewPoint& next, const CByte3& display, const CProbeRule& rule);
  // The script order of the same name stays visible beside the flight step.
  using CGeneric::MoveTo;
  void MoveTo(const CMapPos& point, const CByte3& direction);
  void SteerAndProbe(const CByte3& display, const CProbeRule& rule);
  CProbeRule SteeredRule(const CByte3& display) const;
  // True when the turn reached the heading.
  bool TurnTowards(u8 heading, bool chooseSide);
  void VerticalStep(u8 pitch, CByte3& display);
  CByte3 SteeredStep();
  CByte3 HomeOnTarget();
  void SteerToPointMotion();
  void FallBackToPoint();
  void FreeDescentMotion();
  CByte3 ArcStep();
  void ReaimOnArc(const CByte3& display);
  void EndWithProbe(const CMapPos& below);
  void EndOnFloor(const CNewPoint& next);
  void SteerTerrainDive();
  void SetVelocityFromPitch();
  // Steps, pitch rate, speeds and horizontal velocity towards a point d away; answers the steps.
  i32 PlanPath(i32 dx, i32 dy, i32 distance, i32 h, i8 elevation);
  // The 22 words of the saved form from yaw to re-aim pending, in their order.
  std::array<i32*, 22> SavedWords();
  // The projectile's part of its stream form, after the effect object's.
  void Transfer(CTransfer& transfer);

  CMapPos PulledBack(CMapPos point, i32 distance) const;
  void PrepareStrike(const CMapPos& target, CObjectOwner* owner, i32 distance);
  void FinishStrike(const CMapPos& start, u8 yaw, u8 pitch, CObjectOwner* owner, i32 flag,
                    i32 phase);

  void CreditKill(CGeneric& victim, i32 victimPlayer, i32 result);
  i32 DamageVictim(CMapObject& victim, const CMapPos& at, const CByte3& direction, i32 part,
                   i32 hull, i32 crew);
  void DamageMineAt(const CMapPos& at);
  void DamageBlastEntry();
  void CreateImpact(i32 variantRecordId, i32 groupRecordId, const CMapPos& at);

  void StepTail();
  void FinishTail();
  void HideTail();
  void ShowTail();
};

u32 LiveProjectileCount();
CSerializable* CreatePooledProjectile();

// Fills the object model's questions about projectiles and installs the sequence steps.
void RegisterProjectileServices();
// The projectile and the effect sequencer in the class registry, both from their pools.
void RegisterProjectileClasses();
