// The production items: their required-building lines and the markers of the pending orders
// kept in step with the player's queue of the item's group.
#include <gtest/gtest.h>

#include "hud/production_tab_fixture.h"
#include "hud/tab_bar_fixture.h"
#include "hud/tabs/production_items.h"

namespace {

using namespace testing_support;

class ItemRequirementsTest : public TabBarTest {
 protected:
  // Set before any test body runs, so each test of this class starts with the host already marked
  // as ticked.
  ItemRequirementsTest() { host.ticked = 1; }
};

TEST_F(ItemRequirementsTest, EachSeparatorTakesTheFormatOfTheLineBeforeIt) {
  CProductionItem item;
  EXPECT_EQ(Text(RequiredBuildingLines(item)), "") << "no requirement, no lines";
  // Slot 0 stays unset, so the gap before the only requirement must add neither a line nor a
  // separator.
  item.requiredBuildings[1] = Id("Barracks");
  item.requirementMet[1] = 0;
  EXPECT_EQ(Text(RequiredBuildingLines(item)), "Needs: -Barracks") << "one line has no separator";
  const i32 required[3] = {Id("Barracks"), Id("Depot"), Id("Fence")};
  const i32 met[3] = {1, 0, 1};
  for (i32 i = 0; i < 3; ++i) item.requiredBuildings[i] = required[i], item.requirementMet[i] = met[i];
  // Barracks is met, so the separator after it is " +, "; Depot is not, so the next one is " -, ".
  // The last line is followed by none.
  EXPECT_EQ(Text(RequiredBuildingLines(item)), "Needs: +Barracks +, -Depot -, +Fence");
}

TEST_F(ItemRequirementsTest, ALostRequirementSwitchesItsLineOnceAtTheNextTick) {
  Build("Barracks", 1);
  Produce({{"Tank", 1}});
  MakeBar();
  EXPECT_EQ(Text(Units(0).items.names[0]), "[Tank]\nNeeds: +Barracks");
  // Changing the building count alone rewrites no text; the item's name is compared again only
  // after the tick below.
  Build("Barracks", 0);
  bar->Tick();
  EXPECT_EQ(Text(Units(0).items.names[0]), "[Tank]\nNeeds: -Barracks");
  // A tick without a change leaves the texts alone.
  Units(0).items.names[0] = CWideString(u"kept");
  // The planted text would be overwritten if a tick rebuilt the names without a changed
  // requirement.
  bar->Tick();
  EXPECT_EQ(Text(Units(0).items.names[0]), "kept");
}

TEST_F(ItemRequirementsTest, WithoutTheRequirementsSwitchAnItemNeedsNothing) {
  local->requiresBuildings = 0;
  const CProductionItem item = MakeProductionItem(*local, Id("Tank"));
  EXPECT_EQ(item.requirementCount, 0);
  // -1 marks an empty requirement slot.
  EXPECT_EQ(item.requiredBuildings[0], -1);
  EXPECT_EQ(item.productionTime, 16);
}

class ItemMarkersTest : public ProductionTabTest {
 protected:
  // The item starts with maximum 0 and its bar flag cleared, so a flag of 1 or a maximum of 40
  // seen later can only come from the sync. The page's item 0 and infos[0] describe the same item.
  ItemMarkersTest() {
    AddItem(0);
    page->items.barFlags[0] = 0;
    infos.push_back(CProductionItem{});
    infos[0].productionTime = 40;
  }
  // Orders are appended, so callers pass rising keys to keep the queue sorted by serial. A
  // progress of -1 stands for an order that has not started.
  void Order(u32 key, i32 progress) {
    CPurchaseOrder& order = queue.orders.AddNew();
    order.serial = key;
    order.progress = progress;
  }
  void Sync() { SyncItemMarkers(*page, &queue, infos, 0); }
  // Each entry's marker index on the bar, or -1 while its order has none.
  std::vector<i32> Indexes() const {
    std::vector<i32> out;
    for (const CItemMarkerEntry& entry : infos[0].markers) out.push_back(entry.marker);
    return out;
  }
  std::vector<u32> Keys() const {
    std::vector<u32> out;
    for (const CItemMarkerEntry& entry : infos[0].markers) out.push_back(entry.orderKey);
    return out;
  }
  CProductionQueue queue;
  CProductionItemArray infos;
};

TEST_F(ItemMarkersTest, AWaitingOrderHasNoMarkerUntilItStartsAndTheFirstOrderMakesTheBar) {
  Order(1, -1);
  Sync();
  EXPECT_EQ(page->items.barFlags[0], 1);
  EXPECT_EQ(page->items.markers[0].maximum, 40) << "the production time";
  ASSERT_NE(Bar(0), nullptr);
  EXPECT_EQ(Bar(0)->GetMarkerCount(), 0);
  // The waiting order is already stored as an entry; only its marker is missing, and progress 0 is
  // enough to create it.
  EXPECT_EQ(Indexes(), (std::vector<i32>{-1}));
  queue.orders[0].progress = 0;
  Sync();
  EXPECT_EQ(Bar(0)->GetMarkerCount(), 1);
  EXPECT_EQ(Indexes(), (std::vector<i32>{0}));
  queue.orders[0].progress = 20;
  Sync();
  EXPECT_EQ(page->items.markers[0].values, (std::vector<i32>{20}));
  // A null queue counts as one without orders, so the stored entry is dropped along with its
  // marker.
  SyncItemMarkers(*page, nullptr, infos, 0);
  EXPECT_TRUE(infos[0].markers.empty());
  EXPECT_EQ(page->items.barFlags[0], 0);
  EXPECT_EQ(Bar(0), nullptr) << "the bar goes with the last marker";
}

TEST_F(ItemMarkersTest, RemovingTheFirstOfThreeMarkersRenumbersTheOthers) {
  for (u32 key : {1u, 2u, 3u}) Order(key, i32(key) * 5);
  Sync();
  EXPECT_EQ(Indexes(), (std::vector<i32>{0, 1, 2}));
  queue.orders.RemoveAt(0);
  Sync();
  EXPECT_EQ(Keys(), (std::vector<u32>{2, 3}));
  // The remaining entries held 1 and 2; each must drop by one, or later updates would address the
  // wrong marker. The values 10 and 15 show that key 1's marker, at 5, was the one removed.
  EXPECT_EQ(Indexes(), (std::vector<i32>{0, 1}));
  EXPECT_EQ(page->items.markers[0].values, (std::vector<i32>{10, 15}));
  EXPECT_EQ(Bar(0)->GetMarkerCount(), 2);
}

TEST_F(ItemMarkersTest, AKeyBelowEveryStoredKeyDropsThemAndTheNextSyncAddsThemBackInOrder) {
  for (u32 key : {5u, 6u}) Order(key, 1);
  Sync();
  CProductionQueue earlier;
  CPurchaseOrder& first = earlier.orders.AddNew();
  first.serial = 2;
  first.progress = 3;
  // The queue now reads 2, 5, 6 while the stored entries are 5, 6, so the mismatch is at the very
  // first key.
  for (i32 k = 0; k < queue.orders.GetSize(); ++k) earlier.orders.AddNew() = queue.orders[k];
  SyncItemMarkers(*page, &earlier, infos, 0);
  EXPECT_TRUE(infos[0].markers.empty());
  EXPECT_EQ(page->items.barFlags[0], 0);
  // With no stored entries left to compare, this pass adds all three in queue order.
  SyncItemMarkers(*page, &earlier, infos, 0);
  EXPECT_EQ(Keys(), (std::vector<u32>{2, 5, 6}));
  EXPECT_EQ(Indexes(), (std::vector<i32>{0, 1, 2}));
  EXPECT_EQ(page->items.markers[0].values, (std::vector<i32>{3, 1, 1}));
}

}  // namespace
