// The status window and the chat entry's place: the status window against the bar or on the
// screen's other side with its three fields, and the entry above the bar, moved above the
// status window and the console rows it would cover.
#include "hud/side_panels.h"

#include <gtest/gtest.h>

#include "hud/game_interface.h"
#include "ui/button.h"
#include "hud/interface_windows_fixture.h"
#include "hud/interface_settings.h"
#include "hud/game_interface_status_displays.h"
#include "hud/tabs/tab_bar.h"
#include "hud/front_end_stand_in.h"
#include "ui/resource_table.h"
#include "ui/tab_control.h"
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
  // Laid out again, it is the command panel made for its place beside the mini-map.
  EXPECT_EQ(ObjectPanelWindow->GetWindowKind(), 1);
  EXPECT_EQ(ObjectPanelWindow->GetPlacementRect().top, GetObjectPanelRect(true, true).shownPosition);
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

// A game's first tick shows or hides the mini-map and the object panel as the two start
// settings say, once: a later tick leaves a panel the player hid hidden.
TEST_F(SidePanelsTest, TheFirstTickShowsThePanelsTheStartSettingsAsk) {
  const struct {
    i32 map, panel;
  } cases[] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.map << " " << c.panel);
    InterfaceState = 0;
    BuildWindows();
    MiniMapWindow = SideWindow(0, 160, 380, false);
    ObjectPanelWindow = SideWindow(160, 640, 420, false);
    ShowMiniMapAtStart = c.map;
    ShowObjectPanelAtStart = c.panel;
    gameInterface->firstTickPending = 1;
    gameInterface->Tick(0);
    RunSlides();
    EXPECT_EQ((InterfaceState & kStateMiniMapShown) != 0, c.map != 0);
    EXPECT_EQ((InterfaceState & kStateObjectPanelShown) != 0, c.panel != 0);
    EXPECT_EQ((MiniMapWindow->style & kStyleShown) != 0, c.map != 0);
    EXPECT_EQ((ObjectPanelWindow->style & kStyleShown) != 0, c.panel != 0);
    ShowMiniMapPanel(0);
    ShowObjectPanel(0);
    RunSlides();
    gameInterface->Tick(0);
    EXPECT_FALSE(InterfaceState & (kStateMiniMapShown | kStateObjectPanelShown)) << "only the first tick";
    MiniMapWindow.Release();
    ObjectPanelWindow.Release();
  }
  ShowMiniMapAtStart = 1;
  ShowObjectPanelAtStart = 1;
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

// The editor's skins beside the panels': the mini-map's button row 16 x 12, the tab page 10 x 10
// (edge 3) naming the item skin 200 of 18 x 20, the footer 6 x 8, the frame stand-in 10 x 10 and
// the tool column 120 wide; the panels' own frames 165 and 166 of no fixed size. The editor's panels are 80 - 8 - 3 - 10 - 10 + 20 = 69 high, the
// mini-map 128 - 12 = 116 wide and 128 - 12 + 12 = 128 high.
std::vector<data_writers::SkinParts> EditorSkins() {
  std::vector<data_writers::SkinParts> skins = PanelSkins(165, 167, 168);
  for (const data_writers::SkinParts& extra :
       {PanelSkin(72, 0, 16, 12), PanelSkin(8, 3, 4, 4, {0u, u32(-1), 2u << 16 | 1u, 200u}), PanelSkin(21, 0, 6, 8),
        PanelSkin(35, 1, 8, 8), PanelSkin(20, 0, 120, 10)})
    skins.push_back(extra);
  // The panels' own dialogs take any size: their skins' frames count, not a fixed size.
  for (data_writers::SkinParts& skin : skins)
    if (skin.number == 165 || skin.number == 166) skin.flags = 0;
  return skins;
}

