// CBuilding: the owned object that stands on the cell grid by its footprint and works for its
// player by its kind (depot, spy centre, money source and store, strike building, gate, frame).
// Its stream form, placement and levelling, placement test, tick, orders, supply requests,
// limit charge and stored money. Frames, entrances, commands, gates and joins live in the
// building_*.cpp files named after them.
#pragma once

#include "buildings/building_supply_requests.h"
#include "core/base_objects.h"
#include "gamedata/class_ids.h"
#include "gamedata/record_values.h"
#include "objects/owned_object.h"
#include "platform/types.h"

class CAttachedEffect;
class CPlayer;
struct CSupplyRouteEntry;
struct CSupplyWalkCache;
class CTargetCommandTable;

enum BuildingKind : u32 {
  kBuildingOrdinary = 0,
  kBuildingSupplyDepot = 1,
  kBuildingSpyCentre = 2,
  kBuildingMoneySource = 3,
  kBuildingMoneyStore = 4,
  kBuildingStrike = 5,
  kBuildingGate = 6,
  kBuildingFrame = 7,
  kBuildingInFrame = 8,
};
inline constexpr u32 kBuildingKindSupply = kBuildingSupplyDepot;
// A building of this kind is placed even where the setup skips the players' objects.
inline constexpr u32 kBuildingKindAlwaysPlaced = kBuildingMoneySource;

// Record words the building reads.
inline constexpr i32 kValueBuildingKind = 86;
inline constexpr i32 kValueBuildingFlags = 88;
inline constexpr i32 kValueMobileForm = 90;
inline constexpr i32 kValueDismantleFrame = 92;
inline constexpr i32 kValuePackFrame = 94;
inline constexpr i32 kValueCrate = 96;
inline constexpr i32 kValueConnectionMask = 97;
inline constexpr i32 kValueBuildingAttachedEffect = 99;
inline constexpr i32 kValueServiceRadius = 100;
inline constexpr i32 kValueServiceWait = 101;
inline constexpr i32 kValueDustEffect = 103;
inline constexpr i32 kValueJoinGroup = 105;
inline constexpr i32 kValueMaxStore = 106;
inline constexpr i32 kValueMoneyTotal = 107;
inline constexpr i32 kValueMoneyInterval = 108;
inline constexpr i32 kValueMoneyAmount = 109;
inline constexpr i32 kValueRequiredBuilding = 111;
inline constexpr i32 kValueSecondRequiredBuilding = 113;
inline constexpr i32 kValueChargeTime = 114;
inline constexpr i32 kValueActionPrice = 115;
inline constexpr i32 kValueStrikeRange = 116;
inline constexpr i32 kValueStrikePayload = 118;
inline constexpr i32 kValueStrikeCarrier = 120;
inline constexpr i32 kValueStrikeCount = 121;
inline constexpr i32 kValueReadyTalkEvent = 125;
inline constexpr i32 kValueStrikeTalkEvent = 126;

// Bits of record word 88.
inline constexpr u32 kBuildingOnLayer0 = 1u << 4;
inline constexpr u32 kBuildingOnLayer1 = 1u << 5;
inline constexpr u32 kBuildingSecondLimit = 1u << 8;
inline constexpr u32 kBuildingLimitBits = 3u << 8;
inline constexpr u32 kBuildingCannotBeSold = 1u << 12;
inline constexpr u32 kBuildingKeepsSurface = 1u << 13;
inline constexpr u32 kBuildingNoLevelling = 1u << 14;

// removalMode bits.
inline constexpr u8 kRemovalSelfDestruct = 1u << 0;
inline constexpr u8 kRemovalUnused1 = 1u << 1;
inline constexpr u8 kRemovalCollapsing = 1u << 2;
inline constexpr u8 kRemovalSelling = 1u << 3;
inline constexpr u8 kRemovalDismantled = 1u << 4;
inline constexpr u8 kRemovalPacking = 1u << 5;
// The bits that stop the normal tick.
inline constexpr u8 kRemovalRunning = 0xCF;

