// COwnedObject: the map object that belongs to a player: its owner and platoon, weapon slots
// and crew seats with the crew's experience, the order queue with its pending order, the
// last attacker, per-player visibility masks, short-lived status effects, lights and
// hit-point regeneration. Buildings, units, platoons, trains and aircraft derive from it.
#pragma once

#include "core/base_objects.h"
#include "core/object_ref_array.h"
#include "core/strings.h"
#include "platform/types.h"
#include "objects/map_object.h"
#include "objects/object_parts.h"
#include "objects/order.h"

class CCommandEntryList;
class CTargetCommandTable;

inline constexpr i32 kWeaponSlots = 4;
inline constexpr i32 kCrewSeats = 9;

// Flags word bits of owned objects (besides those of the map object).
inline constexpr u32 kFlagRegenerating = 1u << 4;
inline constexpr u32 kFlagRegenerates = 1u << 5;
inline constexpr u32 kFlagSelected = 1u << 6;
inline constexpr u32 kFlagMarked7 = 1u << 7;
inline constexpr u32 kFlagUnitClassBit = 1u << 11;

// Record values of owned objects.
inline constexpr i32 kValueRegeneration = 18;
inline constexpr i32 kValueSightRange = 39;
inline constexpr i32 kValueSpottedEffect = 41;
inline constexpr i32 kValueVoicePack = 43;
inline constexpr i32 kValueFirstWeapon = 45;   // and 47, 49, 51
inline constexpr i32 kValueOwnedFlags = 52;    // bit 0 never abandoned nor captured, bit 1 no crew needed
inline constexpr i32 kValueFirstSeat = 53;     // to 61
inline constexpr i32 kValueFirstCrew = 63;     // and 65, ..., 79
inline constexpr i32 kValueFirstLinked = 81;   // and 83, 85
inline constexpr u32 kRecordVisibleToAll = 1u << 0;
inline constexpr u32 kRecordStealthy = 1u << 2;
inline constexpr u32 kRecordNotHideable = 1u << 5;
inline constexpr u32 kRecordDark = 1u << 7;
inline constexpr u32 kRecordNeverCaptured = 1u << 0;

// Order queue state bits.
inline constexpr u32 kQueueRecording = 1;
inline constexpr u32 kQueueQuickRecording = 2;
inline constexpr u32 kQueueRunning = 4;
inline constexpr u32 kQueueRepeating = 8;
inline constexpr i32 kQueueNone = -1;
inline constexpr i32 kQueueWaiting = -2;
// A recording keeps at most this many orders, so one object cannot fill the shared order
// pool; later ones are dropped.
inline constexpr i32 kMaxRecordedOrders = 1024;

// Crew flag bits.
inline constexpr u32 kCrewSeatsDefined = 1u << 0;
inline constexpr u32 kCrewDriverSeat = 1u << 1;
inline constexpr u32 kCrewGunnerSeat = 1u << 2;
inline constexpr u32 kCrewWeaponSeat = 1u << 3;
inline constexpr u32 kCrewNotNeeded = 1u << 4;
inline constexpr u32 kCrewDark = 1u << 5;
inline constexpr u32 kCrewFirstWeaponDefined = 1u << 6;  // to bit 9
inline constexpr u32 kCrewSpottedEffect = 1u << 10;
inline constexpr u32 kCrewPresent = 1u << 12;
inline constexpr u32 kCrewComplete = 1u << 13;
inline constexpr u32 kCrewCanDrive = 1u << 14;
inline constexpr u32 kCrewFirstWeaponManned = 1u << 15;  // to bit 18
inline constexpr u32 kCrewGunnerSeated = 1u << 19;
// Set by an order to hold fire: the weapons then search no targets on their own.
inline constexpr u32 kCrewHoldFire = 1u << 22;

// Bonus flag bits of the current period; the previous period's lie 8 bits higher.
inline constexpr u16 kStatusOrdersBlocked = 1u << 0;
inline constexpr u16 kStatusExperienceBonus = 1u << 1;
inline constexpr u16 kStatusRegenerationBonus = 1u << 2;
inline constexpr u16 kStatusBlockProtected = 1u << 4;