// The editor's mini-map slides sideways out through its edge: against a top bar (20 high) or at
// the screen's top under arrangement 0, above the bottom bar under arrangement 1, at the right
// when mirrored. The game's stands at the left above the bottom edge and slides down.
TEST_F(SidePanelsTest, TheMiniMapLiesAtTheScreensSideAndSlidesOutThroughItsEdge) {
  LoadSkins({}, EditorSkins());
  ASSERT_EQ(UIScaleX, 1.0f);
  const struct {
    u32 state;
    bool editor, shown;
    UIRect rect;
    i32 anchor, shownPosition, hiddenPosition;
  } cases[] = {
      {0, true, true, {0, 20, 116, 148}, 0, 0, -116},
      {0, true, false, {-116, 20, 0, 148}, 0, 0, -116},
      {kStateMirroredLayout, true, true, {524, 20, 640, 148}, 0, 524, 640},
      {kStateBarAtBottom, true, true, {0, 0, 116, 128}, 0, 0, -116},
      {kStateBarAtBottom | 1, true, true, {0, 332, 116, 460}, 0, 0, -116},
      {kStateBarAtBottom, false, true, {0, 332, 116, 460}, 1, 332, 460},
      {kStateBarAtBottom, false, false, {0, 460, 116, 588}, 1, 332, 460},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " " << c.editor << " " << c.shown);
    InterfaceState = c.state;
    BuildWindows(c.editor ? kGameModeEditor : kGameModeSinglePlayer);
    const CPanelPlacement placed = c.editor ? GetEditorMiniMapRect(c.shown) : GetMiniMapRect(c.shown);
    EXPECT_EQ(placed.rect, c.rect);
    EXPECT_EQ(placed.anchor, c.anchor);
    EXPECT_EQ(placed.shownPosition, c.shownPosition);
    EXPECT_EQ(placed.hiddenPosition, c.hiddenPosition);
  }
}

// The editor's object panel runs from the mini-map's right edge (where bit 6 puts it), four
// pixels under its frame, past the screen's right edge by as much; the tool column is 120 less
// the fixed width of 165 (an unfixed skin's is its frame's negated, -4) = 124 wide at the right (the left when mirrored) between the bar and the far edge, and beside a
// shown object panel (100 high) it starts below it (arrangement 0) or ends above it less the
// panels' frames (arrangement 1).
TEST_F(SidePanelsTest, TheEditorsPanelsLieBesideTheMiniMapAndTheBar) {
  LoadSkins({}, EditorSkins());
  const struct {
    u32 state;
    bool shown;
    UIRect rect;
  } panels[] = {
      {kStateBarAtBottom | kStateMiniMapShown, true, {112, 391, 644, 460}},
      {kStateBarAtBottom, true, {-4, 391, 644, 460}},
      {kStateBarAtBottom | kStateMiniMapShown, false, {112, 460, 644, 529}},
  };
  for (const auto& c : panels) {
    SCOPED_TRACE(testing::Message() << "object panel " << c.state << " " << c.shown);
    InterfaceState = c.state;
    BuildWindows(kGameModeEditor);
    const CPanelPlacement placed = GetEditorPanelRect(c.shown);
    EXPECT_EQ(placed.rect, c.rect);
    EXPECT_EQ(placed.anchor, 1);
    EXPECT_EQ(placed.shownPosition, 391);
    EXPECT_EQ(placed.hiddenPosition, 460);
  }
  const struct {
    u32 state;
    bool shown, besidePanel;
    UIRect rect;
    i32 shownPosition, hiddenPosition;
  } columns[] = {
      {kStateBarAtBottom, true, false, {516, 0, 640, 460}, 516, 640},
      {0, true, false, {516, 20, 640, 480}, 516, 640},
      {kStateBarAtBottom | kStateMirroredLayout, true, false, {0, 0, 124, 460}, 0, -124},
      {kStateBarAtBottom, false, false, {640, 0, 764, 460}, 516, 640},
      {kStateBarAtBottom, true, true, {516, 100, 640, 460}, 516, 640},
      {kStateBarAtBottom | 1, true, true, {516, -2, 640, 362}, 516, 640},
  };
  for (const auto& c : columns) {
    SCOPED_TRACE(testing::Message() << "main panel " << c.state << " " << c.shown << c.besidePanel);
    InterfaceState = c.state;
    BuildWindows(kGameModeEditor);
    ObjectPanelWindow = SideWindow(0, 640, 380, true);
    const CPanelPlacement placed = GetEditorMainPanelRect(c.shown, c.besidePanel);
    EXPECT_EQ(placed.rect, c.rect);
    EXPECT_EQ(placed.anchor, 0);
    EXPECT_EQ(placed.shownPosition, c.shownPosition);
    EXPECT_EQ(placed.hiddenPosition, c.hiddenPosition);
  }
}

