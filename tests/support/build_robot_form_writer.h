// The construction unit's own fields after the unit part, laid out from its field table, and
// the terrain corner array's stream form (count, grow-by, 4 x u8 and 3 x i32 an entry).
#pragma once

#include <vector>

#include "platform/types.h"
#include "support/object_form_writer.h"

namespace testing_support {

struct TerrainCellForm {
  u8 x = 0, y = 0, profile = 0, step = 0;
  i32 total = 0, done = 0, target = 0;
};

struct BuildRobotForm {
  u16 buildKind = 0;
  std::vector<u8> pendingBuilding = NullReference();
  std::vector<u8> workObject = NullReference();
  u8 job[4] = {};        // x, y, layer, direction
  u8 workCell[4] = {};   // x, y, layer, direction
  i32 animTicks = 0;
  u8 animStep = 0;
  i32 workTicks = -1;
  std::vector<std::vector<u16>> workCells;  // x, y, code
  u32 workCellsGrowBy = 0;
  u16 lastCell[3] = {};
  u16 previousCell[3] = {};
  std::vector<TerrainCellForm> terrainCells;
  u32 terrainCellsGrowBy = 0;
  u32 flatten[3] = {};  // mask, height, step
  i32 startRampPending = 0, endRampPending = 0, rampCellCount = 0, endRampNeeded = 0;
  i32 rampRect[4] = {};
  i32 segmentIndex = 0, bridgeDeckZ = 0, bridgeHeight = 0;
  u8 bridgeStartSide = 0, bridgeEndSide = 0;
  std::vector<u8> workEffects[2] = {NullReference(), NullReference()};
};

std::vector<u8> BuildTerrainCellArray(const std::vector<TerrainCellForm>& cells, u32 growBy);
std::vector<u8> BuildBuildRobotTail(const BuildRobotForm& robot);

}  // namespace testing_support
