// Builder of the computer player's stream form from its field table, byte by byte. It shares
// no code with the engine's writer; arrays are written as count, grow-by and elements.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace testing_support {

struct AITypeInfoForm {
  std::string record;  // empty: -1
  i32 words[17] = {0, 24};
};
struct AITypeClassForm {
  std::string record;
  i32 category = 0;
  i32 rating = 0;
};
struct AIRequestForm {
  u16 cell[3] = {};
  i32 mode = 0;
  std::string record;
};
struct AIBuildSiteForm {
  u16 cell[3] = {};
  u32 rotation = 0;
  u32 value = 0;
  std::string record;
};
struct AIPointForm {
  u16 x = 0, y = 0, z = 0;
};

// What a computer player right after construction holds, plus what a test sets.
struct AIPlayerForm {
  u32 reservedCellsCurrent = 0, plannedCellsCurrent = 0;
  std::vector<std::vector<u32>> quads;  // four words each
  std::vector<AIBuildSiteForm> constructionPlan, startedConstructions;
  std::vector<u32> orderedRecords;
  std::vector<u8> player;                  // object reference
  std::vector<std::vector<u8>> pools[25];  // object references per pool
  std::vector<AITypeInfoForm> typeTable;
  std::vector<AITypeClassForm> typeClasses;
  u32 productionMode = 1, developmentLevel = 0, plannerCounter = 0, advancedProduction = 0;
  AIPointForm home, gathering;
  u32 wordF = 0, productionFrequency = 300, wordC = 100;
  i32 deliveryX = -1, deliveryY = -1;
  u32 parameters[4] = {5, 5, 3, 3};  // A, B, C, D: written A, C, B, D
  u32 wordG = 0;
  i32 enemy = -1;
  std::vector<AIPointForm> points[4];  // assemble, guard, quarter, avoid
  u32 features[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  u32 strikeCounters[2] = {};
  u32 loneSoldierTimer = 0;
  std::vector<u8> loneSoldier;  // object reference
  std::vector<AIRequestForm> requests;
  std::vector<AIPointForm> strikeTargets;
  std::vector<u8> reservedMap = std::vector<u8>(8192, 0);
  std::vector<u8> plannedMap = std::vector<u8>(8192, 0);
  u32 parameterE = 128, forceSize = 128;
  u32 replanRequest = 1, wordD = 1, sites[3] = {}, productionPointCounts[3] = {};
  AIPointForm productionPointTarget;
  u32 wordH = 0;
  std::vector<u32> scriptNumbers;
  u32 reservedWords[15] = {};
  u32 attackPeriod = 200;
  std::string keyBuildings[15];  // empty: -1
};
// Without the class id the archive stream writes before it; with a null script instance.
std::vector<u8> BuildAIPlayerData(const AIPlayerForm& ai);

}  // namespace testing_support
