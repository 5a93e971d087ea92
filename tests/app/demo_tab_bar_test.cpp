// The duel's production tab bar in the game's own picture: North's armed units page with the
// tank and the squad, a click that buys a tank, a right click that cancels it, and a bought tank
// made and driven out; driven through the main window's mouse events as a person clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/captured_demo_frames.h"
#include "support/golden_image.h"
#include "data_writers/png_image.h"
#include "support/source_tree.h"

namespace {

using testing_support::FullScreenDuel;
using testing_support::PlayerObjectCount;
using testing_support::RgbImage;

class DemoTabBarTest : public testing_support::DemoFramesTest {};

// North's armed page lists the tank and the squad. The pointer on the tank's item (at (848,
// 584) of the 1024 x 768 screen) shows its tooltip with the price and the barracks it needs; a
// click buys one: the money drops by its 500 and, the pointer gone, the item shows "1" and a
// marker that has moved on 40 ticks later. A right click cancels it and the money is back;
// bought again, 400 ticks later a third tank stands on the map and the item shows no count.
TEST_F(DemoTabBarTest, TheArmedPageBuysATankAndARightClickCancelsIt) {
  const std::vector<RgbImage> frames =
      Frames(FullScreenDuel({"2 PointerMove 848, 584", "6 PointerClick 0", "7 RunTicks 40", "8 PointerMove 600, 200",
                   "10 PointerMove 848, 584", "10 PointerClick 1", "12 PointerClick 0", "13 PointerMove 600, 200",
                   "14 RunTicks 400", "14 GameSummary"},
                  18),
             {5, 9, 11, 17});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_NE(trace.find("Buy TANK"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Cancel TANK"), std::string::npos) << trace;
  EXPECT_EQ(PlayerObjectCount(trace, "TANK"), 3) << trace;
  const char* goldens[] = {"demo_tabs_tank_tooltip.png", "demo_tabs_tank_bought.png", "demo_tabs_tank_cancelled.png",
                           "demo_tabs_tank_made.png"};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_TRUE(Matches(goldens[i], testing_support::CropImage(frames[i], 704, 448, 320, 320))) << goldens[i];
}

// Ctrl held over the tank's item while the 2 key goes down and up: the item shows "2", and a
// tank bought then joins group 2 when it is made, as the group bar's slot 2 shows.
TEST_F(DemoTabBarTest, CtrlAndTwoOverTheTankShowTwoOnItAndTheNextTankJoinsGroupTwo) {
  // Virtual keys 0x11 Ctrl and 0x32 the 2 key.
  const std::vector<RgbImage> frames =
      Frames(FullScreenDuel({"2 PointerMove 848, 584", "4 KeyPress 17", "5 KeyPress 50", "6 KeyRelease 50", "7 KeyRelease 17",
                   "8 PointerMove 600, 200", "11 PointerMove 848, 584", "12 PointerClick 0", "13 PointerMove 600, 200",
                   "14 RunTicks 400", "14 GameSummary"},
                  18),
             {10});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_NE(trace.find("Buy TANK"), std::string::npos) << trace;
  EXPECT_EQ(PlayerObjectCount(trace, "TANK"), 3) << trace;
  EXPECT_NE(trace.find("Group bar: slot 2 shows \"2\" with 1 members"), std::string::npos) << trace;
  EXPECT_TRUE(Matches("demo_tabs_tank_group_two.png", testing_support::CropImage(frames[0], 704, 448, 320, 320)));
}

// A squad bought on the armed page (its item beside the tank's, at (912, 584)) rides the race's
// troop carrier to the assembly point and gets out there: later North has a third squad, the
// carrier has gone once back at the production point, and nothing was taken back.
TEST_F(DemoTabBarTest, ABoughtSquadRidesToTheAssemblyPointAndStays) {
  Frames(FullScreenDuel({"2 PointerMove 912, 584", "4 PointerClick 0", "5 PointerMove 600, 200",
                         "6 RunTicks 1000", "6 GameSummary"},
                        10),
         {});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  EXPECT_NE(trace.find("Buy SQUAD"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("could not be delivered"), std::string::npos) << trace;
  EXPECT_EQ(PlayerObjectCount(trace, "SQUAD"), 3) << trace;
  EXPECT_EQ(PlayerObjectCount(trace, "TROOPCARRIER"), -1) << "the carrier went once back";
}

}  // namespace
