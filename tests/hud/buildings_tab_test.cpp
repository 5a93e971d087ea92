// The buildings pages: which page lists a building type, the item texts with their required
// buildings, the pending count and markers, the upkeep at the tab bar's tick, and the clicks
// that begin a placement or cancel a purchase.
#include <gtest/gtest.h>

#include "hud/game_view_keys.h"
#include "hud/placement_fixture.h"
#include "hud/shortcuts.h"
#include "hud/tab_bar_fixture.h"
#include "objects/order.h"
#include "players/player_containers_queues.h"
#include "support/scoped_service.h"
#include "units/build_robot.h"
#include "units/unit_record.h"

namespace {

using namespace testing_support;

// Tests set up records, masks and the production list first and then call MakeBar, which builds
// page 2 (armed) and page 3 (civil). Anything changed afterwards is checked only after bar->Tick()
// or RefreshPages.
class BuildingsTabTest : public TabBarTest {
 protected:
  BuildingsTabTest() {
    host.ticked = 1;
    // All three types start on page 2 alone. A test that needs one on page 3 must change its mask
    // before MakeBar.
    for (const char* name : {"Barracks", "Depot", "Fence"}) SetTabMask(name, kArmedTabMask);
    // A construction unit that lays no pieces.
    GetMutableRecordEntry(Id("Robot"))->SetValue(kBuildRobotValueWallPiece, 0xFFFFFFFF);
    GetMutableRecordEntry(Id("Robot"))->SetValue(kBuildRobotValueBridgePiece, 0xFFFFFFFF);
  }
  // The mask is written whole, not added to what is there, so a type meant for both pages needs
  // both bits in one call.
  void SetTabMask(const char* name, u32 mask) { GetMutableRecordEntry(Id(name))->SetValue(kValueBuildingTabMask, mask); }
  // Replaces the whole list. The order of the names is the order of the items, so {"Barracks",
  // "Depot"} makes the Depot item 1 on a page that lists both.
  void ProduceBuildings(std::vector<const char*> names) {
    Technology().productionBuildings.RemoveAll();
    for (const char* name : names) Technology().productionBuildings.Add(u32(Id(name)));
  }
  // Requirements lie two values apart: position 0 writes kValueFirstLinked, position 1 writes
  // kValueFirstLinked + 2, and the value between them is left as it was.
  void Require(const char* name, i32 position, const char* required) {
    GetMutableRecordEntry(Id(name))->SetValue(kValueFirstLinked + 2 * position, u32(Id(required)));
  }
  // A queue entry without an order gives 0 instead of being skipped, so the result is as long as
  // the queue and an empty result means an empty queue.
  std::vector<u32> Queued() const {
    std::vector<u32> out;
    for (const CQueuedOrder& entry : local->orderQueue) out.push_back(entry.order ? entry.order->commandId : 0);
    return out;
  }
  // A construction unit of the local player on the map, remembered for entry slot.
  CBuildRobot& Robot(i32 slot) {
    // robots holds a reference of its own, apart from the remembered one below. A test can
    // therefore release the remembered builder and go on using the returned unit.
    robots[slot].Attach(new CBuildRobot);
    robots[slot]->player = local;
    robots[slot]->recordId = Id("Robot");
    robots[slot]->record = GetRecordEntry(Id("Robot"))->GetValues();
    robots[slot]->flags = kFlagInitialized | kFlagActive | kFlagInBlockGrid;
    // The slot index becomes the entry number the constructions page reports, and the unit is
    // remembered for the current world only.
    gameInterface->rememberedBuilders[gameInterface->currentWorldIndex][slot].Reset(robots[slot].Get());
    return *robots[slot];
  }
  // The cast is dereferenced at once, so tab must be a page that really is a CBuildingsTab. The
  // tests pass 2 and 3.
  CBuildingsTab& Buildings(i32 tab) { return *dynamic_cast<CBuildingsTab*>(bar->Page(tab)); }
  std::string Name(i32 tab, i32 item) { return Text(Buildings(tab).items.names[size_t(item)]); }

