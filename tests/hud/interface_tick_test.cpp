// The interface's tick: nothing steps behind a paused game's statistics screen, an order given
// while paused runs one tick and pauses again, the 16-tick refresh runs at once and then every
// 16 ticks, and the money text follows only changes.
#include "hud/game_interface_tick.h"

#include <gtest/gtest.h>

#include "hud/kind_dialog.h"
#include "hud/selection_fixture.h"

namespace {

using namespace testing_support;

// Runs the interface's Tick by hand against a recording shell and a session whose pause flag the
// test owns. The shell only logs each pause request, so a test that expects the game to resume
// must clear state.paused itself. The refresh is seen through its effect on the selection: a
// selected unit whose seenBy was zeroed stays selected until a refresh drops it.
struct TTickShell : IInterfaceShell {
  bool SetLogicPaused(bool pause) override {
    pauses.push_back(pause);
    return true;
  }
  std::vector<bool> pauses;
};

struct TTickState : ISessionState {
  i32 GameMode() override { return 1; }
  bool IsGamePaused() override { return paused; }
  bool paused = false;
};

class InterfaceTickTest : public SelectionTest {
 protected:
  // The shell and the state stand before the slots that refer to them, so they are built first and
  // destroyed last.
  TTickShell shell;
  TTickState state;
  ScopedService<IInterfaceShell> shellSlot{interfaceShell, shell};
  ScopedService<ISessionState> stateSlot{sessionState, state};
};

TEST_F(InterfaceTickTest, APausedGameBehindTheStatisticsScreenStepsNothing) {
  struct Case {
    bool paused;
    i32 dialogKind;  // -1: the dialog is closed
    bool steps;
  };
  // Only a paused game with an open dialog of kind 11 holds the tick back. The -1 row also builds
  // kind 11 but clears its open bit, so the kind alone must not be enough.
  const Case cases[] = {{true, 11, false}, {false, 11, true}, {true, 7, true}, {true, -1, true}};
  for (const Case& c : cases) {
    THideable* unseen = Place<THideable>(kClassBasicUnit, local, 10, 10);
    SelectOnly({unseen});
    unseen->seenBy = 0;
    auto* dialog = new TKindDialog(c.dialogKind < 0 ? 11 : c.dialogKind);
    if (c.dialogKind < 0) dialog->dialogState &= ~u32(kDialogOpen);
    dialog->AddRef();  // the test's own
    Ui().openDialog = dialog;
    // With the countdown at 0 the refresh is due at once, so a unit still selected means that the
    // tick did not step.
    Ui().panelRefreshCountdown = 0;
    Ui().firstTickPending = 1;
    state.paused = c.paused;
    Ui().Tick(0);
    EXPECT_EQ(!unseen->IsSelected(), c.steps) << c.paused << " " << c.dialogKind << ": the refresh";
    EXPECT_EQ(Ui().firstTickPending == 0, c.steps) << c.paused << " " << c.dialogKind;
    // The tick may have emptied openDialog, so its reference is released only if the dialog is
    // still there.
    if (Ui().openDialog) Ui().openDialog->Release();
    Ui().openDialog = nullptr;
    dialog->Release();
  }
}

TEST_F(InterfaceTickTest, AnOrderGivenWhilePausedRunsOneTickUnlessTheOptionKeepsTheGameGoing) {
  TObject* tank = Tank(local, 10, 10);
  SelectOnly({tank});
  for (const bool keepsRunning : {false, true}) {
    InterfaceState = keepsRunning ? kDefaultInterfaceState | kStateOrderKeepsRunning : kDefaultInterfaceState;
    shell.pauses.clear();
    state.paused = true;
    CCommandEntry stop;
    stop.command = 5;
    Ui().BeginCommand(stop, 0, nullptr, 0);
    EXPECT_EQ(shell.pauses, std::vector<bool>{false}) << "the order resumes the game";
    // The shell changed nothing, so the test plays the resumed game here. The second tick shows
    // that the pause is asked for once and not repeated.
    state.paused = false;
    Ui().Tick(0);
    Ui().Tick(0);
    const std::vector<bool> expected = keepsRunning ? std::vector<bool>{false} : std::vector<bool>{false, true};
    EXPECT_EQ(shell.pauses, expected) << keepsRunning;
  }
  InterfaceState = kDefaultInterfaceState;
}

TEST_F(InterfaceTickTest, TheRefreshRunsAtTheFirstTickThenEverySixteenth) {
  THideable* first = Place<THideable>(kClassBasicUnit, local, 10, 10);
  THideable* second = Place<THideable>(kClassBasicUnit, local, 11, 10);
  SelectOnly({first, second});
  first->seenBy = 0;
  Ui().Tick(0);
  EXPECT_FALSE(first->IsSelected()) << "the first tick with a player refreshes at once";
  second->seenBy = 0;
  // The refresh at tick 1 makes the next one due at 1 + 16 = 17, so ticks 2 to 16 must leave the
  // unit selected.
  for (i32 tick = 2; tick <= 16; ++tick) {
    Ui().Tick(0);
    ASSERT_TRUE(second->IsSelected()) << "tick " << tick;
  }
  Ui().Tick(0);
  EXPECT_FALSE(second->IsSelected()) << "tick 17";
}

TEST_F(InterfaceTickTest, TheMoneyTextChangesOnlyWithMoneyOrCapacity) {
  local->money = 120;
  local->capacityTotal = 500;
  Ui().Tick(0);
  EXPECT_EQ(Ui().shownMoney[0], 120);
  EXPECT_EQ(Ui().shownMoney[1], 500);
  const CWideString drawn = ShownMoneyText();
  EXPECT_FALSE(drawn.IsEmpty());
  EXPECT_TRUE(drawn.SharesBodyWith(ShownMoneyText()));
  // Sixteen ticks in a row always include one refresh, here tick 17, so the text had its chance to
  // be rebuilt.
  for (i32 tick = 0; tick < 16; ++tick) Ui().Tick(0);
  EXPECT_TRUE(drawn.SharesBodyWith(ShownMoneyText())) << "no change, no new text";
  local->money = 130;
  for (i32 tick = 0; tick < 16; ++tick) Ui().Tick(0);
  EXPECT_EQ(Ui().shownMoney[0], 130);
  EXPECT_FALSE(drawn.SharesBodyWith(ShownMoneyText())) << "drawn anew";
}

}  // namespace
