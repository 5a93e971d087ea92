// The recording fake of the player slots' game tick.
#pragma once

#include <cstdio>

#include "support/call_log.h"
#include "players/global_player.h"

namespace testing_support {

class RecordedGlobalPlayerTicks : public IGlobalPlayerTicks {
 public:
  void Tick(CGlobalPlayer& player, u32 tickFlags) override {
    if (calllog::IsEnabled()) {
      char text[32];
      std::snprintf(text, sizeof text, "CGlobalPlayer::Tick %d", player.GetNumber());
      calllog::Record(text);
    }
    IGlobalPlayerTicks::Tick(player, tickFlags);
  }
};

}  // namespace testing_support
