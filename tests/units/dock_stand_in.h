// A building that takes units in with the answer it is given, for the guidance tests.
#pragma once

#include "objects/map_object.h"

namespace testing_support {

class TDock : public CMapObject {
 public:
  i32 IsStructure() override { return 1; }
  i32 GuideUnit(CGeneric* unit, i32 x, i32 y) override {
    asked = unit;
    fromX = x;
    fromY = y;
    return answer;
  }
  i32 answer = -1;
  CGeneric* asked = nullptr;
  i32 fromX = -1;
  i32 fromY = -1;
};

}  // namespace testing_support
