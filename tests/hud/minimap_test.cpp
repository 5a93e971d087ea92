// The mini-map's worlds: which world it shows as worlds come and go.
#include "hud/minimap.h"

#include <gtest/gtest.h>

#include "gamedata/level.h"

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

}  // namespace
