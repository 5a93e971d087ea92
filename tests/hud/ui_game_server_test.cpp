// The in-game interface's answers to the interface framework: the game's mode and its count of
// logic ticks come from the session, whether an interface exists from the session's slot.
#include "hud/ui_game_server.h"

#include <gtest/gtest.h>

#include "gamedata/session_state.h"
#include "support/scoped_service.h"
#include "ui/ui_game.h"

namespace {

class CTickingSession final : public ISessionState {
 public:
  i32 GameMode() override { return 2; }
  u32 GameTick() override { return tick; }
  u32 tick = 0;
};

TEST(HudUiGame, TheGamesModeAndTickCountAreTheSessions) {
  CTickingSession session;
  testing_support::ScopedService<ISessionState> sessionSlot{sessionState, session};
  IUiGame* previous = uiGame.Install(nullptr);
  CGameInterface* localInterface = nullptr;
  RegisterHudUiGameServices(localInterface);
  session.tick = 77;
  EXPECT_EQ(uiGame->TickCounter(), 77u);
  session.tick = 78;
  EXPECT_EQ(uiGame->TickCounter(), 78u) << "read at every call";
  EXPECT_EQ(uiGame->GameMode(), 2u);
  EXPECT_FALSE(uiGame->HasGameInterface());
  uiGame.Install(previous);
}

}  // namespace
