// CBuildRobot: the construction unit. It holds one job at a time (a building, a wall, a
// trench, flat terrain, a road or a bridge); its script plans the job and moves it next to the
// work, then commands 20 (buildings) and 21 (the rest) run the work states 33-41: face the
// work, start animation, build step, work animation with a work tick, end animation.
// Invariants: buildKind is 0..7; segmentIndex is -1..count of workCells;
// pendingBuilding and workObject are buildings or passives; workEffects only while road or
// terrain work animates.
#pragma once

#include "core/base_objects.h"
#include "core/grow_array.h"
#include "gamedata/cell_maps.h"
#include "objects/command_ids.h"
#include "platform/types.h"
#include "units/terrain_cells.h"
#include "units/unit.h"

class CLevelMaps;

// The work states.
inline constexpr i32 kRobotPrepare = 33;
inline constexpr i32 kRobotTurnToStart = 34;
inline constexpr i32 kRobotTurnToLeave = 35;
inline constexpr i32 kRobotStartAnimation = 36;
inline constexpr i32 kRobotWaiting = 37;
inline constexpr i32 kRobotWorking = 38;
inline constexpr i32 kRobotEndThenIdle = 39;
inline constexpr i32 kRobotEndThenRestart = 40;
inline constexpr i32 kRobotAbandon = 41;

// The flag-byte bits the renderer and the sound code read: work under way, terrain stamp.
inline constexpr u8 kRobotWorkingFlag = 0x20;
inline constexpr u8 kRobotTerrainStamp = 1;
// Build step answers.
inline constexpr i32 kStepNothing = 0;
inline constexpr i32 kStepRetry = 1;
inline constexpr i32 kStepBegun = 2;

class CBuildRobot : public CUnit {
 public:
  CBuildRobot();
  ~CBuildRobot() override;

  u32 GetClassId() const override { return kClassBuildRobot; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 recordId) override;
  void ReleaseLinks(i32 reason) override;
  void ReleaseLinksToWorld(CLevel* world) override;
  void Remove(i32 reason, CObjectOwner* killer) override;
  void ChangePlayer(CObjectOwner* newPlayer, i32 reason) override;
  void OnDriverLost() override;
  i32 Behave() override;
  i32 BehaveWithoutDriver() override;
  void ContinueCommand() override;
  void StopCommand() override;
  i32 IsCommandAvailable(i32 command) override;

  // The script operations, in slot order.
  void StartBuildingJob() override { SetCommand(kCommandBuildingJob); }
  void StartConstructionJob() override { SetCommand(kCommandConstructionJob); }
  i32 IsConstructing() override;
  void SetBuildingJob(i32 x, i32 y, i32 layer, i32 rotation, i32 recordId) override;
  void SetBuildKind(i32 kind) override;
  i32 GetBuildKind() override { return buildKind; }
  i32 IsAtWorkCell() override;
  i32 IsWorkCell(i32 x, i32 y, i32 layer) override;
  i32 ComputeWorkCell() override;
  i32 GetWorkCellY() override { return workCellY; }
  i32 GetWorkCellLevel() override { return workCellLevel; }
  i32 PlanConstruction(i32 x1, i32 y1, i32 layer1, i32 x2, i32 y2, i32 layer2) override;
  i32 AddWorkCell(i32 x, i32 y, i32 layer) override;
  i32 CanWorkOnCell(i32 x, i32 y, i32 layer) override;
  void ClearWorkPlan() override;
  i32 GetTargetCellX() override;
  i32 GetTargetCellY() override;
  i32 GetTargetCellLevel() override;
  i32 HasWorkLeft() override;
  i32 AdvanceToNextCell() override;

  // The job's lifecycle (build_robot.cpp).
  void AbortJob(i32 reset);
  void StartJob();
  void BeginStartAnimation();
  void BeginWorkAnimation();
  void BeginEndAnimation();
  // Terrain work: trenches, flat terrain, roads and bridge ramps.
  bool IsTerrainWork() const;
  bool IsRampPending() const { return startRampPending != 0 || endRampPending != 0; }

