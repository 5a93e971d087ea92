// The scripts' view and camera: a camera placed in another world switches the view there first,
// heading 64 is a quarter turn, and a world not loaded or not allowed changes nothing.
#include "hud/script_camera.h"

#include <gtest/gtest.h>

#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "mesh/camera.h"
#include "support/scoped_service.h"

namespace {

// A session whose mask the test sets: bit n allows switching to world n. The initial 15 allows
// worlds 0 to 3, and 1 leaves only world 0.
class CMaskedSession : public ISessionState {
 public:
  i32 GameMode() override { return 1; }
  u32 WorldSwitchMask() override { return mask; }
  u32 mask = 15;
};

class ScriptCameraTest : public testing::Test {
 protected:
  void SetUp() override {
    CCamera::InitCameras();
    for (i32 i : {0, 1}) {
      // The two levels lie side by side: world 0 covers x from 0 to 64, world 1 from 64 to 128.
      levels[i].rect = {i * 64, 0, i * 64 + 64, 64};
      worlds[i] = &levels[i];
    }
    BuildGameViews(1);
    CCamera::OnGameModeChange(1);
    SelectGameView(0);
  }
  void TearDown() override {
    BuildGameViews(4);
    CCamera::InitCameras();
    // The global table points into this fixture's own levels, so it is cleared before they are
    // destroyed.
    worlds[0] = worlds[1] = nullptr;
    currentWorld = nullptr;
  }
  CLevel levels[2];
  CMaskedSession session;
  testing_support::ScopedService<ISessionState> sessionSlot{sessionState, session};
};

TEST_F(ScriptCameraTest, ACameraInAnotherWorldSwitchesTheViewThereFirst) {
  EXPECT_EQ(ScriptShownWorld(), 0);
  // Column 80 lies in world 1, which the seventh argument names. Heading 64 is expected as half of
  // pi, which makes a full turn 256.
  ScriptPlaceCamera(80, 30, 20, 64, 0, 0, 1, 0, 0);
  EXPECT_EQ(ScriptShownWorld(), 1);
  const CCamera& camera = *CameraAt(GetGameView(-1)->currentCamera);
  EXPECT_EQ(camera.world, 1);
  EXPECT_NEAR(camera.yaw, 3.14159265f / 2.0f, 1e-4f);
  EXPECT_EQ(camera.layer, 0);
  ScriptShowWorld(0);
  EXPECT_EQ(ScriptShownWorld(), 0);
}

TEST_F(ScriptCameraTest, AWorldNotLoadedOrNotAllowedChangesNothing) {
  // A copy, not a reference, so that it keeps the values from before the calls.
  const CCamera before = *CameraAt(GetGameView(-1)->currentCamera);
  ScriptPlaceCamera(10, 10, 20, 64, 0, 0, 2, 0, 0);  // not loaded
  // World 1 is loaded, so from here only the mask can refuse it.
  session.mask = 0x1;
  ScriptPlaceCamera(80, 30, 20, 64, 0, 0, 1, 0, 0);  // not allowed
  ScriptShowWorld(1);
  EXPECT_EQ(ScriptShownWorld(), 0);
  const CCamera& after = *CameraAt(GetGameView(-1)->currentCamera);
  EXPECT_FLOAT_EQ(after.yaw, before.yaw);
  EXPECT_FLOAT_EQ(after.x, before.x);
}

}  // namespace
