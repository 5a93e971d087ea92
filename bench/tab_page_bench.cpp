// A production tab page's own work, each beside a plain walk of the item lists in the same run:
// - RefreshItemButtons of 8 slots in 2 rows of 4 over 10 items (goal 200 us), beside a copy of
//   the visible items' names and right texts;
// - 20 AddItem calls on a cleared page (goal 2 ms), beside 20 names, descriptions and right
//   texts appended to plain vectors;
// - SetItemMarker on a shown marker bar (goal 1 us), beside a store into a plain vector.
// The page is the tab tests' fake page with bars, marker bars, right texts and corner icons,
// its skins at scale 1, headless.
#include <benchmark/benchmark.h>

#include <vector>

#include "hud/production_tab_fixture.h"
#include "paired_runs.h"

namespace {

class CTabPageWorld : public testing_support::ProductionTabTest {
 public:
  CTabPageWorld() { MakeSlots(8, 4); }
  void TestBody() override {}
  using ProductionTabTest::MakeSlots;
  using ProductionTabTest::page;
  void Fill(i32 count) {
    for (i32 i = 0; i < count; ++i) {
      page->AddItem(CWideString(u"Tank"), CWideString(u"Drives and shoots."), CWideString(), CWideString(u"3"),
                    CWideString(), 1, 0, 0, 3, -1);
    }
  }
};

// The reference: the same item texts copied into plain vectors.
void CopyTexts(const testing_support::TWidgetPage& page, i32 from, i32 count, std::vector<CWideString>& into) {
  into.clear();
  for (i32 i = from; i < from + count && size_t(i) < page.items.names.size(); ++i) {
    into.push_back(page.items.names[size_t(i)]);
    into.push_back(page.items.rightTexts[size_t(i)]);
  }
  benchmark::DoNotOptimize(into.data());
}

void RefreshOfEightSlots(benchmark::State& state) {
  CTabPageWorld world;
  world.page->ClearItems();
  world.MakeSlots(8, 4);
  world.Fill(10);
  std::vector<CWideString> copied;
  CPaired time;
  time.Run(state, [&] { world.page->RefreshItemButtons(); }, [&] { CopyTexts(*world.page, 0, 8, copied); });
  time.Report(state, "us_refresh_goal_200", "us_copy_of_the_texts");
}
BENCHMARK(RefreshOfEightSlots)->UseManualTime();

void TwentyItemsAdded(benchmark::State& state) {
  CTabPageWorld world;
  std::vector<CWideString> names, descriptions, rights;
  CPaired time;
  time.Run(
      state, [&] { world.Fill(20); },
      [&] {
        names.clear(), descriptions.clear(), rights.clear();
        for (i32 i = 0; i < 20; ++i) {
          names.push_back(CWideString(u"Tank"));
          descriptions.push_back(CWideString(u"Drives and shoots."));
          rights.push_back(CWideString(u"3"));
        }
        benchmark::DoNotOptimize(names.data());
      },
      [&] {
        world.page->ClearItems();
        world.page->visibleSlots = 8;
      });
  time.Report(state, "us_twenty_adds_goal_2000", "us_plain_appends");
}
BENCHMARK(TwentyItemsAdded)->UseManualTime();

void MarkerMoved(benchmark::State& state) {
  CTabPageWorld world;
  world.page->ClearItems();
  world.MakeSlots(8, 4);
  world.Fill(1);
  world.page->items.barFlags[0] = 1;
  world.page->items.markers[0].maximum = 100;
  world.page->RecreateItemBars();
  world.page->AddItemMarker(0, 0);
  std::vector<i32> plain(1, 0);
  i32 value = 0;
  CPaired time;
  time.Run(state, [&] { world.page->SetItemMarker(0, 0, value); },
           [&] {
             plain[0] = value;
             benchmark::DoNotOptimize(plain.data());
           },
           [&] { value = (value + 7) % 101; });
  time.Report(state, "us_set_marker_goal_1", "us_plain_store");
}
BENCHMARK(MarkerMoved)->UseManualTime();

}  // namespace
