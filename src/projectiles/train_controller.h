// CTrainController: what makes a map object a wagon of a train. Every wagon embeds one; it
// holds the couplings to its neighbours, the route, the movement state, the end cell that an
// end wagon occupies, the tunnel flag and the running effect, and it moves, marks, collides
// and takes its train off and back onto the map.
//
// Invariants: a coupled pair holds one counted reference in each direction; the engine of a
// running train moves every wagon behind it along the trail links of its heading; positions
// are worked in 32 bits and a value outside 0..65535 lies outside every level.
#pragma once

#include "core/base_objects.h"
#include "gamedata/cell_maps.h"
#include "objects/map_object.h"
#include "platform/types.h"

class CLevel;
class CNarrowString;
class CPassive;

// Movement states.
inline constexpr i32 kTrainIdle = 0;
inline constexpr i32 kTrainFollowing = 1;
inline constexpr i32 kTrainRunning = 2;
inline constexpr i32 kTrainBraking = 3;
inline constexpr i32 kTrainOffMap = 4;
inline constexpr i32 kTrainDerailed = 5;

// Route modes.
inline constexpr i32 kRouteNone = 0;
inline constexpr i32 kRouteToTarget = 1;
inline constexpr i32 kRouteShuttle = 2;
inline constexpr i32 kRouteLeaveOnce = 3;
inline constexpr i32 kRouteLeaveAlways = 4;

// The owner's flag-byte bit that a train sets while it runs, and the signal bit.
inline constexpr u8 kTrainMovingBit = 0x10;
inline constexpr u8 kTrainSignalBit = 0x01;
inline constexpr u32 kTrainSignalGap = 50;

// ScanTrackAhead's answers.
inline constexpr i32 kScanRailsEnd = 0;
inline constexpr i32 kScanLevelEdge = 1;
inline constexpr i32 kScanClear = 2;

struct CTrackScan {
  i32 result = kScanRailsEnd;
  i32 clear = 0;
  i32 occupied = 0;
};

class CTrainController : public CSerializable {
 public:
  CTrainController() = default;
  ~CTrainController() override;
  CTrainController(const CTrainController&) = delete;
  CTrainController& operator=(const CTrainController&) = delete;

  u32 GetClassId() const override { return 0; }
  // A link that is no wagon, an effect that is no attached effect, an owner that is not the
  // wagon itself or a state, heading or mode out of range: null or 0 and stream state 2.
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  // Construction and the level.
  void SetOwner(CMapObject* owner);
  i32 InitFromRecord(i32 recordId);
  void SetRouteParams(i32 mode, i32 param, i32 targetX, i32 targetY);
  void AutoStart();
  // "train <name> x, y, level, direction, mode, param, tx, ty" and, for a player's wagon,
  // ", player, crew", cells relative to (x0, y0).
  i32 WriteLevelLine(i32 x0, i32 y0, CNarrowString& out);
  void Register();

  // Placement, coupling and removal.
  i32 PlaceAtCell(i32 x, i32 y, i32 level, u8 direction) { return PlaceOnTrack(x, y, level, direction, true); }
  i32 PlaceOnTrack(i32 x, i32 y, i32 level, u8 direction, bool link);
  void LinkNeighbours();
  void SetNorthWestLink(CMapObject* wagon);
  void SetSouthEastLink(CMapObject* wagon);
  void BeginRemove(i32 reason, CRefPtr<CMapObject>& holderNW, CRefPtr<CMapObject>& holderSE);
  void FinishRemove(i32 reason, CMapObject* holderNW, CMapObject* holderSE);
  void ReleaseLinks(i32 reason);

  // Queries.
  i32 GetWagonLength();
  // Inclusive cell rectangle of the whole train from this wagon.
  CCellRect GetTrainRect();
  bool IsLocomotive() const;
  i32 GetMaxSpeed() const;
  u8 GetMiniMapCode() const;
  bool HasDriver() const;
  i32 FacingQuadrant() const;
  CMapObject* LeadLink() const;
  CMapObject* TrailLink() const;
  // The last wagon of the walk along the south-east link (else the north-west one).
  CMapObject* GetChainEnd();

  // Movement.
  bool CanStart();
  i32 Start(i32 tx, i32 ty, i32 mode, i32 param);
  i32 Stop();
  i32 Tick();
  void HaltTrain();
  void SetRunningEffect(bool on);
  bool IsMoving() const { return state == kTrainFollowing || state == kTrainRunning || state == kTrainBraking || state == kTrainDerailed; }

