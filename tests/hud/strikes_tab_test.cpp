// The strike page: an item per type of strike building with its charge bar and availability,
// an item per callable strike with its count, the upkeep at the tab bar's tick and the clicks
// that fire a building or begin a strike's targeting.
#include <gtest/gtest.h>

#include "buildings/building.h"
#include "core/object_list.h"
#include "hud/tab_bar_fixture.h"
#include "players/player_containers_strikes.h"
#include "players/player_operations.h"
#include "support/scoped_service.h"

namespace {

using namespace testing_support;

// Fence is the strike building: it charges for 300 ticks, its action costs 400 and needs
// barracks.
class StrikesTabTest : public TabBarTest {
 protected:
  // Turns the fixture's plain Fence record into a strike building before any bar is made. Barracks
  // are counted as built, so the requirement is met unless a test sets their count to 0.
  StrikesTabTest() {
    host.ticked = 1;
    CRecordEntry* fence = GetMutableRecordEntry(Id("Fence"));
    fence->SetValue(kValueBuildingKind, kBuildingStrike);
    fence->SetValue(kValueChargeTime, 300);
    fence->SetValue(kValueActionPrice, 400);
    fence->SetValue(kValueRequiredBuilding, u32(Id("Barracks")));
    // 0xFFFFFFFF stands for no record: the requirement texts below name Barracks alone.
    fence->SetValue(kValueSecondRequiredBuilding, 0xFFFFFFFF);
    fence->SetValue(kValueStrikeIconRecord, 0xFFFFFFFF);
    Build("Barracks", 1);
  }
  // Runs before the base fixture's destructor, so the posts are deleted while the local player's
  // world still stands.
  ~StrikesTabTest() override { DeleteObjectList(*local->GetBuildings()); }

