// The command panel's info area: the state lines of a shown object as a table, the building
// text below the commands, the description page's name, description tooltip, base number and
// hit-point bar, and the model handed to the portrait.
#include <gtest/gtest.h>

#include "buildings/building.h"
#include "buildings/building_supply_requests.h"
#include "hud/panel/command_panel.h"
#include "hud/panel/panel_settings.h"
#include "hud/panel/portrait_meshes.h"
#include "hud/panel_info_fixture.h"
#include "players/global_player.h"
#include "ui/input_system.h"
#include "ui/ui_manager.h"

namespace {

using namespace testing_support;

// Drives a test panel through selection, refresh and direct calls, then compares captions,
// tooltips, bar positions and meshes with what the shown unit should give. A test usually sets
// values on a unit, selects it with SelectOn, which also updates the panel, and reads the result
// back from the panel's own members. Some tests put an object into the panel by hand, and then
// have to set the panel's own flag themselves. PanelPageSwitch is shared by the tests: 0 is the
// page with the state lines, 1 the page with the model and the name.
constexpr UIRect kPanelRect{0, 200, 240, 480};

// Runs one panel through a table of units. Damage shows when either value is present, with a
// missing one written as 0, and the range line appears only along with damage: the unarmed unit
// has range 9 and shows none. A foreign unit gives away its hit points and nothing else.
TEST_F(PanelInfoTest, TheStateLinesShowWhatTheObjectHasAndOnlyHitPointsForAForeignOne) {
  struct Case {
    const char* name;
    bool own;
    u32 classId;
    // A value of -1 means the unit has none. The maximum comes before the current ammunition, so
    // "50, 20" in a row is 20 shots out of 50. The miner without ammunition has a maximum of 0,
    // and its "Ammo 5" is then the mine count.
    i32 maxHitPoints, damageA, damageB, range, maxAmmo, ammo, mines;
    bool unlimited;
    std::vector<std::string> lines;
  } cases[] = {
      {"foreign tank", false, kClassBasicUnit, 200, 5, 5, 9, 50, 20, 0, false, {"HP 150"}},
      {"unarmed", true, kClassBasicUnit, 200, -1, -1, 9, 0, 0, 0, false, {"HP 150", "Armour 0"}},
      {"one damage", true, kClassBasicUnit, 200, -1, 7, 9, 0, 0, 0, false,
       {"HP 150", "Armour 0", "Damage 0/7", "Range 9"}},
      {"miner", true, kClassMiner, 200, 3, 1, 4, 50, 20, 5, false,
       {"HP 150", "Armour 0", "Damage 3/1", "Ammo 20, mines 5", "Range 4"}},
      {"miner without ammunition", true, kClassMiner, 200, -1, -1, -1, 0, 0, 5, false,
       {"HP 150", "Armour 0", "Ammo 5"}},
      {"unlimited ammunition", true, kClassBasicUnit, 200, 3, 3, 4, 50, 20, 0, true,
       {"HP 150", "Armour 0", "Damage 3/3", "Range 4"}},
      {"no hit points", true, kClassBasicUnit, 0, -1, -1, -1, 0, 0, 0, false, {"Armour 0"}},
  };
  // The state lines belong to page 0, so the page is chosen before the panel is made.
  PanelPageSwitch = 0;
  TPanelDialog* panel = Panel(kPanelRect);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStateUnit* unit = StateUnit(c.own ? local : enemy, c.classId);
    // The current hit points stay at 150 from StateUnit in every case, so in the last row it is
    // the maximum of 0 alone that removes the HP line.
    unit->maxHitPoints = u16(c.maxHitPoints);
    unit->damageA = c.damageA, unit->damageB = c.damageB, unit->range = c.range;
    unit->maxAmmo = c.maxAmmo, unit->ammo = c.ammo, unit->mines = c.mines;
    // The flag sits on the player and not on the unit, so it is written in every round; otherwise
    // the unlimited case would also drop the ammunition line of later rows.
    local->globalPlayer->unlimitedAmmo = c.unlimited ? 1 : 0;
    SelectOn(panel, {unit});
    EXPECT_EQ(Lines(*panel), c.lines);
  }
  local->globalPlayer->unlimitedAmmo = 0;
}

