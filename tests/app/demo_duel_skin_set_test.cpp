// The demo duel's mini-map across the end of the skin set its window is made of: the manager's
// shutdown, or another set read over it, ends the window with the skins, so a player made
// afterwards, who becomes the map's viewer and has it laid out, reaches no freed skin (the
// sanitized build checks that); the next build of the game windows shows the map again in the
// skins then loaded.
#include <functional>

#include "app/world_tables.h"
#include "demo_data/demo_interface.h"
#include "demo_duel_session.h"
#include "hud/interface_windows.h"
#include "hud/map_window.h"
#include "hud/minimap.h"
#include "players/global_player.h"
#include "support/interface_fonts.h"
#include "ui/dialog.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"

namespace {

using session_test::Still;

class DemoDuelSkinSetTest : public session_test::DemoDuelInterfaceTest {
 protected:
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

TEST_F(DemoDuelSkinSetTest, APlayerMadeAfterTheSkinsWentReachesNoMiniMapWindow) {
  const struct {
    const char* how;
    std::function<void()> dropSkins;
    i32 slot;
  } cases[] = {
      {"the manager's shutdown", [] { CUIManager::Shutdown(); }, 2},
      {"another skin set read over it", [] { ASSERT_EQ(LoadSkinSet(demo_data::kDemoSkinSet), SkinSetResult::Ok); }, 3},
  };
  for (const auto& c : cases) {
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

}  // namespace
