// CUnit: the base of every unit, ground vehicles and aircraft alike: its goal and the state of
// its step, path and flight machinery, its effect pairs, weapon choices, cell marks, placement
// and removal, behaviour states 0-9 and unit commands 2-15.
// Invariants: a unit on the map marks its own cell (and the cell it steps into) in the cell
// words; removal leaves no mark and no give-way link pointing at it.
#pragma once

#include "core/base_objects.h"
#include "core/object_ref_array.h"
#include "gamedata/class_ids.h"
#include "gamedata/route_search.h"
#include "gamedata/step_codes.h"
#include "objects/commandable_object.h"
#include "platform/types.h"

class CTargetCommandTable;
class CAttachedEffect;

// Object flags with their meaning for units.
inline constexpr u32 kUnitOnMap = 0x4;
inline constexpr u32 kUnitStanding = 0x10;
inline constexpr u32 kUnitMayStand = 0x20;
inline constexpr u32 kUnitRefreshPanel = 0x100;
inline constexpr u32 kUnitRefreshState = 0x200;
inline constexpr u32 kUnitDeployed = 0x400;
inline constexpr u32 kUnitMoving = 0x800;
inline constexpr u32 kUnitStepping = 0x1000;
inline constexpr u32 kUnitWaiting = 0x2000;
inline constexpr u32 kUnitYielded = 0x4000;
inline constexpr u32 kUnitReleased = 0x8000;
inline constexpr u32 kUnitGuided = 0x10000;
inline constexpr u32 kUnitLanded = 0x20000;
inline constexpr u32 kUnitLiftingOff = 0x40000;
inline constexpr u32 kUnitTakeOffReserved = 0x80000;
inline constexpr u32 kUnitAltitudeGoal = 0x100000;
inline constexpr u32 kUnitBusy = 0x200000;
inline constexpr u32 kUnitHeld = 0x400000;
inline constexpr u32 kUnitListed = 0x800000;
inline constexpr u32 kUnitRecycleRequested = 0x1000000;
inline constexpr u32 kUnitSelfDestructRequested = 0x2000000;
inline constexpr u32 kUnitSquadRequest = 0x4000000;
inline constexpr u32 kUnitSquadPush = 0x8000000;
inline constexpr u32 kUnitPausePending = 0x10000000;
inline constexpr u32 kUnitPausing = 0x20000000;

// Cell occupancy kinds that units write.
inline constexpr u32 kCellReserved = 1;
inline constexpr u32 kCellIdleUnit = 2;
inline constexpr u32 kCellBusyUnit = 3;
inline constexpr u32 kCellStructure = 4;

// Behaviour states of the base unit.
inline constexpr i32 kUnitStateDeployed = 2;
inline constexpr i32 kUnitStateMoving = 3;
inline constexpr i32 kUnitStateTurning = 4;
inline constexpr i32 kUnitStateToSupply = 5;
inline constexpr i32 kUnitStateToSupplyCancelled = 6;
inline constexpr i32 kUnitStateOnSupply = 7;
inline constexpr i32 kUnitStateSupplyCancelled = 8;
inline constexpr i32 kUnitStateClearingExit = 9;

// Goal word: bit 0 the layer of the region route's goal, bit 1 the goal's layer, bit 4 no
// facing wanted, bits 5-7 the facing wanted at the goal, bits 12-15 the countdown of steps
// before the route is planned again (bit 11: none runs).
inline constexpr u16 kGoalRouteLayer = 1u << 0;
inline constexpr u16 kGoalLayer = 1u << 1;
inline constexpr u16 kGoalApproach = 1u << 2;
inline constexpr u16 kGoalMovesWithUnit = 1u << 3;
inline constexpr u16 kGoalNoFacing = 1u << 4;
inline constexpr u16 kGoalKeepPosition = 1u << 8;
inline constexpr u16 kGoalNoCountdown = 1u << 11;
inline constexpr i32 kGoalCountdownShift = 12;
inline constexpr u16 kGoalBelowCountdown = 0x0FFF;

