// The mini-map's picture window made as the mini-map window makes it, on a 128-pixel square of
// its dialog, showing the selection tests' 128 x 128 world with a border of 8 to slot 1's
// player, beside the game view and camera of a single-player game. The map does not follow
// the camera, so it stays on the centre it is given.
#pragma once

#include "hud/command_dispatcher_fixture.h"
#include "hud/interface_windows.h"
#include "hud/map_window.h"
#include "hud/minimap.h"
#include "ui/dialog.h"

namespace testing_support {

class MapWindowTest : public CommandDispatcherTest {
 protected:
  MapWindowTest() {
    MiniMapFollowCamera = 0;
    level.borderWidth = 8;
    dialog.Attach(new CDialog);
    EXPECT_EQ(dialog->Create(0, UIRect{0, 0, 128, 128}, nullptr), 1);
    MiniMapWindow = dialog;
    map = new CMapWindow;
    // The dialog's list adopts the reference.
    EXPECT_EQ(map->Create(UIRect{0, 0, 128, 128}, dialog.Get()), 1);
    CMapView::SetWorld(&level);
    CMapView::SetViewer(local->globalPlayer);
  }
  ~MapWindowTest() override {
    MiniMapWindow.Release();
    map->Close();
    dialog.Release();
    CMapView::Reset();
    // Without a world: no repaint, which would have the test's stand-in units mark themselves.
    CMapView::SetRotateWithCamera(0);
    MiniMapFollowCamera = 1;
  }
  // The layout again after the world's zoom was set.
  void ZoomTo(float zoom) {
    level.miniMapZoom = zoom;
    CMapView::Layout(-1, -1);
  }

  CRefPtr<CDialog> dialog;
  CMapWindow* map = nullptr;
};

}  // namespace testing_support
