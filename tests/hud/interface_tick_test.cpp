// The interface's tick: an order given while paused runs one tick and pauses again, the
// 16-tick refresh runs at once and then every 16 ticks, and the money text follows only
// changes.
#include "hud/interface_tick.h"

#include <gtest/gtest.h>

#include "hud/selection_fixture.h"

namespace {

using namespace testing_support;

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
  TTickShell shell;
  TTickState state;
  ScopedService<IInterfaceShell> shellSlot{interfaceShell, shell};
  ScopedService<ISessionState> stateSlot{sessionState, state};
};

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
  for (i32 tick = 2; tick <= 16; ++tick) {
    Ui().Tick(0);
    ASSERT_TRUE(second->IsSelected()) << "tick " << tick;
  }
  Ui().Tick(0);
  EXPECT_FALSE(second->IsSelected()) << "tick 17";
}

TEST_F(InterfaceTickTest, TheMoneyTextChangesOnlyWithMoneyOrCapacity) {
  local->money = 120;
  local->bankCapacity = 500;
  Ui().Tick(0);
  EXPECT_EQ(Ui().shownMoney[0], 120);
  EXPECT_EQ(Ui().shownMoney[1], 500);
  const CWideString drawn = ShownMoneyText();
  EXPECT_FALSE(drawn.IsEmpty());
  EXPECT_TRUE(drawn.SharesBodyWith(ShownMoneyText()));
  for (i32 tick = 0; tick < 16; ++tick) Ui().Tick(0);
  EXPECT_TRUE(drawn.SharesBodyWith(ShownMoneyText())) << "no change, no new text";
  local->money = 130;
  for (i32 tick = 0; tick < 16; ++tick) Ui().Tick(0);
  EXPECT_EQ(Ui().shownMoney[0], 130);
  EXPECT_FALSE(drawn.SharesBodyWith(ShownMoneyText())) << "drawn anew";
}

}  // namespace