// playerLinks bits.
inline constexpr u8 kLinkListed = 1u << 0;
inline constexpr u8 kLinkWorking = 1u << 1;

// Gate states and modes.
inline constexpr i32 kGateOpen = 17;
inline constexpr i32 kGateClosing = 18;
inline constexpr i32 kGateClosed = 19;
inline constexpr i32 kGateOpening = 20;
inline constexpr u8 kGateAutomatic = 0;
inline constexpr u8 kGateHeldOpen = 1;
inline constexpr u8 kGateHeldClosed = 2;
// Frame states and jobs (buildTicks above 0 builds over that many ticks).
inline constexpr i32 kFrameWaiting = 6;
inline constexpr i32 kFrameOpening = 7;
// A frame's flag byte bit: its root is opening.
inline constexpr u8 kFrameRootOpening = 1u << 1;
inline constexpr i32 kFrameDismantling = 8;
inline constexpr i32 kFrameBuilding = 9;
inline constexpr i32 kFramePacking = 10;
inline constexpr i32 kFrameHandingOver = 11;
inline constexpr i32 kFrameClosing = 12;
inline constexpr i32 kFrameAwaitingCarrier = 13;
inline constexpr i32 kFrameJobUnpack = 0;
inline constexpr i32 kFrameJobDismantle = -1;
inline constexpr i32 kFrameJobPack = -2;
// Passage states: a unit is led out through the passage; the door closes behind it.
inline constexpr i32 kPassageLeadingOut = 3;
inline constexpr i32 kPassageDoorClosing = 5;
// Strike building states.
inline constexpr i32 kStrikeCharging = 14;
inline constexpr i32 kStrikeReady = 15;
inline constexpr i32 kStrikeFiring = 16;

inline constexpr u16 kNoCountdown = 0x7FFF;
inline constexpr u8 kVisibilityInterval = 30;
inline constexpr u32 kFlagTextsChanged = 1u << 7;
inline constexpr u32 kFlagCommandsChanged = 1u << 8;
inline constexpr i32 kDockMeshPoint = 58;
inline constexpr i32 kFirstEntranceMeshPoint = 34;
inline constexpr i32 kFirstAttachedEffectPoint = 46;
inline constexpr i32 kMarkBuilding = 4;
inline constexpr i32 kPlaceAllowed = 3;
inline constexpr i32 kJoinAfterPlacement = 2;

// Entrance cell offsets: four per quarter turn, relative to the anchor cell.
inline constexpr i32 kEntranceOffsets = 16;
inline constexpr i16 kEntranceNotComputed = i16(-0x8000);
inline constexpr i16 kUndefinedEntrance = 0x7FFF;
inline constexpr i32 kFirstGateMeshPoint = 42;
inline constexpr i32 kMaxGateCells = 4;
inline constexpr u32 kEntranceCacheBuckets = 199;

class CBuilding : public COwnedObject {
 public:
  using KindStep = i32 (CBuilding::*)();

  CBuilding();
  ~CBuilding() override;

