// The game speed: the local steps within 5..50 outside multiplayer, the session's in every
// mode without touching the user's rate.
#include "hud/game_speed.h"

#include <gtest/gtest.h>

#include "gamedata/session_state.h"
#include "hud/interface_manager.h"
#include "support/scoped_service.h"

namespace {

// Takes each new rate but copies it to userRate only when sessionChange is zero, so a test can
// tell a local change from a session one.
struct TShell : IInterfaceShell {
  u32 TickRate() override { return rate; }
  void SetTickRate(u32 newRate, i32 sessionChange) override {
    rate = newRate;
    if (!sessionChange) userRate = newRate;
  }
  u32 rate = 20;
  u32 userRate = 20;
};

struct TMode : ISessionState {
  i32 GameMode() override { return mode; }
  i32 mode = kGameModeSinglePlayer;
};

class GameSpeedTest : public ::testing::Test {
 protected:
  TShell shell;
  TMode state;
  // Declared after shell and state, so both slots are destroyed before the objects they refer to.
  testing_support::ScopedService<IInterfaceShell> shellSlot{interfaceShell, shell};
  testing_support::ScopedService<ISessionState> stateSlot{sessionState, state};
};

TEST_F(GameSpeedTest, LocalStepsStayWithinFiveToFifty) {
  struct Case {
    u32 from;
    u32 (*change)();
    u32 to;
  };
  // Steps are 5 and stop at the bounds: 48 + 5 = 53 gives 50, 7 - 5 = 2 gives 5, and a start
  // already below the range, 2, still ends at 5.
  const Case cases[] = {
      {50, IncreaseGameSpeed, 50}, {45, IncreaseGameSpeed, 50}, {48, IncreaseGameSpeed, 50},
      {7, DecreaseGameSpeed, 5},   {5, DecreaseGameSpeed, 5},   {2, DecreaseGameSpeed, 5},
      {30, DecreaseGameSpeed, 25}, {35, DefaultGameSpeed, 20},
  };
  for (const Case& c : cases) {
    shell.rate = c.from;
    EXPECT_EQ(c.change(), c.to) << c.from;
    EXPECT_EQ(shell.userRate, c.to) << c.from;
  }
  EXPECT_EQ(SetGameSpeed(200), 50u);
  EXPECT_EQ(SetGameSpeed(0), 5u);
  EXPECT_EQ(SetGameSpeed(35), 35u);
}

TEST_F(GameSpeedTest, InMultiplayerOnlyTheSessionChangesTheRateAndKeepsTheUsersOwn) {
  state.mode = kGameModeMultiplayer;
  // Equal starting rates let the later userRate check show that the session calls left it alone.
  shell.rate = shell.userRate = 30;
  for (u32 (*local)() : {IncreaseGameSpeed, DecreaseGameSpeed, DefaultGameSpeed})
    EXPECT_EQ(local(), 30u);
  EXPECT_EQ(SetGameSpeed(10), 30u);
  // These calls build on each other, 30 to 35 to 30 to 20, so their order matters.
  EXPECT_EQ(SessionIncreaseGameSpeed(), 35u);
  EXPECT_EQ(SessionDecreaseGameSpeed(), 30u);
  EXPECT_EQ(SessionDefaultGameSpeed(), 20u);
  EXPECT_EQ(shell.userRate, 30u);
  shell.rate = 50;
  EXPECT_EQ(SessionIncreaseGameSpeed(), 50u);
}

}  // namespace
