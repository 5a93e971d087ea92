// SPDX-License-Identifier: GPL-3.0-or-later
// A game that stands paused when the sound engine comes up (the start-up scripts began it
// paused) pauses the fresh engine again; outside a game nothing pauses it.
#include "session_test_env.h"

namespace {

using session_test::SessionTest;

class GamePauseSoundTest : public SessionTest {};

TEST_F(GamePauseSoundTest, AGamePausedBeforeTheSoundStartsStaysQuietOnceItRuns) {
  ASSERT_EQ(Start(), 1);
  const struct {
    const char* what;
    i32 mode;
    bool paused, quiet;
  } cases[] = {
      {"a paused game", kGameModeSinglePlayer, true, true},
      {"a running game", kGameModeSinglePlayer, false, false},
      {"the front end", kGameModeFrontEnd, true, false},
  };
  const i32 mode = GameSession().gameMode;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameSession().gameMode = c.mode;
    SetLogicPaused(c.paused);
    soundSystem->SetSoundPaused(0);  // as a fresh engine comes up
    ApplyGamePauseToSound();
    EXPECT_EQ(IsSoundPaused(), c.quiet);
    SetLogicPaused(false);
  }
  GameSession().gameMode = mode;
}

}  // namespace
