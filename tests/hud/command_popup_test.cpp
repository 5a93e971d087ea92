// The command popup on the 640 x 480 panel screen: opened by Shift and a right click on an own
// unit, placed at the cursor inside the dialog area, serving one unit or the selection, and
// closed by presses, releases, keys and its unit's death; and the dialog area of the layouts.
#include "hud/panel/command_popup.h"

#include <gtest/gtest.h>

#include "hud/command_panel_fixture.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/panel/dialog_area.h"
#include "mesh/camera.h"
#include "support/scoped_service.h"
#include "ui/input_system.h"

namespace {

using namespace testing_support;

// The two commands stand for the two ways a command can go: Stop is sent at once, while Move waits
// for a target.
constexpr u32 kStop = 5, kMove = 7;
constexpr u8 kShiftKey = 0x2A;

// The shell's quick save, counted.
struct TSavingShell : IInterfaceShell {
  i32 QuickSave() override {
    ++saves;
    return 1;
  }
  i32 saves = 0;
};

// A window below the popup that counts the presses it gets and where.
class TPressedWindow : public CDialog {
 public:
  // The point is stored in both corners of the rectangle, and the 1 returned marks the press as
  // handled.
  i32 OnLButtonDown(i32 x, i32 y, u32) override {
    ++presses;
    at = {x, y, x, y};
    return 1;
  }
  i32 presses = 0;
  UIRect at{};
};

class CommandPopupTest : public CommandPanelTest {
 protected:
  // The popup, the picked object, the keys and the cursor are global and outlive a test. They are
  // reset here, starting with the popup, while the members of the fixture still exist.
  ~CommandPopupTest() override {
    ReleaseCommandPopup();
    PickedObject.Release();
    KeyStateTable[kShiftKey] = 0;
    KeyStateTable[0x1D] = 0;
    InputCursorPos = {};
    ReceivedOrders().clear();
  }
  // Both entries are marked available, since the popup is to start them and not just list them.
  TPanelUnit* OwnUnit() {
    CCommandEntry stop = PanelEntry(kStop, -1, 0, u"Stop");
    stop.available = 1;
    CCommandEntry move = PanelEntry(kMove, -1, 0, u"Move");
    move.available = 1;
    return Unit(local, {stop, move});
  }
  // The cursor is kept in eighths of a pixel, so 100 is stored as 800 and the popup still opens at
  // 100. The map position passed is empty: the picked object decides what was clicked. Shift stays
  // as set after the call, which later key presses have to allow for.
  void RightClickOn(CGeneric* object, i32 x, i32 y, bool shift) {
    InputCursorPos.x = x * 8, InputCursorPos.y = y * 8;
    KeyStateTable[kShiftKey] = shift ? 0x80 : 0;
    PickedObject.Reset(object);
    gameInterface->OnRButtonDown(CMapPos{}, 0);
    gameInterface->OnRButtonClick(CMapPos{}, 0);
  }
  static CCommandPopup* Popup() { return CurrentCommandPopup(); }
  // Gives -1 when the popup has no button for the command.
  static i32 SlotOf(CCommandPopup* popup, u32 command) {
    for (i32 i = 0; i < popup->slots.GetSize(); ++i)
      if ((*popup->commandList)[popup->slots[i].entry].command == command) return i;
    return -1;
  }
  // A failed ASSERT leaves only this helper and not the test that called it. The command may close
  // the popup, so callers ask for the current one again afterwards.
  static void Click(CCommandPopup* popup, u32 command) {
    const i32 slot = SlotOf(popup, command);
    ASSERT_GE(slot, 0);
    CCommandPopup::Proc(popup, kDialogCommand, u32(kPanelCommandButton + slot), 0);
  }
  // x goes into the low 16 bits and y into the high ones: 500 and 400 give 400 * 65536 + 500 =
  // 26214900.
  static u32 Point(i32 x, i32 y) { return u32(x) | u32(y) << 16; }