  // The work steps (build_robot_steps.cpp).
  i32 PrepareWork();
  i32 BuildStep();
  i32 WorkTick();
  i32 IsNextToWork(i32 x, i32 y, i32 layer);
  void RefreshWorkArea();
  i32 SkipToFreeSegment();
  i32 AdvanceBridgeWork();
  i32 FindBridgeAnchor(i32 index, CMapPos* out);

  // Planning (build_robot_work.cpp, build_robot_bridges.cpp).
  void PlanLine(CMapPosArray& cells, const CMapPos& from, const CMapPos& to);
  i32 PlanWideBridgeJob(i32 x1, i32 y1, i32 layer1, i32 x2, i32 y2, i32 layer2);
  i32 PlanNarrowBridgeJob(i32 x1, i32 y1, i32 layer1, i32 x2, i32 y2, i32 layer2);
  i32 FindWorkCell(i32 kind, CMapPos* out, i32 radius);
  i32 FindFreeEdgeNeighbour(i32 x, i32 y, i32 layer, CMapPos* out);
  void OpenEnclosure();
  void CreateWorkEffects();
  void EndWorkEffects();
  i32 GetCommandPrice(i32 command);
  i32 IsBuildingSitePlaced();
  i32 GetRemainingWorkCells(CMapPosArray& out);
  i32 GetCurrentWorkCell(CMapPos* out);

  // Terrain profiles (build_robot_terrain.cpp).
  void PlanTrenchProfile();
  void ComputeTerrainTargets();
  i32 IsVertexQuadFlat(i32 x, i32 y, i32 layer);

  // The owner's world and its rectangle (the whole map without one); rebuilds of its derived
  // maps are cut to that rectangle and leave the path sectors whose cells did not change.
  CLevelMaps& WorldMaps();
  CCellRect WorldRect();
  void RebuildArea(const CCellRect& area);
  // Moves a corner and the standing height of its cell on the unit's layer.
  void SetCorner(i32 x, i32 y, i32 height);
  // The record's values.
  i32 RobotValue(i32 index);
  i8 FacingOffset(i32 kind);

  u16 buildKind = 0;
  CRefPtr<CGeneric> pendingBuilding;
  CRefPtr<CGeneric> workObject;
  u8 jobX = 0;
  u8 jobY = 0;
  u8 jobLevel = 0;
  u8 jobDirection = 0;
  u8 workCellX = 0;
  u8 workCellY = 0;
  u8 workCellLevel = 0;
  u8 workDirection = 0;
  i32 animTicks = 0;
  i8 animStep = 0;
  i32 workTicks = 0;
  CMapPosArray workCells;
  CMapPos lastCell;
  CMapPos previousCell;
  CTerrainCellArray terrainCells;
  u32 flattenMask = 0;
  i32 flattenHeight = 0;
  i32 flattenStep = 0;
  i32 startRampPending = 0;
  i32 endRampPending = 0;
  i32 rampCellCount = 0;
  i32 endRampNeeded = 0;
  CCellRect rampRect;
  i32 segmentIndex = 0;
  i32 bridgeDeckZ = 0;
  i32 bridgeHeight = 0;
  i8 bridgeStartSide = 0;
  i8 bridgeEndSide = 0;
  CRefPtr<CAttachedEffect> workEffects[2];

 private:
  // The facing towards the work; false for a pending ramp, which keeps workDirection.
  u8 FacingTowardsWork();
  // Phase 0 start, 1 work, 2 end: the frame range of the current kind's group.
  void BeginAnimationPhase(i32 phase);
  void AdvanceAnimation();
  void HandleBuildStep(i32 result);
  // Clears the working flag and becomes idle in state 0.
  void GoIdle();
  // The planned cell being worked on (layer 0); false without one.
  bool GetPlannedTarget(CMapPos* out);
  void EndWork();
};

CBuildRobot* AsBuildRobot(CGeneric* object);
// Converts the footprints' direction byte (0 towards +y) to a facing (0 towards -y).
u8 FacingOfCellDirection(u8 direction);
// The direction of a cell offset (0 towards -y), less the facing offset, down to an eighth.
u8 WorkFacing(i32 dx, i32 dy, i8 offset);