// A text planted by hand tells whether a refresh rewrote the lines: it survives while the values
// are the same and disappears once one of them changes.
TEST_F(PanelInfoTest, TheRefreshRewritesTheLinesOnlyWhenAValueChanged) {
  PanelPageSwitch = 0;
  TPanelDialog* panel = Panel(kPanelRect);
  TStateUnit* unit = StateUnit(local);
  SelectOn(panel, {unit});
  ASSERT_EQ(Lines(*panel)[0], "HP 150");
  panel->stateLines[1]->SetText(CWideString(u"marked"));
  panel->Refresh();
  EXPECT_EQ(Lines(*panel)[1], "marked") << "unchanged values leave the lines alone";
  // Changing the hit points alone replaces both lines, so "marked" gives way to "Armour 0" again.
  unit->hitPoints = 90;
  panel->Refresh();
  EXPECT_EQ(Lines(*panel), (std::vector<std::string>{"HP 90", "Armour 0"}));
}

// Calls UpdateBuildingText directly on an object placed in the panel's slot, with no selection
// involved. The own flag therefore has to be set by hand first.
TEST_F(PanelInfoTest, ASupplyCentreShowsItsRequestsAndKeepsTheStaticWhileTheCountStays) {
  TPanelDialog* panel = Panel(kPanelRect);
  CRefPtr<CBuilding> centre;
  centre.Attach(new CBuilding);
  centre->player = local;
  centre->kind = kBuildingSupplyDepot;
  // Three requests with a requester of their own give the count in "3 requests".
  for (i32 i = 0; i < 3; ++i) {
    auto* request = new CSupplyRequest;
    request->SetRequester(StateUnit(local));
    centre->primaryRequests.Insert(request);
  }
  panel->own = 1;
  panel->ShownObjectSlot().Reset(centre.Get());
  panel->UpdateBuildingText();
  CUIElement* text = panel->GetItem(kPanelEconomy);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Narrow(*text->GetText()), "3 requests");
  panel->UpdateBuildingText();
  // Comparing the pointer and not the text shows that the second call did not build a new static
  // for the same count.
  EXPECT_EQ(panel->GetItem(kPanelEconomy), text) << "the same count keeps the static";

  CRefPtr<CBuilding> frame;
  frame.Attach(new CBuilding);
  frame->player = local;
  frame->kind = kBuildingFrame;
  panel->ShownObjectSlot().Reset(frame.Get());
  // Forgets the depot's count, so the frame's text is worked out anew and not taken as unchanged.
  panel->shownBuildingNumber = -1;
  panel->UpdateBuildingText();
  ASSERT_NE(panel->GetItem(kPanelEconomy), nullptr);
  // The static is there, but its text is empty.
  EXPECT_EQ(Narrow(*panel->GetItem(kPanelEconomy)->GetText()), "") << "a frame without money shows nothing";
  // Empties the panel's slot before the local references to the buildings end.
  panel->ShownObjectSlot().Release();
}

