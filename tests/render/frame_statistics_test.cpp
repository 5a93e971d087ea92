// The frame statistics over a clock of the test's own: nothing before time passed, the rate
// over the stamps taken while the ring fills and over 19 intervals once full, and the
// triangle and texture memory lines.
#include "render/frame_statistics.h"

#include <gtest/gtest.h>

#include <string>

#include "core/cpu_clock.h"
#include "core/processor.h"
#include "render/debug_text.h"
#include "render/frame_time_ring.h"
#include "render/screen_vertex.h"
#include "render/texture_residency.h"
#include "support/debug_text_reading.h"

namespace {

u64 statisticsNow = 0;

std::string TextAt(i32 column, i32 row) { return testing_support::DebugTextFrom(column, row); }

class FrameStatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearDebugText();
    ClearFrameTimeRing();
    statisticsNow = 0;
    StatisticsClock = [] { return statisticsNow; };
    processorInfo.clock = 1000;  // ticks per millisecond
    CurrentFrameRate = 20.0f;
  }
  void TearDown() override {
    StatisticsClock = ReadTimeStampCounter;
    ClearFrameTimeRing();
    ClearDebugText();
    TrianglesDrawn = TrianglesSubmitted = 0;
    BoundTexelCount = 0;
  }
  // One frame 50 ms after the last.
  static void NextFrame() {
    statisticsNow += 50000;
    UpdateFrameStatistics();
  }
};

TEST_F(FrameStatisticsTest, NoTimePassedPrintsNothingAndKeepsTheDrawnTriangles) {
  TrianglesDrawn = 12;
  TrianglesSubmitted = 30;
  UpdateFrameStatistics();
  EXPECT_EQ(TextAt(3, 5), "");
  EXPECT_EQ(TrianglesDrawn, 12u);
  EXPECT_EQ(TrianglesSubmitted, 0u);
  EXPECT_EQ(CurrentFrameRate, 20.0f);
}

TEST_F(FrameStatisticsTest, TheRateCountsTheStampsWhileTheRingFillsThenNineteenIntervals) {
  UpdateFrameStatistics();
  TrianglesDrawn = 1234;
  BoundTexelCount = 1024 * 1024;
  NextFrame();  // two stamps over 50 ms
  EXPECT_EQ(TextAt(3, 5), "FPS=40.00  ");
  EXPECT_EQ(TextAt(3, 6), "TPF=>>1234<<");
  EXPECT_EQ(TextAt(3, 7), "Mem=2736KB  ");
  EXPECT_EQ(TrianglesDrawn, 0u);
  for (i32 frame = 0; frame < 30; ++frame) NextFrame();
  EXPECT_FLOAT_EQ(CurrentFrameRate, 20.0f);  // 19 intervals of 50 ms
  EXPECT_EQ(TextAt(3, 5), "FPS=20.00  ");
}

}  // namespace