// Damage results: destroyed in bits 0 and 1, crew humans killed in bits 8 to 15.
inline constexpr i32 kDamageDestroyed = 3;

// Crew seats and boarding.
inline constexpr u8 kArmedWeapon = 1;
// The same byte's kind bits, set by the constructors of the unit kinds.
inline constexpr u8 kKindToolUnit = 1u << 1;
inline constexpr u8 kKindSupplyUnit = 1u << 3;
inline constexpr u8 kKindMiner = 1u << 4;
inline constexpr u32 kRecordWorksWithoutCrew = 1u << 1;

// The most and the least common living crew record and how many humans each has.
struct CCrewCensus {
  i32 mostId = -1;
  i32 mostCount = 0;
  i32 leastId = -1;
  i32 leastCount = 0;
};

// What a seat's occupant does, by seat kind (also a human's action state): 3 drives, 2 serves
// a weapon, 1 shoots from the vehicle, 0 rides along; -1 for a kind that is no seat.
inline i32 CrewRoleOfSeatKind(u32 kind) {
  if (kind == 1) return 3;
  if (kind >= 4 && kind <= 19) return 2;
  if (kind == 2 || kind == 3) return 1;
  if (kind == 20 || kind == 21) return 0;
  return -1;
}

class COwnedObject : public CMapObject {
 public:
  COwnedObject();
  ~COwnedObject() override;

