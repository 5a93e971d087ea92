// The status window and the chat entry's place: the status window against the bar or on the
// screen's other side with its three fields, and the entry above the bar, moved above the
// status window and the console rows it would cover.
#include "hud/side_panels.h"

#include <gtest/gtest.h>

#include "hud/game_interface.h"
#include "hud/interface_windows_fixture.h"
#include "hud/status_displays.h"

namespace {

using namespace testing_support;

class SidePanelsTest : public InterfaceWindowsTest {
 protected:
  SidePanelsTest() { LoadSkins(); }
};

// One line of 13 pixels across the screen: with arrangement bits it lies against the bar on the
// screen's side of it, else on the bar's other side; the fields are a fifth, a fifth and three
// fifths of the width.
TEST_F(SidePanelsTest, TheStatusWindowLiesByTheBarWithItsThreeFields) {
  ASSERT_EQ(LineHeight(), 13);
  const struct {
    u32 state;
    UIRect status;
    i32 below;
  } cases[] = {
      {0, {0, 467, 640, 480}, 0},
      {kStateBarAtBottom, {0, 447, 640, 460}, 0},
      {1, {0, 20, 640, 33}, 1},
      {1 | kStateBarAtBottom, {0, 0, 640, 13}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    InterfaceState = c.state;
    BuildWindows();
    ASSERT_TRUE(StatusWindow);
    i32 below = -1;
    EXPECT_EQ(GetStatusWindowRect(&below), c.status);
    EXPECT_EQ(below, c.below);
    EXPECT_EQ(StatusWindow->GetPlacementRect(), c.status);
    const i32 top = c.status.top, bottom = c.status.bottom;
    EXPECT_EQ(ItemRect(StatusWindow.Get(), kClockField), (UIRect{0, top, 128, bottom}));
    EXPECT_EQ(ItemRect(StatusWindow.Get(), kWindField), (UIRect{128, top, 256, bottom}));
    EXPECT_EQ(ItemRect(StatusWindow.Get(), kPauseField), (UIRect{256, top, 640, bottom}));
  }
}

// The entry lies on {5, B - h, 2W/3 - 5, B}, B five pixels above a bottom bar; where it would
// cover the status window, grown by the console rows beyond the first, it moves above it.
TEST_F(SidePanelsTest, TheChatEntryLiesAboveTheBarAndTheConsoleRows) {
  const struct {
    u32 state;
    i32 rows;
    UIRect entry;
  } cases[] = {
      {1 | kStateBarAtBottom, 0, {5, 442, 421, 455}},
      {1, 0, {5, 462, 421, 475}},
      {kStateBarAtBottom, 0, {5, 434, 421, 447}},
      {kStateBarAtBottom, 3, {5, 408, 421, 421}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + " rows " + std::to_string(c.rows));
    InterfaceState = c.state;
    BuildWindows();
    gameInterface->ResetWorldState(0, 1);
    for (i32 row = 0; row < c.rows; ++row) gameInterface->AddConsoleTextDisplay(0, row, 0, 100, 0);
    EXPECT_EQ(GetChatEntryRect(), c.entry);
    OpenChatEntry();
    CUIElement* entry = CUIManager::GetFocus();
    while (entry != nullptr && !entry->IsDialog()) entry = entry->GetParent();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->rect, c.entry);
    CloseChatEntryOnDialog();
    EXPECT_EQ(CUIManager::GetFocus(), nullptr) << "another dialog takes the entry away";
  }
}

}  // namespace
