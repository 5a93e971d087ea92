// The duel's side panels in the game's own picture, both shown from the game's start: the
// mini-map at the bottom left and the command panel beside it, each driven through the main
// window's mouse events as a person clicks, the pointer placed by the console frame by frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/captured_demo_frames.h"
#include "support/golden_image.h"
#include "data_writers/png_image.h"
#include "support/source_tree.h"

namespace {

using testing_support::DuelWithPointer;
using testing_support::RgbImage;

class DemoSidePanelsTest : public testing_support::DemoFramesTest {};

// The number after the text, or -1000 when the trace lacks it.
int NumberAfter(const std::string& trace, const std::string& text) {
  const size_t at = trace.find(text);
  return at == std::string::npos ? -1000 : std::atoi(trace.c_str() + at + text.size());
}

// The mini-map from the game's start in the demo's rendered picture; a click on its terrain
// button turns it to altitude colours: the river and the lake, both sides' units as dots in
// their side's colours, the camera's view tinted green and the sign blinking at the bridge. With
// the options' turning map and the camera a quarter turn round, the map turns with the camera
// and fits its turned square into the window.
TEST_F(DemoSidePanelsTest, TheMiniMapShowsTheDuelInAltitudesAndTurnsWithTheCamera) {
  const struct {
    const char* options;
    int heading;
    const char* golden;
  } cases[] = {{"", 0, "demo_minimap_altitudes.png"}, {"SetOption TurnMap 1\n", 64, "demo_minimap_turned.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    // The terrain button below the map, at (109, 704).
    const std::vector<RgbImage> frames = Frames(
        DuelWithPointer(c.options, c.heading, {"2 PointerMove 109, 704", "4 PointerClick 0", "5 PointerMove 600, 200"},
                        12, "1024\nCaptureHeight 768"),
        {11});
    if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
    ASSERT_EQ(frames[0].width, 1024u) << trace;
    EXPECT_TRUE(Matches(c.golden, testing_support::CropImage(frames[0], 0, 464, 224, 296)));
  }
}

// North's first tank clicked: the panel beside the mini-map gives its name, its lights picture
// and its buttons. Move, then a click on the ground at cell (44, 46), gives the move order, and
// 300 ticks later the tank stands within 3 cells of it.
TEST_F(DemoSidePanelsTest, AClickedTankShowsItsPanelAndMovesByItsMoveButton) {
  // The tank at (350, 340), the Move button at (648, 661), the ground at (512, 400).
  const std::vector<RgbImage> frames = Frames(
      DuelWithPointer("", 0,
                      {"2 PointerMove 350, 340", "4 PointerClick 0", "8 PointerMove 648, 661", "10 PointerClick 0",
                       "11 PointerMove 512, 400", "13 PointerClick 0", "14 PointerMove 600, 200", "15 RunTicks 300",
                       "15 GameSummary"},
                      19, "640\nCaptureHeight 480"),
      {6, 18});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  EXPECT_NE(trace.find("Selected 1 objects"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Order 7 at 44, 46 for 1 objects"), std::string::npos) << trace;
  const int x = NumberAfter(trace, "selected 1 objects, the first at ");
  const int y = NumberAfter(trace, "selected 1 objects, the first at " + std::to_string(x) + ", ");
  EXPECT_LE(std::abs(x - 44), 3) << trace;
  EXPECT_LE(std::abs(y - 46), 3) << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_TRUE(Matches("demo_panel_tank.png", frames[0]));
  EXPECT_TRUE(Matches("demo_panel_tank_moved.png", frames[1]));
}

// A frame dragged round both of North's tanks selects the two: the panel says "Group" and
// "2 units" and shows the buttons they share.
TEST_F(DemoSidePanelsTest, FramingBothTanksShowsTheGroupPanel) {
  const std::vector<RgbImage> frames = Frames(
      DuelWithPointer("", 0,
                      {"2 PointerMove 325, 285", "4 PointerPress 0", "5 PointerMove 350, 400", "6 PointerMove 460, 520",
                       "8 PointerRelease 0", "9 PointerMove 600, 200", "10 GameSummary"},
                      13, "640\nCaptureHeight 480"),
      {12});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  EXPECT_NE(trace.find("Selected 2 objects"), std::string::npos) << trace;
  EXPECT_NE(trace.find("selected 2 objects, the first at "), std::string::npos) << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_TRUE(Matches("demo_panel_group.png", frames[0]));
}

// North's first tank clicked at its cell (38, 44), then a frame round both tanks, then a left
// click on the road west of the bridge, at (41, 46): the move goes to both, and 300 ticks later
// both stand within 3 cells of that cell.
TEST_F(DemoSidePanelsTest, FramedTanksSentByAClickOnTheRoadBothArrive) {
  // Two ticks in, the tanks drawn and not yet rolling: the tank at (224, 336), the frame from
  // (140, 285) to (260, 560), the road at (350, 400).
  Frames(DuelWithPointer("", 0,
                         {"2 PointerMove 224, 336", "4 PointerClick 0", "5 GameSummary", "6 PointerMove 140, 285",
                          "8 PointerPress 0", "9 PointerMove 200, 400", "10 PointerMove 260, 560",
                          "12 PointerRelease 0", "13 GameSummary", "13 PointerMove 350, 400", "15 PointerClick 0",
                          "16 PointerMove 600, 200", "17 RunTicks 300", "17 GameSummary"},
                         18, "640\nCaptureHeight 480", "2"),
         {});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  EXPECT_NE(trace.find("selected 1 objects, the first at 38, 44\r\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("selected 2 objects, the first at 38, 44; then at 38, 49\r\n"), std::string::npos)
      << "the frame holds both tanks\n" << trace;
  ASSERT_NE(trace.find("Order 7 at 41, 46 for 2 objects"), std::string::npos) << trace;
  const size_t summary = trace.rfind("selected 2 objects, the first at ");
  ASSERT_NE(summary, std::string::npos) << trace;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_EQ(std::sscanf(trace.c_str() + summary, "selected 2 objects, the first at %d, %d; then at %d, %d", &x0, &y0,
                        &x1, &y1),
            4)
      << trace;
  for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
    EXPECT_LE(std::abs(x - 41), 3) << x << ", " << y << "\n" << trace;
    EXPECT_LE(std::abs(y - 46), 3) << x << ", " << y << "\n" << trace;
  }
}

// North's first tank clicked and the pointer resting on its Stop button: the button's rich
// tooltip gives the command's description and, below it, its key. A click on the portrait then
// flips the info area to the state lines: hit points, armour, damage, ammunition and range.
TEST_F(DemoSidePanelsTest, TheTanksCommandTooltipAndItsStateLines) {
  // The tank at (350, 340), the Stop button at (450, 661), the portrait at (250, 690).
  const std::vector<RgbImage> frames = Frames(
      DuelWithPointer("", 0,
                      {"2 PointerMove 350, 340", "4 PointerClick 0", "8 PointerMove 450, 661", "18 PointerMove 250, 690",
                       "20 PointerClick 0", "21 PointerMove 600, 200"},
                      26, "640\nCaptureHeight 480"),
      {16, 25});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  EXPECT_NE(trace.find("Selected 1 objects"), std::string::npos) << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_TRUE(Matches("demo_panel_tank_tooltip.png", frames[0]));
  EXPECT_TRUE(Matches("demo_panel_tank_state_lines.png", frames[1]));
}

// North's first tank clicked, then Ctrl held over the 1 key: group 1 is made of it, and the
// group bar above the panel shows slot "1" with its count, checked while the tank is selected.
TEST_F(DemoSidePanelsTest, CtrlAndOneMakeGroupOneOnTheGroupBar) {
  // Virtual keys 0x11 Ctrl and 0x31 the 1 key.
  const std::vector<RgbImage> frames = Frames(
      DuelWithPointer("", 0,
                      {"2 PointerMove 350, 340", "4 PointerClick 0", "6 PointerMove 600, 200", "7 KeyPress 17",
                       "8 KeyPress 49", "9 KeyRelease 49", "10 KeyRelease 17"},
                      15, "640\nCaptureHeight 480"),
      {14});
  if (skip) GTEST_SKIP() << "no GL device:\n" << trace;
  EXPECT_NE(trace.find("Group bar: slot 1 shows \"1\" with 1 members"), std::string::npos) << trace;
  ASSERT_GT(frames[0].width, 0u) << trace;
  EXPECT_TRUE(Matches("demo_panel_group_bar.png", frames[0]));
}

}  // namespace
