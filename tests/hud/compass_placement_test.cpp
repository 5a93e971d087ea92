// The compass square at the main view's top right, a tenth of the screen height on a side, on
// two screen sizes: below the status line where that line runs along the view's top edge (the
// arrangement that puts it at the top of a screen with the bar at the bottom, or under a top
// bar), at the view's very corner where the status line lies at the bottom.
#include <gtest/gtest.h>

#include "hud/interface_windows_fixture.h"
#include "hud/view_layout.h"

namespace {

using namespace testing_support;

class CompassPlacementTest : public InterfaceWindowsTest {
 protected:
  static void UseScreen(i32 width, i32 height) {
    SetUIScreenSize(width, height);
    IInterfaceManager().SetDisplayModeSize(width, height);
  }
  static UIRect Compass() {
    return UIRect{WorldIndicatorRect.left, WorldIndicatorRect.top, WorldIndicatorRect.right,
                  WorldIndicatorRect.bottom};
  }
};

TEST_F(CompassPlacementTest, TheSquareSitsAtTheViewsTopRightClearOfTheStatusLine) {
  // The fixture's status line is one 13-pixel line of its font; the bar is 20 high, 32 on the
  // larger screen, whose interface is scaled from the 640-pixel design.
  const struct {
    i32 width, height;
    u32 state;
    UIRect compass;
  } cases[] = {
      // Bar at the bottom, status line at the screen's top: the square starts under the line.
      {640, 480, kStateBarAtBottom | 1, {592, 13, 640, 61}},
      {1024, 768, kStateBarAtBottom | 1, {948, 13, 1024, 89}},
      // Bar at the top, status line under it: the square starts under both.
      {640, 480, 1, {592, 33, 640, 81}},
      {1024, 768, 1, {948, 45, 1024, 121}},
      // The status line above a bottom bar leaves the view's corner to the square.
      {640, 480, kStateBarAtBottom, {592, 0, 640, 48}},
      {1024, 768, kStateBarAtBottom, {948, 0, 1024, 76}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " state " << c.state);
    UseScreen(c.width, c.height);
    LoadSkins();
    InterfaceState = c.state | kStateShowCompass;
    BuildWindows();
    ASSERT_TRUE(StatusWindow);
    ASSERT_EQ(StatusWindow->GetPlacementRect().Height(), 13);
    EXPECT_EQ(Compass(), c.compass);
    // The whole square lies on the screen and inside the main view.
    const CScreenRect view = GetGameViewRect(0);
    EXPECT_GE(WorldIndicatorRect.top, view.top);
    EXPECT_LE(WorldIndicatorRect.right, view.right);
    EXPECT_LE(WorldIndicatorRect.bottom, view.bottom);
    EXPECT_FALSE(StatusWindow->GetPlacementRect().Contains(WorldIndicatorRect.left, WorldIndicatorRect.top));
    DestroyInterfaceWindows(0);
  }
}

}  // namespace