  // Puts a finished Fence straight into the local player's building list. The timer holds the
  // charge, where 300 is full, and a crew of 0 gives a post that cannot fire.
  CBuilding& Post(i32 state, i32 charge, u32 crew = kCrewCanDrive) {
    auto* building = new CBuilding;
    building->player = local;
    building->recordId = Id("Fence");
    building->record = GetRecordEntry(Id("Fence"))->GetValues();
    building->flags = kFlagInitialized | kFlagActive | kFlagInBlockGrid;
    building->kind = kBuildingStrike;
    building->state = u32(state);
    building->timer = charge;
    building->crewFlags = crew;
    AddToObjectList(*local->GetBuildings(), building);
    // Drops the creator's reference; from here the list keeps the building alive, and the returned
    // reference is good only as long as it does.
    building->Release();
    // Sets the count to 1 rather than raising it, so a second post leaves the type's count at 1.
    Build("Fence", 1);
    return *building;
  }
  // Appends a callable strike to the player's supplies. Zero charges are allowed and give a strike
  // that is listed but cannot be called.
  void Grant(i32 id, i32 charges, const char16_t* name) {
    CStrikeSupply& supply = local->strikeSupplies.AddNew();
    supply.id = id;
    supply.charges = charges;
    supply.projectileRecord = -1;
    supply.caption = CWideString(name);
  }
  // Usable only after MakeBar, because the page is fetched from the bar and dereferenced at once.
  CStrikesTab& Strikes() { return *dynamic_cast<CStrikesTab*>(bar->Page(kStrikesTab)); }
  std::string Name(i32 item) { return Text(Strikes().items.names[size_t(item)]); }
  i32 BarFlag(i32 item) { return Strikes().items.barFlags[size_t(item)]; }
};

TEST_F(StrikesTabTest, ATypeOnlyOfferedListsItselfFirstAndTheSeparatorTakesItsFormat) {
  Technology().productionBuildings.Add(u32(Id("Fence")));
  MakeBar();
  ASSERT_EQ(Strikes().GetItemCount(), 1);
  EXPECT_EQ(Strikes().entries[0].typeOnly, 1);
  // The type itself is the first missing requirement. The separator "," passes through the
  // not-available format " -%s" and becomes " -,", so the parts join as " -Fence", " -," and "
  // +Barracks".
  EXPECT_EQ(Name(0), "Fire\nNeeds: -Fence -, +Barracks\ncost 400");
  EXPECT_EQ(Strikes().items.activeFlags[0], 0);
  EXPECT_EQ(BarFlag(0), 0) << "a type not owned has no bar";
}

// The price is 400: money of 399 keeps the fully charged post inactive, and exactly 400 is enough
// at the next tick.
TEST_F(StrikesTabTest, AReadyBuildingWhoseActionCostsMoreThanTheMoneyIsInactiveWithoutABar) {
  Post(kStrikeReady, 300);
  local->SetMoney(399);
  MakeBar();
  ASSERT_EQ(Strikes().GetItemCount(), 1);
  EXPECT_EQ(Name(0), "Fire\nNeeds: +Barracks\ncost 400");
  EXPECT_EQ(Strikes().items.activeFlags[0], 0);
  EXPECT_EQ(BarFlag(0), 0);
  local->SetMoney(400);
  bar->Tick();
  EXPECT_EQ(Strikes().items.activeFlags[0], 1) << "paid for, it is active";
  // The money still covers the price, so the missing Barracks alone make the item inactive, and
  // the tick rewrites its name from "+" to "-".
  Build("Barracks", 0);
  bar->Tick();
  EXPECT_EQ(Strikes().items.activeFlags[0], 0) << "a lost requirement";
  EXPECT_EQ(Name(0), "Fire\nNeeds: -Barracks\ncost 400");
}

// The bar's maximum is the record's charge time of 300 and its position is the building's timer.
// Each tick reads state and timer again, so the bar goes at ready and returns at 7 when charging
// restarts. The fixture's money of 1000 covers the action, which lets the ready post become
// active.
TEST_F(StrikesTabTest, TheBarFollowsTheChargeAndGoesWhenTheBuildingLeavesChargingAndComesBack) {
  CBuilding& post = Post(kStrikeCharging, 30);
  MakeBar();
  EXPECT_EQ(BarFlag(0), 1);
  EXPECT_EQ(Strikes().items.barMaxima[0], 300);
  EXPECT_EQ(Strikes().items.barPositions[0], 30);
  post.timer = 120;
  bar->Tick();
  EXPECT_EQ(Strikes().items.barPositions[0], 120);
  post.state = kStrikeReady;
  post.timer = 300;
  bar->Tick();
  EXPECT_EQ(BarFlag(0), 0) << "ready: no bar";
  EXPECT_EQ(Strikes().items.activeFlags[0], 1);
  post.state = kStrikeCharging;
  post.timer = 7;
  bar->Tick();
  EXPECT_EQ(BarFlag(0), 1) << "charging again";
  EXPECT_EQ(Strikes().items.barPositions[0], 7);
  EXPECT_EQ(Strikes().items.activeFlags[0], 0);
}

TEST_F(StrikesTabTest, OfTwoBuildingsOfARecordTheOneThatCanFireStandsForTheType) {
  // This post comes first in the list but has no crew, so taking the first building of the record
  // would choose the wrong one.
  Post(kStrikeCharging, 10, 0);
  CBuilding& manned = Post(kStrikeCharging, 20);
  MakeBar();
  ASSERT_EQ(Strikes().entries.GetSize(), 1);
  EXPECT_EQ(Strikes().entries[0].Building(), &manned);
  EXPECT_EQ(Strikes().entries[0].charge, 20);
  bar->Tick();
  EXPECT_EQ(Strikes().entries[0].Building(), &manned) << "found again at the update";
}

TEST_F(StrikesTabTest, AStrikeShowsItsCountTurnsInactiveAtZeroAndAChangedListRebuilds) {
  Grant(1, 2, u"Artillery");
  Grant(2, 1, u"Bombers");
  MakeBar();
  ASSERT_EQ(Strikes().GetItemCount(), 2);
  EXPECT_EQ(Name(0), "Artillery");
  EXPECT_EQ(Text(Strikes().items.rightTexts[0]), "x2");
  // A strike used up keeps its item and only turns inactive; the item goes when the supply itself
  // is removed, and Bombers then move up to item 0.
  local->strikeSupplies[0].charges = 0;
  bar->Tick();
  EXPECT_EQ(Text(Strikes().items.rightTexts[0]), "x0");
  EXPECT_EQ(Strikes().items.activeFlags[0], 0);
  local->strikeSupplies.RemoveAt(0);
  bar->Tick();
  ASSERT_EQ(Strikes().GetItemCount(), 1);
  EXPECT_EQ(Name(0), "Bombers");
}

TEST_F(StrikesTabTest, AClickOnAStrikeBeginsItsTargetingAndOnAnInactiveItemDoesNothing) {
  Post(kStrikeReady, 300);
  // Less than the action's 400, so the ready post at item 0 is inactive. The strikes follow the
  // buildings: Artillery is item 1 and Spent item 2.
  local->SetMoney(100);
  Grant(5, 1, u"Artillery");
  Grant(6, 0, u"Spent");
  MakeBar();
  ASSERT_EQ(Strikes().GetItemCount(), 3);
  Strikes().OnItemClick(0, 0);
  EXPECT_EQ(gameInterface->interactionState, 0) << "the post cannot be paid";
  Strikes().OnItemClick(2, 0);
  EXPECT_EQ(gameInterface->interactionState, 0) << "a strike without count";
  Strikes().OnItemClick(1, 1);
  EXPECT_EQ(gameInterface->interactionState, 0) << "a double click";
  Strikes().OnItemClick(1, 0);
  EXPECT_EQ(gameInterface->interactionState, 2);
  // The parameter is the supply's id, 5, and not its item index, 1.
  EXPECT_EQ(gameInterface->pendingParameter, 5u);
  EXPECT_EQ(gameInterface->pendingCommand, 297u) << "a called strike";
}

// The fixture's money of 1000 covers the price of 400, so the post is active. The click stores the
// building as the command's object, and the range is then measured from that post without
// selecting it.
TEST_F(StrikesTabTest, AClickOnAnActivePostArmsItsStrikeForThatBuildingAlone) {
  // The buildings read the money through the players' operations.
  ScopedService<IPlayerOperations> operations{playerOperations, ServedPlayerOperations()};
  CBuilding& post = Post(kStrikeReady, 300);
  GetMutableRecordEntry(Id("Fence"))->SetValue(kValueStrikeCount, 4);
  MakeBar();
  ASSERT_EQ(Strikes().items.activeFlags[0], 1);
  Strikes().OnItemClick(0, 0);
  EXPECT_EQ(gameInterface->pendingCommand, 257u);
  EXPECT_EQ(gameInterface->commandObject.Get(), &post);
  EXPECT_EQ(gameInterface->FirstSelected(), nullptr) << "the selection is not changed";
  // The middle of cell (20, 20), with 256 units to a cell: 20 * 256 + 128 = 5248.
  post.position = CMapPos{20 * 256 + 128, 20 * 256 + 128, 0};
  GetMutableRecordEntry(Id("Fence"))->SetValue(kValueStrikeRange, 10);
  // With a range of 10 cells, column 28 is 8 cells away and inside, while column 31 is 11 away and
  // outside, where the cursor is 1.
  EXPECT_NE(gameInterface->GetCellCursor(28, 20), 1u) << "within the action's range";
  EXPECT_EQ(gameInterface->GetCellCursor(31, 20), 1u) << "beyond it";
}

TEST_F(StrikesTabTest, NoStrikeBuildingsAndNoStrikesLeaveThePageEmptyAndTheBarMovesOn) {
  // The tank gives another page an item, so the bar has a page to move to when the strike page
  // empties.
  Produce({{"Tank", 1}});
  Grant(1, 1, u"Artillery");
  MakeBar();
  bar->tabControl->SetCurSel(kStrikesTab);
  // With the only supply gone and no strike building, the next tick both empties the page and
  // leaves it for tab 0.
  local->strikeSupplies.RemoveAll();
  bar->Tick();
  EXPECT_EQ(Strikes().GetItemCount(), 0);
  EXPECT_EQ(Current(), 0);
}

}  // namespace