// Follows the tooltip from its strings to its display over time, then turns the option off and
// finds the name in the panel itself.
TEST_F(PanelInfoTest, TheInfoTooltipCarriesTheDescriptionOrTheTitleAgain) {
  LoadRecords();
  TPanelDialog* panel = Panel(kPanelRect);
  ASSERT_TRUE(panel->portrait);
  // "Lone" is alone in its group, so it is also the record that would describe it, and no
  // description text exists for that key.
  SelectOn(panel, {StateUnit(local, kClassBasicUnit, "Lone")});
  ASSERT_TRUE(panel->infoTooltip);
  EXPECT_EQ(Narrow(panel->titleString), "[Lone]");
  EXPECT_EQ(Narrow(panel->bodyString), "[Lone]") << "no description: the body is the title";
  EXPECT_EQ(Narrow(panel->nameText->caption), "");
  SelectOn(panel, {StateUnit(local, kClassBasicUnit, "Tank")});
  EXPECT_EQ(Narrow(panel->bodyString), "Tracked") << "the group's first record describes it";
  EXPECT_EQ(Narrow(panel->infoTooltip->extendedText), "Tracked");
  // Resting on the portrait: the name at the next step, the description two seconds later.
  const UIRect& r = panel->portrait->rect;
  const i32 x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  ASSERT_EQ(CUIManager::ElementFromPoint(x, y), panel->portrait.Get()) << "the portrait takes the mouse";
  // The cursor position counts in eighths of the units the element rectangles use, hence the
  // factor 8 on the portrait's midpoint.
  InputCursorPos.x = x * 8, InputCursorPos.y = y * 8;
  for (u32 tick : {500u, 501u}) {
    UITickCount = tick;
    CUIManager::DispatchTimers();
  }
  EXPECT_TRUE(panel->infoTooltip->IsShown());
  EXPECT_EQ(Narrow(*panel->infoTooltip->GetText()), "[Tank]");
  // 41 ticks after 501, when the text changes from the name to the description.
  UITickCount = 542;
  CUIManager::DispatchTimers();
  EXPECT_EQ(Narrow(*panel->infoTooltip->GetText()), "Tracked");
  InputCursorPos = {};

  ShowDescriptionsAsTooltips = 0;
  panel->Refresh();  // the option change lays the panel out again
  SelectOn(panel, {StateUnit(local, kClassBasicUnit, "Lone")});
  // The name stands here without brackets, because the "[%s]" format belongs to the tooltip title.
  EXPECT_EQ(Narrow(panel->nameText->caption), "Lone");
  EXPECT_FALSE(panel->infoTooltip);
}

// The prefix "Base " needs a non-zero world flag; with 0 the number stands alone. A foreign
// building or a number of -1 leaves the text empty.
TEST_F(PanelInfoTest, TheBaseNumberAndTheHitPointBarFollowTheObject) {
  TPanelDialog* panel = Panel(kPanelRect);
  struct Case {
    bool own;
    u8 worldFlag;
    i32 number;
    const char* text;
  } cases[] = {{true, 1, 3, "Base 3"}, {true, 2, 3, "Base 3"}, {true, 0, 3, "3"}, {false, 1, 3, ""}, {true, 1, -1, ""}};
  for (const Case& c : cases) {
    local->worldFlag = c.worldFlag;
    TStateUnit* building = StateUnit(c.own ? local : enemy, kClassBuilding);
    building->baseNumber = c.number;
    // ShowObjectInfo is called without a selection or an update, so the test tells the panel
    // itself whose object this is.
    panel->own = c.own ? 1 : 0;
    panel->ShowObjectInfo(building);
    EXPECT_EQ(Narrow(panel->descriptionText->caption), c.text) << int(c.worldFlag) << " " << c.own;
  }
  local->worldFlag = 0;
  ASSERT_TRUE(panel->hitPointBar);
  TStateUnit* unit = StateUnit(local);
  SelectOn(panel, {unit});
  // The bar counts in percent: 150 * 100 / 200 = 75. After the hit below it is 50 * 100 / 200 =
  // 25.
  EXPECT_EQ(panel->hitPointBar->GetPos(), 75);
  unit->hitPoints = 50;
  panel->Refresh();
  EXPECT_EQ(panel->hitPointBar->GetPos(), 25) << "the bar drops as the unit is hit";
  // A maximum of 0 has no percentage, so the bar is hidden instead of being set.
  unit->maxHitPoints = 0;
  panel->Refresh();
  EXPECT_FALSE(Shown(panel->hitPointBar.Get()));
}

// The test relies on the page switch starting at 1. The click is sent as a control message with
// the portrait's id, so no mouse position is involved.
TEST_F(PanelInfoTest, APortraitClickFlipsThePageButNotWithSeveralSelected) {
  TPanelDialog* panel = Panel(kPanelRect);
  TStateUnit* a = StateUnit(local);
  TStateUnit* b = StateUnit(local);
  SelectOn(panel, {a, b});
  UITickCount = 100;
  panel->HandleControlMessage(kDialogCommand, kPanelPortrait, 0);
  EXPECT_EQ(PanelPageSwitch, 1) << "several selected: nothing changes";
  SelectOn(panel, {a});
  panel->HandleControlMessage(kDialogCommand, kPanelPortrait, 0);
  // The click turns page 1 into page 0, which shows the state lines and hides the name.
  EXPECT_EQ(PanelPageSwitch, 0);
  EXPECT_TRUE(Shown(panel->stateLines[0].Get()));
  EXPECT_FALSE(Shown(panel->nameText.Get()));
  EXPECT_EQ(Lines(*panel)[0], "HP 150");
}

