// The recording fakes of the game data: the shell's parameter load, and the level objects'
// tick, which a world's tick calls once, so it stands for the world's tick in the log.
#pragma once

#include <cstdio>

#include "support/call_log.h"
#include "gamedata/level_services.h"
#include "gamedata/parameter_database.h"
#include "gamedata/worlds.h"

namespace testing_support {

class RecordedParameterLoader : public IParameterLoader {
 public:
  i32 LoadParameters() override {
    calllog::Record("LoadParameters");
    return IParameterLoader::LoadParameters();
  }
};

class RecordedLevelObjects : public ILevelObjects {
 public:
  void TickObjects(CLevel& level, u32 tickFlags) override {
    if (calllog::IsEnabled()) {
      char text[32];
      std::snprintf(text, sizeof text, "CLevel::Tick %d", FindWorldIndex(&level));
      calllog::Record(text);
    }
    ILevelObjects::TickObjects(level, tickFlags);
  }
};

}  // namespace testing_support
