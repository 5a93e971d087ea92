// The production tab bar's upkeep, each beside a plain walk of the player's lists in the same
// run (the production list, each entry's pending queue found by its group and the standing
// orders compared pair by pair, as the pages' update walks them without touching a widget):
// - CTabBar::Tick over the two units pages of 20 items each with nothing changed (goal 20 us);
// - the full rebuild of a 20-item units page (goal 2 ms), headless;
// - the strike page's update over 10 strike buildings and 5 strikes with nothing changed (goal
//   20 us), beside a walk of the buildings and strikes;
// - the full rebuild of a buildings page of 20 items (goal 2 ms), beside a walk of the building
//   production list.
// The world is the tab bar tests': 40 priced guns on the production list, half of them armed,
// a pending purchase of every fifth and a standing order of every seventh.
#include <benchmark/benchmark.h>

#include <vector>

#include "buildings/building.h"
#include "core/object_list.h"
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
      set.orders.AddNew() = CStandingOrder{kCommandHoldPosition, 1};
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

// The guns on the buildings page's list, the fence as the player's strike building.
class CStrikeWorld : public testing_support::TabBarTest {
 public:
  CStrikeWorld() {
    LoadRecords(kGuns);
    CRecordEntry* fence = GetMutableRecordEntry(Id("Fence"));
    fence->SetValue(kValueBuildingKind, kBuildingStrike);
    fence->SetValue(kValueChargeTime, 300);
    fence->SetValue(kValueActionPrice, 400);
    for (i32 g = 0; g < kBuildingItems; ++g) {
      const i32 record = Id(("Gun" + std::to_string(g)).c_str());
      GetMutableRecordEntry(record)->SetValue(kValueBuildingTabMask, kArmedTabMask);
      Technology().productionBuildings.Add(u32(record));
    }
    for (i32 b = 0; b < kStrikeBuildings; ++b) {
      auto* building = new CBuilding;
      building->player = local;
      building->recordId = Id("Fence");
      building->record = GetRecordEntry(Id("Fence"))->GetValues();
      building->flags = kFlagInitialized | kFlagActive | kFlagInBlockGrid;
      building->kind = kBuildingStrike;
      building->state = kStrikeCharging;
      building->timer = b;
      building->crewFlags = b == 3 ? kCrewCanDrive : 0;
      AddToObjectList(*local->GetBuildings(), building);
      building->Release();
    }
    Build("Fence", kStrikeBuildings);
    for (i32 k = 0; k < kStrikes; ++k) {
      CStrikeSupply& supply = local->strikeSupplies.AddNew();
      supply.id = k;
      supply.charges = 2;
      supply.projectileRecord = -1;
    }
    host.ticked = 1;
    MakeBar();
  }
  ~CStrikeWorld() override { DeleteObjectList(*local->GetBuildings()); }
  void TestBody() override {}
  CStrikesTab& Strikes() { return *dynamic_cast<CStrikesTab*>(bar->Page(kStrikesTab)); }
  CBuildingsTab& Buildings() { return *dynamic_cast<CBuildingsTab*>(bar->Page(2)); }

  // The reference: what the strike page's update reads, without a widget.
  i32 PlainStrikeWalk() {
    i32 seen = 0;
    CObjectList& list = *local->GetBuildings();
    for (i32 i = -1; NextLive(list, i);) {
      CBuilding* building = AsBuilding(static_cast<CGeneric*>((*list)[i].Get()));
      seen += i32(building->GetState()) + building->GetTimer() + i32(building->crewFlags & kCrewCanDrive);
    }
    for (i32 k = 0; k < local->strikeSupplies.GetSize(); ++k) seen += local->strikeSupplies[k].charges;
    return seen;
  }
  // The reference of the rebuild: the building production list with its purchase checks.
  i32 PlainBuildingWalk() {
    const CPlayerTechnology& technology = *local->globalPlayer->technology;
    const CProductionQueueArray& queues = local->GetPendingOrders();
    i32 seen = 0;
    for (i32 i = 0; i < technology.productionBuildings.GetSize(); ++i) {
      const i32 record = i32(technology.productionBuildings[i]);
      seen += local->CanBuyBuilding(record) ? 1 : 0;
      seen += queues.Find(TypeKeyOf(record));
    }
    return seen;
  }

  static constexpr i32 kBuildingItems = 20, kStrikeBuildings = 10, kStrikes = 5;
};

void StrikeUpdateWithNothingChanged(benchmark::State& state) {
  CStrikeWorld world;
  world.Strikes().Update();
  i32 seen = 0;
  CPaired time;
  time.Run(state, [&] { world.Strikes().Update(); }, [&] { benchmark::DoNotOptimize(seen += world.PlainStrikeWalk()); });
  state.counters["items"] = double(world.Strikes().GetItemCount());
  time.Report(state, "us_update_goal_20", "us_plain_walk");
}
BENCHMARK(StrikeUpdateWithNothingChanged)->UseManualTime();

void BuildingsRebuildOfTwentyItems(benchmark::State& state) {
  CStrikeWorld world;
  i32 seen = 0;
  CPaired time;
  time.Run(state, [&] { world.Buildings().Rebuild(); },
           [&] { benchmark::DoNotOptimize(seen += world.PlainBuildingWalk()); });
  state.counters["items"] = double(world.Buildings().GetItemCount());
  time.Report(state, "us_rebuild_goal_2000", "us_plain_walk");
}
BENCHMARK(BuildingsRebuildOfTwentyItems)->UseManualTime();

}  // namespace