// In the editor the build makes both tool panels where their helpers put them, hidden or shown as
// the state word says, the object panel with its tab control; a game makes
// neither until its own panels arrive. Applying the options builds them anew; closing the front
// end's windows leaves them.
TEST_F(SidePanelsTest, TheEditorsBuildMakesItsPanelsAndTheOptionsRebuildThem) {
  LoadSkins({}, EditorSkins());
  InterfaceState = kStateBarAtBottom | kStateObjectPanelShown;
  BuildWindows(kGameModeEditor);
  ASSERT_TRUE(ObjectPanelWindow);
  ASSERT_TRUE(MainPanelWindow);
  EXPECT_EQ(ObjectPanelWindow->GetPlacementRect(), GetEditorPanelRect(true).rect);
  EXPECT_TRUE(ObjectPanelWindow->style & kStyleShown);
  EXPECT_FALSE(MainPanelWindow->style & kStyleShown);
  EXPECT_EQ(MainPanelWindow->GetPlacementRect(), GetEditorMainPanelRect(true, false).rect) << "where it slides to";
  // The tab control's size is its skin's (fixed here), in the panel's client area.
  EXPECT_NE(dynamic_cast<CTabControl*>(ObjectPanelWindow->GetItem(8479)), nullptr);

  RegisterProgramResources();
  ASSERT_EQ(ShowFrontEndStandIn(), 1);
  const CRefPtr<CDialog> before = ObjectPanelWindow;
  EXPECT_EQ(ApplyInterfaceOptions(), 1);
  EXPECT_TRUE(ObjectPanelWindow);
  EXPECT_NE(ObjectPanelWindow.Get(), before.Get()) << "made anew";
  EXPECT_TRUE(IsFrontEndStandInOpen()) << "the front end's windows stay";
  const CDialog* rebuilt = ObjectPanelWindow.Get();
  CloseFrontEndWindows();
  EXPECT_FALSE(IsFrontEndStandInOpen());
  EXPECT_EQ(ObjectPanelWindow.Get(), rebuilt) << "the game's windows stay";
  EXPECT_TRUE(InterfaceBarWindow);

  BuildWindows(kGameModeSinglePlayer);
  ASSERT_TRUE(ObjectPanelWindow);
  EXPECT_EQ(ObjectPanelWindow->GetWindowKind(), 1) << "the game's command panel in the editor's place";
  EXPECT_EQ(ObjectPanelWindow->GetItem(8479), nullptr) << "without the editor's tab control";
  ASSERT_TRUE(MainPanelWindow);
  EXPECT_EQ(MainPanelWindow->GetWindowKind(), kTabBarWindowKind) << "the production tab bar in the editor's place";
  EXPECT_EQ(MainPanelWindow->GetPlacementRect(), GetTabBarRect(true).rect) << "where it slides to";
}

