// SPDX-License-Identifier: GPL-3.0-or-later
// The duel's river crossed as a person orders it, in the game binary with its own picture: North's
// first tank clicked, then the ground beyond the bridge; the tank drives over the bridge and
// stands there some ticks later, or, where the way is shut, as near as it can come.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/captured_demo_frames.h"

namespace {

using testing_support::DuelWithPointer;

class RiverCrossingTest : public testing_support::DemoFramesTest {};

// Where the last game summary has the one selected object; false without.
bool SelectedCell(const std::string& trace, int& x, int& y) {
  const size_t at = trace.rfind("selected 1 objects, the first at ");
  return at != std::string::npos &&
         std::sscanf(trace.c_str() + at, "selected 1 objects, the first at %d, %d", &x, &y) == 2;
}

// Two ticks in, the tank stands at (224, 336) of the screen, its cell (38, 44); the ground at
// (836, 400) is the far bank's road, east of the river's bed (columns 43 to 45) and the bridge
// (columns 42 to 45). With the road before the bridge walled off the far bank cannot be reached:
// the tank drives as near to it as it can, to the west bank by the bridge, rather than taking
// the order and staying where it stood.
TEST_F(RiverCrossingTest, ATankOrderedBeyondTheBridgeCrossesTheRiverOrComesAsNearAsItCan) {
  const struct {
    const char* name;
    std::vector<std::string> walls;
    int x0, x1, y0, y1;  // where the tank stands 600 ticks after the order, relative to its cell
    bool aroundTheGoal;
  } cases[] = {
      {"over the bridge", {}, -1, 1, -1, 1, true},
      {"to the walled bridge",
       {"1 EnableDebugCommands", "1 CreateObjectFor 41, 46, 14 WALL", "1 CreateObjectFor 41, 47, 14 WALL"},
       40, 42, 44, 48, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> steps = c.walls;
    for (const char* step : {"2 PointerMove 224, 336", "4 PointerClick 0", "5 GameSummary", "6 PointerMove 836, 400",
                             "8 PointerClick 0", "9 PointerMove 600, 200", "10 RunTicks 600", "10 GameSummary"})
      steps.push_back(step);
    Frames(DuelWithPointer("", 0, steps, 12, "640\nCaptureHeight 480", "2"), {});
    if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
    ASSERT_NE(trace.find("selected 1 objects, the first at 38, 44\r\n"), std::string::npos) << trace;
    int goalX = 0, goalY = 0;
    const size_t order = trace.find("Order 7 at ");
    ASSERT_NE(order, std::string::npos) << trace;
    ASSERT_EQ(std::sscanf(trace.c_str() + order, "Order 7 at %d, %d", &goalX, &goalY), 2) << trace;
    EXPECT_GE(goalX, 48) << "the order's cell lies beyond the river\n" << trace;
    int x = 0, y = 0;
    ASSERT_TRUE(SelectedCell(trace, x, y)) << trace;
    const int dx = c.aroundTheGoal ? x - goalX : x, dy = c.aroundTheGoal ? y - goalY : y;
    EXPECT_TRUE(dx >= c.x0 && dx <= c.x1 && dy >= c.y0 && dy <= c.y1) << x << ", " << y << "\n" << trace;
  }
}

}  // namespace
