// The in-game menu's End: the question, and the next timer message carrying out its answer in
// each kind of game (a skirmish reports and records its end, a campaign only goes back), a
// mission-result OK with the mission's own result, No, and the editor that keeps its own End.
#include "frontend_screens/in_game_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "front_end_fixture.h"
#include "frontend/front_end_state.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "hud/status_text.h"
#include "ui/message_box.h"
#include "ui/ui_game.h"

namespace in_game_menu_test {

class TEndingGame : public front_end_test::TGame {
 public:
  void FinishMissionPlayers(i32 result, i32 player) override { finished.emplace_back(result, player); }
  std::vector<std::pair<i32, i32>> finished;
};

class TRunningSession : public ISessionState {
 public:
  i32 GameMode() override { return mode; }
  void SendOnlineGameResult(i32 result) override { reported.push_back(result); }
  i32 mode = kGameModeSinglePlayer;
  std::vector<i32> reported;
};

class InGameMenuTest : public front_end_test::FrontEndTest {
 protected:
  InGameMenuTest() {
    EndGameAnswer = -1;
    SetMissionResultState(-1);
  }
  ~InGameMenuTest() override {
    EndGameAnswer = -1;
    SetMissionResultState(-1);
  }
  // What an interface window's procedure hands the screens.
  static i32 Send(u32 message, u32 id) { return frontEndScreens->InGameMenuProc(nullptr, message, id, 0); }

