// The cursor: the kinds a selection proposes for the ground and for objects, the categories of
// own ordering buildings and production points, the range rule of a selected building, the
// Shift variants over crews, transports and squads, the tool unit and hidden passive
// adjustments, the packed value with its overlays and click feedback, and the hover tooltip.
#include "hud/game_interface_cursor_kinds.h"

#include <gtest/gtest.h>

#include "hud/interface_settings.h"
#include "hud/panel/rich_tooltips.h"
#include "hud/selection_fixture.h"
#include "hud/game_interface_view_mouse.h"
#include "players/assembly_layer.h"

namespace {

using namespace testing_support;

// The steps build on one interface: the same cells and units are asked again after each change of
// selection, so a differing kind can come from the selection alone.
TEST_F(SelectionTest, TheSelectionDecidesWhatTheGroundAndAnEnemyShow) {
  TObject* tank = Tank(local, 10, 10);
  TObject* foe = Tank(enemy, 20, 20);
  TObject* friendUnit = Tank(local, 30, 30);
  // SelectOnly has not run yet, so the kinds for an empty selection are filled in by hand before
  // the first query.
  Ui().RefreshCursorKinds();
  EXPECT_EQ(Ui().GetCellCursor(40, 40), 0u) << "nothing selected: the ground";
  EXPECT_EQ(Ui().GetObjectCursor(foe), 2u) << "nothing selected: an enemy is selected by a click";
  SelectOnly({tank});
  EXPECT_EQ(Ui().GetCellCursor(40, 40), 4u) << "a tank moves to the ground";
  EXPECT_EQ(Ui().GetObjectCursor(foe), 8u) << "and attacks an enemy";
  EXPECT_EQ(Ui().GetObjectCursor(friendUnit), 2u);
  EXPECT_EQ(Ui().GetCellCursor(0, 0), 1u) << "outside the playable rectangle";
  // Emptying the selection must bring the ground kind back by itself; no refresh is called between
  // this and the next query.
  Ui().SelectSingle(nullptr);
  EXPECT_EQ(Ui().GetCellCursor(40, 40), 0u);
}

// Proposes kind category + 10 for every building category, so a cursor kind names the
// category the building fell into.
class TBuildingProbe : public TObject {
 public:
  using TObject::TObject;
  // The table is indexed by category and holds the kind to show. Category 24 proposes kind 34
  // here, so a test that reads 34 and takes 10 away knows the object was sorted into 24.
  void FillCursorKinds(CTargetCommandTable& table) override {
    for (i32 category = 16; category <= 27; ++category) table.commandCodes[category] = u32(category + 10);
  }
};

// A building whose damage the test sets: the maximum stays at 100, so 40 hit points count as
// damaged and the initial 100 as whole.
class TDamageable : public TObject {
 public:
  using TObject::TObject;
  u16 GetHitPoints() override { return hitPoints; }
  u16 GetMaxHitPoints() override { return 100; }
  u16 hitPoints = 100;
};

// Sorts one hovered building after another by owner, function kind and damage, and reads the
// category back through the probe's kinds.
TEST_F(SelectionTest, OwnOrderingBuildingsHaveTheirOwnCategories) {
  CPlayer& ally = AddPlayer(3);
  MakeAllies(*local, ally);
  // The probe has to be the selected object, because the selected object's FillCursorKinds
  // supplies the kinds that the hovered buildings are shown with.
  SelectOnly({Place<TBuildingProbe>(kClassBasicUnit, local, 10, 10)});
  struct Case {
    CPlayer* owner;
    i32 functionKind;
    bool damaged;
    i32 category;
  };
  // An own building of function kind 1 falls into 24, and damage moves it two further to 26.
  // Function kind 0 undamaged is 16, and kind 3 damaged is 18. The same function kind 1 under an
  // ally counts as a plain 16, and under an enemy as 22, so ordering categories depend on
  // ownership first.
  const Case cases[] = {{local, 1, false, 24}, {local, 1, true, 26}, {local, 0, false, 16},
                        {local, 3, true, 18},  {&ally, 1, false, 16}, {enemy, 1, false, 22}};
  for (const Case& c : cases) {
    TDamageable* building = Place<TDamageable>(kClassBuilding, c.owner, 30, 30);
    objects.kinds[building] = c.functionKind;
    if (c.damaged) building->hitPoints = 40;
    // The cast comes before the subtraction so that a kind below 10 reads as a negative category
    // in the failure, as kind 2 would give -8, instead of wrapping round as unsigned.
    EXPECT_EQ(i32(Ui().GetObjectCursor(building)) - 10, c.category)
        << (c.owner == local ? "own" : c.owner == enemy ? "enemy" : "allied") << " function kind " << c.functionKind << " damaged " << c.damaged;
  }
}

// One production point changes its owner from case to case while the player's assembly point and
// the selection vary around it.
TEST_F(SelectionTest, AnOwnProductionPointOffersToMoveTheAssemblyPointThere) {
  TFlaggedPassives flagged;
  ScopedService<IPassiveQueries> passives{passiveQueries, flagged};
  TObject* point = Place(kClassProductionPoint, local, 30, 30);
  struct Case {
    CPlayer* owner;
    CMapPos assembly;
    bool tankSelected;
    u32 kind;
  };
  // The three assembly points are one away from the production point, one on its very cell, and
  // one that does not exist: the layer kNoAssemblyLayer marks it as missing, not its coordinates
  // 0, 0.
  const CMapPos elsewhere{50, 50, 0}, here{30, 30, 0}, none{0, 0, kNoAssemblyLayer};
  // Kind 14 needs three things together: an own point, an existing assembly point on another cell,
  // and nothing selected. Dropping one of them gives the ground kind 0, except that a selected
  // tank brings its own move kind 4.
  const Case cases[] = {{local, elsewhere, false, 14}, {local, here, false, 0}, {local, none, false, 0},
                        {enemy, elsewhere, false, 0},  {local, elsewhere, true, 4}};
  TObject* tank = Tank(local, 10, 10);
  for (const Case& c : cases) {
    point->SetPlayer(c.owner);
    local->assemblyPoint = c.assembly;
    if (c.tankSelected) SelectOnly({tank});
    else SelectOnly({});
    // The cell is asked, not the object, so the point has to be found from the cell it stands on.
    EXPECT_EQ(Ui().GetCellCursor(30, 30), c.kind)
        << (c.owner == local ? "own" : "enemy") << " assembly at " << c.assembly.x << " selected " << c.tankSelected;
  }
  // The last case leaves the assembly point at 50, 50, so it is cleared again.
  local->assemblyPoint = none;
}

// A building that shoots as far as 6 cells and proposes what an armed unit proposes.
class TArtillery : public TTank {
 public:
  using TTank::TTank;
  i32 GetRange() override { return 6; }
};

// The gun stands at 20, 20 with a range of 6. The near tank is 4 cells away and in reach; the far
// one is 20 cells off both ways and out of it.
TEST_F(SelectionTest, TargetsOutOfTheSelectedBuildingsRangeAreRefusedWhileTheCheckIsOn) {
  TArtillery* gun = Place<TArtillery>(kClassBuilding, local, 20, 20);
  TObject* near = Tank(enemy, 24, 20);
  TObject* far = Tank(enemy, 40, 40);
  SelectOnly({gun});
  struct Case {
    i32 check;
    u32 pending;  // 10 attack armed, 2 nothing
    i32 x, y;
    CGeneric* object;
    u32 kind;
  };
  // With the attack armed, a target out of range turns kind 8 into the refusal 1, for a cell as
  // for an object. Idle, the far enemy falls back to the select kind 2 instead. With the check at
  // 0 distance no longer matters and both states give 8. Rows with an object leave x and y at 0,
  // as they are not read for the cursor.
  const Case cases[] = {
      {1, 10, 24, 20, nullptr, 8}, {1, 10, 40, 40, nullptr, 1}, {0, 10, 40, 40, nullptr, 8},
      {1, 10, 0, 0, near, 8},      {1, 10, 0, 0, far, 1},       {0, 10, 0, 0, far, 8},
      // Idle, an enemy out of reach is one that may not be attacked: selected by a click.
      {1, 2, 0, 0, near, 8},       {1, 2, 0, 0, far, 2},        {0, 2, 0, 0, far, 8},
  };
  for (const Case& c : cases) {
    CursorRangeCheck = c.check;
    Ui().pendingCommand = c.pending;
    // The pending command and the interaction state have to agree: state 2 goes with the armed
    // attack, 0 with the idle command 2.
    Ui().interactionState = c.pending == 10 ? 2 : 0;
    Ui().commandCursor = 8;
    // The fields above are written directly, past the interface's own methods, so the kinds are
    // filled again before the query.
    Ui().RefreshCursorKinds();
    const u32 kind = c.object ? Ui().GetObjectCursor(c.object) : Ui().GetCellCursor(c.x, c.y);
    EXPECT_EQ(kind, c.kind) << "check " << c.check << " pending " << c.pending << " at " << c.x << ","
                            << c.y << (c.object == far ? " far enemy" : c.object ? " near enemy" : "");
  }
  // CursorRangeCheck is a global that outlives this interface, and the last row leaves it at 0.
  CursorRangeCheck = 1;
  Ui().interactionState = 0;
  Ui().pendingCommand = 2;
}

TEST_F(SelectionTest, ShiftOverASelectedOwnObjectLetsTheCrewOrPassengersOutUnlessForbidden) {
  TObject* tank = Tank(local, 10, 10);
  // The exit kind 22 is expected of a tank that has crew seats and a crew in them, so both flags
  // are set.
  tank->crewFlags = kCrewSeatsDefined | kCrewPresent;
  TObject* carrier = Place(kClassTransport, local, 12, 10);
  TObject* passenger = Place(kClassBasicUnit, local, 12, 10);
  struct Case {
    TObject* object;
    bool shift;
    i32 disabled;  // the exit command the player lacks, 0 none
    u32 kind;
  };
  // Command 27 governs the tank's crew, shown by kind 22. The transport's kind 23 needs both
  // commands: the last two rows take away 26 and then 27, and either loss brings back the select
  // kind 2.
  const Case cases[] = {{tank, false, 0, 2},     {tank, true, 0, 22},   {tank, true, 27, 2},
                        {carrier, false, 0, 2},  {carrier, true, 0, 23}, {carrier, true, 26, 2},
                        {carrier, true, 27, 2}};
  carrier->seats[0] = passenger;
  for (const Case& c : cases) {
    SelectOnly({c.object});
    // 0x2A is the keyboard scan code of the left Shift key.
    Hold(0x2A, c.shift);
    // Both commands are granted again in each turn, since the one a previous row took away would
    // otherwise stay away.
    local->EnableCommand(26, 1);
    local->EnableCommand(27, 1);
    if (c.disabled) local->EnableCommand(c.disabled, 0);
    EXPECT_EQ(Ui().GetObjectCursor(c.object), c.kind)
        << (c.object == tank ? "tank" : "transport") << " shift " << c.shift << " disabled " << c.disabled;
  }
  carrier->seats[0] = nullptr;
  SelectOnly({carrier});
  Hold(0x2A, true);
  EXPECT_EQ(Ui().GetObjectCursor(carrier), 2u) << "an empty transport lets nobody out";
}

// Shift is held throughout, so the kind follows from the selection, the hovered squad, the free
// places and whether a squad can be divided.
TEST_F(SelectionTest, ShiftOverSquadsMergesSplitsOrWalksOntoThem) {
  TSquad* squad = Place<TSquad>(kClassHumanSquad, local, 10, 10);
  TSquad* partner = Place<TSquad>(kClassHumanSquad, local, 11, 10);
  TSquad* foes = Place<TSquad>(kClassHumanSquad, enemy, 30, 30);
  TObject* tank = Tank(local, 12, 10);
  Hold(0x2A, true);
  struct Case {
    std::vector<CGeneric*> selected;
    TSquad* hovered;
    u16 places;  // crew places of every squad, none filled
    bool divisible;
    u32 kind;
  };
  const Case cases[] = {
      {{squad, partner}, squad, 4, false, 21},  // both have room: merge
      {{squad, partner}, squad, 0, true, 24},   // no room, can split
      {{squad, partner}, squad, 0, false, 2},
      {{squad}, squad, 4, true, 24},            // no partner to merge with
      {{tank}, foes, 0, false, 16},             // a vehicle walks onto an enemy squad
      {{squad}, foes, 0, false, 8},             // a squad attacks it
  };
  for (const Case& c : cases) {
    // The partner gets the same places as the hovered squad, because a merge depends on room in
    // both.
    for (TSquad* s : {squad, partner, foes}) {
      s->crewCapacity = c.places;
      s->divisible = c.divisible;
    }
    Ui().SelectSingle(nullptr);
    for (CGeneric* object : c.selected) Ui().AddToSelection(object, 0);
    // Reported once, after the last object has been added, so the kinds are worked out for the
    // whole selection and not for a part of it.
    Ui().OnSelectionChanged(1, 0, 0);
    EXPECT_EQ(Ui().GetObjectCursor(c.hovered), c.kind)
        << c.selected.size() << " selected, places " << c.places << " divisible " << c.divisible;
  }
}

// Proposes kind 6 over own units.
class TToolProbe : public TObject {
 public:
  using TObject::TObject;
  // Category 0 is the ground: its kind 4 is what a hidden object has to show later in the test,
  // where the probes are still selected.
  void FillCursorKinds(CTargetCommandTable& table) override {
    for (i32 category = 6; category <= 9; ++category) table.commandCodes[category] = 6;
    table.commandCodes[0] = 4;
  }
};

// A tool unit's kind 6 over itself gives way to the select kind 2 when it is the whole selection;
// with a second one selected too, the proposal stands.
TEST_F(SelectionTest, ALoneSelectedToolUnitIsSelectedAndAHiddenPassiveIsGround) {
  TToolProbe* tool = Place<TToolProbe>(kClassToolUnit, local, 10, 10);
  TToolProbe* second = Place<TToolProbe>(kClassToolUnit, local, 11, 10);
  SelectOnly({tool});
  EXPECT_EQ(Ui().GetObjectCursor(tool), 2u) << "no other tool unit to act on it";
  EXPECT_EQ(Ui().GetObjectCursor(second), 6u) << "not selected";
  SelectOnly({tool, second});
  EXPECT_EQ(Ui().GetObjectCursor(tool), 6u);

  TObject* rock = Place(kClassPassive, nullptr, 40, 40);
  EXPECT_EQ(Ui().GetObjectCursor(rock), 1u) << "a seen passive";
  // The map holds one entry for a block of 4 by 4 cells, so cell 40 falls into block 10, which
  // covers 40 to 43. A bit stands for a player, and setting the local one hides the block from
  // that player.
  hiddenBlockMap[0][40 >> 2][40 >> 2] |= local->GetPlayerBit();
  EXPECT_EQ(Ui().GetObjectCursor(rock), 4u) << "a hidden one is ground the selection moves to";
}

// The value carries the shape in its lowest byte, the overlays in the second and the click
// feedback in the top one.
TEST_F(SelectionTest, TheCursorValuePacksShapeOverlaysAndFeedback) {
  TObject* tank = Tank(local, 10, 10);
  TObject* depot = Place(kClassBuilding, local, 20, 20);
  SelectOnly({tank});
  struct Case {
    u8 formation;
    u8 recording;
    u32 feedback;
    u32 value;
  };
  // The three formations give the move kind 4 different shapes. Recording puts 0x1C into the
  // second byte, so 0x1B becomes 0x1C1B, and feedback is shifted up by 24 bits, leaving the shape
  // below it untouched.
  const Case cases[] = {{2, 0, 0, 0x1B},
                        {3, 0, 0, 0x13},
                        {1, 0, 0, 0x1E},
                        {2, 1, 0, 0x1C1B},
                        {2, 0, kFeedbackMove, u32(kFeedbackMove) << 24 | 0x1B}};
  for (const Case& c : cases) {
    Ui().formationSetting = c.formation;
    Ui().recordingState = c.recording;
    Ui().clickFeedbackKind = c.feedback;
    EXPECT_EQ(Ui().CursorValueAtCell(40, 40), c.value) << int(c.formation) << " " << int(c.recording);
  }
  Ui().recordingState = 0;
  // Feedback left over from the last row would stand in the top byte and spoil the comparison of a
  // whole value below.
  Ui().clickFeedbackKind = 0;
  SelectOnly({depot});
  EXPECT_EQ(Ui().CursorValueAtCell(40, 40) & 0xFF00u, kOverlayBuilding << 8) << "a lone building";
  // A building that commands (a strike or placement it started) marks the cursor, and the
  // selection's recording and formation no longer do.
  SelectOnly({tank});
  // Recording is switched on so that its overlay 0x1C would show if the commanding building did
  // not take its place.
  Ui().recordingState = 1;
  Ui().commandObject.Reset(depot);
  EXPECT_EQ(Ui().CursorValueAtCell(40, 40), kOverlayBuilding << 8 | CursorShapeOfKind(4));
  Ui().commandObject.Release();
  Ui().recordingState = 0;
  EXPECT_EQ(CursorShapeOfKind(2), 5);
  EXPECT_EQ(CursorShapeOfKind(8), 14);
}

TEST_F(SelectionTest, TheTooltipComesAfterTwentyCallsStillAndGoesWhenTheMouseMoves) {
  TObject* tank = Tank(local, 10, 10);
  InputCursorPos.x = 100 * 8;
  InputCursorPos.y = 100 * 8;
  for (i32 call = 1; call <= 20; ++call) {
    // Repeated calls with an unmoved mouse are what counts as hovering; there is no clock in the
    // test.
    Ui().CursorValueForObject(tank);
    ASSERT_EQ(Ui().tooltipObject.Get(), nullptr) << "call " << call;
  }
  Ui().CursorValueForObject(tank);
  EXPECT_EQ(Ui().tooltipObject.Get(), tank) << "the 21st call";
  EXPECT_FALSE(Ui().tooltipText.IsEmpty()) << "the name format without a description key";
  ASSERT_NE(Ui().cursorTooltip.Get(), nullptr) << "the text is shown at the cursor";
  EXPECT_TRUE(Ui().cursorTooltip->IsShown());
  // A second reference keeps the window alive after the interface lets go of it, so that its
  // closed state can still be read.
  CRefPtr<CCursorTooltip> shown = Ui().cursorTooltip;
  InputCursorPos.x = 200 * 8;
  Ui().CursorValueForObject(tank);
  EXPECT_EQ(Ui().tooltipObject.Get(), nullptr) << "moved beyond the hover distance";
  EXPECT_EQ(Ui().cursorTooltip.Get(), nullptr);
  EXPECT_FALSE(shown->IsOpen()) << "closed and out of the window stack";

  // The count of still calls is passed over in this mode: the first call after the switch already
  // sets the object.
  Ui().cursorTooltipMode = 1;
  Ui().CursorValueForObject(tank);
  EXPECT_EQ(Ui().tooltipObject.Get(), tank) << "description mode shows it at once";
}

}  // namespace
