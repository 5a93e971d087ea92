// The mini-map's answers to the libraries below the interface: the level's cell setters, the
// objects' marks and the players' block reveals and viewer.
#include "gamedata/cell_map_services.h"
#include "gamedata/level.h"
#include "hud/minimap.h"
#include "hud/minimap_state.h"
#include "objects/mini_map_marks.h"
#include "players/global_player.h"

namespace {

class CMiniMapViewServer final : public IMiniMapView {
 public:
  bool ShowsLevel(const CLevelMaps& level) override {
    const CLevel* world = MiniMap().world;
    return world != nullptr && static_cast<const CLevelMaps*>(world) == &level;
  }
  void RedrawCell(i32 x, i32 y, i32 kind, i32 layer) override { CMapView::RedrawCell(kind, x, y, layer); }
  // A whole repaint follows a change of the world's display flags, which also choose the
  // players shown: the map is rebuilt.
  void RedrawArea(i32 x0, i32 y0, i32 x1, i32 y1, i32, i32 mode) override {
    if (x0 < 0 && mode != 0) CMapView::Refresh();
    else CMapView::RedrawArea(x0, y0, x1, y1, mode);
  }
  void RedrawGameRectFrame() override { CMapView::RedrawGameRectFrame(); }
  void ForgetLevel(const CLevelMaps& level) override {
    if (ShowsLevel(level)) {
      CMapView::DropBitmap();
      CMapView::ClearWorld();
    }
  }
  void ForgetViewer(const CGlobalPlayer& player) override {
    if (MiniMap().viewer == &player) CMapView::ClearViewer();
  }
};

class CMiniMapMarksServer final : public IMiniMapMarks {
 public:
  u16 LocalViewerMask() override {
    const CGlobalPlayer* viewer = MiniMap().viewer;
    return viewer != nullptr ? viewer->friendMask : 0;
  }
  u16 LocalViewerBit() override { return MiniMap().viewerBit; }
  // The block visibility stays the default's: units' scripts read it through the same slot,
  // and what they see must not change with the interface.
  u16 PlayerFilterMask() override { return MiniMap().shownPlayerMask; }
  bool ShowsCell(i32 x, i32 y) override { return MapHoldsCell(x, y); }
  void UpdateObject(i32 kind, u16 playerBit, i32 colour, i32 x, i32 y, i32 level, i32 present) override {
    CMapView::UpdateObject(kind, playerBit, colour, x, y, level, present);
  }
};

CMiniMapViewServer miniMapViewServer;
CMiniMapMarksServer miniMapMarksServer;

}  // namespace

void RegisterMiniMapServices() {
  miniMapView.Install(&miniMapViewServer);
  miniMapMarks.Install(&miniMapMarksServer);
}
