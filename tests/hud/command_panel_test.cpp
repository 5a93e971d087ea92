// The command panel: where its areas lie, the views it chooses for the selection, the grid of
// command buttons with its fixed block and arrows, the refresh and control messages, and the
// skins the demo gives it.
#include "hud/panel/command_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/console.h"
#include "core/console_entry.h"
#include "demo_data/demo_interface.h"
#include "hud/game_interface_command_dispatcher.h"
#include "hud/command_panel_fixture.h"
#include "hud/game_interface_command_start.h"
#include "hud/game_view_keys.h"
#include "hud/interface_settings.h"
#include "hud/panel/main_command_panel.h"
#include "mesh/camera.h"
#include "ui/input_system.h"
#include "ui/list_box.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"
#include "ui/ui_clock.h"

namespace {

using namespace testing_support;

// Edges are compared exactly, so two empty rectangles at different places count as different.
bool SameRect(const UIRect& a, const UIRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The expression given as actual is written out five times here, and the last four run only when
// the check fails. It must therefore have no side effects. The braces of the expected rectangle
// sit inside the call's parentheses, so their commas don't split the macro's arguments.
#define EXPECT_RECT(actual, l, t, r, b) \
  EXPECT_TRUE(SameRect(actual, UIRect{l, t, r, b})) << #actual << ": " << (actual).left << ", " << (actual).top \
                                                     << ", " << (actual).right << ", " << (actual).bottom

// The expected numbers hang together. The info block takes 100 of the height, a gap of 4 follows,
// and the arrows keep the last 16, so area A runs from 104 to 384. The two arrows are 50 wide each
// and centred in the 120: 10 to 60 and 60 to 110.
TEST_F(CommandPanelTest, TheAreasOfATallPanelFollowItsSkins) {
  const CPanelAreas a = ComputePanelAreas(UIRect{0, 0, 120, 400}, true, true);
  EXPECT_EQ(a.wide, 0);
  EXPECT_RECT(a.info, 0, 0, 120, 100);
  EXPECT_RECT(a.areaA, 0, 104, 120, 384);
  EXPECT_RECT(a.areaB, 0, 104, 120, 248);
  EXPECT_RECT(a.arrowBack, 60, 384, 110, 400);
  EXPECT_RECT(a.arrowForward, 10, 384, 60, 400);
  EXPECT_EQ(a.arrowOffsetX, 0);
  // The offset leads from the arrows' place under area A to their place under area B: 384 - 136 =
  // 248, the bottom of area B. Moved there they end at 264, and the lower area begins 4 below
  // that, at 268.
  EXPECT_EQ(a.arrowOffsetY, -136);
  EXPECT_RECT(a.lower, 0, 268, 120, 400);
  CSkin* textButton = PanelSkin(3);
  ASSERT_NE(textButton, nullptr);
  // The expected width is measured here with the same skin's font instead of being written as a
  // number, so the test holds when the font or the translated sample text changes.
  const i32 sample = MeasureRichText(Translate("translateInterfaceButtonWidth"), 0, textButton->GetPartFont(0), -1,
                                     nullptr).width;
  EXPECT_GT(sample, 0);
  EXPECT_EQ(a.buttonWidth, sample) << "the measured width of the sample text";
  // At a width of 90 the info block is only 90 high instead of 100, so a narrow panel limits its
  // height.
  const CPanelAreas narrow = ComputePanelAreas(UIRect{0, 0, 90, 400}, true, true);
  EXPECT_RECT(narrow.info, 0, 0, 90, 90);
  // With both flags off the info block shrinks to no height and the gap of 4 goes with it, so area
  // A starts at 0. Its bottom stays at 384, because the arrow row is still kept free.
  const CPanelAreas popup = ComputePanelAreas(UIRect{0, 0, 120, 400}, false, false);
  EXPECT_RECT(popup.info, 0, 0, 120, 0);
  EXPECT_RECT(popup.areaA, 0, 0, 120, 384);
}

TEST_F(CommandPanelTest, ADeadSelectionEmptiesTheViewAndTheSlot) {
  TPanelDialog* panel = Panel({0, 0, 120, 400});
  TPanelUnit* unit = Unit(local, {PanelEntry(5, -1, 0, u"Stop")});
  Select({unit});
  panel->Update(0);
  EXPECT_EQ(panel->viewMode, kViewSingle);
  EXPECT_EQ(panel->shown.Get(), unit);
  // The unit dies by losing its flag while the test and the selection still refer to it. Update
  // has to look at the flag, since the pointer alone still seems good.
  unit->flags &= ~kFlagInitialized;
  panel->Update(0);
  EXPECT_EQ(panel->viewMode, kViewNothing);
  EXPECT_EQ(panel->shown.Get(), nullptr);
  // Update clears more than the panel's own view: the interface's selection is emptied too, so
  // nothing else can go on working with the dead unit.
  EXPECT_EQ(gameInterface->GetCurrentSelection(), nullptr) << "a selection without a live object goes";
  EXPECT_TRUE(panel->slots.GetSize() == 0);
}

// An unforced Update rebuilds only when something differs from what is shown. Comparing the shown
// unit would not be enough: a group also has its first unit as the shown one, so going from the
// group back to that unit has to be noticed by the view mode.
TEST_F(CommandPanelTest, TheSameUnitAgainChangesNothingButAfterAGroupItRebuilds) {
  TPanelDialog* panel = Panel({0, 0, 120, 400});
  TPanelUnit* a = Unit(local, {PanelEntry(5, -1, 0, u"Stop")});
  TPanelUnit* b = Unit(local, {PanelEntry(5, -1, 0, u"Stop")});
  Select({a});
  panel->Update(0);
  ASSERT_EQ(panel->slots.GetSize(), 1);
  const CRefPtr<CButton> kept = panel->slots[0].button;  // kept, so a new button cannot take its address
  CButton* first = kept.Get();
  panel->Update(0);
  EXPECT_EQ(panel->slots[0].button.Get(), first) << "the same unit without force changes nothing";
  Select({a, b});
  panel->Update(0);
  EXPECT_EQ(panel->viewMode, kViewSeveral);
  Select({a});
  panel->Update(0);
  EXPECT_EQ(panel->viewMode, kViewSingle) << "after a group the unit's view is built again";
  ASSERT_EQ(panel->slots.GetSize(), 1);
  EXPECT_NE(panel->slots[0].button.Get(), first);
}

TEST_F(CommandPanelTest, AForeignBuildingShowsNoButtonsAndNoArrows) {
  TPanelDialog* panel = Panel({0, 0, 120, 400});
  // The fort offers Stop just as the own units do, so the empty grid below comes from its owner
  // and not from a lack of commands.
  TPanelUnit* fort = Unit(enemy, {PanelEntry(5, -1, 0, u"Stop")}, kClassBuilding);
  Select({fort});
  // The forced update takes the full path of building the view, and even then no slot may appear.
  panel->Update(1);
  EXPECT_EQ(panel->viewMode, kViewBuilding);
  EXPECT_EQ(panel->own, 0);
  EXPECT_EQ(panel->slots.GetSize(), 0);
  EXPECT_FALSE(Shown(Item(panel, kPanelArrowBack)));
  EXPECT_FALSE(Shown(Item(panel, kPanelArrowForward)));
}

TEST_F(CommandPanelTest, SeveralUnitsShowTheGroupLinesOrTheirNames) {
  TPanelUnit* a = Unit(local);
  TPanelUnit* b = Unit(local);
  // Both values of the setting run through the same steps. It is set before the panel is created,
  // so that panel works with one value throughout.
  for (i32 asList : {0, 1}) {
    SCOPED_TRACE(asList);
    SeveralAsList = asList;
    TPanelDialog* panel = Panel({0, 0, 120, 400});
    Select({a, b});
    panel->Update(0);
    EXPECT_EQ(panel->viewMode, kViewSeveral);
    // A group has a shown unit as well, the first one selected, although the view describes all of
    // them.
    EXPECT_EQ(panel->shown.Get(), a);
    // The two forms exclude each other: the state lines belong to the group form and the list to
    // the other, so the unused one has to be hidden and not merely left empty.
    EXPECT_EQ(Shown(panel->stateLines[1].Get()), asList == 0);
    EXPECT_EQ(Shown(panel->selectionList.Get()), asList == 1);
    if (asList == 0) {
      EXPECT_EQ(ItemText(panel, kPanelStateLine + 1), CWideString(u"Group"));
      EXPECT_EQ(ItemText(panel, kPanelStateLine + 2), CWideString(u"2 units"));
    } else {
      ASSERT_TRUE(panel->selectionList);
      EXPECT_EQ(panel->selectionList->GetCount(), 2);
    }
  }
}

// The arrows are shifted by adding an offset, so the panel must remember in arrowsMoved whether
// that was done. The unit view has them at 384 and the building view at 384 - 136 = 248. Adding
// the offset twice would put them at 112.
TEST_F(CommandPanelTest, TheArrowsMoveOnceEachWayBetweenAUnitAndABuilding) {
  TPanelDialog* panel = Panel({0, 0, 120, 400});
  TPanelUnit* unit = Unit(local, {PanelEntry(5, -1, 0, u"Stop")});
  TPanelUnit* depot = Unit(local, {PanelEntry(5, -1, 0, u"Stop")}, kClassBuilding);
  // The button is looked up at each call instead of being kept, so a view change that replaces it
  // cannot leave a stale pointer here.
  auto arrowTop = [&] { return Item(panel, kPanelArrowBack)->rect.top; };
  Select({unit});
  panel->Update(0);
  const i32 atA = arrowTop();
  EXPECT_EQ(atA, 384);
  Select({depot});
  panel->Update(0);
  EXPECT_EQ(arrowTop(), atA + panel->arrowOffsetY);
  EXPECT_EQ(panel->arrowsMoved, 1);
  // Forcing the same building view runs the building code again, which is the case where a shift
  // without the arrowsMoved check would add up.
  panel->Update(1);
  EXPECT_EQ(arrowTop(), atA + panel->arrowOffsetY) << "a second building view does not move them again";
  Select({unit});
  panel->Update(0);
  // Going back takes the offset off again and clears the mark, so the next building view may shift
  // the arrows once more.
  EXPECT_EQ(arrowTop(), atA);
  EXPECT_EQ(panel->arrowsMoved, 0);
}

// The grid does not keep the order in which the unit offers its commands. Stop comes before Attack
// in the list but after it in the grid, because its picture 500 does not exist, and Move, offered
// after Attack, comes before it in advanced mode.
TEST_F(CommandPanelTest, OnlyShownEntriesGetButtonsAndAMissingPictureGoesLast) {
  CCommandEntry advanced = PanelEntry(7, -1, 0, u"Move");
  advanced.advancedOnly = 1;
  CCommandEntry hidden = PanelEntry(12, -1, 0, u"Hidden");
  hidden.hidden = 1;
  TPanelUnit* unit = Unit(local, {PanelEntry(31, -1, 0, u"Wall"), PanelEntry(34, -1, 0, u"Bridge"),
                                  PanelEntry(5, 500, 0, u"Stop"), PanelEntry(10, -1, 0, u"Attack"), advanced,
                                  hidden});
  TPanelDialog* panel = Panel({0, 0, 120, 400});
  Select({unit});
  panel->Update(1);
  EXPECT_EQ(ButtonCommands(*panel), (std::vector<u32>{10, 5})) << "31, 34, hidden and advanced ones get none";
  EXPECT_EQ(panel->slots[1].skin, -1) << "skin 500 of the table's few: a text button";
  gameInterface->advancedMode = 1;
  // The unit is the same as before, so the mode change alone would not make a plain Update rebuild
  // the buttons; the 1 forces it.
  panel->Update(1);
  EXPECT_EQ(ButtonCommands(*panel), (std::vector<u32>{7, 10, 5}));
  gameInterface->advancedMode = 0;
}

// The bar's mode switch rebuilds the shown object panel's buttons at once.
TEST_F(CommandPanelTest, SwitchingTheAdvancedModeRebuildsTheObjectPanel) {
  // The default is read when this object is made and written back when it goes. An ASSERT that
  // fails leaves the test at once, and the destructor still restores the value on that path.
  struct TKeptDefault {
    i32 advanced = GetAdvancedModeDefault();
    ~TKeptDefault() { SetAdvancedModeDefault(advanced); }
  } keptDefault;
  CCommandEntry advanced = PanelEntry(7, -1, 0, u"Move");
  advanced.advancedOnly = 1;
  TPanelUnit* unit = Unit(local, {PanelEntry(5, 500, 0, u"Stop"), advanced});
  InterfaceState = kStateObjectPanelShown;
  ASSERT_EQ(CreateObjectPanel(), 1);
  CMainCommandPanel* panel = ObjectCommandPanel();
  ASSERT_NE(panel, nullptr);
  // The test never calls Update on this panel, so the buttons are right only if selecting and
  // toggling bring the object panel up to date themselves.
  Select({unit});
  EXPECT_EQ(ButtonCommands(*panel), (std::vector<u32>{5}));
  ToggleAdvancedMode();
  // Move joins in front, since Stop with its unusable picture 500 stays last.
  EXPECT_EQ(ButtonCommands(*panel), (std::vector<u32>{7, 5}));
  ToggleAdvancedMode();
  EXPECT_EQ(ButtonCommands(*panel), (std::vector<u32>{5}));
}

// An order's key over the game view presses the shown panel's button of that order, which
// starts it as a click would; an order the selection cannot give now takes no key.
TEST_F(CommandPanelTest, AnOrdersKeyPressesItsButtonOnTheShownPanel) {
  // Each case pairs whether Attack can be given with the command that has to be pending after its
  // key: 10 when available, otherwise the default, which shows that nothing was started.
  const struct {
    u32 available;
    u32 pending;
  } cases[] = {{1, 10}, {0, kCommandDefault}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.available);
    CCommandEntry attack = PanelEntry(10, 500, 0, u"Attack");
    attack.available = c.available;
    TPanelUnit* unit = Unit(local, {attack});
    InterfaceState = kStateObjectPanelShown;
    ASSERT_EQ(CreateObjectPanel(), 1);
    ASSERT_NE(ObjectCommandPanel(), nullptr);
    Select({unit});
    // The pending command is reset before the key, so the value checked afterwards can only come
    // from this key press, and reset again at the end so an armed Attack does not reach the next
    // pass.
    gameInterface->ResetCommand();
    // The result tells whether the key was used: 1 when the button was pressed, 0 when the order
    // is not available.
    EXPECT_EQ(OnGameViewKeyDown(0x1E, 0), c.available ? 1 : 0);  // A
    EXPECT_EQ(gameInterface->pendingCommand, c.pending);
    gameInterface->ResetCommand();
  }
}

// The 25 entries form three runs: 40 to 42 with a 1 as third argument make up the fixed block, 43
// and 44 are pictures that scroll, and the 20 text entries from 50 on are there to overfill the
// grid so that the arrows have work.
TEST_F(CommandPanelTest, TheFixedBlockComesFirstWithItsSeparatorAndTheRestScrolls) {
  std::vector<CCommandEntry> entries = {PanelEntry(40, 230, 1), PanelEntry(41, 231, 1), PanelEntry(42, 232, 1),
                                        PanelEntry(43, 230), PanelEntry(44, 231)};
  for (u32 id = 50; id < 70; ++id) entries.push_back(PanelEntry(id, -1, 0, u"Text"));
  TPanelUnit* unit = Unit(local, entries);
  TPanelDialog* panel = Panel({0, 0, 120, 400});
  Select({unit});
  panel->Update(1);
  EXPECT_EQ(panel->fixedCount, 3);
  // The pictures are counted over both parts: three in the fixed block and two in the scrolling
  // one.
  EXPECT_EQ(panel->imageCount, 5);
  EXPECT_EQ(panel->singleBlock, 0);
  // Positions count through the whole ordered list, fixed entries included. The scrolling part
  // therefore starts at 3, and 3 is also the value at which the back arrow has nowhere left to go.
  EXPECT_EQ(panel->firstPosition, 3);
  const std::vector<u32> shown = ButtonCommands(*panel);
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(std::vector<u32>(shown.begin(), shown.begin() + 5), (std::vector<u32>{40, 41, 42, 43, 44}));
  CUIElement* separator = panel->GetItem(kPanelSeparator);
  ASSERT_NE(separator, nullptr);
  // The bounds are loose on purpose of layout: the line has to lie between the last fixed button,
  // slot 2, and the first scrolling one, slot 3, without tying the test to exact pixels.
  EXPECT_GT(separator->rect.top, panel->slots[2].button->rect.top) << "after the fixed block";
  EXPECT_LT(separator->rect.bottom, panel->slots[3].button->rect.bottom);
  EXPECT_LT(panel->lastPosition, panel->shownCount - 1) << "not every text button fits";
  CButton* back = Item(panel, kPanelArrowBack);
  CButton* forward = Item(panel, kPanelArrowForward);
  EXPECT_TRUE(Shown(back));
  EXPECT_FALSE(Active(back)) << "greyed at the start of the scrolling part";
  EXPECT_TRUE(Active(forward));

  // The message is the one a click on the arrow sends, with the control's number as its parameter.
  // One step forward and one back must end exactly at 3 again.
  panel->HandleControlMessage(kDialogCommand, kPanelArrowForward, 0);
  EXPECT_GT(panel->firstPosition, 3);
  EXPECT_EQ(ButtonCommands(*panel)[0], 40u) << "the fixed block stays in front";
  EXPECT_TRUE(Active(back));
  panel->HandleControlMessage(kDialogCommand, kPanelArrowBack, 0);
  EXPECT_EQ(panel->firstPosition, 3);

  // With this setting on, an arrow that cannot be used is hidden instead of greyed. The panel is
  // back at the start of the scrolling part, so that concerns the back arrow only.
  OnlyRequiredTooltips = 1;
  panel->Refresh();
  EXPECT_FALSE(Shown(back)) << "an arrow that cannot be used is hidden";
  EXPECT_TRUE(Shown(forward));
}

TEST_F(CommandPanelTest, AMixedEntryWithoutTitleShowsTheDefaultAndAClickBeginsTheCommand) {
  // The braces copy the entry into the first unit's list, so changing its text afterwards affects
  // the second unit alone. Both then offer command 10 with different texts, and the merged entry
  // has neither of them to show.
  CCommandEntry mixed = PanelEntry(10, -1, 1, u"Hold fire");
  TPanelUnit* a = Unit(local, {PanelEntry(5, -1, 0, u"Stop"), mixed});
  mixed.optionText = CWideString(u"Fire at will");
  TPanelUnit* b = Unit(local, {PanelEntry(5, -1, 0, u"Stop"), mixed});
  TPanelDialog* panel = Panel({0, 0, 120, 400});
  Select({a, b});
  panel->Update(0);
  i32 mixedSlot = -1, stopSlot = -1;
  // A slot holds an index into the command list and not the command itself, so finding a button
  // takes two steps, from slot to entry and from entry to command.
  for (i32 i = 0; i < panel->slots.GetSize(); ++i) {
    const u32 command = (*panel->commandList)[panel->slots[i].entry].command;
    if (command == 10) mixedSlot = i;
    if (command == 5) stopSlot = i;
  }
  ASSERT_GE(mixedSlot, 0);
  ASSERT_GE(stopSlot, 0);
  EXPECT_EQ(panel->slots[mixedSlot].button->caption, CWideString(u"Several"));
  // Emptying the queue first makes the single order checked below the one that this click gave.
  local->orderQueue.RemoveAll();
  // A button's control number is the base number plus its slot index. Slot 40 lies beyond the few
  // slots here, so that message is left unanswered with 0.
  EXPECT_EQ(panel->HandleControlMessage(kDialogCommand, u32(kPanelCommandButton + stopSlot), 0), 1);
  ASSERT_EQ(local->orderQueue.GetSize(), 1);
  EXPECT_EQ(local->orderQueue[0].order->commandId, 5);
  EXPECT_EQ(panel->HandleControlMessage(kDialogCommand, u32(kPanelCommandButton + 40), 0), 0) << "no such slot";
}

// A click on a command button begins the command of the entry it shows, for the selection (no
// target object) and with its Shift variant (a start by the command's key takes none): the order
// it queues and the state it arms tell each argument the interface was handed.
TEST_F(CommandPanelTest, AClickBeginsItsEntryForTheSelectionWithItsShiftVariant) {
  constexpr u8 kShiftKey = 0x2A;
  // Shift is held in a global table, so it is released by a destructor, which also runs when an
  // ASSERT leaves the test early.
  struct TShiftReleased {
    ~TShiftReleased() { KeyStateTable[kShiftKey] = 0; }
  } shiftReleased;
  const struct {
    const char* what;
    u32 command;
    bool differ, shift;
    u32 sent, parameter;  // sent 0: no order, the command armed for the next click
  } cases[] = {
      {"an immediate command goes to the whole selection", 5, false, false, 5, 0},
      {"Shift held gives the command's variant", 26, false, true, 27, 0},
      {"without Shift the command itself", 26, false, false, 26, 0},
      {"the clicked slot's own entry: a mixed toggle sends 0", 24, true, false, 24, 0},
      {"an agreeing toggle sends 0xFF", 24, false, false, 24, 0xFF},
      {"a point command is armed without a target object", 7, false, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CCommandEntry entry = PanelEntry(c.command, -1, c.differ ? 1 : 0, u"First");
    // Attack stands beside the tested entry in both units, so a click that took the wrong slot or
    // entry would begin another command and be noticed.
    TPanelUnit* a = Unit(local, {PanelEntry(10, -1, 0, u"Attack"), entry});
    if (c.differ) entry.optionText = CWideString(u"Second");
    TPanelUnit* b = Unit(local, {PanelEntry(10, -1, 0, u"Attack"), entry});
    TPanelDialog* panel = Panel({0, 0, 120, 400});
    // The last case arms a command and others queue orders, so whatever is still active is
    // cancelled before a new selection is made.
    gameInterface->CancelAction();
    Select({a, b});
    panel->Update(1);
    i32 slot = -1;
    for (i32 i = 0; i < panel->slots.GetSize(); ++i)
      if ((*panel->commandList)[panel->slots[i].entry].command == c.command) slot = i;
    ASSERT_GE(slot, 0);
    // This checks the setup: unless the two texts really merged as the case wants, the parameter 0
    // or 0xFF below would prove nothing.
    ASSERT_EQ(CommandEntryMixed((*panel->commandList)[panel->slots[slot].entry]), c.differ);
    // The key is set only now, after selecting and updating, so Shift can act on the click alone.
    // For command 26 it turns the order into 27.
    KeyStateTable[kShiftKey] = c.shift ? 0x80 : 0;
    local->orderQueue.RemoveAll();
    EXPECT_EQ(panel->HandleControlMessage(kDialogCommand, u32(kPanelCommandButton + slot), 0), 1);
    // Move needs a point on the map, so the click queues nothing. It leaves the command pending,
    // and the order checks further down do not apply.
    if (c.sent == 0) {
      EXPECT_EQ(local->orderQueue.GetSize(), 0);
      EXPECT_EQ(gameInterface->pendingCommand, c.command);
      EXPECT_EQ(gameInterface->interactionState, 3) << "waiting for a point";
      EXPECT_EQ(gameInterface->commandObject.Get(), nullptr);
      continue;
    }
    ASSERT_EQ(local->orderQueue.GetSize(), 1);
    const CQueuedOrder& queued = local->orderQueue[0];
    EXPECT_EQ(queued.order->commandId, c.sent);
    EXPECT_EQ(queued.order->parameter, c.parameter);
    EXPECT_EQ(queued.objects.GetSize(), 2) << "no target: the order is the selection's";
  }
}

TEST_F(CommandPanelTest, ASettingChangeRebuildsEveryChildAtTheNextRefresh) {
  TPanelDialog* panel = Panel({0, 0, 120, 400});
  TPanelUnit* unit = Unit(local, {PanelEntry(5, -1, 0, u"Stop")});
  Select({unit});
  panel->Update(0);
  // The counted reference keeps the old child alive after the rebuild. That allows asking whether
  // it was closed, and it stops a new child from getting the same address and passing as the old
  // one.
  CRefPtr<CStatic> name = panel->nameText;
  ASSERT_TRUE(name);
  panel->Refresh();
  EXPECT_EQ(panel->nameText.Get(), name.Get()) << "nothing changed: nothing rebuilt";
  // The panel has its own copy of the setting, and Refresh compares it with the global one. A
  // difference closes and remakes the children, and the copy then takes the new value 0.
  ShowHPProgress = 0;
  panel->Refresh();
  EXPECT_NE(panel->nameText.Get(), name.Get());
  EXPECT_FALSE(name->IsOpen()) << "the old child was closed";
  EXPECT_EQ(panel->hpProgress, 0);
  EXPECT_EQ(panel->viewMode, kViewSingle) << "the layout follows the selection again";
}

TEST_F(CommandPanelTest, APortraitClickRightAfterAListPickKeepsThePage) {
  SeveralAsList = 1;
  TPanelUnit* a = Unit(local);
  TPanelUnit* b = Unit(local);
  TPanelDialog* panel = Panel({0, 0, 120, 400});
  Select({a, b});
  panel->Update(0);
  ASSERT_TRUE(panel->selectionList);
  // Choosing the row alone does nothing to the selection; the list's message 17 makes the panel
  // read the row and select its unit, here row 1, which is b.
  panel->selectionList->SetCurSel(1);
  EXPECT_EQ(panel->HandleControlMessage(17, kPanelSelectionList, 0), 1);
  EXPECT_EQ(gameInterface->FirstSelected(), b) << "the pick shrinks the selection";
  panel->Update(0);
  EXPECT_EQ(panel->viewMode, kViewSingle);
  // The pick is followed by a portrait click 3 ticks later, which is answered but must not turn
  // the page. The next click comes 6 ticks after the pick and counts as an ordinary one, so the
  // page switch goes from 1 to 0.
  UITickCount.fetch_add(3);
  EXPECT_EQ(panel->HandleControlMessage(kDialogCommand, kPanelPortrait, 0), 1);
  EXPECT_EQ(PanelPageSwitch, 1) << "the pick's own click";
  UITickCount.fetch_add(3);
  panel->HandleControlMessage(kDialogCommand, kPanelPortrait, 0);
  EXPECT_EQ(PanelPageSwitch, 0);
  EXPECT_EQ(panel->HandleControlMessage(1, 0, 0), 1) << "message 1 is answered and changes nothing";
}

TEST_F(CommandPanelTest, ARightClickBelowTheLastRowLooksAtTheLastObject) {
  SeveralAsList = 1;
  // The game views have to exist and one has to be chosen first, because the right click acts on
  // the camera of the current view.
  IInterfaceManager().CreateGameViews(1, 0);
  CCamera::OnGameModeChange(1);
  CCamera::SelectView(0);
  CurrentCamera.layer = 0;
  TPanelUnit* a = Unit(local);
  TPanelUnit* b = Unit(local);
  // Map positions count 256 to a cell, so 30 * 256 = 7680 is cell 30, the value the camera is
  // expected to reach.
  a->position = CMapPos{u16(10 * 256), u16(12 * 256), 0};
  b->position = CMapPos{u16(30 * 256), u16(40 * 256), 0};
  TPanelDialog* panel = Panel({0, 0, 120, 400});
  Select({a, b});
  panel->Update(0);
  ASSERT_TRUE(panel->selectionList);
  const UIRect list = panel->selectionList->rect;
  // The point lies 2 above the list's lower edge, far below its two rows. Such a row number is
  // brought back to the last row, so the camera goes to b instead of the click being lost.
  EXPECT_EQ(panel->HandleControlMessage(517, 0, PackPoint(list.left + 4, list.bottom - 2)), 1);
  CCamera* camera = ViewCamera(CurrentViewIndex);
  ASSERT_NE(camera, nullptr);
  // The camera travels in steps instead of jumping, so it gets 40 of them to arrive before its
  // place is checked.
  for (i32 i = 0; i < 40; ++i) CCamera::StepAll();
  EXPECT_EQ(i32(camera->x), 30);
  EXPECT_EQ(i32(camera->y), 40);
  EXPECT_EQ(panel->HandleControlMessage(517, 0, PackPoint(500, 500)), 0) << "outside the list";
}

TEST_F(CommandPanelTest, TheSixteenSettingsAreConsoleEntriesThatSetThePanel) {
  testing_support::TempFolder folder;
  // The console is shared by the whole program. It is emptied first, because registering counts
  // only new entries and would give less than 16 if some were already there, and emptied again at
  // the end for the tests that follow.
  ResetConsole();
  EXPECT_EQ(RegisterPanelConsoleEntries(), 16);
  CConsoleEntry* list = Console().FindEntry("SeveralAsList");
  ASSERT_NE(list, nullptr);
  // Running the entry with a text argument writes the panel's global setting directly, which a
  // panel then notices at its next refresh.
  list->Execute("1");
  EXPECT_EQ(SeveralAsList, 1);
  EXPECT_NE(Console().FindEntry("ModelRotation3"), nullptr);
  EXPECT_NE(Console().FindEntry("TabCycleSwitchCommand"), nullptr);
  EXPECT_EQ(RegisterPanelConsoleEntries(), 0) << "registered once";
  ResetConsole();
}

// The demo's skin set has what the panel draws with: the frame 7, the arrows 41 to 43, the
// label font 52, the separators 84 and 85, the picture size 100, the text buttons 3 and the
// pictures 230 to 233, each of a fixed size.
TEST(CommandPanelDemoSkinsTest, TheDemoSkinSetHoldsThePanelsSkinsAndPictures) {
  demo_data::DemoInterface demo;
  std::string error;
  ASSERT_TRUE(demo_data::BuildDemoInterface(
      TempFolder::ReadText(testing_support::SourceTreePath("data/demo/interface.txt")), demo, error))
      << error;
  // Returns a pointer into the demo's own skin list, or null when the number is not there; it
  // stays valid as long as that list is not changed.
  auto find = [&](u16 number) -> const data_writers::SkinParts* {
    auto it = std::find_if(demo.skinSet.skins.begin(), demo.skinSet.skins.end(),
                           [&](const data_writers::SkinParts& skin) { return skin.number == number; });
    return it != demo.skinSet.skins.end() ? &*it : nullptr;
  };
  for (u16 number : {3, 7, 41, 42, 43, 52, 84, 85, 100}) EXPECT_NE(find(number), nullptr) << number;
  for (u16 picture = 230; picture <= 233; ++picture) {
    const data_writers::SkinParts* skin = find(picture);
    ASSERT_NE(skin, nullptr) << picture;
    // Both low bits have to be set; one of them alone would give 1 or 2 and fail.
    EXPECT_EQ(skin->flags & 3u, 3u) << picture << " is a picture of its own size";
    EXPECT_FALSE(skin->parts.empty()) << picture;
  }
}

}  // namespace