  TEndingGame ending;
  TRunningSession session;
  testing_support::ScopedService<IFrontEndGame> gameSlot{frontEndGame, ending};
  testing_support::ScopedService<ISessionState> sessionSlot{sessionState, session};
};

TEST_F(InGameMenuTest, EndAsksAndTheNextTimerCarriesOutTheAnswer) {
  const struct {
    i32 mode;
    i32 answer;
    std::vector<i32> reported;
    std::vector<std::pair<i32, i32>> finished;
    i32 returns;
  } cases[] = {
      {kGameModeSinglePlayer, kBoxYes, {0}, {{0, -1}}, 1},
      {kGameModeMultiplayer, kBoxYes, {0}, {{0, -1}}, 1},
      {kGameModeCampaign, kBoxYes, {}, {}, 1},  // no statistics, nothing reported
      {kGameModeSinglePlayer, kBoxNo, {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.answer);
    session.mode = c.mode;
    session.reported.clear();
    ending.finished.clear();
    ending.returns = 0;
    ASSERT_EQ(Send(kMenuCommandMessage, kMenuEndCommand), 1);
    EXPECT_EQ(BoxText(), u"translateMenuEndMissionQuestion");
    EXPECT_EQ(Send(kDialogTimer, 0), 0) << "nothing while the question is open";
    AnswerBox(c.answer);
    Send(kDialogTimer, 0);
    EXPECT_EQ(EndGameAnswer, -1);
    EXPECT_EQ(session.reported, c.reported);
    EXPECT_EQ(ending.finished, c.finished);
    EXPECT_EQ(ending.returns, c.returns);
  }
}

// The end question holds the game still while it is open, where the box may pause: a
// single-player game and a campaign, not a network game; the answer lets it go on.
TEST_F(InGameMenuTest, TheEndQuestionPausesASinglePlayerGameUntilItIsAnswered) {
  struct TPausingGame : IUiGame {
    void PauseGame(i32 pause) override { pauses.push_back(pause), paused = pause != 0; }
    bool IsGamePaused() override { return paused; }
    u32 GameMode() override { return mode; }
    std::vector<i32> pauses;
    bool paused = false;
    u32 mode = 0;
  } game;
  testing_support::ScopedService<IUiGame> uiSlot{uiGame, game};
  const struct {
    i32 mode;
    std::vector<i32> pauses;
  } cases[] = {{kGameModeSinglePlayer, {1, 0}}, {kGameModeCampaign, {1, 0}}, {kGameModeMultiplayer, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    session.mode = c.mode;
    game.mode = u32(c.mode);
    game.pauses.clear();
    ASSERT_EQ(Send(kMenuCommandMessage, kMenuEndCommand), 1);
    EXPECT_EQ(game.paused, !c.pauses.empty()) << "while the question is open";
    AnswerBox(kBoxNo);
    Send(kDialogTimer, 0);
    EXPECT_FALSE(game.paused);
    EXPECT_EQ(game.pauses, c.pauses);
  }
}

TEST_F(InGameMenuTest, AMissionResultsOkUsesTheMissionsResultAndNoPlayer) {
  // World 0 does not exist here: its result counts as 0.
  EndGameAnswer = kBoxOk;
  EXPECT_EQ(Send(kDialogTimer, 0), 1);
  EXPECT_TRUE(session.reported.empty());
  EXPECT_EQ(ending.finished, (std::vector<std::pair<i32, i32>>{{0, -1}}));
  EXPECT_EQ(ending.returns, 1);
}

// The Victory or Defeat box a script's native opens: its OK ends the game at the next timer with
// the mission's result, once, in a skirmish as in a network game; the next game does not end by
// that answer again.
TEST_F(InGameMenuTest, TheMissionResultBoxsOkEndsTheGameOnce) {
  for (const i32 mode : {kGameModeSinglePlayer, kGameModeMultiplayer}) {
    SCOPED_TRACE(mode);
    session.mode = mode;
    ending.finished.clear();
    ending.returns = 0;
    ResetStatusText();
    ShowMissionResultMessage(u"Victory!");
    ShowQueuedMissionResult();
    ASSERT_EQ(BoxText(), u"Victory!");
    EXPECT_EQ(Send(kDialogTimer, 0), 0) << "nothing while the box is open";
    AnswerBox(kBoxOk);
    EXPECT_EQ(Send(kDialogTimer, 0), 1);
    EXPECT_EQ(ending.finished, (std::vector<std::pair<i32, i32>>{{0, -1}}));
    EXPECT_EQ(ending.returns, 1);
    EXPECT_EQ(GetMissionResultState(), -1);
    Send(kDialogTimer, 0);
    EXPECT_EQ(ending.returns, 1) << "carried out once";
  }
}

// A script's EndGame (or the main window closed) leaves the interface's pending end without a
// message: the next timer carries it out, once; the editor leaves it be.
TEST_F(InGameMenuTest, AForcedEndIsCarriedOutAtTheNextTimerOnce) {
  const struct {
    i32 mode;
    std::vector<std::pair<i32, i32>> finished;
    i32 returns;
    i32 left;
  } cases[] = {
      {kGameModeSinglePlayer, {{0, -1}}, 1, -1},
      {kGameModeCampaign, {}, 1, -1},
      {kGameModeEditor, {}, 0, kMissionEndedWithoutMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    session.mode = c.mode;
    ending.finished.clear();
    ending.returns = 0;
    ShowMissionResultMessage(nullptr);
    Send(kDialogTimer, 0);
    EXPECT_EQ(ending.finished, c.finished);
    EXPECT_EQ(ending.returns, c.returns);
    EXPECT_EQ(GetMissionResultState(), c.left);
    Send(kDialogTimer, 0);
    EXPECT_EQ(ending.returns, c.returns) << "carried out once";
    SetMissionResultState(-1);
  }
}

// With a mission in world 0 that holds a win and a local player 3: the person's Yes, and the
// main window closed, give the game up (result 0 reported, player 3 eliminated); a script's
// EndGame ends the mission as it stands (its result, nobody eliminated, nothing reported).
TEST_F(InGameMenuTest, AScriptsEndKeepsTheMissionsResultAndTheLocalPlayerWhileLeavingGivesUp) {
  CLevel world;
  auto* host = new CMissionScriptHost;
  host->missionResult = 1;
  world.SetMissionHost(host);
  host->Release();
  worlds[0] = &world;
  auto local = std::make_unique<CGameInterface>();
  local->playerNumber = 3;
  CGameInterface* slot = local.get();
  SetLocalInterfaceSlot(&slot);
  const u32 stateBefore = InterfaceState;
  enum class End { kYes, kScript, kWindowClosed };
  const struct {
    End end;
    std::vector<i32> reported;
    std::vector<std::pair<i32, i32>> finished;
  } cases[] = {
      {End::kYes, {0}, {{0, 3}}},
      {End::kScript, {}, {{1, -1}}},
      {End::kWindowClosed, {0}, {{0, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.end));
    session.reported.clear();
    ending.finished.clear();
    ending.returns = 0;
    switch (c.end) {
      case End::kYes:
        Send(kMenuCommandMessage, kMenuEndCommand);
        AnswerBox(kBoxYes);
        break;
      case End::kScript:
        ShowMissionResultMessage(nullptr);
        break;
      case End::kWindowClosed:
        SetMissionResultState(kMissionEndedWithoutMessage);
        InterfaceState |= kStateCloseRequested;
        break;
    }
    EXPECT_EQ(Send(kDialogTimer, 0), 1);
    EXPECT_EQ(session.reported, c.reported);
    EXPECT_EQ(ending.finished, c.finished);
    EXPECT_EQ(ending.returns, 1);
    InterfaceState = stateBefore;
  }
  SetLocalInterfaceSlot(nullptr);
  worlds[0] = nullptr;
  world.SetMissionHost(nullptr);
}

TEST_F(InGameMenuTest, TheEditorKeepsItsOwnEndAndOtherCommandsPassOn) {
  session.mode = kGameModeEditor;
  EXPECT_EQ(Send(kMenuCommandMessage, kMenuEndCommand), 0);
  session.mode = kGameModeSinglePlayer;
  EXPECT_EQ(Send(kMenuCommandMessage, 0x2001), 0);
  EXPECT_EQ(Send(kDialogCommand, kMenuEndCommand), 0);
  EXPECT_EQ(BoxText(), u"");
}

}  // namespace in_game_menu_test