TEST_F(PanelInfoTest, ThePortraitTakesTheInterfaceMeshAloneOrTheBodyWithItsWeapons) {
  LoadRecords();
  // The same set serves both calls, so the second one also has to replace the tank's icon left in
  // slot 0.
  CPortraitMeshes set;
  TStateUnit* tank = StateUnit(local, kClassBasicUnit, "Tank");
  CRefPtr<TStateUnit> turret;
  turret.Attach(new TStateUnit(kClassBasicUnit, local));
  CRefPtr<CObjectMesh> turretMesh;
  turretMesh.Attach(new CObjectMesh);
  turret->Wear(turretMesh.Get());
  // The tank gets a turret as well, to show that an interface mesh stands alone: slots 1 and up
  // stay empty although a weapon with a mesh is mounted.
  tank->mounts[0] = turret.Get();
  const u32* data = GetObjectMeshes(tank, set, 1);
  EXPECT_EQ(set.slots[0].Get(), meshes.Named("TankIcon"));
  for (i32 i = 1; i < kPortraitMeshSlots; ++i) EXPECT_FALSE(set.slots[i]) << i;
  ASSERT_NE(data, nullptr);
  // The tank's button data is 1, and counting from 0 that is the second view record, ViewB.
  EXPECT_EQ(data, GetRecord(GetRecordIdByName("ViewB")));

  TStateUnit* car = StateUnit(local, kClassBasicUnit, "Car");
  car->mounts[0] = turret.Get();
  GetObjectMeshes(car, set, 1);
  EXPECT_EQ(set.slots[0].Get(), meshes.Named("CarBody"));
  EXPECT_EQ(set.slots[1].Get(), turretMesh.Get()) << "the turret fills slot 1";
  EXPECT_FALSE(set.slots[2]);
  // The turret is held by a local reference, while the tank and the car are held by the fixture
  // and live longer. The mounts are cleared so that neither keeps pointing at it.
  tank->mounts[0] = car->mounts[0] = nullptr;

  TPanelDialog* panel = Panel(kPanelRect);
  SelectOn(panel, {tank});
  EXPECT_EQ(panel->portraitModel.meshes.slots[0].Get(), meshes.Named("TankIcon"));
  // The view record holds 3.0 as its third and 1.25 as its fifth value; these two become view[0]
  // and view[1].
  EXPECT_FLOAT_EQ(panel->portraitModel.view[0], 3.0f) << "the record's third value comes first";
  EXPECT_FLOAT_EQ(panel->portraitModel.view[1], 1.25f);
  EXPECT_FLOAT_EQ(panel->portraitModel.rotation[0], 0.125f);
  ASSERT_TRUE(panel->portrait);
  EXPECT_EQ(panel->portrait->GetMesh(0), meshes.Named("TankIcon")) << "the animated button holds the model";
  EXPECT_EQ(panel->portrait->GetMesh(1), nullptr);
  PanelPageSwitch = 0;
  panel->ShowObjectModel(tank);
  EXPECT_EQ(panel->portrait->GetMesh(0), nullptr) << "the state-line page shows no model";
  PanelPageSwitch = 1;
  // With the override on, the model takes its view and rotation from the global values set here
  // and not from the record.
  ModelViewOverride = 1;
  ModelViewValue3 = 7.0f;
  ModelRotation1 = 0.5f;
  panel->ShowObjectModel(tank);
  EXPECT_FLOAT_EQ(panel->portraitModel.view[0], 7.0f) << "the console values instead";
  EXPECT_FLOAT_EQ(panel->portraitModel.rotation[0], 0.5f);
  // The fixture's destructor switches the override off but does not touch these two values, so the
  // test puts them back itself.
  ModelViewValue3 = 1.5f;
  ModelRotation1 = 0.125f;
}

}  // namespace