  TSavingShell shell;
  // The order of these two members matters: the slot refers to the shell, so it has to be made
  // after it and go before it.
  ScopedService<IInterfaceShell> shellSlot{interfaceShell, shell};
};

TEST_F(CommandPopupTest, ShiftAndARightClickOnAnOwnUnitOpenItAndAPlainClickDoesNot) {
  TPanelUnit* unit = OwnUnit();
  RightClickOn(unit, 100, 100, false);
  EXPECT_EQ(Popup(), nullptr) << "without Shift the ordinary action";
  // Shift is held this time, so the only thing that stops the popup is the unit's owner.
  RightClickOn(enemy != nullptr ? Unit(enemy) : nullptr, 100, 100, true);
  EXPECT_EQ(Popup(), nullptr) << "a foreign unit opens nothing";
  RightClickOn(unit, 100, 100, true);
  CCommandPopup* popup = Popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetWindowKind(), kPopupWindowKind);
  // The unit is not selected yet, so the popup works from a list of its own. Once the unit is
  // selected, the same click uses the interface's list, shared with the selection.
  EXPECT_EQ(popup->IsSelectionMode(), 0);
  EXPECT_EQ(popup->commandList, &popup->ownList);
  EXPECT_GE(SlotOf(popup, kStop), 0);
  EXPECT_EQ(popup->rect.left, 100);
  EXPECT_EQ(popup->rect.top, 100);

  Select({unit});
  RightClickOn(unit, 100, 100, true);
  ASSERT_NE(Popup(), nullptr);
  EXPECT_EQ(Popup()->IsSelectionMode(), 1) << "a selected unit: the selection's commands";
  EXPECT_EQ(Popup()->commandList, &gameInterface->commands);
}

TEST_F(CommandPopupTest, NearTheRightOrBottomEdgeItOpensLeftOrAbove) {
  TPanelUnit* unit = OwnUnit();
  // From this point only 10 pixels remain to the right and below on the 640 x 480 screen, so the
  // popup is turned over both ways and its lower right corner lies at the cursor.
  RightClickOn(unit, 630, 470, true);
  CCommandPopup* popup = Popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->rect.right, 630) << "to the left of the cursor";
  EXPECT_EQ(popup->rect.bottom, 470) << "above the cursor";
  EXPECT_LE(popup->rect.right, 640);
}

TEST_F(CommandPopupTest, AnUnselectedUnitGetsAnImmediateCommandAloneAndIsSelectedForATargetedOne) {
  TPanelUnit* unit = OwnUnit();
  TPanelUnit* other = OwnUnit();
  // Another unit is selected, so the popup serves a unit outside the selection, and any change of
  // the selection can be seen.
  Select({other});
  RightClickOn(unit, 100, 100, true);
  ASSERT_NE(Popup(), nullptr);
  local->orderQueue.RemoveAll();
  Click(Popup(), kStop);
  EXPECT_EQ(Popup(), nullptr) << "a command closes it";
  EXPECT_EQ(gameInterface->FirstSelected(), other) << "the selection stays";
  ASSERT_EQ(local->orderQueue.GetSize(), 1);
  EXPECT_EQ(local->orderQueue[0].order->commandId, i32(kStop));

  RightClickOn(unit, 100, 100, true);
  ASSERT_NE(Popup(), nullptr);
  // A command that needs a target is carried on by the selection, so the unit has to become the
  // selection before it can wait; Stop needed no such change.
  Click(Popup(), kMove);
  EXPECT_EQ(gameInterface->FirstSelected(), unit) << "the unit alone waits for its target";
  EXPECT_EQ(gameInterface->pendingCommand, kMove);
}

TEST_F(CommandPopupTest, PressesOutsideAndReleasesInsideCloseIt) {
  TPanelUnit* unit = OwnUnit();
  RightClickOn(unit, 100, 100, true);
  CCommandPopup* popup = Popup();
  ASSERT_NE(popup, nullptr);
  CCommandPopup::Proc(popup, 513, 0, Point(popup->rect.left + 1, popup->rect.top + 1));
  EXPECT_NE(Popup(), nullptr) << "a press inside keeps it";
  CRefPtr<TPressedWindow> below;
  below.Attach(new TPressedWindow);
  // The window covers the point 500, 400, which lies outside the popup, so it can receive the
  // press that closes the popup.
  ASSERT_EQ(below->Create(kStyleAbsAlign | kStyleShown, {400, 300, 640, 480}, nullptr), 1);
  ASSERT_EQ(below->Run([](CDialog*, u32, u32, u32) { return 1; }, 0, 0, 0), 1);
  CCommandPopup::Proc(popup, 513, 0, Point(500, 400));
  EXPECT_EQ(Popup(), nullptr) << "a press outside closes it";
  EXPECT_EQ(below->presses, 1) << "and the press acts where it was made";
  // The press arrives with the same numbers it was sent with, not counted from the window's
  // corner, which would give 100, 100.
  EXPECT_EQ(below->at.left, 500);
  EXPECT_EQ(below->at.top, 400);
  // The window is closed before the next part, so it takes no more input.
  below->EndDialog(-1);

  RightClickOn(unit, 100, 100, true);
  popup = Popup();
  ASSERT_NE(popup, nullptr);
  CCommandPopup::Proc(popup, 517, 0, Point(500, 400));
  EXPECT_NE(Popup(), nullptr) << "a right release outside does nothing";
  CCommandPopup::Proc(popup, 517, 0, Point(popup->rect.left + 1, popup->rect.top + 1));
  EXPECT_EQ(Popup(), nullptr) << "a right release inside closes it";
}