  CObjectRef<CBuildRobot> robots[2];
};

// Barracks keeps the fixture's armed bit, so the three types cover armed only, civil only and
// both. Each page keeps the production order.
TEST_F(BuildingsTabTest, APageListsTheTypesThatShareItsTabBitAndBothBitsListOnBoth) {
  SetTabMask("Depot", kCivilTabMask);
  SetTabMask("Fence", kArmedTabMask | kCivilTabMask);
  ProduceBuildings({"Barracks", "Depot", "Fence"});
  MakeBar();
  EXPECT_EQ(Buildings(2).itemRecords, (std::vector<i32>{Id("Barracks"), Id("Fence")}));
  EXPECT_EQ(Buildings(3).itemRecords, (std::vector<i32>{Id("Depot"), Id("Fence")}));
  EXPECT_EQ(Buildings(2).GetItemCount(), 2);
  EXPECT_EQ(Text(Buildings(2).GetTabName()), "Buildings");
  EXPECT_EQ(Text(Buildings(3).GetTabName()), "Constructions");
}

// In the expected texts + marks a built requirement and - a missing one. The separator takes the
// sign of the requirement before it: with Barracks built and Fence not, "+Barracks" is followed by
// " +, " and then "-Fence".
TEST_F(BuildingsTabTest, AnItemShowsItsTitlePriceAndEveryRequirementInTheFormatOfItsState) {
  Require("Depot", 0, "Barracks");
  Require("Depot", 1, "Fence");
  Build("Barracks", 1);
  ProduceBuildings({"Barracks", "Depot"});
  MakeBar();
  EXPECT_EQ(Name(2, 0), "<Barracks>") << "no requirements, no lines";
  EXPECT_EQ(Name(2, 1), "<Depot>\nNeeds: +Barracks +, -Fence") << "the separator in the format of the line before";
  EXPECT_EQ(Text(Buildings(2).items.leftTexts[1]), "300$");
  EXPECT_EQ(Buildings(2).itemInfos[1].requirementCount, 2);
  EXPECT_EQ(Buildings(2).itemInfos[1].productionTime, 4);

  Build("Fence", 1);
  bar->Tick();
  EXPECT_EQ(Name(2, 1), "<Depot>\nNeeds: +Barracks +, +Fence") << "a built requirement switches its line";
  Build("Barracks", 0);
  bar->Tick();
  EXPECT_EQ(Name(2, 1), "<Depot>\nNeeds: -Barracks -, +Fence") << "a lost one too, the title's format kept";
}

TEST_F(BuildingsTabTest, WithRequirementsOffThereAreNoLinesAndEveryFlagIsMet) {
  Require("Depot", 0, "Barracks");
  // The requirement is recorded first, so the missing line can only come from this switch.
  local->requiresBuildings = 0;
  ProduceBuildings({"Depot"});
  MakeBar();
  EXPECT_EQ(Name(2, 0), "<Depot>");
  const CProductionItem& info = Buildings(2).itemInfos[0];
  EXPECT_EQ(info.requirementCount, 0);
  // The loop covers the whole array, not just the first requirementCount flags, which would be
  // none here.
  for (i32 met : info.requirementMet) EXPECT_EQ(met, 1);
}

TEST_F(BuildingsTabTest, PendingPurchasesShowTheirCountAndAMarkerForEachOrderUnderWay) {
  ProduceBuildings({"Barracks", "Depot"});
  // Three orders for one type: two under way with values 2 and 0, and one waiting, given as -1.
  // The count includes the waiting one, hence "3".
  Pending("Depot", {2, 0, -1});
  MakeBar();
  EXPECT_EQ(Text(Buildings(2).items.rightTexts[1]), "3");
  EXPECT_EQ(Text(Buildings(2).items.rightTexts[0]), "");
  const std::vector<CItemMarkerEntry>& markers = Buildings(2).itemInfos[1].markers;
  ASSERT_EQ(markers.size(), 3u);
  EXPECT_EQ(markers[2].value, -1);
  EXPECT_EQ(markers[2].marker, -1) << "the waiting order has no marker";
  // The drawn markers leave out the -1 and keep the order of the rest, so {2, 0, -1} becomes {2,
  // 0}. A value of 0 still counts as under way.
  EXPECT_EQ(Buildings(2).items.markers[1].values, (std::vector<i32>{2, 0}));
  EXPECT_EQ(Buildings(2).items.markers[1].maximum, 4);

  // With no orders left the count must become an empty text, not "0", and the bar must go as well.
  local->productionQueues.RemoveAll();
  bar->Tick();
  EXPECT_EQ(Text(Buildings(2).items.rightTexts[1]), "");
  EXPECT_EQ(Buildings(2).items.barFlags[1], 0);
}

TEST_F(BuildingsTabTest, TheActiveFlagFollowsTheMoneyAndAChangedListRebuildsThePage) {
  ProduceBuildings({"Barracks"});
  MakeBar();
  EXPECT_EQ(Buildings(2).canBuy, (std::vector<i32>{1}));
  // 100 is too little for the Barracks. After the tick both the page's canBuy and the flag the
  // item list draws with must say 0.
  local->SetMoney(100);
  bar->Tick();
  EXPECT_EQ(Buildings(2).canBuy, (std::vector<i32>{0}));
  EXPECT_EQ(Buildings(2).items.activeFlags, (std::vector<i32>{0}));
  // No new MakeBar here: the tick itself must notice that the production list has grown.
  ProduceBuildings({"Barracks", "Fence"});
  bar->Tick();
  EXPECT_EQ(Buildings(2).itemRecords, (std::vector<i32>{Id("Barracks"), Id("Fence")}));
}

TEST_F(BuildingsTabTest, AClickBeginsThePlacementAndNeitherADoubleClickNorAStrayIndexIssuesAnything) {
  ProduceBuildings({"Barracks", "Depot"});
  MakeBar();
  // The second argument marks a double click. All three clicks return 1, so only interactionState
  // tells whether a placement began. The two that must do nothing come first, while the state is
  // still 0.
  EXPECT_EQ(Buildings(2).OnItemClick(1, 1), 1);
  EXPECT_EQ(gameInterface->interactionState, 0) << "a double click";
  EXPECT_EQ(Buildings(2).OnItemClick(7, 0), 1);
  EXPECT_EQ(gameInterface->interactionState, 0) << "past the items";
  EXPECT_EQ(Buildings(2).OnItemClick(1, 0), 1);
  EXPECT_EQ(gameInterface->interactionState, 4);
  EXPECT_EQ(gameInterface->pendingCommand, 291u);
  EXPECT_TRUE(Queued().empty()) << "the purchase waits for the site";
}

// The turn key, as the player's key bindings give it, turns the building whose placement the
// page began: the facing the site's click will send.
TEST_F(BuildingsTabTest, TheTurnKeyTurnsTheBuildingThePageBeganToPlace) {
  BuildDefaultCommandTable();
  TRecordObjects records;
  // records is declared before the scoped service, so it outlives the time it is in use as
  // recordObjects.
  ScopedService<IRecordObjects> served(recordObjects, records);
  ProduceBuildings({"Barracks", "Depot"});
  MakeBar();
  EXPECT_EQ(Buildings(2).OnItemClick(1, 0), 1);
  ASSERT_EQ(gameInterface->interactionState, 4);
  ASSERT_TRUE(gameInterface->placementCursor.ghost);
  const CKeyBinding* turn = FindKeyBinding(132);
  // The key is looked up, not written as a number, so the test holds for whichever key the default
  // table gives command 132. Without a binding the next lines would read through null, hence the
  // assertion.
  ASSERT_TRUE(turn != nullptr && turn->key != 0);
  EXPECT_EQ(gameInterface->placementCursor.facing, 0);
  EXPECT_EQ(OnGameViewKeyDown(turn->key, 0), 1);
  // These are filled in by GetPosition. One key press moves the facing a single step, from 0 to 1,
  // and leaves the building type alone.
  i32 record = 0, facing = 0;
  CMapPos cell{};
  gameInterface->placementCursor.GetPosition(record, cell, facing);
  EXPECT_EQ(record, Id("Depot"));
  EXPECT_EQ(facing, 1);
}

TEST_F(BuildingsTabTest, ARightClickCancelsOnlyWhatIsPending) {
  ProduceBuildings({"Barracks"});
  MakeBar();
  // The result is 0 when nothing was cancelled, both for an item without pending orders and for
  // index 4 on a page with one item.
  EXPECT_EQ(Buildings(2).OnItemRightClick(0), 0);
  EXPECT_EQ(Buildings(2).OnItemRightClick(4), 0);
  EXPECT_TRUE(Queued().empty());
  // The only order is a waiting one, so a purchase can be cancelled before it is under way.
  Pending("Barracks", {-1});
  bar->Tick();
  EXPECT_EQ(Buildings(2).OnItemRightClick(0), 1);
  EXPECT_EQ(Queued(), (std::vector<u32>{292}));
  EXPECT_EQ(local->orderQueue[0].order->firstRecordId, Id("Barracks"));
}

TEST_F(BuildingsTabTest, AnEmptyBuildingsPageGivesWayToAPageWithItems) {
  Produce({{"Tank", 1}});
  MakeBar();
  // The page must be current before its list is emptied. The refresh then has to move to page 0,
  // where the Tank is.
  bar->tabControl->SetCurSel(2);
  ProduceBuildings({});
  bar->RefreshPages(0, 1, 0);
  EXPECT_EQ(Current(), 0);
}

TEST_F(BuildingsTabTest, TheConstructionUnitsEntriesFollowTheBuildingsOnlyOnTheConstructionsPage) {
  SetTabMask("Depot", kCivilTabMask);
  ProduceBuildings({"Barracks", "Depot"});
  Robot(1);
  MakeBar();
  EXPECT_EQ(Buildings(2).GetItemCount(), 1) << "the buildings page lists none";
  EXPECT_EQ(Buildings(3).GetItemCount(), 2);
  // One bit for each entry: only slot 1 is filled, so the mask is 1 << 1 = 2. RobotEntryOfItem
  // counts from the first item after the buildings, so its item 0 is the page's item 1.
  EXPECT_EQ(Buildings(3).robotEntryMask, 2u);
  EXPECT_EQ(Buildings(3).RobotEntryOfItem(0), 1) << "the narrow-bridge entry alone";
  EXPECT_EQ(Name(3, 1), "<>") << "a script without a name for the command: the format of an empty name";
  EXPECT_EQ(Text(Buildings(3).items.leftTexts[1]), "") << "a unit that lays no bridge has no price";

  Robot(0);
  bar->Tick();
  EXPECT_EQ(Buildings(3).GetItemCount(), 3) << "a new unit rebuilds the page";
  EXPECT_EQ(Buildings(3).RobotEntryOfItem(0), 0);
  EXPECT_EQ(Buildings(3).RobotEntryOfItem(1), 1);
  // robots[1] still holds the unit. The page follows the remembered reference, not the life of the
  // object.
  gameInterface->rememberedBuilders[gameInterface->currentWorldIndex][1].Release();
  bar->Tick();
  EXPECT_EQ(Buildings(3).GetItemCount(), 2) << "and a lost one";
}

TEST_F(BuildingsTabTest, AnEntrysPriceIsThatOfThePieceItsUnitLays) {
  // Entry 0 takes its price from the unit's wall piece, here the Fence at 300$. The fixture's
  // 0xFFFFFFFF would leave the price empty.
  GetMutableRecordEntry(Id("Robot"))->SetValue(kBuildRobotValueWallPiece, u32(Id("Fence")));
  Robot(0);
  MakeBar();
  ASSERT_EQ(Buildings(3).GetItemCount(), 1);
  EXPECT_EQ(Text(Buildings(3).items.leftTexts[0]), "300$");
}

TEST_F(BuildingsTabTest, AClickOnAnEntrySelectsItsUnitAloneAndBeginsItsCommand) {
  CBuildRobot& robot = Robot(0);
  MakeBar();
  ASSERT_EQ(Buildings(3).GetItemCount(), 1);
  Buildings(3).OnItemClick(0, 0);
  EXPECT_EQ(gameInterface->FirstSelected(), &robot) << "selected alone";
  // Command 31 is put into the selection's list as available before the second click. The first
  // click is checked for the selection alone.
  CCommandEntry wall;
  wall.command = 31;
  wall.available = 1;
  gameInterface->GetSortedObjectList()->Update(wall);
  Buildings(3).OnItemClick(0, 0);
  EXPECT_EQ(gameInterface->FirstSelected(), &robot);
  EXPECT_EQ(gameInterface->pendingCommand, 31u) << "the wall line begins";

  // Cleared first, since the 31 left by the last click would hide whether the next one did
  // anything.
  gameInterface->pendingCommand = 0;
  robot.flags &= ~kFlagInBlockGrid;
  Buildings(3).OnItemClick(0, 0);
  EXPECT_EQ(gameInterface->pendingCommand, 0u) << "a unit off the map does nothing";
  gameInterface->rememberedBuilders[gameInterface->currentWorldIndex][0].Release();
  // The unit is put back on the map, so the released reference is the only reason left for the
  // click to do nothing.
  robot.flags |= kFlagInBlockGrid;
  Buildings(3).OnItemClick(0, 0);
  EXPECT_EQ(gameInterface->pendingCommand, 0u) << "an entry whose unit has gone does nothing";
}

}  // namespace