// Waits the step chooser answers, negated: no search budget left this tick, and a unit told
// to wait.
inline constexpr i32 kNoBudgetWait = 40;
inline constexpr i32 kWaitingWait = 32767;

// Step queue bits: three bits a step from bit 0, two flags and the count in bits 59-63.
inline constexpr u64 kStepDirectionBits = 7;
inline constexpr u64 kStepsOnTarget = 1ull << 57;
inline constexpr u64 kStepsRouteAmended = 1ull << 58;
inline constexpr u8 kNoWaitDir = 15;
// Step chooser answers besides directions 0..7 and negative waits.
inline constexpr i32 kStepArrived = i32(0x80000000u);
inline constexpr i32 kStepNone = i32(0x80000001u);
inline constexpr u8 kStraightCurve = 0xFF;
inline constexpr u8 kStraightNoTurnCurve = 0xFE;

// The interface state table has 40 entries at indices 1..40.
inline constexpr i32 kInterfaceEntries = 40;

class CUnit : public CCommandableObject {
 public:
  CUnit();
  ~CUnit() override;

  u32 GetClassId() const override { return kClassUnit; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  i32 Tick(u32 tickFlags) override;
  bool InitFromRecord(i32 recordId) override;
  i32 PlaceAtCell(i32 x, i32 y, i32 layer, u8 facing, i32 markFlags) override;
  void ReleaseLinks(i32 reason) override;
  void ReleaseLinksToWorld(CLevel* world) override;
  void Remove(i32 reason, CObjectOwner* killer) override;
  // Code 2: the unit left a building through its passage and joins its player's units.
  void NotifyFromObject(CGeneric* from, i32 code) override;
  // The top of the body: x and y of the position, z raised by the height. Weapons aim there:
  // the elevation a gun needs, its ballistic path and its range go to the top, not the tracks.
  CMapPos* GetPositionInto(CMapPos* out) override;
  u8 GetHitPoint(const CMapPos& from, CMapPos* out) override;
  void GetPositionForSide(u8 side, CMapPos* out) override;
  i32 IsAircraft() override;
  // The root's in-air slot: 1 for an aircraft standing on the ground.
  i32 IsFlying() override { return IsLanded(); }
  i32 IsLanded();
  void RegisterSlot() override { Register(); }
  void MarkCells(u32 kind, i32 x, i32 y, i32 layer, i32 updateHeight) override;
  void ChangePlayer(CObjectOwner* newPlayer, i32 reason) override;
  i32 UpdateCrewFlags() override;
  // Called once the crew update has left the unit without a driver it had.
  virtual void OnDriverLost() {}
  i32 RequestSupply() override;
  i32 IsCommandAvailable(i32 command) override;
  void UpdateSight() override;
  // The owned object's weapon choice: the unit keeps two and prefers the longer range.
  void ChooseMainFiringPoint() override;
  i32 IsAlive() override;
  i32 TickWithDriver() override { return Behave(); }
  i32 TickWithoutDriver() override { return BehaveWithoutDriver(); }
  void ContinueCommand() override;
  void StopCommand() override;
  // The base's wait marks are the unit's busy flag.
  void MarkWaiting(i32 finished) override { SetIdle(finished); }

  // Placement, registration after a load, and the ground test of a cell.
  void Register();
  // As the registration marks them: the cell the unit stands on and the one it steps to.
  void MarkStandingCellsAgain() override;
  virtual i32 PlaceAtCellEx(i32 x, i32 y, i32 layer, u8 facing, i32 markFlags, i32 force,
                            i32 listCode, i32 talk);
  i32 CanStandAt(i32 x, i32 y, i32 layer);
  bool PassesGroundTest(i32 x, i32 y, i32 layer);

  // Queries of position, height and altitude.
  i32 GetEyeHeight();
  i32 GetAnimationPhase() override { return animPhase; }
  void ShowOnMiniMap(i32 show);
  i32 OccupiesAltitude(i32 level);
  i32 GetCurrentCell(i32* x, i32* y, i32* layer, u8* dir);
  void GetStandPosition(CMapPos* out, u8* dir);
  i32 IsCellInFront(i32 x, i32 y, i32 layer) override;
  CGeneric* GetLinkedObject() const { return linkedObject.Get(); }
  void GetLinkedPoint(CMapPos* out) const { *out = linkedPoint; }
  u32 GetMovementWord() const;
  i32 GetMovementClassOfRecord() const { return i32((GetMovementWord() >> 3) & 7); }
  // The region plane the route search uses: 1 for amphibious movement classes.
  i32 GetRoutePlane() const { return i32((GetMovementWord() >> 3) & 1); }
  i32 GetAnimationKind() const { return i32(GetMovementWord() & 7); }
  bool IsFlyingClass() const;
  i32 GetStepTimeFactor(i32 groundClass, i32 x, i32 y, i32 layer);

  // The goal setter and stopping at the next cell.
  void SetGoal(i32 x, i32 y, i32 layer, u8 facing, u8 options, i32 countdown);
  void GoalToCurrentCell(i32* x, i32* y, i32* layer, u8* dir);

  // Behaviour.
  virtual i32 Behave();
  virtual i32 BehaveWithoutDriver();
  i32 IsTurning();
  void TurnTo(u8 facing);
  void TurnToAtAltitude(u8 facing, u16 altitude, i32 gentle);
  void ClearAltitudeGoal() { flags &= ~kUnitAltitudeGoal; }
  void BeginUnitCommand();
  virtual void SetIdle(i32 idle);
  // Idle again, and settled in the idle state.
  void SettleIdle() {
    SetIdle(1);
    SetStateAndSettle(kStateIdle);
  }
  void SetDeployed(i32 deploy);
  i32 IsDeployed() override {
    return GetState() == kUnitStateDeployed || (flags & kUnitDeployed) != 0 ? 1 : 0;
  }
  i32 GetRecyclePercent();
  void OnDelivered(CGeneric* building, i32 mode);
  virtual void FillInterfaceTable(u32* table);
  void FillCursorKinds(CTargetCommandTable& table) override;
  // Takes the unit out of the world after its tick failed: no mark, list entry or id left.
  void TearOut();

  // Weapons and mines.
  void ChooseWeapons();
  CGeneric* GetWeaponA() { return GetChosenWeapon(weaponChoiceA); }
  CGeneric* GetWeaponB() { return GetChosenWeapon(weaponChoiceB); }
  i32 ChooseWeaponAgainst(CGeneric* target, CGeneric** weapon);
  i32 IsAnyWeaponFiring();
  CGeneric* GetWeaponTarget();
  void SetStandingFlag();
  void SweepMines();
  void DetectMines();

  // Operations of the kinds, in slot order after those of the commandable object.
  virtual i32 GetAirspaceMargin() { return 1; }
  virtual i32 CountsInUnitValue() { return 1; }
  virtual i32 RemoveOnRequest();
  virtual void OnSegmentPaused() {}
  virtual void SetGroundSpeed(i32 speed) { (void)speed; }
  virtual i32 AdvanceStep();
  virtual void SetCellOccupancy(u32 kind, i32 x, i32 y, i32 layer);
  virtual bool IsCellOccupied(i32 x, i32 y, i32 layer);
  virtual bool HasCellOccupancy(u32 kind, i32 x, i32 y, i32 layer);
  virtual const u32* GetTerrainAccess() const;
  // The base ticks of a segment kind: the cost row of the animation kind (0 without one).
  i32 GetSegmentBaseTicks(i32 animationKind, i32 segmentKind);
  virtual i32 IsSquad() { return 0; }

  // The movement planners: the next segment of the route, and its next step.
  virtual i32 StartNextMoveSegment(i32* keep);
  // The next step toward the goal from cell (x, y): a direction 0..7 whose cell is now
  // reserved, kStepArrived, kStepNone or minus the ticks to wait.
  i32 GetNextStepDirection(i32 x, i32 y, i32 layer, bool commit);
  // Ticks to end the running segment and then play the given step codes, plus 1; the segment
  // planner replayed on copies, so the unit and the map stay untouched.
  i32 EstimateStepTicks(i32 count, const i32* steps);
  // Asks the occupant of the blocked cell to make room: minus the ticks to wait, 0 when a
  // blocked squad was given a new goal, kStepArrived when a squad finds no other cell.
  i32 RequestMakeWay(i32 x, i32 y, i32 layer, i32 waitDir, i32 count, u64 steps) {
    return RequestMakeWay(x, y, layer, waitDir, waitDir, count, steps);
  }
  virtual i32 RequestMakeWay(i32 x, i32 y, i32 layer, i32 waitDir, i32 partnerDir, i32 count,
                             u64 steps);
  // Asks the squads of the blocked cell to make room; minus the least wait, -20 when none can.
  i32 RequestMakeWayFromSquads(i32 x, i32 y, i32 layer, CObjectRefArray& squads, i32 direction,
                               i32 count, u64 steps);
  // The cheapest way for this unit to make room, in ticks, its step left in the low nibble of
  // waitDirs; -1 when it cannot, -t while busy for t ticks. Memoised per negotiation pass.
  i32 EvaluateMakeWay(u32 request, i32 depth, u64 steps, u32 forbiddenDirs, i32 climb);
  // Carries the evaluated step out, pushing those in its way; the ticks until the cell is free.
  i32 ExecuteMakeWay(u32 request, i32 cost, i32 partnerDir);
  // A flyer's probe for a cell with room above it, in one direction set by its altitude: 0
  // when (x, y) will do or none was found, else the cells to the one found, written to x, y.
  i32 FindAirspaceRelief(i32 depth, u64 steps, i32& x, i32& y, i32 strict);
  // One level lower over (x, y) (0, hereZ its height), on the landing level with the cell taken
  // (8), kStepNone when the unit cannot land here, or minus the ticks to wait.
  i32 DescendForLanding(i32 x, i32 y, i32& hereZ);
  virtual i32 AdvanceFlightSegment();
  virtual i32 AdvanceSimpleFlightSegment();
  // Sets up the next flight segment once none runs; true when it lasts at least one tick.
  virtual i32 PlanFlightSegment();
  // The next flight step from cell (x, y): a direction 0..7 (hereZ the height to hold here,
  // nextZ the height entering the next cell), kStepArrived, kStepNone (level off at hereZ, none
  // when negative) or minus the ticks to wait. advance: the unit has just crossed into (x, y).
  i32 GetNextFlightStep(i32 x, i32 y, i32& hereZ, i32& nextZ, i32 advance);
  virtual void CrushSquadsUnderneath();
  // Motion effects: pair 0 the moving effect, pair 1 the ground effect. Ends both effects of
  // the pair, then (record not -1) starts them at mesh points A and B (60: the unit's own
  // position; B from 60 up: none).
  void AttachEffectPair(i32 pair, i32 recordId, i32 pointA = 60, i32 pointB = 60,
                        i32 keepAlive = 1, i32 variantFlag = 1);
  // 1 when every corner of cell (x, y) on the side a unit entering in direction d comes from
  // is of a tile kind in mask.
  i32 IsOnGroundMask(u32 mask, i32 x, i32 y, i32 layer, i32 d);
  // Leaves a track mark when the unit enters cell (x, y) in direction d: one a cell at most,
  // on the track tiles of the terrain set.
  void StartGroundEffect(i32 ignored, i32 x, i32 y, i32 layer, i32 d);
  // The ground pair for the cell entered (cameFromKind: the terrain kind left, -1 none).
  void UpdateGroundEffect(i32 x, i32 y, i32 layer, i32 d, i32 cameFromKind);
  void StartMotionEffects(i32 x, i32 y, i32 layer, i32 d);
  // The planned segment's end taken at once: position, facing and frame.
  void ArriveAtStepEnd();
  // Sets the planned segment's position and facing with `left` ticks to go, straight or on
  // its arc.
  void MoveAlongStep(i32 left);
  // The planned segment's frame with `left` ticks to go, and the lean toward the turn made
  // since startFacing (back toward level while the segment goes nowhere).
  void AdvanceFrameAndLean(i32 left, u8 startFacing);
  // The step table's value for a ground class, crawling taking entry 7; 0 off the table.
  u32 GetStepValue(i32 groundClass);
  // The standing unit keeps only the ground effect of shallow water.
  void EndMotionEffects(i32 x, i32 y, i32 layer);

  // Squad hooks: what the unit movement asks of a squad and what a squad uses of it. The
  // bodies answer for a squad that is nothing but a unit with crew seats; the squad class
  // overrides them with its members' own rules.
  // The moving flag changed (both ways).
  virtual void BeginMove() {}
  // The route ended and the unit stands.
  virtual void EndMove() {}
  // The step value (the step table's entry) the next segment is timed by.
  virtual void SetMovementNote(i32 value) { (void)value; }
  // One tick of the planned segment: 1 while it runs, 0 once it is over.
  virtual i32 MovementStep();
  // Whether a straight step may start: every member already faces the step.
  virtual i32 AllMembersFace(u8 direction) { (void)direction; return 1; }
  // Step values by ground class 0..6 and 7 for crawling; units read their record's access.
  virtual const u32* GetStepTable() { return GetTerrainAccess(); }
  // Divides the step times: 10 is the unit's walking pace.
  virtual i32 GetSpeedFactor() { return 10; }
  // The base ticks of segment kind (the cost column) in a cost row.
  virtual i32 GetMoveCost(i32 movementRow, i32 terrainClass);
  // Crawling squads take their step values from entry 7.
  virtual i32 IsCrawling() { return 0; }
  // A boarding squad (state 45) is neither sent aside nor asked to make way.
  virtual i32 IsBoarding() { return GetState() == 45; }
  // A squad given a new step queue by make-way or sent aside by a vehicle.
  virtual void ReactToPush() {}
  // A vehicle pushes the squad out of its way: it hurries.
  virtual void RequestDash() {}
  // The passenger kinds the squad's members have, as a transport's gate reads them.
  virtual u32 GetBoardingKindMask() { return 0; }
  // A new squad takes a transport's passengers at the exit cell: all of list, or the one at
  // index; answers how many it took.
  virtual i32 TakePassengers(CGeneric* transport, i32 x, i32 y, i32 level, CObjectRefArray& list,
                             i32 placementFlag, i32 index) {
    (void)transport, (void)x, (void)y, (void)level, (void)list, (void)placementFlag, (void)index;
    return 0;
  }
  // The fine position of the living member in seat 0..8; false when the seat holds none.
  virtual bool GetMemberPosition(i32 seat, CMapPos* out);
  // The vehicle's body kills the member in the seat; true when one died.
  virtual bool KillMember(i32 seat, CUnit* vehicle);
  // How much longer than an eighth's turn a turn by `angle` facing units lasts, in 32nds:
  // vehicles turn an eighth a segment (32); a squad turns the whole angle at once.
  virtual i32 GetTurnScale32(i32 angle) { return IsSquad() && angle > 32 ? angle : 32; }
  // A free cell near (x, y) for a squad crowding its cell: written to x and y, level kept.
  bool FindSpreadCell(i32* x, i32* y, i32* level);
  // Sends squads standing in the four cells ahead of a vehicle aside.
  void ClearSquadsFromPath(i32 direction);

  // The unit script operations (unit_script_*.cpp), in the slot order of CGeneric's block.
  void MoveTo(i32 x, i32 y, i32 level) override;
  void MoveToDirect(i32 x, i32 y, i32 level) override;
  void MoveToAltitude1(i32 x, i32 y, i32 level) override;
  void MoveToAltitude1Direct(i32 x, i32 y, i32 level) override;
  void MoveToAltitude2(i32 x, i32 y, i32 level) override;
  void MoveToAltitude2Direct(i32 x, i32 y, i32 level) override;
  void MoveToAltitude3(i32 x, i32 y, i32 level) override;
  void MoveToAltitude3Direct(i32 x, i32 y, i32 level) override;
  void AttackPosition(i32 x, i32 y, i32 level) override;
  void AttackPositionWithin(i32 x, i32 y, i32 level, i32 range) override;
  void MoveToObject(CGeneric* object) override;
  void StopMovement() override;
  void Land() override;
  void TurnToFacing(i32 facing) override;
  void GoToSupplyService() override;
  void LetCrewOut(i32 single) override;
  void Deploy() override;
  void Undeploy() override;
  i32 IsUnderWay() override;
  i32 IsAtSupplyService() override;
  i32 IsLettingCrewOut() override;
  i32 CanDeploy() override;
  i32 IsCrewed() override;
  i32 GetLocationX() override;
  i32 GetLocationY() override;
  i32 GetLocationLevel() override;
  i32 GetLocationDirection() override;
  i32 GetDestinationX() override { return goalX; }
  i32 GetDestinationY() override { return goalY; }
  i32 GetDestinationLevel() override;
  void SetScriptControlFlag(i32 flag) override;
  i32 CanStandOnCell(i32 x, i32 y, i32 level) override;
  i32 IsOnGround() override;
  void RequestResupply() override;
  i32 HasMovementFlag8() override { return i32((GetMovementWord() >> 8) & 1); }
  i32 GetWeaponCount() override;
  i32 GetWeaponKind() override;
  i32 GetActiveFiringHeight() override;
  i32 GetWeaponHeight() override;
  i32 GetWeaponRange() override;
  void SetWeaponTargets(CGeneric* target, i32 a, i32 b) override;
  void AttackPointWithWeapons(i32 x, i32 y, i32 level, i32 a, i32 b) override;
  i32 TestFireAtObject(CGeneric* target) override;
  i32 TestFireAtCell(i32 x, i32 y, i32 level) override;
  void SetHoldFire(i32 flag) override;
  i32 GetHoldFire() override;
  void CeaseFireAll() override;
  i32 UsesAmmo() override;
  i32 CanAttackAir() override;
  i32 CanAttackGround() override;
  i32 GetFirepowerA() override;
  i32 GetFirepowerB() override;
  i32 HasWeaponA() override;
  i32 HasWeaponB() override;
  i32 CanAttack(CGeneric* target) override;
  i32 HasSensor1() override { return HasSensorObject(1, false); }
  i32 HasPlainSensor1() override { return HasSensorObject(1, true); }
  i32 HasSensor2() override { return HasSensorObject(2, false); }
  i32 HasSensor4() override { return HasSensorObject(4, false); }
  i32 HasSensor8() override { return HasSensorObject(8, false); }
  i32 HasPlainSensor8() override { return HasSensorObject(8, true); }
  CGeneric* FindLastAttacker() override { return GetRecentAttacker(0); }
  CGeneric* FindRecentAttacker() override;
  void ForgetAttacker() override { SetLastAttacker(nullptr); }
  void SetLinkedObject(CGeneric* object) override;
  void SetLinkedPoint(i32 x, i32 y, i32 z) override;
  void PlayAcknowledgement(i32 kind) override;
  i32 GetHeadingToObject(CGeneric* object) override;
  i32 GetHeadingToCell(i32 x, i32 y, i32 level) override;
  i32 GetAimDirectionToObject(CGeneric* object) override;
  i32 GetAimDirectionToCell(i32 x, i32 y, i32 level) override;
  i32 IsActiveWeaponReversed() override;
  i32 NeedsAmmo() override { return NeedsResupply() ? 1 : 0; }
  i32 GetArtefactX() override;
  i32 GetArtefactY() override;
  i32 GetArtefactLevel() override;
  void SetAvailable(i32 flag) override;
  i32 IsAvailable() override { return (flags & (kUnitBusy | kUnitHeld)) == 0 ? 1 : 0; }
  i32 FindSupplyDockPoint() override;
  i32 GetDockPointX() override;
  i32 GetDockPointY() override;
  i32 GetDockPointLevel() override;
  i32 FindSupplyBuildingPoint() override;
  i32 GetSupplyPointY() override;
  i32 GetSupplyPointLevel() override;
  i32 IsOnSupplyBuilding() override;
  i32 IsSupplyBuildingAt(i32 x, i32 y, i32 level) override;
  CGeneric* FindNearestBuildingOfKind(i32 kind) override;
  CGeneric* ChooseBuildingOfKind(i32 kind) override;
  void RequestSelfDestruction() override { flags |= kUnitSelfDestructRequested; }
  void RequestRecycling() override { flags |= kUnitRecycleRequested; }
  i32 FindAssemblyPoint() override;
  i32 GetAssemblyPointX() override;
  i32 GetAssemblyPointY() override;
  i32 GetAssemblyPointLevel() override;
  i32 GetArmamentLevels() override;
  // A rotating sub-object in the weapon slots (or on them) with a bit of mask; plain: one
  // without a linked record.
  i32 HasSensorObject(u32 mask, bool plain);
  // The weapon that the class-2 queries speak of; null when the choice designates nothing.
  CGeneric* GetActiveWeapon();

  // Notifications raised as events of the unit script; each answers the event's answer.
  void OnAmmoLow(CGeneric* weapon) override { NotifyAmmoHalf(weapon); }
  void OnOutOfAmmo(CGeneric* weapon) override { NotifyAmmoLow(weapon); }
  i32 OnWeaponTargetFound(CGeneric* weapon, CGeneric* candidate) override {
    return ProposeTarget(weapon, candidate);
  }
  void OnWeaponTargetEnded(CGeneric* weapon, i32 reason) override {
    NotifyTargetDropped(weapon, reason);
  }
  i32 NotifyCaptured(i32 formerOwner) override;
  i32 NotifyScript0();
  i32 NotifyAmmoHalf(CGeneric* weapon);
  i32 NotifyAmmoLow(CGeneric* weapon);
  i32 ProposeTarget(CGeneric* weapon, CGeneric* target);
  i32 NotifyTargetDropped(CGeneric* weapon, i32 code);
  i32 RequestWait(i32 ticks);
  i32 NotifyScript7();
  i32 AnswerScriptEvent10() { return i32(CallScriptEvent(10)); }
  i32 AnswerScriptEvent11() { return i32(CallScriptEvent(11)); }
  i32 AnswerScriptEvent12() { return i32(CallScriptEvent(12)); }

  // The packed parts of the goal word and the step queue.
  i32 GoalLayer() const { return (goalFlags & kGoalLayer) ? 1 : 0; }
  i32 RouteGoalLayer() const { return (goalFlags & kGoalRouteLayer) ? 1 : 0; }
  void SetGoalLayer(i32 layer) { goalFlags = u16((goalFlags & ~kGoalLayer) | (layer ? kGoalLayer : 0)); }
  i32 GoalCountdown() const { return goalFlags >> kGoalCountdownShift; }
  void SetGoalCountdown(i32 steps) {
    goalFlags = u16((goalFlags & kGoalBelowCountdown) | steps << kGoalCountdownShift);
  }
  // The direction of the step under way, or of the next one.
  i32 StepDirection() const { return i32(pathSteps & kStepDirectionBits); }

  u8 goalX = 0;
  u8 goalY = 0;
  u16 goalFlags = 0;
  u16 goalAltitude = 0;
  u64 pathSteps = 0;
  u64 savedPathSteps = 0;
  u64 airLevels = 0;
  // The three route fields as a load read them and as Register left them for re-planning.
  // Until the unit's first tick, and while they still hold what Register left, a save
  // writes the loaded values, so that a game saved straight after its load equals its file.
  struct CLoadedRoute {
    bool held = false;
    u64 read[3] = {};
    u64 marked[3] = {};
  };
  CLoadedRoute loadedRoute;
  CRegionRoute routeRegions;
  // Set by a load for a unit under way: its region route, which no save holds, is planned again
  // at its next step choice.
  bool routeToRebuild = false;
  u8 routeGoalX = 0;
  u8 routeGoalY = 0;
  u16 makeWayStamp = 0;
  i16 makeWayCost = 0;
  u8 waitDirs = 0;
  u16 waitTicks = 0;
  u16 stepDuration = 0;
  u16 stepCountdown = 0;
  u16 stepEndX = 0;
  u16 stepEndY = 0;
  u16 stepEndZ = 0;
  u8 stepCurve = 0;
  u8 stepEndDir = 0;
  u8 stepArcEnd = 0;
  u16 stepEndPose = 0;
  i16 stepDeltaX = 0;
  i16 stepDeltaY = 0;
  i16 stepDeltaZ = 0;
  i8 stepDeltaDir = 0;
  i8 stepArcDelta = 0;
  i8 bank = 0;
  i16 stepDeltaPose = 0;
  u8 stepEndPitch = 0;
  i8 stepDeltaPitch = 0;
  u8 animPhase = 0;
  u16 animSpeed = 0;
  CRefPtr<CAttachedEffect> motionEffects[2];
  CRefPtr<CAttachedEffect> groundEffects[2];
  u16 height = 0;
  i8 enterCountdown = 0;
  CRefPtr<CGeneric> linkedObject;
  CMapPos linkedPoint;
  i8 mineSweepCountdown = 0;
  i8 weaponChoiceA = -1;
  i8 rangeA = -1;
  i8 weaponChoiceB = -1;
  i8 rangeB = -1;
  u32 crewExitArgument = 0;

 private:
  // The stop rule; withDeployed 0 leaves a deployed unit as it is.
  void ApplyStopRule(bool withDeployed);
  u16 BodyHeightWithFirstWeapon();
  void PlaceOnMap(i32 x, i32 y, i32 layer, u8 facing, i32 markFlags);
  void ResetMovementState(i32 x, i32 y, u8 facing, i32 layer);
  void UpdateCellHeight(u32 kind, i32 x, i32 y, i32 layer);
  void ReleaseWaitPartner();
  void ReleaseWaiter();
  void ReleaseAirspace();
  void MarkAirspaceAfterLoad();
  // The own cell marked by the unit's state, and the next one while it steps.
  void MarkGroundCells(i32 x, i32 y, i32 layer);
  void AnimateTick();
  i32 RunMovementStep();
  i32 BehaveInSupplyState();
  CGeneric* GetChosenWeapon(i8 choice);
  // The goal moved: false when the region route must be planned anew, else the route is kept,
  // cut back to the goal's region when that lies on it.
  bool KeepRouteForNewGoal();
  // The step a building guiding the unit in or out gives it; 0x80000003 once it guides no more.
  i32 FollowGuidance(i32 x, i32 y, i32 layer, bool commit);
  // The unit this one waits for, by the low nibble of waitDirs; null when none.
  CUnit* FindWaitPartner();
  // Ends a segment longer than the long-wait limit on the next tick, once its cut has passed,
  // and gives up the wait link.
  void CutLongSegment(i32 left);
};

// The unit behind an object, or null (squads and the older kinds share the class bits).
CUnit* AsUnit(CGeneric* object);
// The ground class 0..7 of a cell and layer; 0xFF for none or off the map.
i32 GroundClassOfCell(i32 x, i32 y, i32 layer);
i32 GroundClassOfKind(u32 kind);
// The cell in direction index d of (x, y).
inline constexpr i32 kDirDx[8] = {0, 1, 0, -1, -1, 1, 1, -1};
inline constexpr i32 kDirDy[8] = {-1, 0, 1, 0, -1, -1, 1, 1};
inline constexpr u8 kDirFacing[8] = {0, 64, 128, 192, 224, 32, 96, 160};
inline constexpr u8 kDirOpposite[8] = {2, 3, 0, 1, 6, 7, 4, 5};
