// The saved form of the end-of-mission statistics tables laid out from its field table, for the
// tables' expected bytes and for hand-made forms the load must judge.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace testing_support {

struct StatisticsColumnFields {
  std::u16string name;
  i32 player = -1;
  i32 valueId = -1;
  i32 kind = 1;
  i32 flags = 0;
  i32 groupSize = 0;
  i32 parent = -1;
  i32 userData[16] = {};
  std::vector<u32> lists[3];  // final, shown, bar percentage
};

struct StatisticsTabFields {
  std::u16string name;
  i32 kind = -1;
  std::vector<StatisticsColumnFields> columns;
  u32 columnGrowBy = 0;
  i32 limitWidth = 1;
};

struct StatisticsFields {
  std::vector<StatisticsTabFields> tabs;
  u32 tabGrowBy = 0;
  i32 sortTab = -1;
  i32 sortColumn = -1;
  i32 sortOrder = 1;
};

std::vector<u8> BuildStatisticsForm(const StatisticsFields& fields);

}  // namespace testing_support
