// CHumanSquad: up to nine humans walking together; a unit whose crew seats hold its members,
// each at its own offset from the squad's position. The values derived from the members'
// records, the stream form, formation and speed at the start of a move, its cell marks,
// crawling, damage spread over the members, and its death.
// Invariants: seat 0 is refilled at the next move start after the membership changed; a dead
// member stays seated until its dying animation is over.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "units/unit.h"

class CHuman;

inline constexpr i32 kSquadSteps = 8;
inline constexpr u8 kNoKillerPlayer = 255;
inline constexpr u16 kNowhere = 0xFFFF;
inline constexpr i32 kSquadStateBoarding = 45;
inline constexpr i32 kSquadStateBoarded = 46;

struct CSquadCellMark {
  u16 x = 0;
  u16 y = 0;
  u8 level = 0;
  u8 kind = 0;  // 0: empty
};

class CHumanSquad : public CUnit {
 public:
  CHumanSquad();
  ~CHumanSquad() override;

  u32 GetClassId() const override { return kClassHumanSquad; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 recordId) override;
  void CreateParts(i32 flag) override;
  void ReleaseLinks(i32 reason) override;
  void ReleaseLinksToWorld(CLevel* world) override;
  i32 GetRange() override { return i32(range); }
  u16 GetHitPoints() override { return 0; }
  u16 GetMaxHitPoints() override { return 0; }
  u16 GetCrewCapacity() override { return kCrewSeats; }
  i32 TakeDamage(const CMapPos& at, const CByte3& shot, i32 point, i32 damage, i32 crewDamage,
                 i32 penetration, i32 ignoreArmour, i32 side) override;
  i32 TakeDamageFrom(CGeneric* attacker, const CMapPos& at, const CByte3& shot, i32 point,
                     i32 damage, i32 crewDamage, i32 penetration, i32 alert, i32 side) override;
  void ChangePlayer(CObjectOwner* newPlayer, i32 reason) override;
  // Members keep their own direction: each takes the squad's new one.
  i32 SetPosition(const CMapPos& newPosition, const CByte3& newAngles, i32 flag) override;
  // The base recreates and seats the members; they then take their formation places.
  void ApplySavedUnit(const SavedUnitRecord& record) override;
  // The unit's count, then the values derived from the members' records.
  i32 UpdateCrewFlags() override;
  i32 IsCommandAvailable(i32 command) override;
  // Empties the seats of members whose dying is over; the squad goes when none are left.
  i32 IsAlive() override;
  i32 IsSquad() override { return 1; }
  // Mark index 0..9: 0 removes; the squad counts itself in the cells' squad counters.
  void MarkCells(u32 markIndex, i32 x, i32 y, i32 layer, i32 updateHeight) override;

  // Behaviour: the members' walks of a boarding, the unit's step, then boarding states 45-46.
  i32 Behave() override;
  i32 BehaveWithoutDriver() override;
  void ContinueCommand() override;
  void StopCommand() override;
  void FillInterfaceTable(u32* table) override;
  u32 GetBoardingKindMask() override { return seatKindMask; }

  // Boarding vehicles, transports and buildings (squad_boarding.cpp).
  // Whether the squad can board the object; intoSeats 1 for crew seats, 0 for cargo.
  bool CanEnter(CGeneric* object, u32* intoSeats);
  bool IsAtEntrance(CGeneric* building);
  // Beside a building's footprint, or within one cell of another object on its level, with
  // the step between the cells allowed.
  bool CanEnterFrom(CGeneric* object, i32 x, i32 y, i32 level);
  bool CanEnterFromHere(CGeneric* object) {
    return CanEnterFrom(object, GetCellX(), GetCellY(), GetLevel());
  }
  // Leaves the cell to step in from in the entry cell; false when none was found.
  bool FindEntryCell(CGeneric* object);
  // Squad action 23.
  void StartBoarding(CGeneric* target, u16 single);
  // One member splits off into a squad of its own, ordered to enter the object.
  void SendMemberToEnter(CGeneric* object);
  // Where the members went: the object or squad recorded in absorbedAt, else null.
  CGeneric* GetEnteredObject();
  // Only a merge records a squad's cell (layer + 10) in absorbedAt.
  CGeneric* GetAbsorbingSquad() override {
    return absorbedAt.z != kNowhere && absorbedAt.z >= 10 ? GetEnteredObject() : nullptr;
  }
  bool CanBeDivided() override { return crewCount > 1; }
  // Runs the current squad action 23-26.
  void StartSquadAction();

  // Humans that join from outside (squad_joining.cpp).
  i32 AddLeavingHuman(CGeneric* source, CObjectHuman* human) override;
  // A transport's group leaves onto the exit cell: all humans of list, or the one at index.
  i32 TakePassengers(CGeneric* transport, i32 x, i32 y, i32 level, CObjectRefArray& list,
                     i32 placementFlag, i32 index) override;
  void AddHumanFromRecord(const CMapPos& point, u8 direction, i32 recordId, i32 flag);
  // 1 when a seat took the landed paratrooper.
  i32 JoinFromParachute(i32 recordId, const CMapPos& point, u8 direction);
  void AddCopyOfHuman(CHuman* human);

  // Dividing and merging (squad_division.cpp).
  bool CanMergeWith(CGeneric* object);
  bool CanMergeFrom(CGeneric* object, i32 x, i32 y, i32 level);
  bool CanMergeFromHere(CGeneric* object) {
    return CanMergeFrom(object, GetCellX(), GetCellY(), GetLevel());
  }
  // Leaves a free cell beside the other squad in the merge cell; false when none was found.
  bool FindMergeCell(CGeneric* object);
  // Hands members of one kind (or the one in seat) to a new squad; answers it or null.
  CHumanSquad* DivideOff(i32 seat, i32 walk, i32 single);
  // Called on a new, empty squad: takes the source's humans (of kind, up to count, from seat)
  // standing them on the source cell; answers the humans taken.
  i32 TakeMembersFrom(COwnedObject* source, const CMapPos& from, const CMapPos& to, i32 kind,
                      i32 count, i32 flaggedOnly, i32 seat, i32 walk) override;
  i32 MergeInto(CHumanSquad* target, i32 single);
  i32 TransferMember(CHumanSquad* source, CHuman* member);

