// The reports of a lobby game against our lobby server on 127.0.0.1: which lines each result
// sends, the way back to the channel, the playing report's timing on a simulated clock, and
// reports made on another thread arriving whole through the main thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "lobby/lobby_front.h"
#include "lobby/lobby_reports.h"
#include "lobby/lobby_window.h"
#include "lobby_fixture.h"
#include "net/net_session.h"
#include "platform/clock.h"

namespace lobby_reports_test {

using lobby_test::LobbyFiles;
using lobby_test::PumpUntil;
using lobby_test::ServerThread;

class CScreenFront : public ILobbyFront {
 public:
  void ShowScreen(u32 kind) override { screens.push_back(kind); }
  bool IsOnlineScreenOpen() override { return screenOpen; }
  std::vector<u32> screens;
  bool screenOpen = false;
};

bool ListsTimer(CSessionTimer* timer) {
  i32 count = 0;
  for (CSessionTimer* listed : NetSession().netSessionTimers) count += listed == timer ? 1 : 0;
  return count == 1;
}

class LobbyReportsTest : public ::testing::Test {
 protected:
  LobbyReportsTest() {
    files.Start();
    previousFront = SetLobbyFront(&front);
  }
  ~LobbyReportsTest() override {
    ReleaseLobbyWindows();
    platform::ReleaseSimulatedTickCount();
    SetLobbyFront(previousFront);
  }
  // The active window, logged in as Alice and in the server's channel.
  CLobbyWindow& LoggedIn(ServerThread& server) {
    CLobbyWindow* window = new CLobbyWindow();
    SetActiveLobbyWindow(window);
    window->Release();
    window->ConnectToServer(lobby_test::kClientInfo, sizeof lobby_test::kClientInfo, u"127.0.0.1",
                            server.Port(), u"Alice", u"");
    EXPECT_TRUE(PumpUntil([&] { return window->loginState == 0 && !window->channelName.IsEmpty(); }));
    return *window;
  }
  // The words of the lines the server received from output line from on, up to a "/ladder"
  // marker sent now.
  std::vector<std::string> WordsUntilMarker(ServerThread& server, size_t from) {
    SendLobbyCommandLine(u"/ladder");
    std::vector<std::string> words;
    EXPECT_TRUE(PumpUntil([&] {
      words.clear();
      const std::vector<std::string> output = server.Output();
      for (size_t i = from; i < output.size(); ++i) {
        const size_t colon = output[i].find(": /");
        if (colon == std::string::npos) continue;
        const std::string word = output[i].substr(colon + 2);
        if (word == "/ladder") return true;
        words.push_back(word);
      }
      return false;
    }));
    return words;
  }

