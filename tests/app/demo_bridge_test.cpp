// SPDX-License-Identifier: GPL-3.0-or-later
// The demo's bridge over the river, as its missions place it: the one way from bank to bank, its
// ramps opening onto the road at both ends, so the ground units of either side can cross.
#include <gtest/gtest.h>

#include "demo_duel_session.h"
#include "gamedata/route_search.h"
#include "objects/cell_occupancy.h"

namespace {

using session_test::DemoSessionTest;

class DemoBridgeTest : public DemoSessionTest {};

TEST_F(DemoBridgeTest, EachMissionsBridgeJoinsTheBanks) {
  for (const char* mission : {"DemoDuel", "DemoSkirmish"}) {
    SCOPED_TRACE(mission);
    ASSERT_EQ(StartGameOnMissionName(mission), 1);
    // The road west of the bridge, its west ramp onto the deck, its east ramp onto the road.
    EXPECT_TRUE(IsStepAllowed(41, 46, 42, 46, 0));
    EXPECT_TRUE(IsStepAllowed(45, 46, 46, 46, 0));
    EXPECT_EQ(AreCellsConnected(38, 46, 0, 50, 46, 0), 1);
    // The deck keeps to its own row: no step off its side into the river.
    EXPECT_FALSE(IsStepAllowed(43, 46, 43, 45, 0));
  }
}

}  // namespace