  // Movement: the unit movement's hooks, and the squad's own bookkeeping of a step.
  void BeginMove() override;
  void EndMove() override;
  // The unit's interpolation with the members carried along, turned and placed on the ground;
  // a segment that goes nowhere waits until every member faces its end.
  i32 MovementStep() override;
  void SetMovementNote(i32 value) override { movementNote = u8(value); }
  const u32* GetStepTable() override { return stepValues; }
  i32 GetSpeedFactor() override { return speed; }
  i32 GetMoveCost(i32 movementKind, i32 terrainClass) override;
  i32 IsCrawling() override { return i32(crawling); }
  i32 AllMembersFace(u8 direction) override;
  // Pushed aside or given a new step queue: standing, the next move starts as a dash; moving,
  // the raised speed holds for another 512 and the members face the squad's way.
  void ReactToPush() override;
  // The squad, then each member at its own point: height only standing, tilted crawling.
  void SettleOnTerrain() override;
  i32 FitToGround() override;
  void PlaceMembersOnTerrain();
  void PlaceMemberOnTerrain(CHuman* member);
  i32 TurnOnTheSpot(u8 target, i32* remaining);
  void CarryMembers(const CMapPos& oldPosition, const CMapPos& newPosition);
  void SlowDownAfterStep(i32 dx, i32 dy);
  void RequestDash() override;
  i32 ReplansOnNewTarget() { return 1; }
  bool IsMarkedOnCell(i32 x, i32 y, i32 level) const;
  bool IsMarkedOnCellAs(i32 markIndex, i32 x, i32 y, i32 level) const;
  void SetMembersDirection(u8 direction);

  // Crawling.
  void ClearCrawlRequest() { crawlRequested = 0; }
  void NoticeEnemy(CGeneric* object);
  void UpdatePosture();
  void LieDown(i32 flag);

  // Losses.
  // A vehicle drives over the member in seat; true when it died. Its owner is credited.
  bool KillMember(i32 seat, CUnit* vehicle) override;
  i32 KillCrewMember(i32 seat, i32) override { return KillMember(seat, nullptr) ? 1 : 0; }
  CHuman* GetMember(i32 seat);

  u32 stepValues[kSquadSteps] = {};
  u32 startSpeed = 10;
  u32 startSpeedCells = 0;
  u32 dashSpeed = 10;
  u8 killerPlayer = kNoKillerPlayer;
  u32 seatKindMask = 0;
  u32 membersChanged = 0;
  u32 range = 0;
  CRefPtr<CGeneric> boardTarget;
  u32 boardIntoSeats = 0;
  i32 boardRemaining = 0;
  u32 atTargetEntrance = 0;
  CMapPos absorbedAt{0, 0, kNowhere};
  i32 paradropGroup = -1;
  CSquadCellMark cellMarks[2];
  u32 crawling = 0;
  u32 crawlRequested = 0;
  u8 movementNote = 0;
  u8 memberActivity = 0;
  u8 reserved = 0;
  u8 speed = 10;
  u8 speedDecay = 0;
  i16 startSpeedLeft = 0;
  u32 dashRequested = 0;

 private:
  bool HasLivingMember();
  i32 CountLivingMembers();
  // The boarding pass over the members' walks; 0 while no valid boarding was noted.
  i32 StepBoardingMembers();
  i32 SendNextBoarder();
  i32 FinishBoarding();
  void EndBoardingFromOutside();
  // Releases (0) or renews (1) the squad's mark on its own cell.
  void RefreshCellMarks(i32 renew);
  bool IsBoardingValid();
  bool TargetAccepts(CHuman* member);
  bool GoIn(CHuman* member);
  // The member that a free seat or the transport takes: the smallest seat-kind mask first
  // (not among the members walked into cargo), then the nearest to point (fine,
  // squad-relative when relative, else world); -1 when none.
  i32 ChooseBoarder(CGeneric* target, u32 intoSeats, const CMapPos& point, bool relative);
  void ReportMembersAmmunition();
  // A crew that got out stands in a line across the exit side, the middle one at start.
  void LineUpAcross(u8 direction, const CMapPos& start);
  // A free cell beside (x, y) toward direction, checked and then relaxed; else 5 cells east,
  // clamped into the level.
  CMapPos FreeCellBeside(i32 x, i32 y, i32 level, u8 direction);
  void OrderMoveTo(const CMapPos& cell);
  // The unit's placement on a cell with the squad's mark of markIndex.
  void PlaceOnCell(i32 x, i32 y, i32 level, u8 facing, i32 markIndex);
  // Into the owner's level rectangle (the map without a level).
  void ClampIntoLevel(i32* x, i32* y);
  // The first empty member seat of the nine, -1 when the squad is full.
  i32 FindFreeMemberSeat() const;
  void RefillLeaderSeat();
  void DropBoardTarget();
  void PlaceMembersInFormation();
  i32 CountMarksOn(i32 x, i32 y, i32 level) const;
  void ShiftMembers(bool on);
  void FitToBridges(i32 x, i32 y, i32 level);
  void ShiftCornerPlaces(i32 x, i32 y, i32 level);
  i32 ReportDamage(i32 killed, i32 firstSeat, i32 ranOut, u8 killer);
};
