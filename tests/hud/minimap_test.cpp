// The mini-map's worlds: which world it shows as worlds come and go.
#include "hud/minimap.h"

#include <gtest/gtest.h>

#include "gamedata/cell_map_services.h"
#include "gamedata/level.h"
#include "objects/mini_map_marks.h"
#include "players/global_player.h"

namespace {

TEST(MiniMap, ShowsTheWorldSetUntilItGoes) {
  CLevel first;
  CLevel second;
  enum Step { kSetFirst, kSetSecond, kClear };
  struct Case {
    Step step;
    CLevel* shown;
  } cases[] = {{kSetFirst, &first}, {kSetSecond, &second}, {kClear, nullptr}, {kSetFirst, &first}, {kClear, nullptr}};
  CMapView::Reset();
  for (const Case& c : cases) {
    switch (c.step) {
      case kSetFirst: CMapView::SetWorld(&first); break;
      case kSetSecond: CMapView::SetWorld(&second); break;
      case kClear: CMapView::ClearWorld(); break;
    }
    EXPECT_EQ(CMapView::GetWorld(), c.shown) << int(c.step);
  }
}

// A slot can go without the tables' own removal (one a failed load made is deleted straight
// away): the mini-map must not go on reading masks through it.
TEST(MiniMap, ADestroyedViewerSlotIsLetGoAndAnotherSlotsEndLeavesIt) {
  RegisterMiniMapServices();
  CMapView::Reset();
  auto* viewer = new CGlobalPlayer;
  auto* other = new CGlobalPlayer;
  CMapView::SetViewer(viewer);
  delete other;
  EXPECT_EQ(CMapView::GetViewer(), viewer);
  delete viewer;
  EXPECT_EQ(CMapView::GetViewer(), nullptr);
  EXPECT_EQ(miniMapMarks->LocalViewerMask(), 0);
  CMapView::Reset();
}

}  // namespace
