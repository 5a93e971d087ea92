// The save header's bytes laid out from its field table, for the header writer's expected
// bytes and for hand-made saves that the header check must judge.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace testing_support {

struct SavedParameterFile {
  u8 id[16] = {};
  std::string name;
  std::u16string display;
  u32 tag = 0x0300;
};

struct SavedWorld {
  std::string levelName;
  u8 levelId[16] = {};
  i32 rect[4] = {};
};

struct SaveHeaderFields {
  u32 contentTag = 0x01285347;
  std::u16string description;
  u16 time[8] = {};
  std::u16string missionTitle;
  u32 playTime = 0xFFFFFFFF;
  std::vector<SavedParameterFile> parameterFiles;
  u8 terrainSetId[16] = {};
  u32 playerCount = 0;
  std::vector<SavedWorld> worlds;
};

std::vector<u8> BuildSaveHeader(const SaveHeaderFields& fields);

}  // namespace testing_support
