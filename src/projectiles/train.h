// Trains as the level's object lines place them: a player's train and a passive train, each
// with the four route values of its controller.
#pragma once

#include "buildings/passives/passive.h"
#include "core/strings.h"
#include "gamedata/class_ids.h"
#include "objects/owned_object.h"
#include "platform/types.h"

inline constexpr i32 kNoRouteCell = -1;

// What scripts ask of a train's controller. Until the controller arrives no train starts,
// stops, moves or finishes: each answers 0.
class CTrainControls {
 public:
  virtual ~CTrainControls() = default;
  // From standing, with a stop cell (stopX -1 for none) and the two stop-behaviour values;
  // 1 when the train started.
  virtual i32 Start(i32 stopX, i32 stopY, i32 stopA, i32 stopB) {
    (void)stopX, (void)stopY, (void)stopA, (void)stopB;
    return 0;
  }
  // 1 when a driving locomotive began to brake.
  virtual i32 Stop() { return 0; }
  virtual i32 IsMoving() { return 0; }
  // 1 once the run ended off the end of the track.
  virtual i32 IsFinished() { return 0; }
};

struct CTrainRoute {
  i32 a = 0;
  i32 b = 0;
  i32 cellX = kNoRouteCell;  // -1, -1: no route cell
  i32 cellY = kNoRouteCell;
};

class CTrain : public COwnedObject, public CTrainControls {
 public:
  u32 GetClassId() const override { return kClassTrain; }
  void SetRouteParams(i32 a, i32 b, i32 cellX, i32 cellY) { route = {a, b, cellX, cellY}; }
  // The "train" line with player number and crew percentage, cells relative to (x0, y0).
  i32 WriteObjectLine(i32 x0, i32 y0, CNarrowString& line);

  CTrainRoute route;
};

class CPassiveTrain : public CPassive, public CTrainControls {
 public:
  u32 GetClassId() const override { return kClassPassiveTrain; }
  void SetRouteParams(i32 a, i32 b, i32 cellX, i32 cellY) { route = {a, b, cellX, cellY}; }
  i32 WriteObjectLine(i32 x0, i32 y0, CNarrowString& line) override;

  CTrainRoute route;
};

CTrain* AsTrain(CGeneric* object);
CPassiveTrain* AsPassiveTrain(CGeneric* object);
