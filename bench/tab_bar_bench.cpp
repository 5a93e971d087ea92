// The production tab bar's upkeep, each beside a plain walk of the player's lists in the same
// run (the production list, each entry's pending queue found by its group and the standing
// orders compared pair by pair, as the pages' update walks them without touching a widget):
// - CTabBar::Tick over the two units pages of 20 items each with nothing changed (goal 20 us);
// - the full rebuild of a 20-item units page (goal 2 ms), headless.
// The world is the tab bar tests': 40 priced guns on the production list, half of them armed,
// a pending purchase of every fifth and a standing order of every seventh.
#include <benchmark/benchmark.h>

#include <vector>

#include "hud/tab_bar_fixture.h"
#include "paired_runs.h"

namespace {

constexpr i32 kGuns = 40;

class CTabBarWorld : public testing_support::TabBarTest {
 public:
  CTabBarWorld() {
    LoadRecords(kGuns);
    std::vector<std::pair<const char*, u32>> list;
    for (i32 g = 0; g < kGuns; ++g) {
      names.push_back("Gun" + std::to_string(g));
    }
    for (i32 g = 0; g < kGuns; ++g) list.emplace_back(names[size_t(g)].c_str(), g % 2 == 0 ? 1u : 0u);
    Produce(list);
    for (i32 g = 0; g < kGuns; g += 5) Pending(names[size_t(g)].c_str(), {g});
    for (i32 g = 0; g < kGuns; g += 7) {
      CStandingOrderSet& set = local->standingOrders.FindOrInsert(TypeKeyOf(Id(names[size_t(g)].c_str())));
      set.orders.AddNew() = CStandingOrder{kHoldPositionCommand, 1};
    }
    host.ticked = 1;
    MakeBar();
  }
  void TestBody() override {}
  using TabBarTest::bar;
  using TabBarTest::Units;

  // The reference: what the update reads of the player, without a widget.
  i32 PlainWalk() {
    const CPlayerTechnology& technology = *local->globalPlayer->technology;
    const CProductionQueueArray& queues = local->GetPendingOrders();
    i32 seen = 0;
    for (i32 i = 0; i < technology.productionUnits.GetSize(); ++i) {
      const i32 record = i32(technology.productionUnits[i]);
      seen += local->CanBuyUnit(record) ? 1 : 0;
      const i32 at = queues.Find(TypeKeyOf(record));
      if (at >= 0) seen += queues[at].orders.GetSize() + queues[at].orders[0].progress;
    }
    const CStandingOrderSetArray& standing = local->GetStandingOrders();
    for (i32 e = 0; e < standing.GetSize(); ++e)
      for (i32 k = 0; k < standing[e].orders.GetSize(); ++k) seen += i32(standing[e].orders[k].value);
    return seen;
  }

  std::vector<std::string> names;
};

void TickWithNothingChanged(benchmark::State& state) {
  CTabBarWorld world;
  world.bar->Tick();
  i32 seen = 0;
  CPaired time;
  time.Run(state, [&] { world.bar->Tick(); }, [&] { benchmark::DoNotOptimize(seen += world.PlainWalk()); });
  state.counters["items_per_page"] = double(world.Units(0).GetItemCount());
  time.Report(state, "us_tick_goal_20", "us_plain_walk");
}
BENCHMARK(TickWithNothingChanged)->UseManualTime();

void RebuildOfTwentyItems(benchmark::State& state) {
  CTabBarWorld world;
  i32 seen = 0;
  CPaired time;
  time.Run(state, [&] { world.Units(0).Rebuild(); }, [&] { benchmark::DoNotOptimize(seen += world.PlainWalk()); });
  state.counters["items"] = double(world.Units(0).GetItemCount());
  time.Report(state, "us_rebuild_goal_2000", "us_plain_walk");
}
BENCHMARK(RebuildOfTwentyItems)->UseManualTime();

}  // namespace