// In the editor the slides chain: showing the mini-map while both tool panels show sends the
// main panel out first, then the object panel; the mini-map slides in, the object panel is made
// anew for the shown mini-map and comes back, and the main panel follows. Hiding it goes the same
// way round.
TEST_F(SidePanelsTest, TheEditorsSlidesFollowOneAnother) {
  LoadSkins({}, EditorSkins());
  InterfaceState = kStateBarAtBottom | kStateObjectPanelShown | kStateMainPanelShown;
  BuildWindows(kGameModeEditor);
  // The mini-map window as the editor's build makes it: at the left, hidden through that edge.
  const CPanelPlacement map = GetEditorMiniMapRect(false);
  MiniMapWindow.Attach(new CDialog);
  ASSERT_TRUE(MiniMapWindow->Create(kStyleDialogFrame | kStyleAbsAlign, map.rect, GetSkin(0)));
  MiniMapWindow->SetAnchor(map.anchor, map.shownPosition, map.hiddenPosition);
  ASSERT_EQ(MiniMapWindow->Run(&InterfaceDialogProc, 0, 0, 0), 1);
  auto sliding = [](const CRefPtr<CDialog>& w) { return w && w->GetAnimationCounter() != 0; };
  auto shown = [](const CRefPtr<CDialog>& w) { return w && (w->style & kStyleShown) != 0; };
  auto runSlides = [&] {
    for (i32 ticks = 0; ticks < 1000; ++ticks) {
      if (!sliding(MiniMapWindow) && !sliding(ObjectPanelWindow) && !sliding(MainPanelWindow)) return;
      UITickCount.fetch_add(1);
      CUIManager::DispatchTimers();
    }
    ADD_FAILURE() << "the slides never ended";
  };
  ASSERT_TRUE(shown(ObjectPanelWindow));
  ASSERT_TRUE(shown(MainPanelWindow));
  const CRefPtr<CDialog> firstPanel = ObjectPanelWindow;

  ShowMiniMapPanel(1);
  EXPECT_TRUE(InterfaceState & kStateMiniMapShown);
  EXPECT_TRUE(sliding(MainPanelWindow)) << "the main panel goes first";
  EXPECT_FALSE(sliding(ObjectPanelWindow));
  EXPECT_FALSE(sliding(MiniMapWindow));
  runSlides();
  EXPECT_TRUE(shown(MiniMapWindow));
  EXPECT_EQ(MiniMapWindow->GetPlacementRect().left, 0);
  EXPECT_TRUE(shown(ObjectPanelWindow));
  EXPECT_TRUE(shown(MainPanelWindow));
  EXPECT_NE(ObjectPanelWindow.Get(), firstPanel.Get()) << "made anew beside the shown mini-map";
  EXPECT_TRUE(InterfaceState & 0x10000);
  EXPECT_EQ(ObjectPanelWindow->GetPlacementRect(), GetEditorPanelRect(true).rect);
  auto* mapButton = static_cast<CButton*>(InterfaceBarWindow->GetItem(kBarMapButton));
  ASSERT_NE(mapButton, nullptr);
  EXPECT_TRUE(mapButton->GetCheck());

  ShowMiniMapPanel(0);
  EXPECT_TRUE(sliding(MainPanelWindow));
  runSlides();
  EXPECT_FALSE(shown(MiniMapWindow));
  EXPECT_TRUE(shown(ObjectPanelWindow));
  EXPECT_TRUE(shown(MainPanelWindow));
  EXPECT_FALSE(InterfaceState & 0x10000) << "laid out for the hidden mini-map";
  EXPECT_FALSE(mapButton->GetCheck());

  // The Panel button in the editor: the tool column beside the object panel goes first and comes
  // back laid out for the hidden object panel, the whole height between the bar and the top.
  ShowObjectPanel(0);
  EXPECT_TRUE(sliding(MainPanelWindow));
  const CDialog* column = MainPanelWindow.Get();
  runSlides();
  EXPECT_FALSE(shown(ObjectPanelWindow));
  EXPECT_TRUE(shown(MainPanelWindow));
  EXPECT_NE(MainPanelWindow.Get(), column);
  EXPECT_FALSE(InterfaceState & 0x20000);
  EXPECT_EQ(MainPanelWindow->GetPlacementRect(), GetEditorMainPanelRect(true, false).rect);
}

}  // namespace
