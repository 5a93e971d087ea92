// Trains as the level's object lines place them: a player's train and a passive train, each
// with the four route values of its controller.
#pragma once

#include "buildings/passives/passive.h"
#include "core/strings.h"
#include "gamedata/class_ids.h"
#include "objects/owned_object.h"
#include "platform/types.h"

inline constexpr i32 kNoRouteCell = -1;

struct CTrainRoute {
  i32 a = 0;
  i32 b = 0;
  i32 cellX = kNoRouteCell;  // -1, -1: no route cell
  i32 cellY = kNoRouteCell;
};

class CTrain : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassTrain; }
  void SetRouteParams(i32 a, i32 b, i32 cellX, i32 cellY) { route = {a, b, cellX, cellY}; }
  // The "train" line with player number and crew percentage, cells relative to (x0, y0).
  i32 WriteObjectLine(i32 x0, i32 y0, CNarrowString& line);

  CTrainRoute route;
};

class CPassiveTrain : public CPassive {
 public:
  u32 GetClassId() const override { return kClassPassiveTrain; }
  void SetRouteParams(i32 a, i32 b, i32 cellX, i32 cellY) { route = {a, b, cellX, cellY}; }
  i32 WriteObjectLine(i32 x0, i32 y0, CNarrowString& line) override;

  CTrainRoute route;
};

CTrain* AsTrain(CGeneric* object);
CPassiveTrain* AsPassiveTrain(CGeneric* object);
