// The duel's buildings and strike pages in the game's own picture: North buys an artillery post
// whose footprint follows the pointer, its kit is brought and the post stands, and the mission's
// artillery strike is called; the constructions page starts the construction unit's wall;
// driven through the main window's mouse events as a person clicks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/captured_demo_frames.h"
#include "app/saved_game_body.h"
#include "support/golden_image.h"
#include "data_writers/png_image.h"
#include "support/source_tree.h"

namespace {

using testing_support::FullScreenDuel;
using testing_support::PlayerObjectCount;
using testing_support::RgbImage;

class DemoBuildingsTabTest : public testing_support::DemoFramesTest {};

// The buildings page lists the barracks and the artillery post; the pointer on the post (at
// (914, 584)) shows its name and price. A click puts its footprint under the pointer, acceptable
// on the sand by North's production point; a click there buys it: the money drops by its 600,
// the item shows "1" and a marker, and the site's mark stays on the ground. The carrier brings
// the kit and the post stands there. The strike page lists the post and the mission's artillery
// strike with its two charges; the strike called on a cell by the bridge leaves one.
TEST_F(DemoBuildingsTabTest, TheBuildingsPagePlacesAnArtilleryPostThatIsBroughtAndStands) {
  const std::vector<RgbImage> frames =
      Frames(FullScreenDuel({"2 PointerMove 907, 528", "3 PointerClick 0", "4 PointerMove 914, 584", "6 PointerClick 0",
                             "6 SetCamera 32.5,40.5,40,0,40", "7 PointerMove 512, 300", "11 PointerClick 0",
                             "12 PointerMove 600, 200", "12 RunTicks 20", "15 RunTicks 1200", "18 PointerMove 982, 528",
                             "19 PointerClick 0", "20 PointerMove 600, 200", "22 PointerMove 914, 584",
                             "23 PointerClick 0", "23 SetCamera 44.5,45.5,40,0,40", "24 PointerMove 650, 250",
                             "26 PointerClick 0", "27 RunTicks 30", "30 GameSummary"},
                            32),
             {5, 9, 12, 16, 21, 28});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_NE(trace.find("Place ARTYPOST"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Order 291 from 32, 38"), std::string::npos) << trace;
  EXPECT_EQ(PlayerObjectCount(trace, "ARTYPOST"), 1) << trace;
  EXPECT_NE(trace.find("Call strike 0"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Order 296 at 47, 40"), std::string::npos) << trace;
  struct Shot {
    const char* golden;
    u32 x, y;
  } shots[] = {
      {"demo_buildings_post_tooltip.png", 704, 448}, {"demo_buildings_post_footprint.png", 352, 140},
      {"demo_buildings_post_bought.png", 704, 448},  {"demo_buildings_post_stands.png", 352, 140},
      {"demo_strikes_page.png", 704, 448},           {"demo_strikes_called.png", 704, 448},
  };
  for (size_t i = 0; i < frames.size(); ++i)
    EXPECT_TRUE(Matches(shots[i].golden, testing_support::CropImage(frames[i], shots[i].x, shots[i].y, 320, 320)))
        << shots[i].golden;
}

// With the post bought and charged, a click on its strike item and one on South's armoured car
// by the bridge fire it: the money drops by the salvo's 400, and the item, greyed, shows its bar
// filling with the new charge.
TEST_F(DemoBuildingsTabTest, TheStrikePagesPostFiresAtTheEnemyAndChargesAgain) {
  const std::vector<RgbImage> frames =
      Frames(FullScreenDuel({"2 PointerMove 907, 528", "3 PointerClick 0", "4 PointerMove 914, 584", "6 PointerClick 0",
                             "6 SetCamera 32.5,40.5,40,0,40", "7 PointerMove 512, 300", "11 PointerClick 0",
                             "12 PointerMove 600, 200", "12 RunTicks 1220", "14 PointerMove 982, 528",
                             "15 PointerClick 0", "16 PointerMove 848, 584", "17 PointerClick 0",
                             "17 SetCamera 44.5,45.5,40,0,40", "18 PointerMove 680, 460", "20 PointerClick 0",
                             "21 PointerMove 600, 200", "22 RunTicks 120", "26 GameSummary"},
                            28),
             {23});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_NE(trace.find("Use strike building"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Order 257 at 47, 49"), std::string::npos) << trace;
  EXPECT_TRUE(Matches("demo_strikes_post_charging.png", testing_support::CropImage(frames[0], 704, 448, 320, 320)));
}

// The post mid-charge and the mission's strike, saved and loaded in the held game: the strike
// page the load rebuilds shows the same items, the same bar and the same count, pixel for pixel.
TEST_F(DemoBuildingsTabTest, AfterALoadTheStrikePageShowsTheSameItemsBarAndCount) {
  const std::vector<RgbImage> frames =
      Frames(FullScreenDuel({"2 PointerMove 907, 528", "3 PointerClick 0", "4 PointerMove 914, 584", "6 PointerClick 0",
                             "6 SetCamera 32.5,40.5,40,0,40", "7 PointerMove 512, 300", "11 PointerClick 0",
                             "12 PointerMove 600, 200", "12 RunTicks 1220", "14 PointerMove 982, 528",
                             "15 PointerClick 0", "16 PointerMove 848, 584", "17 PointerClick 0",
                             "17 SetCamera 44.5,45.5,40,0,40", "18 PointerMove 680, 460", "20 PointerClick 0",
                             "21 PointerMove 600, 200", "22 RunTicks 120", "24 SaveGame Save\\strikes.sav strikes",
                             "25 LoadGame Save\\strikes.sav", "30 GameSummary"},
                            32),
             {23, 28});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  ASSERT_NE(trace.find("Loaded Save\\strikes.sav: 1"), std::string::npos) << trace;
  EXPECT_TRUE(Matches("demo_strikes_post_charging.png", testing_support::CropImage(frames[0], 704, 448, 320, 320)));
  // The page alone: the rain over the world beside it falls on while the game is held.
  const RgbImage before = testing_support::CropImage(frames[0], 808, 506, 216, 178);
  const RgbImage after = testing_support::CropImage(frames[1], 808, 506, 216, 178);
  ASSERT_EQ(after.rgb.size(), before.rgb.size());
  i32 differing = 0;
  for (size_t i = 0; i < before.rgb.size(); ++i) differing += std::abs(i32(after.rgb[i]) - i32(before.rgb[i])) > 3;
  EXPECT_EQ(differing, 0) << "the strike page after the load";
}

// The post recharging after its salvo, a second post bought and still waiting for its kit, and
// the mission's strike, with the game's frames drawn between the saves: the game saved so loads
// and saves as the same game (the voices a load leaves out aside), and loaded and saved once
// more, as the same file.
TEST_F(DemoBuildingsTabTest, APostChargingAPendingPurchaseAndTheStrikesSaveAsTheSameGameAfterALoad) {
  const std::string script =
      "FixedSaveStamps 1\n" +
      FullScreenDuel({"2 PointerMove 907, 528", "3 PointerClick 0", "4 PointerMove 914, 584", "6 PointerClick 0",
                      "6 SetCamera 32.5,40.5,40,0,40", "7 PointerMove 512, 300", "11 PointerClick 0",
                      "12 PointerMove 600, 200", "12 RunTicks 1220", "14 PointerMove 982, 528", "15 PointerClick 0",
                      "16 PointerMove 848, 584", "17 PointerClick 0", "17 SetCamera 44.5,45.5,40,0,40",
                      "18 PointerMove 680, 460", "20 PointerClick 0", "21 PointerMove 600, 200", "22 RunTicks 120",
                      "23 PointerMove 907, 528", "24 PointerClick 0", "25 PointerMove 914, 584", "27 PointerClick 0",
                      "27 SetCamera 32.5,40.5,40,0,40", "28 PointerMove 512, 460", "31 PointerClick 0",
                      "32 PointerMove 600, 200", "32 RunTicks 40", "33 SaveGame Save\\strikes.sav strikes",
                      "34 LoadGame Save\\strikes.sav", "35 SaveGame Save\\again.sav strikes",
                      "36 LoadGame Save\\again.sav", "37 SaveGame Save\\third.sav strikes", "38 GameSummary"},
                     40);
  std::vector<testing_support::CInstalledFile> saves = {
      {"out/Save/strikes.sav", {}}, {"out/Save/again.sav", {}}, {"out/Save/third.sav", {}}};
  testing_support::CapturedDemoFrames(script, trace, skip, {}, {}, {}, &saves);
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  EXPECT_NE(trace.find("Order 257 at 47, 49"), std::string::npos) << trace;
  EXPECT_EQ(PlayerObjectCount(trace, "ARTYPOST"), 1) << "the second post's kit is still on its way\n" << trace;
  const size_t first = trace.find("Order 291 from ");
  ASSERT_NE(first, std::string::npos) << trace;
  EXPECT_NE(trace.find("Order 291 from ", first + 1), std::string::npos) << "the second purchase\n" << trace;
  ASSERT_NE(trace.find("Loaded Save\\again.sav: 1"), std::string::npos) << trace;
  ASSERT_NE(trace.find("Saved Save\\third.sav: 1"), std::string::npos) << trace;
  const std::vector<u8> saved = testing_support::SavedGameBody(saves[0].bytes);
  const std::vector<u8> again = testing_support::SavedGameBody(saves[1].bytes);
  ASSERT_FALSE(saved.empty());
  EXPECT_TRUE(again == saved || testing_support::DiffersOnlyInTheSoundSection(saved, again));
  EXPECT_TRUE(testing_support::SavedGameBody(saves[2].bytes) == again) << "the loaded game saves another file";
}

// The artillery post being placed: its footprint's accepting marks on the free sand by North's
// production point, and the refusing ones where it would stand in the river north of the bridge.
TEST_F(DemoBuildingsTabTest, ThePostsFootprintAcceptsFreeGroundAndRefusesTheRiver) {
  const std::vector<RgbImage> frames =
      Frames(FullScreenDuel({"2 PointerMove 907, 528", "3 PointerClick 0", "4 PointerMove 914, 584", "6 PointerClick 0",
                             "6 SetCamera 32.5,40.5,40,0,40", "7 PointerMove 512, 300", "12 SetCamera 44.5,43.5,40,0,40",
                             "13 PointerMove 512, 301", "14 PointerMove 512, 300"},
                            20),
             {9, 18});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_NE(trace.find("Place ARTYPOST"), std::string::npos) << trace;
  EXPECT_TRUE(Matches("demo_buildings_post_footprint.png", testing_support::CropImage(frames[0], 352, 140, 320, 320)));
  EXPECT_TRUE(Matches("demo_buildings_post_river.png", testing_support::CropImage(frames[1], 352, 140, 320, 320)));
}


// The constructions page lists the construction unit's Wall once the unit has been selected and
// the game has run on to the page's next update (the page reads the unit the interface remembers
// at its own ticks, so a paused game shows it only after it runs); the entries show the race's
// models of a wall piece and of the bridge, under the Wall entry's tooltip. The entry's click starts the
// wall line: a click on the first cell and the mouse on the last mark it, the second click
// orders it, and the unit builds the pieces on both sides of the house that stands in the line.
TEST_F(DemoBuildingsTabTest, TheConstructionsPagesWallEntryStartsTheWallLineThatIsBuilt) {
  const std::vector<RgbImage> frames =
      Frames(FullScreenDuel({"2 SetCamera 32.5,48.5,40,0,40", "3 PointerMove 512, 300", "4 PointerClick 0",
                             "5 PointerMove 600, 200", "5 RunTicks 20", "6 PointerMove 944, 528", "7 PointerClick 0",
                             "8 PointerMove 907, 584", "11 PointerClick 0", "12 SetCamera 30.5,51.5,40,0,40",
                             "13 PointerMove 512, 300", "14 PointerClick 0", "15 SetCamera 30.5,57.5,40,0,40",
                             "16 PointerMove 512, 301", "17 PointerMove 512, 300", "22 PointerClick 0",
                             "23 PointerMove 600, 200", "23 RunTicks 2000", "24 SetCamera 30.5,52,30,64,40",
                             "27 GameSummary"},
                            29),
             {10, 20, 26});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_NE(trace.find("Start command 31 from the constructions page"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Order 31 from 30, 49 to 30, 55 for 1 objects"), std::string::npos) << trace;
  // The pieces stand as neutral walls of both variants: the yard's four and the line's six.
  const auto neutral = [&](const std::string& record) {
    const std::string line = "objects " + record + " neutral: ";
    const size_t at = trace.rfind(line);
    return at == std::string::npos ? 0 : std::atoi(trace.c_str() + at + line.size());
  };
  EXPECT_EQ(neutral("WALL1") + neutral("WALL2"), 4 + 6) << trace;
  EXPECT_TRUE(Matches("demo_constructions_wall_entry.png", testing_support::CropImage(frames[0], 704, 448, 320, 320)));
  EXPECT_TRUE(Matches("demo_constructions_wall_marks.png", testing_support::CropImage(frames[1], 352, 140, 320, 320)));
  EXPECT_TRUE(Matches("demo_constructions_wall_built.png", testing_support::CropImage(frames[2], 344, 180, 400, 260)));
}

}  // namespace
