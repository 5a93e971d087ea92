// The status window and the chat entry's place: the status window against the bar or on the
// screen's other side with its three fields, and the entry above the bar, moved above the
// status window and the console rows it would cover.
#include "hud/side_panels.h"

#include <gtest/gtest.h>

#include "hud/game_interface.h"
#include "ui/button.h"
#include "hud/interface_windows_fixture.h"
#include "hud/status_displays.h"
#include "ui/ui_clock.h"

namespace {

using namespace testing_support;

class SidePanelsTest : public InterfaceWindowsTest {
 protected:
  SidePanelsTest() { LoadSkins(); }
  // A side window standing in for the mini-map or the object panel: it slides up from the
  // screen's bottom to rest at top and runs with the shared procedure.
  static CRefPtr<CDialog> SideWindow(i32 left, i32 right, i32 top, bool shown) {
    const i32 height = kScreenHeight - top;
    const i32 at = shown ? top : kScreenHeight;
    CRefPtr<CDialog> window;
    window.Attach(new CDialog);
    EXPECT_TRUE(window->Create(kStyleDialogFrame | kStyleAbsAlign | (shown ? kStyleShown : 0u),
                               UIRect{left, at, right, at + height}, GetSkin(0)));
    window->SetAnchor(1, top, kScreenHeight);
    EXPECT_EQ(window->Run(&InterfaceDialogProc, 0, 0, 0), 1);
    return window;
  }
  // Interface ticks until no side window slides; the ticks it took.
  static i32 RunSlides() {
    i32 ticks = 0;
    auto sliding = [] {
      return (MiniMapWindow && MiniMapWindow->GetAnimationCounter() != 0) ||
             (ObjectPanelWindow && ObjectPanelWindow->GetAnimationCounter() != 0);
    };
    for (; sliding() && ticks < 500; ++ticks) {
      UITickCount.fetch_add(1);
      CUIManager::DispatchTimers();
    }
    return ticks;
  }
};

// The object panel lies beside a shown mini-map: showing the mini-map while the panel is shown
// slides the panel away first and the mini-map waits; at the end of that slide the panel is laid
// out for the shown mini-map, the mini-map slides in and the panel comes back. Hiding it goes the
// same way round.
TEST_F(SidePanelsTest, TheMiniMapFollowsThePanelsSlide) {
  InterfaceState = kStateObjectPanelShown;
  BuildWindows();
  MiniMapWindow = SideWindow(0, 160, 380, false);
  ObjectPanelWindow = SideWindow(160, 640, 420, true);
  ShowMiniMapPanel(1);
  EXPECT_TRUE(InterfaceState & kStateMiniMapShown);
  EXPECT_NE(ObjectPanelWindow->GetAnimationCounter(), 0) << "the panel slides away";
  EXPECT_EQ(MiniMapWindow->GetAnimationCounter(), 0) << "the mini-map waits";
  const i32 ticks = RunSlides();
  EXPECT_GT(ticks, 2) << "a slide takes more than one step";
  EXPECT_LT(ticks, 500);
  EXPECT_TRUE(MiniMapWindow->style & kStyleShown);
  EXPECT_EQ(MiniMapWindow->GetPlacementRect().top, 380);
  EXPECT_TRUE(ObjectPanelWindow->style & kStyleShown) << "the panel comes back";
  EXPECT_EQ(ObjectPanelWindow->GetPlacementRect().top, 420);
  EXPECT_TRUE(InterfaceState & 0x10000) << "laid out for the shown mini-map";
  auto* map = static_cast<CButton*>(InterfaceBarWindow->GetItem(kBarMapButton));
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->GetCheck());

  ShowMiniMapPanel(0);
  EXPECT_FALSE(InterfaceState & kStateMiniMapShown);
  EXPECT_FALSE(map->GetCheck());
  RunSlides();
  EXPECT_FALSE(MiniMapWindow->style & kStyleShown);
  EXPECT_TRUE(ObjectPanelWindow->style & kStyleShown);
  EXPECT_FALSE(InterfaceState & 0x10000) << "laid out for the hidden mini-map";
  MiniMapWindow.Release();
  ObjectPanelWindow.Release();
}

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

// The panels' skins: each fixed in both directions, its size its centre plus twice its edge.
data_writers::SkinParts PanelSkin(u16 number, i16 edge, i16 width, i16 height, std::vector<u32> properties = {0u, u32(-1)}) {
  data_writers::SkinParts skin;
  skin.number = number;
  skin.flags = 3;
  skin.parts.push_back(data_writers::FramedPart(0, 0, 0, 0, edge, width, height, std::move(properties)));
  return skin;
}