  // Track following.
  static CPassive* FindRailroadAt(i32 x, i32 y, i32 level, u8 direction);
  bool CheckRailsUnderFootprint(i32 x, i32 y, i32 level, u8 direction, bool any);
  CTrackScan ScanTrackAhead(i32 cells, i32 heading);
  CTrackScan ScanTrackAheadOfWagon(i32 cells, i32 heading);
  bool IsStepInsideLevel(i32 step);
  bool MoveTrain(i32 step);
  bool MoveWagon(i32 step);
  bool IsBelowGround(const CMapPos& at);
  bool TickDerailed();

  // Cells.
  void MarkCells(u32 kind, i32 x, i32 y, i32 level, i32 direction);
  void MarkTrackCell(bool mark, i32 x, i32 y, i32 level, i32 height);
  void UpdateEndCell();
  void ShowOnMiniMap(bool show);

  // Collisions.
  bool CollideAhead();
  bool CollideUnder();
  // Fine units, inclusive.
  CCellRect GetCrushRect();

  // Off the map.
  void LeaveMap();
  i32 TickOffMap(CLevel& level);
  i32 PlaceEnteringWagons(CLevel& level);

  CMapObject* owner = nullptr;  // the wagon embedding this controller; not counted
  u32 ownerIsPassive = 1;
  CRefPtr<CMapObject> linkNW;
  CRefPtr<CMapObject> linkSE;
  i32 anchorToEnd = 0;
  i32 routeMode = kRouteNone;
  i32 routeParam = 0;
  i32 targetX = -1;
  i32 targetY = -1;
  i32 returnX = -1;
  i32 returnY = -1;
  i32 state = kTrainIdle;
  i32 speed = 0;
  i32 heading = 0;
  i32 timer = 0;
  i32 endCellX = -1;
  i32 endCellY = -1;
  u32 inTunnel = 0;
  CRefPtr<CGeneric> runningEffect;
  u32 lastSignalTick = 0;

 private:
  void Transfer(class CTransfer& t);
  void ClearRoute();
  void Signal();
  void Brake();
  bool TickRunning();
  bool TickBraking();
  void HandOverShuttle();
  void ApplyEndCellRules(i32 oldFraction, i32 newFraction);
  void FreeEndCell();
  bool HandleHit(CMapObject* object, const CCellRect& crush, bool always);
  void Derail();
  u16 EndCellHeight() const;
  u16 CellHeight(i32 row, i32 column, i32 quadrant) const;
};

// The controller of a wagon of either train class; null for anything else.
CTrainController* TrainControllerOf(CGeneric* object);
bool IsTrainWagon(const CGeneric* object);
bool IsPassiveTrainObject(const CGeneric* object);
// Both links of a wagon, null for null or a non-wagon.
CMapObject* GetSouthEastLinkOf(CGeneric* object);
CMapObject* GetNorthWestLinkOf(CGeneric* object);
i32 GetMaxSpeedOf(CGeneric* object);
// Visits the wagons behind a wagon along the trail links of heading.
template <class F>
void ForEachTrailWagon(CMapObject* from, i32 heading, F&& visit) {
  CTrainController* c = TrainControllerOf(from);
  const bool southEast = heading == 0 || heading == 3;
  for (CMapObject* w = c ? (southEast ? c->linkSE.Get() : c->linkNW.Get()) : nullptr; w;) {
    CTrainController* wc = TrainControllerOf(w);
    if (!wc) return;
    CRefPtr<CMapObject> hold(w);
    if (!visit(*wc)) return;
    w = southEast ? wc->linkSE.Get() : wc->linkNW.Get();
  }
}
// Visits the wagons of the chain from a wagon (south-east first), the wagon itself excluded.
template <class F>
void ForEachChainWagon(CMapObject* from, F&& visit) {
  CTrainController* c = TrainControllerOf(from);
  if (!c) return;
  const bool southEast = c->linkSE.Get() != nullptr;
  for (CMapObject* w = southEast ? c->linkSE.Get() : c->linkNW.Get(); w;) {
    CTrainController* wc = TrainControllerOf(w);
    if (!wc) return;
    if (!visit(*wc)) return;
    w = southEast ? wc->linkSE.Get() : wc->linkNW.Get();
  }
}
// (dx, dy) of a heading quadrant.
inline constexpr i32 kHeadingDx[4] = {0, 1, 0, -1};
inline constexpr i32 kHeadingDy[4] = {-1, 0, 1, 0};
