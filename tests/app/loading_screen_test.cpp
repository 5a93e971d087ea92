// Loading screen: the step weights for saves and level starts, the bar's whole-number moves,
// the fixed text, and the start count shared by several starts.
#include "app/loading_screen.h"

#include <gtest/gtest.h>

#include "app/game_session.h"
#include "gamedata/terrain_set.h"

namespace {

const u8 kOtherTerrain[16] = {7};
const u8 kNoTerrain[16] = {};

class LoadingScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadingScreen = CLoadingScreenState();
    ClearTerrainSetId();
    GameSession().gameMode = kGameModeFrontEnd;
  }
  void TearDown() override {
    CloseLoadingScreen();
    GameSession().gameMode = kGameModeFrontEnd;
  }
};

float Sum(const float* w, const float* units) {
  float total = 0.0f;
  for (i32 k = 0; k < kLoadingStepCount; ++k) total += w[k] * units[k];
  return total;
}

TEST_F(LoadingScreenTest, SaveInTheFrontEndWithTheSameTerrainSet) {
  const i32 rects[2][4] = {{0, 0, 64, 64}, {64, 0, 128, 80}};  // 256 + 320 blocks
  ComputeLoadingWeights(kNoTerrain, 2, rects, 3);
  const float* w = loadingScreen.weights;
  EXPECT_EQ(w[0], 0.0f);
  EXPECT_EQ(w[1], 0.0f);
  // The units each step is reported in: once per world, per block, per player.
  const float units[kLoadingStepCount] = {1, 1, 2, 2, 576, 3, 576 * 2, 2, 4, 4, 2, 2};
  EXPECT_NEAR(Sum(w, units), 100.0f, 0.01f);
  EXPECT_NEAR(w[4] * 576, 100.0f / 8.8f * 1.8f, 0.001f);
}

TEST_F(LoadingScreenTest, NothingChangesWithoutBlocksOrPlayers) {
  loadingScreen.weights[3] = 42.0f;
  const i32 rects[1][4] = {{0, 0, 64, 64}};
  ComputeLoadingWeights(kOtherTerrain, 1, rects, 0);
  EXPECT_EQ(loadingScreen.weights[3], 42.0f);
}

TEST_F(LoadingScreenTest, LevelStartWeightsAndBar) {
  ASSERT_EQ(OpenLoadingScreen(u"", 0, 1), 1);
  BeginLoadingProgress(kOtherTerrain);
  const float* w = loadingScreen.weights;
  EXPECT_EQ(w[0], 0.0f);
  EXPECT_EQ(w[5], 0.0f);
  EXPECT_EQ(w[6], 0.0f);
  EXPECT_GT(w[1], 0.0f);
  // One start, no world loaded yet: n = 2.
  EXPECT_NEAR(w[1] + w[2] + w[3] + w[4] + w[7] + 4 * (w[8] + w[9]) + 2 * (w[10] + w[11]),
              99.0f, 0.01f);
  float before = w[2];
  BeginLoadingProgress(kNoTerrain);  // once per start sequence
  EXPECT_EQ(w[2], before);

  AdvanceLoadingProgress(1);
  EXPECT_EQ(loadingScreen.bar, i32(w[1]));
  i32 redraws = loadingScreen.redraws;
  loadingScreen.progress = 10.0f;
  loadingScreen.weights[9] = 0.25f;
  AdvanceLoadingProgress(9);  // 10.25: the whole number stays
  EXPECT_EQ(loadingScreen.redraws, redraws);
  loadingScreen.progress = 99.9f;
  loadingScreen.weights[9] = 5.0f;
  AdvanceLoadingProgress(9);
  EXPECT_EQ(loadingScreen.bar, 100);
  AdvanceLoadingProgress(12);  // no such step
  EXPECT_EQ(loadingScreen.bar, 100);
}

TEST_F(LoadingScreenTest, StartCountAndFixedText) {
  SetLoadingStartCount(3);
  ASSERT_EQ(OpenLoadingScreen(u"first", 1, 0), 1);
  SetLoadingText(u"second");
  EXPECT_TRUE(loadingScreen.text == u"first");
  BeginLoadingProgress(kNoTerrain);
  EXPECT_EQ(loadingScreen.weights[1], 0.0f);
  EXPECT_NEAR(loadingScreen.weights[2] * 3, 97.0f / 7.4f * 0.7f, 0.001f);
  CloseLoadingScreen();
  EXPECT_EQ(loadingScreen.startCount, 1);
  EXPECT_EQ(loadingScreen.weightsDone, 0u);
  SetLoadingText(u"closed");
  EXPECT_TRUE(loadingScreen.text == u"first");
}

}  // namespace
