// The units pages: which page lists a production entry, the item texts, the clicks that buy,
// arm a purchase for a point or cancel, and the upkeep at the tab bar's tick (shared counts of
// a group, the standing-option icons, a changed production list rebuilt in place).
#include <gtest/gtest.h>

#include "hud/tab_bar_fixture.h"
#include "objects/order.h"
#include "players/player_containers_queues.h"

namespace {

using namespace testing_support;

class UnitsTabTest : public TabBarTest {
 protected:
  // With the host already ticked, each bar made in these tests is filled at once and needs no
  // first tick. The Barracks is the building the Tank's item names as required.
  UnitsTabTest() {
    host.ticked = 1;
    Build("Barracks", 1);
  }
  // An entry without an order gives 0 instead of being skipped, so the list is always as long as
  // the queue.
  std::vector<u32> Queued() const {
    std::vector<u32> out;
    for (const CQueuedOrder& entry : local->orderQueue) out.push_back(entry.order ? entry.order->commandId : 0);
    return out;
  }
  void Click(i32 tab, i32 item, i32 doubleClick = 0) { Units(tab).OnItemClick(item, doubleClick); }
};

// Bits 0x40 and 0x80 of the buy flags decide the page, and the armed flag counts only when both
// are clear. Higher bits are masked off, so 0x1C0 gives 0xC0.
TEST_F(UnitsTabTest, AnEntryGoesToThePageOfItsTabBitsElseOfItsArmedFlag) {
  struct Case {
    u32 flags, armed;
    i32 mask;
  } cases[] = {
      {0, 1, kArmedTabMask}, {0, 0, kCivilTabMask}, {0x40, 0, kArmedTabMask},
      {0x80, 1, kCivilTabMask}, {0xC0, 1, 0xC0}, {0x1C0, 0, 0xC0},
  };
  for (const Case& c : cases) {
    GetMutableRecordEntry(Id("Truck"))->SetValue(kValueBuyFlags, c.flags);
    EXPECT_EQ(UnitTabMaskOf(Id("Truck"), c.armed), c.mask) << c.flags << " " << c.armed;
  }
  // With both bits set the Truck's mask is 0xC0, which equals neither page's mask, so neither
  // lists it.
  GetMutableRecordEntry(Id("Truck"))->SetValue(kValueBuyFlags, 0xC0);
  Produce({{"Tank", 1}, {"Truck", 0}, {"Squad", 0}});
  MakeBar();
  EXPECT_EQ(Units(0).itemRecords, (std::vector<i32>{Id("Tank")}));
  EXPECT_EQ(Units(1).itemRecords, (std::vector<i32>{Id("Squad")})) << "both bits: on neither page";
}

TEST_F(UnitsTabTest, AnItemShowsItsTitlePriceAndRequiredBuildings) {
  Produce({{"Tank", 1}, {"Squad", 1}});
  MakeBar();
  const CItemLists& l = Units(0).items;
  EXPECT_EQ(Text(l.names[0]), "[Tank]\nNeeds: +Barracks");
  EXPECT_EQ(Text(l.names[1]), "[Squad]") << "no requirements, no lines";
  EXPECT_EQ(Text(l.leftTexts[0]), "$100");
  EXPECT_EQ(Text(l.rightTexts[0]), "");
  // This production time of 16 is also the maximum of the item's progress markers, as the group
  // test below shows.
  EXPECT_EQ(Units(0).itemInfos[0].productionTime, 16);
  EXPECT_EQ(Units(0).itemInfos[0].requirementCount, 1);
}

TEST_F(UnitsTabTest, AClickBuysOnlyAnAffordableItemAndNeverOnADoubleClick) {
  Produce({{"Tank", 1}, {"Squad", 1}, {"Drop", 1}});
  MakeBar();
  Click(0, 0, 1);
  EXPECT_TRUE(Queued().empty()) << "a double click";
  Click(0, 0);
  EXPECT_EQ(Queued(), (std::vector<u32>{288}));
  ASSERT_EQ(local->orderQueue.GetSize(), 1);
  EXPECT_EQ(local->orderQueue[0].order->firstRecordId, Id("Tank"));
  // The queue is emptied so that the later clicks are judged by what they add themselves.
  local->orderQueue.RemoveAll();
  // 90 is less than the Tank's price of 100 but enough for the other two, hence the flags {0, 1,
  // 1}. The page takes the new balance in at the tick, not when the money changes.
  local->SetMoney(90);
  bar->Tick();
  EXPECT_EQ(Units(0).canBuy, (std::vector<i32>{0, 1, 1}));
  EXPECT_EQ(Units(0).items.activeFlags, (std::vector<i32>{0, 1, 1}));
  EXPECT_TRUE(Units(0).slots.buttons[0]->controlState & kControlDisabled) << "shown greyed";
  Click(0, 0);
  EXPECT_TRUE(Queued().empty()) << "unaffordable";
  // The Drop is affordable, so the empty queue is not a refusal: the click stores the command and
  // record on the interface instead of giving an order.
  Click(0, 2);
  EXPECT_TRUE(Queued().empty()) << "a unit bought for a point waits for the point";
  EXPECT_EQ(gameInterface->pendingCommand, 289u);
  EXPECT_EQ(gameInterface->pendingRecord, Id("Drop"));
  EXPECT_EQ(gameInterface->interactionState, 4);
}

TEST_F(UnitsTabTest, ARightClickCancelsOnlyWhatIsPending) {
  Produce({{"Tank", 1}});
  MakeBar();
  EXPECT_EQ(Units(0).OnItemRightClick(0), 0);
  // The page has one item, so index 5 lies past its end and must be answered with 0, like an item
  // with nothing pending.
  EXPECT_EQ(Units(0).OnItemRightClick(5), 0);
  EXPECT_TRUE(Queued().empty());
  // A single waiting purchase that has not started is enough to cancel.
  Pending("Tank", {-1});
  bar->Tick();
  EXPECT_EQ(Units(0).OnItemRightClick(0), 1);
  EXPECT_EQ(Queued(), (std::vector<u32>{290}));
}

TEST_F(UnitsTabTest, TwoRecordsOfAGroupShareTheirCountAndMarkers) {
  Produce({{"Tank", 1}, {"Tank2", 1}});
  MakeBar();
  // Both purchases belong to Tank2 alone, one running at 4 and one waiting, yet the Tank's item
  // must show the same count of 2 and the same marker.
  Pending("Tank2", {4, -1});
  bar->Tick();
  for (i32 item : {0, 1}) {
    EXPECT_EQ(Right(0, item), "2") << item;
    EXPECT_EQ(Units(0).items.barFlags[size_t(item)], 1) << item;
    EXPECT_EQ(Units(0).items.markers[size_t(item)].maximum, 16) << item;
    EXPECT_EQ(Units(0).items.markers[size_t(item)].values, (std::vector<i32>{4})) << "the waiting one has none";
  }
}

TEST_F(UnitsTabTest, StandingPairsShowTheirIconsAndTheirRemovalTakesThemAway) {
  Produce({{"Tank", 1}, {"Squad", 1}});
  MakeBar();
  CStandingOrderSet& set = local->standingOrders.FindOrInsert(TypeKeyOf(Id("Squad")));
  set.orders.AddNew() = CStandingOrder{kCommandHoldPosition, 1};
  set.orders.AddNew() = CStandingOrder{kCommandLights, 1};
  bar->Tick();
  EXPECT_EQ(Units(0).items.icons[1].icon[0], kHoldPositionIcon);
  EXPECT_EQ(Units(0).items.icons[1].icon[1], kLightsIcon);
  EXPECT_EQ(Units(0).items.icons[0].icon[0], kNoIcon);
  // Removing the first pair moves the lights pair to index 0 of the list, but its icon stays in
  // the second place: the place goes by the command, not by the pair's position.
  set.orders.RemoveAt(0);
  bar->Tick();
  EXPECT_EQ(Units(0).items.icons[1].icon[0], kNoIcon);
  EXPECT_EQ(Units(0).items.icons[1].icon[1], kLightsIcon);
}

TEST_F(UnitsTabTest, AChangedProductionListRebuildsThePageAtTheSameFirstItem) {
  std::vector<std::pair<const char*, u32>> list;
  for (const char* gun : {"Gun0", "Gun1", "Gun2", "Gun3", "Gun4", "Gun5", "Gun6", "Gun7"}) list.emplace_back(gun, 1);
  Produce(list);
  MakeBar();
  Units(0).ScrollForward(0);
  const i32 first = Units(0).firstVisibleItem;
  ASSERT_GT(first, 0);
  // The new entry is added at the end, so the items before it keep their indices and the old first
  // item still names the same one.
  list.emplace_back("Tank", 1);
  Produce(list);
  // An ordinary tick is enough; the page notices the changed list without a forced refresh.
  bar->Tick();
  EXPECT_EQ(Units(0).GetItemCount(), 9);
  EXPECT_EQ(Units(0).firstVisibleItem, first);
}

TEST_F(UnitsTabTest, AGroupNumberOverAnItemShowsOnItAndAgainTakesItAway) {
  Produce({{"Tank", 1}, {"Squad", 1}});
  MakeBar();
  CAnimButton* button = Units(0).slots.buttons[0].Get();
  PointAt((button->rect.left + button->rect.right) / 2, (button->rect.top + button->rect.bottom) / 2);
  // The group index counts from 0 while the caption counts from 1, so group 1 shows as G2. The
  // same call repeated below removes the binding and still returns true; false means that no item
  // was under the mouse.
  EXPECT_TRUE(gameInterface->AssignTypeToGroup(1));
  EXPECT_EQ(Text(Units(0).items.captions[0]), "G2");
  bar->ForceRefresh();
  EXPECT_EQ(Text(Units(0).items.captions[0]), "G2") << "a rebuild shows the binding";
  EXPECT_TRUE(gameInterface->AssignTypeToGroup(1));
  EXPECT_EQ(Text(Units(0).items.captions[0]), "");
  PointAt(0, 0);
  EXPECT_FALSE(gameInterface->AssignTypeToGroup(1));
}

TEST_F(UnitsTabTest, TheHoldPositionKeyOverAnItemTurnsItsTypesStandingOptionOver) {
  Produce({{"Tank", 1}, {"Squad", 1}});
  MakeBar();
  PointAt(0, 0);
  EXPECT_FALSE(gameInterface->ToggleTypeCommandFlag(kCommandHoldPosition)) << "no item under the mouse";
  CAnimButton* button = Units(0).slots.buttons[1].Get();
  PointAt((button->rect.left + button->rect.right) / 2, (button->rect.top + button->rect.bottom) / 2);
  // A value other than 0 is needed here, so that the 0 checked at the end shows that the toggling
  // cleared the countdown.
  gameInterface->panelRefreshCountdown = 9;
  EXPECT_TRUE(gameInterface->ToggleTypeCommandFlag(kCommandHoldPosition));
  CStandingOrderSet& set = local->standingOrders.FindOrInsert(TypeKeyOf(Id("Squad")));
  // The toggle only queues an order, and nothing in this test carries it out. The pair is
  // therefore put in by hand; without it the second call would find none and ask for on again.
  set.orders.AddNew() = CStandingOrder{kCommandHoldPosition, 1};
  EXPECT_TRUE(gameInterface->ToggleTypeCommandFlag(kCommandHoldPosition));
  // The orders are dereferenced by index below, so a wrong queue must stop the test here.
  ASSERT_EQ(Queued(), (std::vector<u32>{295, 295}));
  const COrder& on = *local->orderQueue[0].order;
  const COrder& off = *local->orderQueue[1].order;
  EXPECT_EQ(on.firstRecordId, Id("Squad"));
  EXPECT_EQ(on.parameter, kCommandHoldPosition);
  EXPECT_EQ(on.firstPoint[0], 1) << "no pair yet: on";
  EXPECT_EQ(off.firstPoint[0], 0) << "a pair that is on: off";
  EXPECT_EQ(gameInterface->panelRefreshCountdown, 0) << "the page shows it at the next tick";
}

}  // namespace
