// The mini-map's registration of worlds: which world it shows as worlds come and go.
#include "hud/minimap.h"

#include <gtest/gtest.h>

#include "gamedata/level.h"

namespace {

TEST(MiniMap, ShowsTheFirstWorldAddedUntilItGoes) {
  CLevel first;
  CLevel second;
  enum Step { kAddFirst, kAddSecond, kRemove, kReset };
  struct Case {
    Step step;
    CLevel* shown;
  } cases[] = {{kAddFirst, &first}, {kAddSecond, &first}, {kRemove, nullptr},
               {kAddSecond, &second}, {kReset, nullptr}};
  CMapView view;
  view.Reset();
  for (const Case& c : cases) {
    switch (c.step) {
      case kAddFirst: view.AddLevel(&first); break;
      case kAddSecond: view.AddLevel(&second); break;
      case kRemove: view.RemoveLevel(); break;
      case kReset: view.Reset(); break;
    }
    EXPECT_EQ(MiniMapWorld, c.shown) << int(c.step);
  }
}

}  // namespace