  // Replaced operations of the root and the map object.
  u32 GetClassId() const override { return kClassOwnedObject; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  void Uninitialize() override;
  bool InitFromRecord(i32 id) override;
  // Weapons, voice pack and crew.
  void CreateParts(i32 flag) override;
  void FinishCreation() override;
  void ReleaseLinks(i32 reason) override;
  void ReleaseLinksToWorld(CLevel* world) override;
  void Remove(i32 reason, CObjectOwner* killer) override;
  // Each weapon's answer ORed, stopping once bit 1 is set.
  bool QueryPair(i32 a, i32 b) override;
  // Passed to each weapon and crew member.
  void HookSingle(i32 value) override;
  void ChooseVariant() override;
  void SetLights(u8 level) override;
  CGeneric* GetWeapon(i32 slot) override;
  i32 SetWeapon(CGeneric* object, i32 slot, i32 nested) override;
  i32 ClearWeapon(i32 slot) override;
  i32 RemoveWeapon(CGeneric* object, i32 slot) override;
  void GetMountPoint(const CGeneric* part, CMapPos* offset) override;
  void GetMountAngles(const CGeneric* part, u8* a, u8* b) override;
  CGeneric* GetCrewMember(i32 seat) override;
  i32 SetCrewMember(CGeneric* object, i32 seat) override;
  i32 ClearCrewMember(i32 seat) override;
  i32 RemoveCrewMember(CGeneric* object, i32 seat) override;
  CObjectOwner* GetPlayer() override { return player; }
  i32 SetPlayer(CObjectOwner* newPlayer) override;
  i32 GetRange() override;
  i32 Tick(u32 tickFlags) override;
  u16 GetVisibleMask() override { return u16(visibleMask | previousVisibleMask); }
  u16 GetExperience() override;
  u16 GetExperienceLevel() override { return experienceLevel; }
  u16 GetMaxExperienceLevel() override { return kMaxExperienceLevel; }
  u16 GetAmmo() override;
  u16 GetMaxAmmo() override;
  u16 GetCrewCount() override { return crewCount; }
  u16 GetCrewCapacity() override { return crewCapacity; }
  // 0 without a crew, else the crew's own answers summed in 16 bits.
  u16 GetCrewHitPoints() override;
  void NotifyDestroyed(i32 report, CObjectOwner* argument) override;
  void SpawnDestructionEffects() override;
  CGeneric* SpawnRemains(i32 remainsDamage) override;
  void RegisterSlot() override;
  i32 TakeDamage(const CMapPos& at, const CByte3& shot, i32 point, i32 damage, i32 crewDamage,
                 i32 penetration, i32 ignoreArmour, i32 side) override;
  i32 TakeDamageFrom(CGeneric* attacker, const CMapPos& at, const CByte3& shot, i32 point,
                     i32 damage, i32 crewDamage, i32 penetration, i32 alert, i32 side) override;
  i32 IsVisibleTo(u16 mask) override { return (visibleMask | previousVisibleMask) & mask; }
  // Ends a visibility period: the masks and status effects move to their previous halves.
  void UpdateVisibility(i32 argument) override;
  // The two halves of it, for objects that rebuild their masks less often than the effects age.
  void StartVisibilityPeriod();
  void ShiftStatusFlags() { statusFlags = u16(statusFlags << 8); }
  u8 GetPositionAndDirection(CMapPos* out) override;

  // Target search and map scans (target_search.h holds what the arguments mean).
  virtual CGeneric* FindBestTarget(u32 filter, u32 sides, u32 rule, u8 kinds, u32 priorities,
                                   i32 radius);
  virtual void CollectTargets(u32 filter, u32 sides, u8 kinds, u32 priorities, const CMapPos& at,
                              i32 radius);
  virtual void CollectTargetsAround(u32 filter, u32 sides, u8 kinds, u32 priorities, i32 radius);
  virtual void SortTargets();
  virtual i32 GetTargetCount();
  virtual bool RewindTargets();
  virtual CGeneric* NextTarget();
  virtual void ClearTargets();
  virtual CGeneric* FindNearestEnemy(i32 radius);
  virtual CGeneric* FindTargetByPriority(u32 filter, u32 priorities, i32 radius);
  virtual CGeneric* FindNearestUnitFirst(u32 filter, u32 priorities, i32 radius);
  virtual CGeneric* FindNearestArtefact(u32 kindMask, i32 radius);

  // Colour, flags and queries of the owned object.
  // colour, or the owner's side colour when colour is 0xFF.
  virtual u8 GetColour();
  u8 GetSideColor() override { return GetColour(); }
  i32 IsPickable() override { return 1; }
  virtual void SetFlag7() { flags |= kFlagMarked7; }
  virtual CGeneric* GetLastAttacker() { return lastAttacker.Get(); }
  virtual bool NeedsResupply();
  virtual u8 GetArmedFlags() { return armedFlags; }
  virtual bool IsSelected() { return (flags & kFlagSelected) != 0; }

  // Visibility.
  virtual bool IsFullyVisibleTo(u16 mask) { return (visibleMask & mask) == mask; }
  virtual u16 IsHiddenFrom(u16 mask) { return u16((hiddenFromMask | previousHiddenFromMask) & mask); }
  virtual bool IsHiddenOnlyFromOthers(u16 mask);
  virtual bool HasNoStealth();
  virtual void MarkSeenBy(u16 mask);
  virtual void AddVisibleTo(u16 mask);
  bool IsLocatedBy(u16 mask) override { return (visibleMask & mask) != 0; }
  void LocateBy(u16 mask) override { AddVisibleTo(mask); }
  virtual void AddHiddenFrom(u16 mask);
  virtual void AddExposedTo(u16 mask) { exposedToMask |= mask; }
  virtual u16 IsExposedTo(u16 mask) { return u16((exposedToMask | previousExposedToMask) & mask); }
  // The sight scan of the owner's side, on ticks with tick-flag bit 0.
  virtual void UpdateSight();
  // ownMask: the players the scan marks; otherMask: the block presence that makes a block
  // worth visiting.
  virtual void ScanSightSurface(u16 ownMask, u16 otherMask, i32 flag);
  virtual void ScanSightUnderground(u16 ownMask, u16 otherMask, i32 flag);
  virtual void OnObjectSeen(CGeneric* object) { (void)object; }
  // True for an object that overrides OnObjectSeen: its scans then walk every block in full,
  // so the hook also hears of objects that were seen already.
  virtual bool ReportsSeenObjects() const { return false; }

  // Bonus flags and values, granted from outside once per period; each grant lasts into the
  // next period. Flag 0 blocks orders (and marks the object), flag 4 protects from that.
  virtual void GrantBonusFlag0();
  virtual void GrantExperienceBonus(u8 value);
  virtual void GrantRegenerationBonus(u8 value);
  virtual void GrantBonusFlag4() { statusFlags |= kStatusBlockProtected; }
  // While set, BeginOrder ignores what it is handed.
  bool AreOrdersBlocked() const;
  // What the crew humans add to their experience bonus, 0 without a grant.
  i32 GetExperienceBonus() const;
  // The multiplier of regeneration: the granted value (which may be 0), 1 without a grant.
  i32 GetRegenerationFactor() const;

  // A direction whose low five bits are 15 or more rounds up to the next multiple of 32.
  virtual void GetPositionAndSnappedDirection(CMapPos* out, u8* direction);
  virtual u32 GetAttackedTick() { return attackedTick; }
  virtual u32 GetWorkTick() { return workTick; }

  // Notifications the unit classes fill.
  // What a building tells an object that passed through it; units join their player's list.
  virtual void NotifyFromObject(CGeneric* from, i32 code) { (void)from, (void)code; }
  virtual i32 NotifyAttacked() { return 0; }
  virtual i32 NotifyCaptured(i32 formerOwner) { (void)formerOwner; return 0; }
  virtual i32 NotifyCaptureSeen() { return 0; }

  virtual i32 RequestSupply();

  // What the carrier hears of its weapons' aim and shots. A unit hears when a weapon starts
  // and stops aiming (nothing acts on it yet); a shot that met another object than the one it
  // was meant for goes to the weapon or crew member of the shooter's weapon code.
  virtual void NotifyWeaponAimStart(CGeneric* weapon) { (void)weapon; }
  virtual void NotifyWeaponAimEnd(CGeneric* weapon) { (void)weapon; }
  virtual void NotifyShotHitOther(i32 weaponCode, CGeneric* intendedTarget, CGeneric* objectHit);

  // Crew seats.
  virtual i32 SeatCrewMember(CGeneric* object, i32 seat);
  virtual void ClearCrewSeat(i32 seat);
  virtual i32 UnseatCrewMember(CGeneric* object, i32 seat);
  virtual bool HasCrew() { return (crewFlags & kCrewPresent) != 0; }
  virtual i32 UpdateCrewFlags();
  // Kills the crew member of a seat (squads: their member); 1 when one died.
  virtual i32 KillCrewMember(i32 seat, i32 mode) { (void)seat, (void)mode; return 0; }
  // Clears the exit cell for the crew (argument 1: one member); 1 while it is being cleared.
  virtual i32 MakeRoomAtExit(u32 argument) { (void)argument; return 0; }
  virtual void ChooseMainFiringPoint();
  // Hits the crew one after the other; answers 1 when every human hit died.
  virtual i32 DamageCrew(i32 damage, i32 ignoreArmour, i32 removeDead, i32 ordered,
                         i32* firstSeat, i32* killed);

  // Platoons.
  virtual i32 SetPlatoon(COwnedObject* newPlatoon, i32 leaveOld);
  virtual i32 SetPlatoonField(COwnedObject* newPlatoon) {
    platoon = newPlatoon;
    return 1;
  }
  // What a platoon does when an object joins or leaves it; other objects hold no members.
  virtual i32 AddMember(COwnedObject* member) { (void)member; return 0; }
  virtual i32 RemoveMember(COwnedObject* member) { (void)member; return 0; }

  // Orders; the commandable object fills the first three.
  virtual i32 BeginOrder(COrder* order) { (void)order; return 0; }
  virtual i32 BeginImmediateOrder(COrder* order) { return BeginOrder(order); }
  virtual bool IsExecutingOrder() { return false; }
  virtual i32 ReceiveOrder(COrder* order, i32 merge);
  virtual void AdvanceOrderQueue(COrder* finished, i32 completed);

  virtual void ResumeRegeneration();
  virtual void PauseRegeneration() { flags &= ~kFlagRegenerating; }

  // Firepower.
  i32 GetFirepowerA() override;
  i32 GetFirepowerB() override;
  virtual i32 GetMaxFiringHeight();
  // The damage the panel's state lines show: the sums of the weapons' two damage values (with
  // their first sub-weapons and the crew that may fire), -1 when no part has such a value.
  i32 GetDamageA() { return GetFirepowerA(); }
  i32 GetDamageB() { return GetFirepowerB(); }
  // The longest range of those parts in cells, -1 without any.
  virtual i32 GetMaxRange();
  // The number of the player's base the object belongs to, -1 for none (nothing numbers bases
  // yet, so every object answers -1).
  virtual i32 GetBaseNumber() { return -1; }

  // Voices and selection.
  virtual void PlayVoiceAt(i32 kind, const CMapPos& at);
  virtual void PlayVoice(i32 kind);
  virtual void SetSelected(bool on, bool withVoice);

  virtual void ChangePlayer(CObjectOwner* newPlayer, i32 reason);

  // The cursor kinds the object proposes per target category for a click while it is selected;
  // the table starts from the interface's own-selection values.
  virtual void FillCursorKinds(CTargetCommandTable& table) { (void)table; }

  // The command panel's questions; the commandable object answers from its script.
  virtual void CollectCommands(CCommandEntryList* list) { (void)list; }
  virtual i32 IsCommandAvailable(i32 command) { (void)command; return 0; }
  virtual i32 GetCommandTexts(i32 command, CNarrowString* name, CNarrowString* text,
                              i32* value) {
    (void)command, (void)name, (void)text, (void)value;
    return 0;
  }

  // Non-virtual operations.
  // Called at the end of every load of the parameter database (RegisterExperienceTableRefill).
  static void LoadExperienceTable();
  // True when the hit points are at the maximum afterwards.
  bool AddHitPoints(i32 amount);
  void SetLightsMode(u8 mode);
  u8 GetLightsMode() const { return lightsMode; }
  void UpdateAutoLights();
  // The tick of buildings: no pending order, lights whatever the crew.
  i32 TickReduced(u32 tickFlags);
  COwnedObject* GetPlatoon() const { return platoon; }
  void AbandonToNeutral();
  void TakeOverBy(CObjectOwner* newPlayer);
  void Repaint(u8 newColour);
  void SetExperienceLevel(i32 level);
  void SetLastAttacker(CGeneric* object) { lastAttacker.Reset(object); }
  void StampAttacked();
  void StampWork();
  // Adds amount hit points, never past the maximum.
  void Repair(i32 amount);
  CGeneric* GetRecentAttacker(i32 ticks);
  void CreditHit(i32 mountIndex, CGeneric* victim, i32 victimPlayer, i32 damageResult);
  void NotifyUnderAttack();
  void PlayTalkEventAt(i32 event, const CMapPos& at, i32 argument);
  void ReportLowMaterials();
  CRefCounted* GetVoiceSource(i32 kind);
  void MarkShotReveal(u16 mask, u16 duration);
  i32 GetCrewRecordId(i32 seat) const;
  bool IsInsideWorld(i32 x, i32 y, i32 level);
  // Whether the record belongs to an object group of the owner's race.
  bool IsRecordOfOwnRace(i32 recordId);
  // Mesh point 0 for the object's direction (else the top of the mesh), raised by the first
  // weapon's height; where supply and tool units work on the object.
  void GetAttachPointPosition(CMapPos* out, u8* direction);
  u16 GetAttachPointHeight();
  CGeneric* FindNearestOwnBuilding(i32 kind);
  CGeneric* FindNearestOwnDockBuilding(i32 kind);
  CObjectHuman* GetCrewHuman(i32 seat);
  // The human serving the weapon of a mount index, or null.
  CObjectHuman* GetWeaponGunner(i32 mountIndex);
  // Builds the crew bits from the record's seats and weapons.
  void InitCrewFlags();
  void CreateCrew();

  // Weapon slots and crew seats: mounts, seating, the crew queries, boarding and exiting.
  u32 GetSeatEntry(i32 seat) const;
  // 0 takes no part, 1 driver, 2 and 3 gunners, 4..19 weapon crews, 20 and 21 passengers.
  u32 GetSeatKind(i32 seat) const { return GetSeatEntry(seat) >> 16; }
  // A human put into seat: its parts (with flag), no placement, the seat's kind as state.
  void SeatHuman(CObjectHuman* human, i32 seat, i32 flag);
  // A living human into seat (-1: the first empty one) of this object, a squad taking it.
  i32 BoardCrewMember(CObjectHuman* human, i32 seat);
  // 2w for weapon slot w, 2w + 1 for the part mounted on it, -2 - s for seat s, -1 none.
  i32 FindMountIndex(const CGeneric* object);
  CGeneric* GetMountedPart(i32 mountIndex);
  void GetMountFiringPoint(i32 mountIndex, CMapPos* position, CByte3* turn);
  bool IsManned() const {
    return (crewFlags & (kCrewSeatsDefined | kCrewPresent)) == (kCrewSeatsDefined | kCrewPresent);
  }
  i32 FindFreeCrewSeat();
  CObjectHuman* FindMarkedHuman();
  i32 GetIconIndex();
  // Living crew by record id, in the count map's order.
  CCrewCensus GetMostAndLeastCommonCrew(bool onlyPassengers);
  void RemoveWeaponEffects();
  // Thins the crew to the percentage, from the last seat; the empty object goes neutral.
  void SetCrewPercent(i32 percent);
  bool CanBeBoardedBy(const CObjectOwner* boarding);
  bool CanSquadBoard(COwnedObject* squad);
  i32 CountBoardableMembers(COwnedObject* squad);
  bool CanMemberBoard(COwnedObject* squad, CObjectHuman* human);
  // The free seat the human fits with the highest priority, -1 when none.
  i32 ChooseSeatFor(CObjectHuman* human);
  bool BoardFromSquad(COwnedObject* squad, CObjectHuman* human);
  // 0 when a group of crew left, -1 otherwise.
  i32 ExitCrew(i32 merge);
  bool ExitCrewMember(CGeneric** out, CGeneric* exclusion, i32 merge);
  COwnedObject* FindSquadNearby(i32 recordId, u16 playerMask);
  // What the classes that have them answer: a transport's cargo, a squad taking the crew
  // that leaves a vehicle, a mine layer's mines.
  virtual CObjectHuman* FindMarkedCargoHuman() { return nullptr; }
  // Squads: take humans of a vehicle, building or squad standing on from (kind -1 any, count
  // negative all, only posture 21 with flaggedOnly, only seat unless -1), answering how many.
  virtual i32 TakeMembersFrom(COwnedObject* source, const CMapPos& from, const CMapPos& to,
                              i32 kind, i32 count, i32 flaggedOnly, i32 seat, i32 walk) {
    (void)source, (void)from, (void)to, (void)kind, (void)count, (void)flaggedOnly, (void)seat,
        (void)walk;
    return 0;
  }
  // Squads: one human that got out of source joins; 0 when it is dead or no seat is free.
  // Other holders just seat it.
  virtual i32 AddLeavingHuman(CGeneric* source, CObjectHuman* human) {
    (void)source;
    return BoardCrewMember(human, -1);
  }
  // A dropped object that has landed: what came out of it to join the others of its drop.
  virtual CGeneric* FindEmergedObject() { return nullptr; }
  // A squad that merged into another: the squad that took its members in, else null.
  virtual CGeneric* GetAbsorbingSquad() { return nullptr; }
  // A building and the deployable unit it travels as are forms of one thing, which the
  // selection follows from one into the other. A building whose record makes it a packed or
  // deployed form (building kind 7) holds the building proper.
  virtual bool IsDeployedForm() { return false; }
  // A deployed form's building proper, a deployable unit's building (or the form holding it);
  // null for everything else.
  virtual CGeneric* GetFormLink() { return nullptr; }
  // The unit record a building packs into (a deployed form: the one of its building proper);
  // -1 for none.
  virtual i32 GetMobileFormRecord() { return -1; }
  // A squad of more than one member can split; nothing else can.
  virtual bool CanBeDivided() { return false; }
  virtual u32 GetMineCount() { return 0; }
  virtual void AddMines(i32 type, i32 amount, i32 add) { (void)type, (void)amount, (void)add; }

  // Ammunition, supply and firepower over the weapons, their mounted parts and the gunners.
  // visit(part) in supply order; true once visit is.
  template <class Visit>
  bool VisitAmmoParts(Visit visit) {
    return ForEachAmmoPart([&](CObjectWeapon& part, AmmoPartKind) { return visit(part); });
  }
  bool UsesSupply();
  bool HasArmedWeapon();
  bool HasWeaponKind9();
  bool RegenerateAmmo(bool force);
  // Passes the flag to the weapons of the four slots and the humans of the nine seats.
  void SetUnlimitedAmmo(i32 flag);
  bool InitAmmoPercent(i32 percent);
  bool RefillSupplyWeapons();
  bool RefillOtherWeapons();

  // Owner and platoon, both uncounted.
  CObjectOwner* player = nullptr;
  COwnedObject* platoon = nullptr;
  CRefPtr<CGeneric> weapons[kWeaponSlots];
  CRefPtr<CGeneric> crew[kCrewSeats];
  CRefPtr<CRefCounted> talkPack;
  u8 colour = 0xFF;
  // The player whose unit count holds the object, or who placed the building; -1 none.
  i8 originPlayer = -1;
  i8 abandonedBy = -1;
  i8 capturedFrom = -1;
  // Fetches of the object by a transport that failed; not saved, a fetch starts anew.
  u32 failedDeliveries = 0;
  u16 crewExperience = 0;
  u8 experienceLevel = 0;
  u16 previousVisibleMask = 0;
  u16 hiddenFromMask = 0;
  u16 previousHiddenFromMask = 0;
  u16 exposedToMask = 0;
  u16 previousExposedToMask = 0;
  u32 lastShotTick = 0;
  u16 shotRevealDuration = 0;
  u16 shotRevealMask = 0;
  u8 armedFlags = 0;
  u8 crewCount = 0;
  u8 crewCapacity = 0;
  u32 crewFlags = 0;
  u16 statusFlags = 0;
  u16 statusValues = 0;
  // 1 automatic by the time of day, 0 off.
  u8 lightsMode = 1;
  CRefPtr<CGeneric> lastAttacker;
  u32 attackedTick = 0;
  u32 workTick = 0;
  CRefPtr<COrder> pendingOrder;
  u32 queueFlags = 0;
  CObjectRefArray orderQueue;
  // -1 none, -2 waiting for the command that ran when quick recording began.
  i32 queueIndex = kQueueNone;
  u8 groupNumber = 0xFF;
  // High half the mount index of the highest firing point, low half its height.
  u32 mainFiringPoint = 0xFFFFFFFF;
  // Set by scripts; a unit with it steps at day speed at any hour. Not part of the stream form.
  u8 controlFlag = 0;

  // The longest fire range (1/256 cell) of a weapon whose manned bit is set: what a squad in
  // the open fears. Kept by crew and weapon changes and rebuilt on load, so not part of the
  // stream form.
  u16 mannedWeaponRange = 0;
  void UpdateMannedWeaponRange();
  bool HasMannedWeapon() const;

 protected:
  // The cell a leaving crew stands on: the mesh's exit point, else in front of a building.
  bool FindExitCell(CGeneric* exclusion, CMapPos* out);
  i32 GetMiniMapColour() override { return GetColour(); }
  // Buildings mark their footprint, units their cell; other owned objects have no mark.
  virtual void UpdateMiniMapMark(i32 event) { (void)event; }

 private:
  // Order queue.
  void ClearOrderQueue();
  void SetPendingOrder(COrder* order);
  bool QueueOrder(COrder* order, i32 merge);
  void ControlQueue(u16 command);
  i32 ReceiveUnitOrder(COrder* order, i32 merge);
  // Ownership.
  void RefreshMiniMapMarkForLocalViewer();
  bool MayBeAbandoned();
  void TakeVoicePack();
  // Damage and experience.
  void RaiseAlert();
  bool ExposesCrewBySide(const CMapPos& at, const CByte3& shot, i32& side);
  i32 HurtCrewAfterHull(i32 hull, bool exposed, i32 side, i32 crewDamage, i32 ignoreArmour);
  CObjectHuman* FindShooterHuman(i32 mountIndex);
  void RaiseExperienceLevel();
  bool PrepareVoice(i32 kind, CRefCounted** source, i32* damaged);
  // Seats and boarding.
  bool IsOpenForBoarding(const CObjectOwner* boarding);
  bool HumanFitsSeat(CObjectHuman* human, i32 seat);
  void AbandonWhenUncrewed();
  static void RemoveEffectsOf(CGeneric* part);

  // Ammunition.
  enum class AmmoPartKind { kWeapon, kMounted, kGunner };
  enum class RefillFilter { kAll, kSupplyUsing, kOther };
  // Visits the weapons with their mounted parts, then the gunners; true once visit is.
  template <class Visit>
  bool ForEachAmmoPart(Visit visit) {
    for (i32 w = 0; w < kWeaponSlots; ++w) {
      CObjectWeapon* weapon = AsWeapon(GetWeapon(w));
      if (!weapon) continue;
      if (visit(*weapon, AmmoPartKind::kWeapon)) return true;
      if (CObjectWeapon* mounted = AsWeapon(weapon->GetWeapon(0)))
        if (visit(*mounted, AmmoPartKind::kMounted)) return true;
    }
    if (!(crewFlags & kCrewGunnerSeated)) return false;
    for (i32 s = 0; s < kCrewSeats; ++s) {
      CObjectHuman* human = GetCrewHuman(s);
      if (human && human->IsState2Or3() && visit(*human, AmmoPartKind::kGunner)) return true;
    }
    return false;
  }
  bool IsMiner() const;
  bool HasFittedWeapon();
  i32 AmmoRecordOf(CObjectWeapon& part);
  u16 SumAmmo(bool maximum);
  bool RefillMines(bool force);
  bool RefillParts(RefillFilter filter, bool force);
  i32 SumFirepower(i32 (CObjectWeapon::*rating)());
};

// Visits each weapon, then each crew member, in slot and seat order.
template <class Visit>
void ForEachPartOf(COwnedObject& object, Visit visit) {
  for (CRefPtr<CGeneric>& weapon : object.weapons)
    if (weapon) visit(*weapon);
  for (CRefPtr<CGeneric>& member : object.crew)
    if (member) visit(*member);
}

// Record helpers on a record's values.
i32 GetRecordWeaponId(const u32* record, i32 slot);
i32 GetRecordCrewId(const u32* record, i32 seat);
i32 GetRecordLinkedId(const u32* record, i32 i);
i32 CountRecordCrewSeats(const u32* record);
bool RecordValuesHavePlainWeapon(const u32* record);
bool RecordHasPlainWeapon(i32 recordId);
i32 GetAverageArmour(const u32* record);
inline bool IsWeaponIndex(i32 i) { return i >= 0 && i < kWeaponSlots; }
// The crew a record's seats hold at the percentage (the editor's count); -1 without seats.
i32 CountCrewForPercent(i32 recordId, i32 percent);

// The owned object behind a generic one, or null.
COwnedObject* AsOwnedObject(CGeneric* object);
