// The interface manager's saved block: its bytes from the field table, a round trip that gives
// the same bytes and the views their worlds back, and a load past views and worlds that are gone.
#include "hud/interface_block.h"

#include <gtest/gtest.h>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "hud/game_views.h"
#include "hud/interface_manager.h"
#include "mesh/camera.h"
#include "support/interface_block_writer.h"
#include "support/stream_buffers.h"
#include "support/saved_bytes.h"

namespace {

class InterfaceBlockTest : public testing::Test {
 protected:
  void SetUp() override {
    CCamera::InitCameras();
    InterfaceState = kDefaultInterfaceState;
    for (i32 i : {0, 1}) {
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
    worlds[0] = worlds[1] = nullptr;
    currentWorld = nullptr;
    InterfaceState = kDefaultInterfaceState;
  }
  static bool Load(const std::vector<u8>& bytes) {
    testing_support::OwnedBuffer buffer(bytes);
    CArchiveStream archive(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    return LoadInterfaceBlock(archive);
  }
  CLevel levels[2];
};

TEST_F(InterfaceBlockTest, TheBlockIsItsFieldTableAndRoundTripsByteForByte) {
  ASSERT_EQ(SwitchViewToWorld(worlds[1], 2, 0), 1);
  InterfaceState |= 0x10 | kStateCameraLocked;
  const std::vector<u8> bytes = testing_support::SavedBytes([](CStream& stream) { EXPECT_TRUE(SaveInterfaceBlock(stream)); });
  testing_support::InterfaceBlockFields expected;
  for (i32 w = 0; w < 2; ++w)
    for (i32 n = 0; n < 3; ++n) {
      const CCamera& c = CameraTable[w * 3 + n];
      expected.cameras.push_back({w, n, 0, c.x, c.y, c.yaw, c.distance, c.requestedPitch});
    }
  expected.viewWorlds[0] = 0, expected.viewWorlds[1] = 0, expected.viewWorlds[2] = 1;
  expected.objectPanel = 0x10;
  expected.cameraFree = 0;
  EXPECT_EQ(bytes, testing_support::InterfaceBlockBytes(expected));

  // Another state, then the block: the views and the bits come back, and save alike.
  ASSERT_EQ(SwitchViewToWorld(worlds[0], 2, 0), 1);
  InterfaceState = kDefaultInterfaceState | kStateInputLocked;
  ASSERT_TRUE(Load(bytes));
  EXPECT_EQ(GetGameView(2)->currentWorld, 1);
  EXPECT_EQ(InterfaceState & (0x10 | kStateCameraLocked | kStateInputLocked), 0x10 | kStateCameraLocked);
  EXPECT_EQ(testing_support::SavedBytes([](CStream& stream) { SaveInterfaceBlock(stream); }), bytes);
}

TEST_F(InterfaceBlockTest, ALoadPassesOverMissingViewsAndWorldsAndRefusesACutBlock) {
  testing_support::InterfaceBlockFields block;
  block.viewWorlds[0] = 3;  // no world 3
  block.viewWorlds[1] = 7;  // no such world at all
  block.viewWorlds[2] = 1;
  EXPECT_TRUE(Load(testing_support::InterfaceBlockBytes(block)));
  EXPECT_EQ(GetGameView(0)->currentWorld, 0);
  EXPECT_EQ(GetGameView(2)->currentWorld, 1);
  std::vector<u8> cut = testing_support::InterfaceBlockBytes(block);
  cut.resize(cut.size() - 2);
  EXPECT_FALSE(Load(cut));
}

}  // namespace