  LobbyFiles files;
  CScreenFront front;
  ILobbyFront* previousFront = nullptr;
};

struct ResultCase {
  i32 result;
  i32 answer;
  std::vector<std::string> words;
};

TEST_F(LobbyReportsTest, EachResultSendsItsLineBeforeTheRejoin) {
  lobby_test::Watchdog watchdog(20000);
  lobby_server::Options options;
  options.accounts = {"Alice"};
  ServerThread server(options);
  ASSERT_TRUE(server.listening);
  CLobbyWindow& window = LoggedIn(server);
  const ResultCase cases[] = {
      {3, 0, {}},
      {-2, 0, {}},
      {-1, 1, {"/join"}},
      {0, 1, {"/playd", "/join"}},
      {1, 1, {"/playv", "/join"}},
      {2, 1, {"/play0", "/join"}},
  };
  for (const ResultCase& c : cases) {
    const size_t from = server.Output().size();
    EXPECT_EQ(SendOnlineGameResult(c.result), c.answer) << c.result;
    EXPECT_EQ(WordsUntilMarker(server, from), c.words) << c.result;
  }
  EXPECT_EQ(window.gameState, 0u);
}

TEST_F(LobbyReportsTest, ReturningToTheChannelNeedsOneAndShowsTheLobbyWhenNoScreenIsOpen) {
  lobby_test::Watchdog watchdog(20000);
  lobby_server::Options options;
  options.accounts = {"Alice"};
  ServerThread server(options);
  ASSERT_TRUE(server.listening);
  CLobbyWindow& window = LoggedIn(server);
  const CWideString channel = window.channelName;
  window.channelName = CWideString();
  front.screens.clear();
  size_t from = server.Output().size();
  EXPECT_EQ(ReturnToLobbyChannel(), 0);
  EXPECT_TRUE(front.screens.empty());
  EXPECT_EQ(WordsUntilMarker(server, from), std::vector<std::string>{});
  window.channelName = channel;
  from = server.Output().size();
  EXPECT_EQ(ReturnToLobbyChannel(), 1);
  EXPECT_EQ(front.screens, std::vector<u32>{kLobbyScreenLobby});
  EXPECT_EQ(WordsUntilMarker(server, from), std::vector<std::string>{"/join"});
  front.screens.clear();
  front.screenOpen = true;
  from = server.Output().size();
  EXPECT_EQ(ReturnToLobbyChannel(), 1);
  EXPECT_TRUE(front.screens.empty());
  EXPECT_EQ(WordsUntilMarker(server, from), std::vector<std::string>{"/join"});
}

TEST_F(LobbyReportsTest, WithoutAWindowOrItsConnectionEveryEntryAnswersZero) {
  EXPECT_EQ(SendOnlineGameResult(1), 0);
  EXPECT_EQ(ReturnToLobbyChannel(), 0);
  EXPECT_EQ(AnnounceHostedGame(), 0);
  EXPECT_EQ(StartHostedGameReport(), 0);
  EXPECT_EQ(SendLobbyCommandLine(u"/ladder"), 0);
  CLobbyWindow* window = new CLobbyWindow();
  SetActiveLobbyWindow(window);
  window->Release();
  window->channelName = u"#Lobby";
  EXPECT_EQ(SendOnlineGameResult(1), 0);
  EXPECT_EQ(ReturnToLobbyChannel(), 0);
  EXPECT_EQ(SendLobbyCommandLine(u"/ladder"), 0);
  // Only the state "/plays" or "/playc" left has a start to announce.
  EXPECT_EQ(AnnounceHostedGame(), 0);
}

TEST_F(LobbyReportsTest, ThePlayingReportIsDueFiveMinutesAfterTheLastStart) {
  CLobbyWindow* window = new CLobbyWindow();
  SetActiveLobbyWindow(window);
  window->Release();
  struct Timing {
    u32 start;
    u32 now;
    u32 due;
  };
  // The second start moves the time; the difference is unsigned, so a wrap changes nothing.
  for (const Timing& t : {Timing{1000, 1000 + 299999, 0}, Timing{1000, 1000 + 300000, 1},
                          Timing{0xFFFFFFF0u, 0xFFFFFFF0u + 299999u, 0},
                          Timing{0xFFFFFFF0u, 0xFFFFFFF0u + 300000u, 1}}) {
    platform::SetSimulatedTickCount(t.start - 5000);
    StartHostedGameReport();
    platform::SetSimulatedTickCount(t.start);
    EXPECT_EQ(StartHostedGameReport(), 0) << t.start;
    EXPECT_TRUE(ListsTimer(&window->playingReport));
    platform::SetSimulatedTickCount(t.now);
    EXPECT_EQ(window->playingReport.IsDue(), t.due) << t.start << " " << t.now;
  }
  // Without a connection the send fails: the task stays for the next step.
  EXPECT_EQ(window->playingReport.Fire(), 1u);
  ReleaseLobbyWindows();
  // A destroyed window's task is gone from the step's list.
  EXPECT_TRUE(NetSession().netSessionTimers.GetSize() == 0);
}

TEST_F(LobbyReportsTest, ReportsMadeOnTheLogicThreadArriveWholeThroughTheMainThread) {
  lobby_test::Watchdog watchdog(20000);
  lobby_server::Options options;
  options.accounts = {"Alice"};
  ServerThread server(options);
  ASSERT_TRUE(server.listening);
  CLobbyWindow& window = LoggedIn(server);
  const size_t from = server.Output().size();
  i32 sent = 0;
  u32 kept = 1;
  std::thread logic([&] {
    sent = SendOnlineGameResult(1);
    kept = window.playingReport.Fire();
  });
  // The main thread pumps its messages meanwhile, as it does during a game.
  std::vector<std::string> words;
  ASSERT_TRUE(PumpUntil([&] {
    words.clear();
    const std::vector<std::string> output = server.Output();
    for (size_t i = from; i < output.size(); ++i) {
      const size_t colon = output[i].find(": /");
      if (colon != std::string::npos) words.push_back(output[i].substr(colon + 2));
    }
    return words.size() >= 3;
  }));
  logic.join();
  EXPECT_EQ(sent, 1);
  // Handed over: the step lets the task go.
  EXPECT_EQ(kept, 0u);
  EXPECT_EQ(words, (std::vector<std::string>{"/playv", "/join", "/playi"}));
}

}  // namespace lobby_reports_test
