// The production tab bar: five tabs in their order, filled only once the mission has ticked,
// empty tabs refused, a page emptied by a rebuild giving way, the tab-name tooltips following
// their switch, the tab memory per world and the item under the mouse.
#include <gtest/gtest.h>

#include "hud/interface_options.h"
#include "hud/tab_bar_fixture.h"
#include "frontend/front_end_state.h"
#include "support/scoped_service.h"

namespace {

using namespace testing_support;

class TabBarPagesTest : public TabBarTest {
 protected:
  // The number beside each record is its armed flag: without tab bits of its own, 1 sends an entry
  // to the armed page and 0 to the civil one. Tank and Squad against Truck give the counts {2, 1,
  // 0, 0, 0} the tests below expect.
  TabBarPagesTest() { Produce({{"Tank", 1}, {"Squad", 1}, {"Truck", 0}}); }
  // The pointer rests on the tooltip's anchor for two timer ticks: whether it showed.
  bool Hover(CTextElement& tooltip) {
    const UIRect& r = tooltip.GetAnchor();
    PointAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    tooltip.OnTimer(10);
    tooltip.OnTimer(20);
    return tooltip.IsShown();
  }
};

TEST_F(TabBarPagesTest, FiveTabsStayEmptyUntilTheMissionTicksAndTheFillingTickRunsNoUpdate) {
  MakeBar();
  ASSERT_NE(bar->tabControl, nullptr);
  ASSERT_EQ(bar->PageCount(), kTabBarPages);
  // The first two pages share kind 4, so the window kind cannot tell armed from civil; the tab
  // masks checked below do.
  const i32 kinds[kTabBarPages] = {4, 4, 5, 5, 6};
  for (i32 tab = 0; tab < kTabBarPages; ++tab) EXPECT_EQ(bar->Page(tab)->GetWindowKind(), kinds[tab]) << tab;
  EXPECT_EQ(Units(0).tabMask, kArmedTabMask);
  EXPECT_EQ(Units(1).tabMask, kCivilTabMask);
  EXPECT_EQ(Current(), 0);
  EXPECT_EQ(Counts(), (std::vector<i32>{0, 0, 0, 0, 0}));
  bar->Tick();
  EXPECT_EQ(Counts(), (std::vector<i32>{0, 0, 0, 0, 0})) << "the host has not ticked";

  host.ticked = 1;
  // An update would take the changed option in; the filling tick leaves it for the next one.
  const i32 option = ShowDescriptionsAsTooltips;
  ShowDescriptionsAsTooltips = !option;
  bar->Tick();
  EXPECT_EQ(Counts(), (std::vector<i32>{2, 1, 0, 0, 0}));
  EXPECT_EQ(bar->missionStarted, 1);
  EXPECT_EQ(Units(0).showDescriptionsSeen, option) << "no page update in the filling tick";
  bar->Tick();
  EXPECT_EQ(Units(0).showDescriptionsSeen, !option);
  ShowDescriptionsAsTooltips = option;
}

// A script's tab is taken when it lies below the bar's count of tabs; any other keeps the one
// shown.
TEST_F(TabBarPagesTest, AScriptSelectsOnlyATabBelowTheCount) {
  // The host has not ticked, so the pages are empty. SelectTab(2) is taken even so: unlike the
  // ask-to-switch message, it does not look at whether the page has items.
  MakeBar();
  ASSERT_NE(bar->tabControl, nullptr);
  bar->SelectTab(2);
  EXPECT_EQ(Current(), 2);
  const i32 count = bar->tabControl->GetTabCount();
  // The count itself is the first index past the end, and -1 is below the count as a signed
  // number, so a lone signed comparison with the count would let it through.
  for (i32 tab : {count, count + 1, -1}) {
    bar->SelectTab(tab);
    EXPECT_EQ(Current(), 2) << tab;
  }
}

TEST_F(TabBarPagesTest, ABarMadeAfterTheMissionTickedIsFilledAtOnce) {
  host.ticked = 1;
  MakeBar();
  EXPECT_EQ(Counts(), (std::vector<i32>{2, 1, 0, 0, 0}));
  EXPECT_EQ(Current(), 0);
}

TEST_F(TabBarPagesTest, AnEmptyTabIsRefusedButTheCursorIsHiddenAllTheSame) {
  host.ticked = 1;
  MakeBar();
  // Tabs 2 and 4 exist but have no items, while 7 lies past the five tabs; all three must be
  // refused in the same way.
  for (i32 tab : {2, 4, 7}) {
    // The state is set anew in each round because the refusal before it cleared it; otherwise the
    // later rounds would pass without the cursor being hidden again.
    gameInterface->placementCursor.state = 1;
    EXPECT_EQ(CTabBar::DialogProc(bar.Get(), kTabAskSwitch, 0, u32(tab)), 0) << tab;
    EXPECT_EQ(gameInterface->placementCursor.state, 0) << "hidden for tab " << tab;
  }
  EXPECT_EQ(CTabBar::DialogProc(bar.Get(), kTabAskSwitch, 0, 1), 1);
}

TEST_F(TabBarPagesTest, APageEmptiedByARebuildGivesWayAndWithNoItemsAnywhereTheTabStays) {
  host.ticked = 1;
  MakeBar();
  ASSERT_EQ(Current(), 0);
  // Only the civil entry is left, so the rebuild empties the selected armed page and the selection
  // moves to tab 1, the one page with an item.
  Produce({{"Truck", 0}});
  bar->ForceRefresh();
  EXPECT_EQ(Counts(), (std::vector<i32>{0, 1, 0, 0, 0}));
  EXPECT_EQ(Current(), 1);
  // Now no page has items to move to, so the selection must stay at 1 rather than fall back to 0.
  Produce({});
  bar->ForceRefresh();
  EXPECT_EQ(Current(), 1);
}

TEST_F(TabBarPagesTest, TheTabNameTooltipsFollowTheirSwitchAndStartHiddenUnderAFullScreenScreen) {
  host.ticked = 1;
  MakeBar();
  // The loops below index the tooltips by tab, so a wrong count has to stop the test here.
  ASSERT_EQ(bar->tabTooltips.size(), 5u);
  const char* names[] = {"Armed", "Civil", "Buildings", "Constructions", "Strikes"};
  for (size_t tab = 0; tab < 5; ++tab) {
    EXPECT_EQ(Text(*bar->tabTooltips[tab]->GetText()), names[tab]);
    EXPECT_EQ(bar->tabTooltips[tab]->GetAnchor(), bar->tabControl->GetHeader(i32(tab))->rect);
  }
  EXPECT_TRUE(Hover(*bar->tabTooltips[1])) << "a tab-name tooltip shows on a hover";
  ShowTabNameTooltips = 0;
  bar->Tick();
  EXPECT_TRUE(bar->tabTooltips.empty());
  // The panel bit is cleared before the switch goes on again, so the next tick sees the switch on
  // with the panel hidden and must make no tooltips.
  InterfaceState &= ~u32(kStateMainPanelShown);
  ShowTabNameTooltips = 1;
  bar->Tick();
  EXPECT_TRUE(bar->tabTooltips.empty()) << "only while the main panel is shown";
  InterfaceState |= kStateMainPanelShown;
  FullScreenScreenOpen = 1;
  // The tooltips are made this time, all five, but with a full-screen screen open the same hover
  // that worked above must not show them.
  bar->Rebuild();
  ASSERT_EQ(bar->tabTooltips.size(), 5u);
  for (const CRefPtr<CTextElement>& tooltip : bar->tabTooltips) EXPECT_FALSE(Hover(*tooltip));
}

TEST_F(TabBarTest, EachWorldKeepsItsFirstItemsWhileTheSelectedTabIsOneForAll) {
  std::vector<std::pair<const char*, u32>> list;
  // Eight armed items are more than the page has slots for, which the assertions below confirm;
  // without that overflow there would be nothing to scroll.
  for (const char* gun : {"Gun0", "Gun1", "Gun2", "Gun3", "Gun4", "Gun5", "Gun6", "Gun7"}) list.emplace_back(gun, 1);
  list.emplace_back("Truck", 0);
  Produce(list);
  CLevel second;
  second.SetRectangle(0, 0, 64, 64);
  worlds[1] = &second;
  local->globalPlayer->AddWorldPlayer(&second, 1);
  CPlayer* other = local->globalPlayer->GetWorldPlayer(1);
  ASSERT_NE(other, nullptr);
  host.ticked = 1;
  // Each world has its own mission host, so the second one needs its tick flag set as well.
  second.missionHost->ticked = 1;
  MakeBar();
  ASSERT_EQ(Units(0).GetItemCount(), 8);
  ASSERT_GT(Units(0).visibleSlots, 0);
  ASSERT_LT(Units(0).visibleSlots, 8);
  Units(0).ScrollForward(1);
  const i32 scrolled = Units(0).firstVisibleItem;
  ASSERT_GT(scrolled, 0);

  // Leaving a world is what writes its scroll position into the tab memory; the value read next is
  // the one for world 0 and page 0.
  gameInterface->AttachPlayerWorld(other, -1);
  EXPECT_EQ(gameInterface->GetTabValue(0, 0), u32(scrolled)) << "the world left kept its place";
  EXPECT_EQ(Units(0).firstVisibleItem, 0) << "the other world starts at its own";
  // The tab is changed while the second world is attached, so finding it still selected back in
  // the first shows that the choice is not kept per world.
  bar->tabControl->SetCurSel(1);
  gameInterface->AttachPlayerWorld(local, -1);
  EXPECT_EQ(Units(0).firstVisibleItem, scrolled);
  EXPECT_EQ(Current(), 1) << "the selected tab stays one for both worlds";
  EXPECT_EQ(gameInterface->GetCurrentTab(), 1u);

  // Saved values come from a save: past the items and naming no page change nothing harmful.
  gameInterface->SetTabValue(0, 0, 99);
  // 99 is past the eight items and 9 past the five tabs. The tab must stay as it was, while the
  // first item may end anywhere from the old position up to 8.
  gameInterface->SetCurrentTab(9);
  bar->RestoreTabState();
  EXPECT_EQ(Current(), 1);
  EXPECT_LE(Units(0).firstVisibleItem, 8);
  EXPECT_GE(Units(0).firstVisibleItem, scrolled);
  // The second level is a local of this test, so the interface lets go of its player and the world
  // slot is cleared before the level is destroyed.
  gameInterface->AttachPlayerWorld(nullptr, -1);
  worlds[1] = nullptr;
}

TEST_F(TabBarPagesTest, OnlyAUnitsItemUnderTheMouseAnswersItsRecord) {
  host.ticked = 1;
  MakeBar();
  // Both start at 0, so the -1 expected later can only have been written by the call that finds
  // nothing.
  i32 record = 0, item = 0;
  CAnimButton* button = Units(0).slots.buttons[1].Get();
  ASSERT_NE(button, nullptr);
  PointAt((button->rect.left + button->rect.right) / 2, (button->rect.top + button->rect.bottom) / 2);
  EXPECT_EQ(bar->GetUnitItemUnderMouse(record, item), &Units(0));
  EXPECT_EQ(record, Id("Squad"));
  EXPECT_EQ(item, 1);

  PointAt(10, 10);
  EXPECT_EQ(bar->GetUnitItemUnderMouse(record, item), nullptr) << "off the bar";
  EXPECT_EQ(record, -1);
  EXPECT_EQ(item, -1);
  Produce({{"Tank", 1}, {"Squad", 1}, {"Truck", 0}, {"Barracks", 0}});
  // This is the point that answered Squad before; with tab 4 selected it must no longer name a
  // unit.
  PointAt((button->rect.left + button->rect.right) / 2, (button->rect.top + button->rect.bottom) / 2);
  bar->tabControl->SetCurSel(4);
  EXPECT_EQ(bar->GetUnitItemUnderMouse(record, item), nullptr) << "over the strike page";
  EXPECT_EQ(record, -1);
  EXPECT_EQ(item, -1);
}

TEST_F(TabBarPagesTest, AFullResetOfTheInterfacesWorldsLetsEveryPagesMeshesGoWhileTheItemsStay) {
  host.ticked = 1;
  MakeBar();
  CRefPtr<CObjectMesh> mesh;
  // Attach takes over the new object's first reference without adding one, so the local pointer
  // and the two slots below make a count of 3.
  mesh.Attach(new CObjectMesh);
  Units(0).items.meshes[0].slots[0] = mesh;
  Units(1).items.meshes[0].slots[2] = mesh;
  ASSERT_EQ(mesh->GetRefCount(), 3u);
  gameInterface->ResetWorldState(-1, 0);
  EXPECT_EQ(mesh->GetRefCount(), 3u) << "a reset that is not full keeps them";

  gameInterface->ResetWorldState(-1, 1);
  // Only the test's own pointer still holds the mesh, so both the armed and the civil page have
  // dropped theirs.
  EXPECT_EQ(mesh->GetRefCount(), 1u);
  for (i32 tab = 0; tab < kTabBarPages; ++tab) EXPECT_TRUE(bar->Page(tab)->items.meshes.empty()) << tab;
  EXPECT_EQ(Counts(), (std::vector<i32>{2, 1, 0, 0, 0}));
  Units(0).LayoutVisibleItems();  // the items show without their handles
  EXPECT_NE(Units(0).slots.buttons[0].Get(), nullptr);
  bar->ForceRefresh();
  EXPECT_EQ(Units(0).items.meshes.size(), 2u) << "a rebuild takes them again";
}

// The front end's procedure as the interface windows reach it.
class TInitialisedScreens : public IFrontEndScreens {
 public:
  // Records each call instead of running the real procedure, and answers 1 for a handled message.
  i32 MainMenuDialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) override {
    calls.push_back({dialog, message, wParam, lParam});
    return 1;
  }
  struct Call {
    CDialog* dialog;
    u32 message, wParam, lParam;
  };
  std::vector<Call> calls;
};

TEST_F(TabBarPagesTest, TheMadeTabBarIsInitialisedThroughTheFrontEndsProcedureWithArgumentTwo) {
  TInitialisedScreens screens;
  // The recording screens have to be in the service slot before the bar is created, since the
  // initialising call comes during creation.
  ScopedService<IFrontEndScreens> service{frontEndScreens, screens};
  ASSERT_EQ(CreateTabBarWindow(), 1);
  bar.Reset(GetTabBar());
  ASSERT_TRUE(bar);
  ASSERT_EQ(screens.calls.size(), 1u);
  EXPECT_EQ(screens.calls[0].dialog, bar.Get());
  EXPECT_EQ(screens.calls[0].message, 272u);
  EXPECT_EQ(screens.calls[0].lParam, 2u);
}

}  // namespace