  // Replaced operations of the owned object.
  u32 GetClassId() const override { return kClassBuilding; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 id) override;
  void CreateParts(i32 flag) override;
  i32 PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 flags) override;
  void ReleaseLinks(i32 reason) override;
  void ReleaseLinksToWorld(CLevel* world) override;
  void Remove(i32 reason, CObjectOwner* killer) override;
  i32 Tick(u32 tickFlags) override;
  // The fill level: stored money of money sources and stores.
  u16 GetExtraValue() override { return GetStoredAmount(); }
  u16 GetMaxExtraValue() override { return GetStoredAmountMax(); }
  void NotifyDestroyed(i32 report, CObjectOwner* killer) override;
  void Destroy(i32 reason, CObjectOwner* killer) override;
  void RegisterSlot() override;
  void MarkFootprintCells(i32 on) override;
  bool OccupiesCell(i32 x, i32 y, i32 level) override;
  void UpdateVisibility(i32 force) override;
  void MarkSeenBy(u16 mask) override;
  void AddVisibleTo(u16 mask) override;
  void MarkCells(u32 mark, i32 x, i32 y, i32 level, i32 direction) override;
  i32 IsStructure() override { return 1; }
  i32 RequestSupply() override;
  i32 BeginOrder(COrder* order) override;
  void ChangePlayer(CObjectOwner* newPlayer, i32 mode) override;
  i32 UpdateCrewFlags() override;
  i32 IsCommandAvailable(i32 command) override;
  i32 GetBuildingScriptValue() override { return i32(kind); }
  bool IsDeployedForm() override { return GetRecordKind() == kBuildingFrame; }
  CGeneric* GetFormLink() override { return IsDeployedForm() ? contained.Get() : nullptr; }
  i32 GetMobileFormRecord() override;
  // A frame starts building the object at cell (x, y, layer), levelling the ground or not.
  virtual void StartConstruction(CGeneric* object, const CMapPos& cell, u8 direction,
                                 i32 levelling);

  // Kind and lifecycle.
  void SetKind(u32 newKind);
  void ResetKindState();
  bool IsConstructionFrame() const { return kind == kBuildingFrame; }
  bool IsCollapsing() const { return (removalMode & kRemovalCollapsing) != 0; }
  u32 GetRecordKind() const { return RecordValue(*this, kValueBuildingKind); }
  u32 GetBuildingKind() const { return GetRecordKind(); }
  void RequestSupplyIfNeeded();
  void RefreshLinks();
  i32 GetStandingHeight();
  void ShowAttachedEffects(u16 mask);
  // Player registration: list, number and working count.
  void RegisterWithPlayer(i32 reason);
  void UnregisterFromPlayer(i32 reason, CObjectOwner* argument);
  void HandRequestsToPlayer();

  // Placement on the terrain.
  void PlaceOrdinary(i32 x, i32 y, i32 layer, u8 direction, i32 activate);
  void PlaceFrame(i32 x, i32 y, i32 layer, u8 direction);
  void Activate();
  void RefreshMiniMapCells(i32 on);
  void ClearCellEdges();
  void SpawnFootprintDust(i32 x, i32 y, i32 layer, u8 direction);
  void SpawnEdgeDust(i32 x, i32 y, i32 layer, u8 direction);
  void SpawnDustAt(i32 x, i32 y, i32 layer, i32 side, i32 recordId);
  void SpawnDustEffect(i32 recordId, const CMapPos& at, u8 angle);
  // guess, or the slope scan's level, or the shore altitude under the footprint.
  i32 LevelTarget(i32 x, i32 y, const CCellRect& rect, i32 guess);
  // H[i] for footprint cell (c, r) facing direction.
  u16 GetCellHeightAt(i32 c, i32 r, u8 direction) const;

  // Placement test and footprint masks.
  i32 CanPlaceAt(const CMapPos& position, i32 rotation, i32 ignoreOccupied, i32 forPlayerView);
  i32 CanPlaceAtEx(const CMapPos& position, i32 rotation, i32 ignoreOccupied, i32 forPlayerView,
                   i32 matchEnabled, const CMapPos& matchPosition);
  i32 GetShoreAltitude(i32 x, i32 y, i32 layer, u8 direction, i32& found, i32& height);
  static bool IsShoreCell(i32 x, i32 y, i32 layer);
  static bool IsNearDepotDock(i32 x, i32 y, i32 layer, const CCellRect& world);
  bool IsDepotDockCell(i32 x, i32 y, i32 layer);
  void GetFootprintMask(i32 x, i32 y, u8 direction, u64& mask, u64& cornerBit, i32& anchorX,
                        i32& anchorY);
  static bool FootprintsOverlap(i32 x1, i32 y1, i32 layer1, u64 mask1, u64 cornerBit1,
                                i32 anchorX1, i32 anchorY1, i32 x2, i32 y2, i32 layer2,
                                u64 mask2, u64 cornerBit2, i32 anchorX2, i32 anchorY2);

  // Tick, switching and orders.
  void SetActive(i32 on);
  i32 TickRemoval(u32 tickFlags);
  void SinkAndShake();
  void MarkRemainsCells();
  void SelfDestruct();
  // Orders 260 and 261: a second order cancels; each cancels the other.
  void StartCountdown(u8 bit);
  void ToggleCountdown(u8 bit);
  i32 RunSpecialAction(const COrder& order, bool tellComputer);
  // aim(weapon) for each weapon, mounted weapon and fighting crew human.
  template <class Aim>
  void AimWeapons(Aim aim);
  void FillTargetCommands(CTargetCommandTable& table);
  void FillCursorKinds(CTargetCommandTable& table) override { FillTargetCommands(table); }

  // Work steps of the kinds.
  i32 WorkNone() { return 1; }
  i32 WorkIdle() { return 0; }
  i32 WorkSupplyDepot();
  i32 WorkMoneySource();
  i32 WorkStrikeBuilding();
  i32 WorkGate();
  i32 WorkFrame();

  // Construction frames and crates (building_frames.cpp).
  // 1 when the object was handed over or the build time is used up.
  i32 BuildStep();
  // A carried building set down without a frame.
  void PlaceDelivered(i32 x, i32 y, i32 layer, u8 direction);
  // A crate takes an object to unpack later at no cost.
  void SetContained(CGeneric* object);
  // A carried crate set down at a cell; extra is not read.
  void UnpackAt(i32 x, i32 y, i32 layer, u8 direction, i32 extra);
  void StartUnpacking(CGeneric* object, i32 x, i32 y, i32 layer, u8 direction, i32 extra);

  // Supply requests.
  i32 AddSupplyRequest(CGeneric* requester, i32 time, i32 priority);
  bool HasSupplyRequest(const CGeneric* object) const;
  bool HasServableNeeds(CGeneric* requester);
  void RecheckWaitingRequests();
  void PruneSupplyRequests();
  i32 UpdateRequestsInRange();
  i32 SupplyInPlace(CGeneric* requester);
  // The building player's ammunition for the part now; -1 when it cannot supply it.
  i32 AmmoRecordFor(CObjectWeapon& part);
  // The same for the ammunition type a part's record names.
  i32 AmmoRecordOfType(i32 type);
  // Delivery planning of the supply units (building_supply_dispatch.cpp). PlanDelivery fills
  // the delivery within the capacity and money: 0 nothing can be delivered now, 1 nothing is
  // needed, 2 part of the needs, 3 every open need.
  i32 PlanDelivery(CSupplyRequest& request, i32 capacity, i32 money, CSupplyRouteEntry& delivery,
                   i32& load, i32& cost);
  // The same within a walk over the requests, which reads each record once.
  i32 PlanDelivery(CSupplyRequest& request, i32 capacity, i32 money, CSupplyRouteEntry& delivery,
                   i32& load, i32& cost, CSupplyWalkCache& records);
  // Index -1 plans a fresh trip over every request and starts it; an index plans that one
  // request into the unit's present trip, past its capacity.
  void AssignRequestsToSupplyUnit(CGeneric* unit, i32 index);
  // 1 and the first request the unit could serve now with its full capacity; 0 and -1.
  i32 FindServableRequest(CGeneric* unit, i32& index);
  // The nearest driven supply unit that answers event 10 or is already coming here, unless it
  // is over 25 cells farther than the nearest driven one; null.
  CGeneric* ChooseSupplyUnit();
  // The supply unit on a trip whose current target is nearest the requester, within 0xBFF.
  CGeneric* FindTravellingSupplyUnit(CGeneric* requester);
  // Gives back price x count of the record; the amount the player stored.
  i32 RefundSupplies(i32 recordId, i32 count);

  // Entrances, exits, passage and dock point.
  // The 16 offsets of the record, computing the direction's quarter when it is missing.
  void GetEntranceCells(i32 id, u8 direction, i16 out[kEntranceOffsets][2]);
  void GetDockPoint(CMapPos* out, u8* direction);
  void FindFreeDockCell(CMapPos* out);
  // A supply building refills the unit standing on it.
  virtual void ServeUnit(COwnedObject& unit) { unit.RegenerateAmmo(true); }
  // 1 while squads standing on the exit cell were sent aside; 0 when the cell is clear or
  // none can be found; -1 for an exit the building does not have (only 0 and 1).
  using COwnedObject::MakeRoomAtExit;
  i32 MakeRoomAtExit(i32 exit);

  // Entrance and exit points and the passage out (building_passage.cpp). A point whose mesh
  // slot is undefined is the building's position.
  void GetEntrancePoint(i32 i, CMapPos* out);
  void GetExitPoint(i32 i, CMapPos* out);
  void GetTopPoint(CMapPos* out) const { *out = topPoint; }
  // The root's top query answers the top point, and weapons aim there as they aim at a unit's
  // top: a gun raised over its hull can dip to a building beside it.
  CMapPos* GetPositionInto(CMapPos* out) override {
    *out = topPoint;
    return out;
  }
  u8 GetHitPoint(const CMapPos&, CMapPos* out) override {
    GetPositionInto(out);
    return 0;
  }
  void GetPositionForSide(u8, CMapPos* out) override { GetPositionInto(out); }
  void GetOrderPoint(CMapPos* out) const { *out = orderPoint; }
  // The nearest entrance whose cell a unit can use, else the nearest defined one; its index.
  i32 FindEntrance(const CMapPos& from, CMapPos* out);
  // The nearest of the four exit points, the first of equal distances; its index.
  i32 FindExit(const CMapPos& from, CMapPos* out);
  void GetPassageEntrance(CMapPos* out, u8* direction);
  void GetPassageExit(CMapPos* out, u8* direction);
  // While outgoingUnit is led out: the direction (0..7, north, east, south, west, then the
  // diagonals) of its next cell towards the passage exit; on the exit cell, a held marker
  // while the unit is held there, a done marker once it is released; -1 for any other unit.
  i32 GetPassageStep(CGeneric* unit);
  i32 GuideUnit(CGeneric* unit, i32 x, i32 y) override {
    (void)x, (void)y;
    return GetPassageStep(unit);
  }
  // The unit leaves for the order point, joining its player's units.
  void ReleaseOutgoingUnit(CGeneric* unit);
  // A unit left the map in front of the building: the passage ends without an order.
  void AcceptOutgoingUnit(CGeneric* unit);
  void MarkPassageCells();

  // Limits, stored money and crew.
  void TakeLimitCharge();
  void ReleaseLimitCharge();
  void SetStoredAmountPercent(i32 percent);
  u16 GetStoredAmount() const;
  u16 GetStoredAmountMax() const;
  // storedMoney x 100 / the record's maximum; 0 for kinds that store none.
  i32 GetStorePercent() const;
  i32 GetRecyclePercent();

  // Command list, special action, gates, mobile form (building_commands.cpp).
  // Mode 1 lets the kind-9 weapons of the slots and their mounted parts search targets, 0
  // holds their fire, -1 toggles from IsFiringAtWill.
  void SetAttackMode(i32 mode);
  // The first kind-9 weapon of the slots and mounted parts does not hold its fire.
  bool IsFiringAtWill();
  // The commands in the panel's order: captions, descriptions, icons and flag words.
  void BuildCommandList(CCommandEntryList* list);
  void CollectCommands(CCommandEntryList* list) override { BuildCommandList(list); }
  // Frames that unpack or dismantle, buildings inside frames and those taken down offer none.
  bool HasNoCommands() const;
  i32 GetActionCost();
  void LaunchSpecialAction(i32 x, i32 y, i32 layer);
  // The player's launch at the cell's centre, or 0 when the checks fail; the layer is not read.
  i32 FireSpecialAction(i32 x, i32 y, i32 layer);
  // The one building of its record that counts the shared charge.
  bool IsLeadStrikeBuilding();
  i32 GetActionRange() {
    return kind == kBuildingStrike ? i32(RecordValue(*this, kValueStrikeRange)) : 0;
  }
  // What the strike tab and the computer players read.
  bool IsStateReady() const { return state == u32(kStrikeReady); }
  u32 GetState() const { return state; }
  i32 GetTimer() const { return timer; }
  i32 GetChargeTicks() const { return i32(RecordValue(*this, kValueChargeTime)); }
  void UpdateGateNow();
  void SetGateCellsClosed(i32 closed, i32 immediate);
  // 19 an enemy is near a gate cell, 17 only friends are, -1 nobody.
  i32 ScanGateApproach();
  // No gate cell holds an object or a squad.
  bool AreGateCellsFree();
  // The gate cells from mesh slots 42..45 at the building's quarter: positions, or with
  // asCells 1 cells {x, y, layer}; the count 0..4.
  i32 GetGateCells(CMapPos out[kMaxGateCells], i32 asCells);
  // The same for this record's gate not yet placed, at the centre of cell (x, y): its base on
  // layer 0 the higher of the standing height and the terrain, 0x800 on the other layer.
  i32 GetGateCellsAt(i32 x, i32 y, i32 layer, u8 direction, CMapPos out[kMaxGateCells],
                     i32 asCells);
  // The cells in front of this record's building placed at (x, y) with the angle, the ones the
  // placement cursor marks: a gate's are its gate cells; other kinds have none here.
  i32 GetFrontCells(i32 x, i32 y, i32 layer, u8 angle, CMapPos out[kMaxGateCells], i32 asCells);
  void FinishSale();
  void PackToMobile();
  // Every weapon, mounted part and fighting crew human ceases fire and is put at rest.
  void StopWeapons();
  // A frame the mobile unit prepares takes the building to unpack for free.
  void SetUnpackTarget(CGeneric* building);
  // A transport loads the building: it leaves the map (a frame remembers its object's price).
  void RemoveForLoading();
  // The mobile unit takes the building's place (or the packing frame's at its end); a unit
  // that cannot be made leaves everything standing.
  void CreateMobileUnit();
  // The mobile unit unpacks at its cell: into this building at once, or through this frame.
  void UnpackFromUnit(i32 x, i32 y, i32 layer, u8 direction, COwnedObject& unit);
  void StartUnpackFromUnit(i32 x, i32 y, i32 layer, u8 direction, COwnedObject& unit);
  // Animation tracks 1..3: the frame (the building's own counter) and the mesh's frame count,
  // 0 counting as 1.
  u16& TrackFrame(i32 track) { return extraValues[track - 1]; }
  i32 TrackFrameCount(i32 track);

  // Joins with neighbouring buildings and the edge pieces under them (building_walls.cpp).
  void UpdateConnections(i32 immediate);
  void SetJoin(i32 front, i32 joined, i32 immediate);
  void StepJoinAnimations();
  void UpdateEdgePassives();
  bool IsEndCell(i32 x, i32 y, i32 layer);
  void ClearEdgesUnderFootprint(i32 x, i32 y, i32 layer, u8 direction);

  KindStep kindStep = &CBuilding::WorkNone;
  i32 typeNumber = -1;
  u32 kind = kBuildingOrdinary;
  // The owner's computer player numbers its buildings: slot << 16 plus a number, 0 for none.
  // Not saved (only the numbering reads it), and so left out of state hashes.
  u32 constructionTag = 0;
  CMapPos topPoint;
  u32 enabled = 1;
  u32 active = 0;
  u8 removalMode = 0;
  u16 countdown = kNoCountdown;
  CRefPtr<CAttachedEffect> attachedEffects[2];
  u32 hasAttachedEffects = 0;
  u16 effectsVisibleMask = 0;
  u8 visibilityTimer = kVisibilityInterval;
  u32 state = 0;
  u32 terrainChanged = 0;
  u32 clearExit[2] = {};
  i32 timer = 0;
  u8 playerLinks = 0;
  CRefPtr<CGeneric> outgoingUnit;
  CMapPos orderPoint;
  i32 paymentTimer = 0;
  u32 waitingForMoney = 0;
  i32 instalment = 0;
  i32 paid = 0;
  i32 totalCost = 0;
  CRefPtr<CGeneric> contained;
  CMapPos targetCell;
  u32 targetDirection = 0;
  u32 levellingPending = 0;
  CInt4 levelRect;
  i32 buildTicks = 0;
  i32 groundLevel = 0;
  i32 levelStep = 0;
  u32 depotValue = 0;
  CSupplyRequestList primaryRequests;
  CSupplyRequestList secondaryRequests;
  u8 gateMode = 0;
  u32 limitCharge = 0;
  u8 animationFlags = 0;
  i32 storedMoney = 0;
  i32 moneyProduced = 0;
  CMapPos strikeTarget;
  u32 ownerChangeMark = 0;

 protected:
  void UpdateMiniMapMark(i32 event) override;

 private:
  // f(building) for every other live building of this record in the player's list.
  template <class F>
  void ForEachSister(F visit);
  void OpenFrameStep();
  void CloseFrameStep();
  void FinishDismantling();
  // A placed contained object leaves the map, its selection passing to the frame.
  void TakeDownContained();
  // Pays the amount, or all the money there is: false when it fell short.
  bool PayInstalment(i32 amount);
  void LevelGroundStep();
  void HandOver();
  // A frame of the record takes this building for the job; false when none can be made.
  bool StartRemovalFrame(i32 frameRecord, i32 job, u8 removalBit);
  void StopWork();
  // Mask, scaled hit points and light byte of this building go to what replaces it.
  void PassLooksTo(CMapObject& successor);
  void StandAtCell(i32 x, i32 y, i32 layer, u8 direction);
  CMeshPoint MeshPointAt(i32 slot, u8 direction);
  void PointOfSlot(i32 slot, CMapPos* out);
  // A mesh slot as a cell centre, with the building's direction rounded to eighths.
  void GetPassagePoint(i32 slot, CMapPos* out, u8* direction);
  // Command 264 + p for each computer player p that is no friend and not spied on yet.
  void OfferSpying(CCommandEntryList& list, CPlayer& owner);
};

