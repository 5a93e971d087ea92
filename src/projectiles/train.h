// The two train classes: a player's wagon (CTrain, an owned object with crew, weapons and
// commands) and a passive wagon (CPassiveTrain). Each embeds a CTrainController and fits it
// into the map-object interface; scripts, the console and the commands reach the controller
// through CTrainControls.
#pragma once

#include "buildings/passives/passive.h"
#include "core/strings.h"
#include "gamedata/class_ids.h"
#include "objects/owned_object.h"
#include "platform/types.h"
#include "projectiles/train_controller.h"

class CCommandEntryList;
class COrder;
class CTargetCommandTable;

inline constexpr i32 kNoRouteCell = -1;

// What both wagon classes share: the embedded controller and what scripts, the console and
// the level's waiting list ask of it.
class CTrainControls {
 public:
  virtual ~CTrainControls() = default;
  // From standing, with a stop cell (stopX -1 for none), a route mode and its parameter;
  // 1 when the train started.
  virtual i32 Start(i32 stopX, i32 stopY, i32 mode, i32 param) {
    return controller.Start(stopX, stopY, mode, param);
  }
  // 1 when a driving locomotive began to brake.
  virtual i32 Stop() { return controller.Stop(); }
  virtual i32 IsMoving() { return controller.IsMoving() ? 1 : 0; }
  // 1 while the train is off the map at the end of its track.
  virtual i32 IsFinished() { return controller.state == kTrainOffMap ? 1 : 0; }
  void SetRouteParams(i32 mode, i32 param, i32 cellX, i32 cellY) {
    controller.SetRouteParams(mode, param, cellX, cellY);
  }
  i32 TickOffMap(CLevel& level) { return controller.TickOffMap(level); }

  CTrainController controller;
};

class CTrain : public COwnedObject, public CTrainControls {
 public:
  CTrain();
  ~CTrain() override;

  u32 GetClassId() const override { return kClassTrain; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 recordId) override;
  i32 PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 flags) override;
  void ReleaseLinks(i32 reason) override;
  void Remove(i32 reason, CObjectOwner* killer) override;
  i32 Tick(u32 tickFlags) override;
  i32 GetRecordValue20() override;
  void RegisterSlot() override;
  void OnLevelLoaded() override { controller.AutoStart(); }
  void MarkCells(u32 kind, i32 x, i32 y, i32 level, i32 direction) override {
    controller.MarkCells(kind, x, y, level, direction);
  }
  i32 UpdateCrewFlags() override;
  void ChangePlayer(CObjectOwner* newPlayer, i32 reason) override;

  // Commands.
  i32 BeginOrder(COrder* order) override;
  void CollectCommands(CCommandEntryList* list) override;
  i32 IsCommandAvailable(i32 command) override;
  void FillTargetCursors(CTargetCommandTable& table);
  void FillCursorKinds(CTargetCommandTable& table) override { FillTargetCursors(table); }
  void MoveToCell(i32 x, i32 y);

  // Refused without a driver.
  i32 Start(i32 stopX, i32 stopY, i32 mode, i32 param) override;
  // The "train" line with player number and crew percentage, cells relative to (x0, y0).
  i32 WriteObjectLine(i32 x0, i32 y0, CNarrowString& line) {
    return controller.WriteLevelLine(x0, y0, line);
  }
  bool IsHeadLocomotive() const;

  i32 deferredMoveX = -1;
  i32 deferredMoveY = -1;
  u32 exitCrewPending = 0;
  u32 exitSingleCrewPending = 0;

 private:
  void Transfer(class CTransfer& t);
};

class CPassiveTrain : public CPassive, public CTrainControls {
 public:
  CPassiveTrain();
  ~CPassiveTrain() override;

  u32 GetClassId() const override { return kClassPassiveTrain; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;
  bool InitFromRecord(i32 recordId) override;
  i32 PlaceAtCell(i32 x, i32 y, i32 level, u8 direction, i32 flags) override;
  void ReleaseLinks(i32 reason) override { controller.ReleaseLinks(reason); }
  void Remove(i32 reason, CObjectOwner* killer) override;
  i32 Tick(u32 tickFlags) override;
  i32 GetRecordValue20() override;
  void RegisterSlot() override;
  void OnLevelLoaded() override { controller.AutoStart(); }
  void MarkCells(u32 kind, i32 x, i32 y, i32 level, i32 direction) override {
    controller.MarkCells(kind, x, y, level, direction);
  }
  i32 WriteObjectLine(i32 x0, i32 y0, CNarrowString& line) override {
    return controller.WriteLevelLine(x0, y0, line);
  }
};

CTrain* AsTrain(CGeneric* object);
CPassiveTrain* AsPassiveTrain(CGeneric* object);
// The start or stop of either class; null for anything else.
CTrainControls* AsTrainControls(CGeneric* object);
// Serves the level's waiting-train steps.
void RegisterTrainServices();
