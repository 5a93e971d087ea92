// Every mode change drops the humans' per-record muzzle offsets, so a new game computes them
// from its own records and meshes.
#include <gtest/gtest.h>

#include "support/recorded_subsystems.h"

#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/logic_thread.h"
#include "app/loop_timing.h"
#include "objects/generic.h"
#include "subobjects/humans/human_animation.h"
#include "subobjects/humans/human_type_cache.h"

namespace {

// Takes the frame semaphore around the mode change and gives it back after, so a caller must not
// already hold it.
void SwitchHeld(i32 mode) {
  FrameSemaphore().Wait(platform::kInfinite);
  SetGameMode(mode);
  FrameSemaphore().Release();
}

class HumanCacheResetTest : public ::testing::Test {
 protected:
  testing_support::RecordedSubsystems recorded;
  void SetUp() override {
    ResetLoopTiming(loopTiming, LoopClockTicksPerMs());
    // Written straight into the session, so the loop's first mode, single player, is a real
    // change.
    GameSession().gameMode = kGameModeFrontEnd;
  }
  void TearDown() override {
    SwitchHeld(kGameModeFrontEnd);
    ClearHumanTypeCache();
  }
};

TEST_F(HumanCacheResetTest, EachModeChangeEmptiesTheCache) {
  // Front end to single player, back, then to the editor: no pass repeats the mode before it.
  for (i32 mode : {kGameModeSinglePlayer, kGameModeFrontEnd, kGameModeEditor}) {
    CGeneric soldier;
    soldier.recordId = 7;
    LookUpHumanType(soldier, CAnimationRecord{});
    // Exactly one, since the previous pass left the cache empty; without this entry the zero below
    // would prove nothing.
    ASSERT_EQ(GetHumanTypeCacheCount(), 1);
    SwitchHeld(mode);
    EXPECT_EQ(GetHumanTypeCacheCount(), 0) << "mode " << mode;
  }
}

}  // namespace