// part / whole of maximum, computed wide: a scaled hit point count.
u16 ScaleHitPoints(u16 maximum, u16 part, u16 whole);

// The entrance cells of every building record met so far, hashed (id >> 4) mod the buckets.
class CBuildingEntranceCache {
 public:
  static void InitBuckets(u32 count);
  static u32 GetBucketCount();
  // 1 and the 16 offsets when the record is cached, else 0.
  static i32 Find(i32 recordId, i16 out[kEntranceOffsets][2]);
  static void Store(i32 recordId, const i16 cells[kEntranceOffsets][2]);
  static void Clear();
};

// Fills the four offsets of the direction's quarter, the object's anchor thought at (128, 128).
void ComputeEntranceCells(CMapObject& object, u8 direction, i16 out[kEntranceOffsets][2]);
// The 16 offsets of the record, computing the direction's quarter when it is missing; passives
// find the cells beside their target points with it as buildings find their entrances.
void GetEntranceCellsOf(CMapObject& object, i32 id, u8 direction, i16 out[kEntranceOffsets][2]);
// The first qualifying cell of S (distance out along direction, clamped into rect) and the
// four rings around it; S when none qualifies.
void FindFreeCellNear(i32 x, i32 y, i32 layer, u8 direction, i32 distance, i32 movementClass,
                      const CCellRect& rect, CMapPos* out);
// Below 15 in the eighth rounds down, else up.
u8 RoundToEighth(u8 direction);

// The work step of a kind; kinds outside 0..8 work as ordinary buildings.
CBuilding::KindStep KindStepOf(u32 kind);

CBuilding* AsBuilding(CGeneric* object);
// A complete object of the record for the player if it is a building; anything else that the
// record makes is released again. Null when there is no building.
CBuilding* CreateBuildingFromRecord(i32 recordId, CObjectOwner* player);
// The building record a strike action needs: word 111 for index 0, 113 for 1; -1 none.
i32 GetRequiredBuildingRecord(i32 recordId, i32 index);
// Record word 7 of a record; 0 without one.
i32 RecordPrice(i32 recordId);
u32 RecordWord(i32 recordId, i32 word);
