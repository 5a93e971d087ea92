// The demo duel's game windows across the end of the skin set they are made of: the manager's
// shutdown, or another set read over it, ends the mini-map, the bar, the side panels and the
// status window with the skins, so what the game does afterwards (a player made, who becomes the
// map's viewer and has it laid out; a message for the log, the money, a panel shown) reaches no
// freed skin (the sanitized build checks that); the next build of the game windows shows them
// again in the skins then loaded.
#include <functional>
#include <vector>

#include "app/world_tables.h"
#include "demo_data/demo_interface.h"
#include "demo_duel_session.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/map_window.h"
#include "hud/message_log.h"
#include "hud/minimap.h"
#include "hud/side_panels.h"
#include "hud/game_interface_status_displays.h"
#include "players/global_player.h"
#include "support/interface_fonts.h"
#include "ui/dialog.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"

namespace {

using session_test::Still;

class DemoDuelSkinSetTest : public session_test::DemoDuelInterfaceTest {
 protected:
  // The bar spans the display mode's width: without one it is not made.
  void SetUp() override {
    DemoDuelInterfaceTest::SetUp();
    IInterfaceManager().SetDisplayModeSize(640, 480);
  }
  void TearDown() override {
    DemoDuelInterfaceTest::TearDown();
    IInterfaceManager().SetDisplayModeSize(0, 0);
  }
  // The game windows built in the demo's skins, the mini-map's window among them.
  static void BuildWindowsInTheDemoSkins() {
    ASSERT_EQ(LoadSkinSet(demo_data::kDemoSkinSet), SkinSetResult::Ok);
    ASSERT_EQ(CreateGameWindows(), 1);
    ASSERT_NE(MiniMapWindow.Get(), nullptr);
    CMapWindow* map = CMapView::GetWindow();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(GetSkin(kMapWindowSkin), nullptr);
    EXPECT_EQ(map->skin, GetSkin(kMapWindowSkin));
  }
};

struct CSkinDrop {
  const char* how;
  std::function<void()> dropSkins;
  i32 slot;  // of a player made afterwards
};
const std::vector<CSkinDrop>& SkinDrops() {
  static const std::vector<CSkinDrop> drops = {
      {"the manager's shutdown", [] { CUIManager::Shutdown(); }, 2},
      {"another skin set read over it", [] { ASSERT_EQ(LoadSkinSet(demo_data::kDemoSkinSet), SkinSetResult::Ok); }, 3},
  };
  return drops;
}

TEST_F(DemoDuelSkinSetTest, APlayerMadeAfterTheSkinsWentReachesNoMiniMapWindow) {
  for (const CSkinDrop& c : SkinDrops()) {
    SCOPED_TRACE(c.how);
    BuildWindowsInTheDemoSkins();
    if (HasFatalFailure()) return;
    const i32 windows = CUIManager::GetWindowCount();
    c.dropSkins();
    EXPECT_EQ(MiniMapWindow.Get(), nullptr);
    EXPECT_EQ(CMapView::GetWindow(), nullptr);
    EXPECT_LE(CUIManager::GetWindowCount(), windows - 1) << "the window left the stack with its skins";
    CGlobalPlayer* player = Still([&] { return CreateGlobalPlayer(c.slot, c.slot, 0, 16, 0, 0, u"Newcomer"); });
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(CMapView::GetViewer(), player);

    // The next build lays the map out for the newcomer in the skins loaded now.
    BuildWindowsInTheDemoSkins();
    if (HasFatalFailure()) return;
    EXPECT_EQ(CMapView::GetViewer(), player);
    EXPECT_NE(CMapView::GetTexture(), nullptr);
  }
}

TEST_F(DemoDuelSkinSetTest, TheBarPanelsAndStatusWindowGoWithTheSkinsAndNothingReachesThem) {
  const struct {
    const char* name;
    CRefPtr<CDialog>& window;
  } windows[] = {
      {"the interface bar", InterfaceBarWindow},
      {"the object panel", ObjectPanelWindow},
      {"the tab bar", MainPanelWindow},
      {"the status window", StatusWindow},
  };
  for (const CSkinDrop& c : SkinDrops()) {
    SCOPED_TRACE(c.how);
    BuildWindowsInTheDemoSkins();
    if (HasFatalFailure()) return;
    for (const auto& w : windows) ASSERT_NE(w.window.Get(), nullptr) << w.name;
    c.dropSkins();
    for (const auto& w : windows) EXPECT_EQ(w.window.Get(), nullptr) << w.name << " outlived its skins";
    // What the game does between builds: a message for the log, the money, the panels' keys.
    EXPECT_EQ(ShowGameMessageNow(u"A message between builds"), 0);
    ShowMoneyText(u"1000");
    ShowObjectPanel((InterfaceState & kStateObjectPanelShown) ? 0 : 1);
    ShowMainPanel((InterfaceState & kStateMainPanelShown) ? 0 : 1);
    EXPECT_EQ(GetMessageLogLineCount(), 0);

    // The next build makes them anew in the skins loaded now, and the log takes lines again.
    BuildWindowsInTheDemoSkins();
    if (HasFatalFailure()) return;
    for (const auto& w : windows) ASSERT_NE(w.window.Get(), nullptr) << w.name;
    EXPECT_EQ(StatusWindow->skin, GetSkin(kStatusWindowSkin));
    EXPECT_EQ(ShowGameMessageNow(u"A message after the build"), 1);
    EXPECT_GT(GetMessageLogLineCount(), 0);
  }
}

}  // namespace