// Tab bar skins: frame 30 x 12 (edge 2), footer 6 x 8, page 10 x 10 (edge 3) naming item skin
// 200 of 18 x 20, spacer 4 high; the object panel's rows 22 high, its frame 10 high (edge 2), the
// mini-map's frame edge 4. Numbered as the panels' own skins, or as their stand-ins.
std::vector<data_writers::SkinParts> PanelSkins(u16 frame, u16 footer, u16 page) {
  return {PanelSkin(frame, 2, 26, 8),  PanelSkin(footer, 0, 6, 8), PanelSkin(page, 3, 4, 4, {0u, u32(-1), 2u << 16 | 1u, 200u}),
          PanelSkin(200, 0, 18, 20),   PanelSkin(44, 0, 4, 4),     PanelSkin(100, 0, 10, 22),
          PanelSkin(166, 2, 6, 6),     PanelSkin(164, 4, 4, 4)};
}

// The tab bar is 30 + 10 + 6 + 5 x 18 = 136 wide and 5 x 18 x 2 / 3 - 3 + 12 + 8 + 20 + 10 + 4 =
// 111 high at the screen's right above the bottom edge (the top of a bottom bar), the same with
// the stand-in skins; hidden, it lies its height lower, and it slides between the two.
TEST_F(SidePanelsTest, TheTabBarIsSizedByItsSkinsAboveTheBottomEdge) {
  const struct {
    u32 state;
    u16 frame, footer, page;
    bool shown;
    UIRect rect;
  } cases[] = {
      {kStateBarAtBottom, 165, 167, 168, true, {504, 349, 640, 460}},
      {kStateBarAtBottom, 35, 21, 8, true, {504, 349, 640, 460}},
      {0, 165, 167, 168, true, {504, 369, 640, 480}},
      {kStateBarAtBottom, 165, 167, 168, false, {504, 460, 640, 571}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " " << c.frame << " " << c.shown);
    LoadSkins({}, PanelSkins(c.frame, c.footer, c.page));
    InterfaceState = c.state;
    BuildWindows();
    const CPanelPlacement placed = GetTabBarRect(c.shown);
    EXPECT_EQ(placed.rect, c.rect);
    EXPECT_EQ(placed.anchor, 1);
    const i32 bottomEdge = (c.state & kStateBarAtBottom) ? 460 : 480;
    EXPECT_EQ(placed.shownPosition, bottomEdge - 111);
    EXPECT_EQ(placed.hiddenPosition, bottomEdge);
  }
}

// The object panel is 2 x 22 + 3 x 2 + 10 = 60 high; its side frames reach under its neighbours:
// the right edge two pixels past the screen, or past the tab bar's left edge (504) while the main
// panel shows and the mission keeps it; the left edge four pixels short of the screen, or of a
// shown mini-map's right edge (a window 150 wide).
TEST_F(SidePanelsTest, TheObjectPanelLiesBetweenTheMiniMapAndTheTabBar) {
  LoadSkins({}, PanelSkins(165, 167, 168));
  const struct {
    u32 state, mask;
    bool shown, mapShown, miniMap;
    UIRect rect;
  } cases[] = {
      {0, 0, true, false, false, {-4, 400, 642, 460}},
      {kStateMainPanelShown, 0, true, false, false, {-4, 400, 506, 460}},
      {kStateMainPanelShown, kMaskNoMainPanel, true, false, false, {-4, 400, 642, 460}},
      {0, 0, true, true, true, {146, 400, 642, 460}},
      {0, 0, true, true, false, {-4, 400, 642, 460}},
      {0, 0, false, false, false, {-4, 460, 642, 520}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " " << c.mask << " " << c.shown << c.mapShown << c.miniMap);
    InterfaceState = kStateBarAtBottom;
    session.mask = c.mask;
    BuildWindows();
    InterfaceState |= c.state;
    if (c.miniMap) MiniMapWindow = SideWindow(0, 150, 300, true);
    const CPanelPlacement placed = GetObjectPanelRect(c.shown, c.mapShown);
    EXPECT_EQ(placed.rect, c.rect);
    EXPECT_EQ(placed.anchor, 1);
    EXPECT_EQ(placed.shownPosition, 400);
    EXPECT_EQ(placed.hiddenPosition, 460);
    DestroyInterfaceWindows(kKeepFrontEndWindows);
  }
}

}  // namespace