TEST_F(CommandPopupTest, AnInterfaceKeyClosesItButTheAdvancedModeKeyLeavesItOpen) {
  TPanelUnit* unit = OwnUnit();
  RightClickOn(unit, 100, 100, true);
  ASSERT_NE(Popup(), nullptr);
  const u32 advanced = gameInterface->advancedMode;
  // The opening click left Shift held. It is cleared so that Ctrl is the only modifier down when
  // the key is handled.
  KeyStateTable[kShiftKey] = 0;
  KeyStateTable[0x1D] = 0x80;  // Ctrl and 0x32: the advanced mode
  LastInputKey = 0x32;
  // A key reaches the popup in two ways, as the message's own code and through the last input key
  // with the key table, so each press here sets both.
  CCommandPopup::Proc(Popup(), kDialogKeyDown, 0, 0x4D);
  EXPECT_NE(Popup(), nullptr);
  EXPECT_NE(gameInterface->advancedMode, advanced);
  KeyStateTable[0x1D] = 0;
  LastInputKey = 0x1F;  // Stop's key: the unit's own entry
  CCommandPopup::Proc(Popup(), kDialogKeyDown, 0, 'S');
  EXPECT_EQ(Popup(), nullptr);

  RightClickOn(unit, 100, 100, true);
  ASSERT_NE(Popup(), nullptr);
  KeyStateTable[kShiftKey] = 0;
  KeyStateTable[0x38] = 0x80;  // Alt and F1: the quick save, which the popup does not list
  LastInputKey = 0x3B;
  CCommandPopup::Proc(Popup(), kDialogKeyDown, 0, 0x70);
  // Alt is released by hand, because the fixture's destructor resets only Shift and Ctrl.
  KeyStateTable[0x38] = 0;
  EXPECT_EQ(Popup(), nullptr);
  EXPECT_EQ(shell.saves, 1) << "and the game is saved";

  RightClickOn(unit, 100, 100, true);
  ASSERT_NE(Popup(), nullptr);
  // Esc is known by the message's code 27; the last input key still has its value from the press
  // before.
  CCommandPopup::Proc(Popup(), kDialogKeyDown, 0, 27);
  EXPECT_EQ(Popup(), nullptr) << "Esc";
}

TEST_F(CommandPopupTest, ItsUnitDestroyedItClosesAtTheNextTick) {
  TPanelUnit* unit = OwnUnit();
  RightClickOn(unit, 100, 100, true);
  ASSERT_NE(Popup(), nullptr);
  RefreshCommandPopup();
  EXPECT_NE(Popup(), nullptr);
  // The object itself still exists and only its flag is gone, so the tick has to test the flag.
  // The refresh just before shows that a living unit keeps the popup open.
  unit->flags &= ~kFlagActive;
  RefreshCommandPopup();
  EXPECT_EQ(Popup(), nullptr);
}

TEST_F(CommandPopupTest, TheDialogAreaLeavesOutTheBars) {
  const u32 before = InterfaceState;
  UIRect area;
  GetDialogArea(area);
  EXPECT_EQ(area.top, 0);
  EXPECT_EQ(area.bottom, 480) << "no bars: the whole screen";
  InterfaceBarWindow.Attach(new CDialog);
  ASSERT_EQ(InterfaceBarWindow->Create(kStyleAbsAlign, {0, 440, 640, 480}, nullptr), 1);
  // The other layout bits are cleared before the bottom bar is set, so no second layout takes
  // part.
  InterfaceState = (before & ~u32(kStateLayoutMask)) | kStateBarAtBottom;
  GetDialogArea(area);
  EXPECT_EQ(area.bottom, InterfaceBarWindow->rect.top);
  // The window has not moved. Only the state bit says at which edge the bar counts, so the same
  // bar now pushes the area's top down to its own bottom, 480.
  InterfaceState &= ~u32(kStateBarAtBottom);
  GetDialogArea(area);
  EXPECT_EQ(area.top, InterfaceBarWindow->rect.bottom) << "a bar at the top";
  InterfaceBarWindow.Release();
  InterfaceState = before;
}

}  // namespace
