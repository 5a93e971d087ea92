// The lobby window's events through the game's own front end, on a stand-in for the lobby
// screen built in code: its lobby list 1395, chat 1372 and counters line 1393. The stand-in
// runs with the connecting screen's procedure, which makes it the open online screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/trace_log.h"
#include "lobby/lobby_client.h"
#include "lobby/lobby_front.h"
#include "support/wd_archive_writer.h"
#include "lobby/lobby_window.h"
#include "lobby_selection/lobby_front_end.h"
#include "lobby_selection/server_selection.h"
#include "lobby_screen_fixture.h"
#include "ui/ui_manager.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/list_box.h"

namespace lobby_front_end_test {

constexpr i32 kStandInList = 1395;
constexpr i32 kStandInChat = 1372;
constexpr i32 kStandInCounters = 1393;
constexpr u32 kVisibleChild = 0x50000000;

// A server line goes into the window's ParseServerLine, from there to the installed front end, and
// ends in controls that the front end finds by id on the active lobby dialog. That is why the page
// needs the real ids and has to be running before a test feeds any line.
class LobbyFrontEndTest : public lobby_screen_fixture::LobbyScreenTest {
 protected:
  void SetUp() override {
    LobbyScreenTest::SetUp();
    InstallLobbyFrontEnd();
    page.Attach(new CDialog);
    // Wide enough that no chat line here wraps.
    ASSERT_NE(page->Create(kVisibleChild, UIRect{0, 0, 640, 200}, nullptr), 0);
    // A control that was created belongs to the page from then on; only one whose Create failed is
    // released here. The list takes the rows from 10 to 70 and the chat those from 80 to 170.
    for (i32 id : {kStandInList, kStandInChat}) {
      CListBox* list = new CListBox;
      const UIRect place{10, id == kStandInList ? 10 : 80, 630, id == kStandInList ? 70 : 170};
      if (!list->Create(kVisibleChild, place, page.Get(), id, nullptr)) list->Release();
    }
    CStatic* counters = new CStatic;
    if (!counters->CreateAligned(CWideString(), kVisibleChild, UIRect{10, 175, 290, 190}, page.Get(),
                                 kStandInCounters, nullptr)) {
      counters->Release();
    }
    // Run with this procedure is what registers the page as the active lobby dialog, which the
    // next line checks; without it the front end would have no screen to write to.
    ASSERT_EQ(page->Run(&lobby_screens::ConnectingDialogProc, 0, 0, 0), 1);
    ASSERT_EQ(ActiveLobbyDialog(), page.Get());
    window = new CLobbyWindow();
    SetActiveLobbyWindow(window);
    window->Release();
  }
  void TearDown() override {
    // Taken out before the base TearDown closes the page and drops the windows, so no front end
    // outlives the test.
    SetLobbyFront(nullptr);
    LobbyScreenTest::TearDown();
  }
  std::vector<std::string> ChatRows() {
    std::vector<std::string> rows;
    CListBox* chat = dynamic_cast<CListBox*>(page->GetItem(kStandInChat));
    // A missing chat list gives no rows, so the comparison in the test fails instead of the loop
    // reading through a null pointer.
    for (i32 i = 0; chat != nullptr && i < chat->GetCount(); ++i) {
      CWideString text;
      chat->GetText(i, &text);
      rows.push_back(text.ToNarrow().Text());
    }
    return rows;
  }

  CLobbyWindow* window = nullptr;
};

TEST_F(LobbyFrontEndTest, ServerLinesReachTheScreensChatAndCountersLine) {
  window->joinGameName = u"Duel";
  // The first error is a bare known word and becomes a full sentence. The second differs in case
  // and has a name after it, so it is shown as it came.
  window->ParseServerLine(u"/error notLoggedIn", 0);
  window->ParseServerLine(u"/error NotLoggedIn Carol", 0);
  // This line goes to the counters and adds no chat row. Of the figures expected there, 20, 10, 50
  // and 30 occur among the values sent; 90 does not, so it is worked out from them.
  window->ParseServerLine(u"/syncstats 10 20 30 40 50 60 70", 0);
  // Result 1 reports a missing game and 2 a wrong password; both lines take the name from
  // joinGameName, set above.
  window->OnJoinGameResult(1);
  window->OnJoinGameResult(2);
  // The second quoted name is the one shown as whispering, and the last quoted part is the text.
  window->ParseServerLine(u"/msg \"Alice\" \"Carol\" \"\" \"hello\"", 0);
  // An ignored user is silent both ways.
  window->Ignore(u"carol");
  window->ParseServerLine(u"/msg \"Alice\" \"Carol\" \"\" \"psst\"", 0);
  window->ParseServerLine(u"/msgc \"CAROL\" \"hush\"", 0);
  window->ParseServerLine(u"/send \"Carol\" \"hi\"", 0);
  EXPECT_EQ(ChatRows(), (std::vector<std::string>{"You are not logged in. ", "NotLoggedIn Carol",
                                                  "The game Duel does not exist.",
                                                  "The password of the game Duel is wrong.",
                                                  "Carol whispers: hello"}));
  EXPECT_EQ(TextOf(kStandInCounters), "Players: 20 of 10   Games: 50 of 90   Channels: 30");
}

TEST_F(LobbyFrontEndTest, TheChatKeepsItsLastHundredRows) {
  for (i32 i = 0; i < 105; ++i) {
    const std::string line = "/info \"line " + std::to_string(i) + "\"";
    // The converted string is a temporary that lives until the end of this statement, so its text
    // is valid throughout the call.
    window->ParseServerLine(CNarrowString(line.c_str()).ToWide().Text(), 0);
  }
  const std::vector<std::string> rows = ChatRows();
  ASSERT_EQ(rows.size(), 100u);
  EXPECT_EQ(rows.front(), "line 5");
  EXPECT_EQ(rows.back(), "line 104");
}

TEST_F(LobbyFrontEndTest, ALadderAnswerOpensTheLadderPage) {
  // The kind chooses the page's title, so it has to be set before the answer is handled; 1 gives
  // the monthly ladder.
  window->ladderKind = 1;
  const i32 before = CUIManager::GetWindowCount();
  EXPECT_EQ(window->OnLadderReceived(), 1);
  ASSERT_EQ(CUIManager::GetWindowCount(), before + 1);
  // The window opened last stands at the end of the manager's list.
  CDialog* ladder = dynamic_cast<CDialog*>(CUIManager::GetWindow(CUIManager::GetWindowCount() - 1));
  ASSERT_NE(ladder, nullptr);
  CControl* title = dynamic_cast<CControl*>(ladder->GetItem(1420));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(std::string(title->GetTextChars().ToNarrow().Text()), "This month's ladder");
  // Command 1417 closes the page, and the count is checked straight after it. The ladder pointer
  // must not be used past this point.
  ladder->SendMessage(kDialogCommand, 1417, 0);
  EXPECT_EQ(CUIManager::GetWindowCount(), before);
}

TEST_F(LobbyFrontEndTest, AWhoisAnswerOpensTheUserInformationPage) {
  // The record is filled by hand as the server's answer would fill it; the page reads the name
  // from it when result 0 arrives.
  window->whoisRecord.name = u"amy";
  const i32 before = CUIManager::GetWindowCount();
  EXPECT_EQ(window->OnWhoisResult(0), 1);
  ASSERT_EQ(CUIManager::GetWindowCount(), before + 1);
  CDialog* info = dynamic_cast<CDialog*>(CUIManager::GetWindow(CUIManager::GetWindowCount() - 1));
  ASSERT_NE(info, nullptr);
  CControl* name = dynamic_cast<CControl*>(info->GetItem(1380));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name->GetTextChars().ToNarrow().Text()), "amy");
  info->SendMessage(kDialogCommand, 1417, 0);
  EXPECT_EQ(CUIManager::GetWindowCount(), before);
}

TEST_F(LobbyFrontEndTest, WithoutAnOnlineScreenTheCountersAreNotWritten) {
  // The page pointer is kept, so TearDown calls EndDialog a second time on a dialog that has
  // already ended.
  page->EndDialog(0);
  EXPECT_EQ(ActiveLobbyDialog(), nullptr);
  EXPECT_EQ(window->OnServerStatistics(1, 2, 3, 4, 5, 6, 7, 0, 0), 0);
}

// ORVANTA_LOBBY_PORT comes from whoever starts the game: only a plain port number counts.
// The game's trace log keeps the client's steps but not the socket's note of every send and
// receive event. The lines are watched as they are written, since other test programs may share
// the log's file.
std::string watchedTrace;
// Appends, so one string gathers the lines of a whole run and the test can search it afterwards.
void WatchTraceLine(const char* line) { watchedTrace += line; }

TEST_F(LobbyFrontEndTest, TheTraceLogKeepsTheClientsStepsWithoutTheSocketsEvents) {
  const struct {
    const char* line;
    bool kept;
  } cases[] = {{"PVClient : connection established\n", true},
               {"PVClient : WM_SEND_COMPLETE\n", false},
               {"PVClient : WM_RECV_COMPLETE\n", false},
               {"PVClient : Waiting for server response\n", true}};
  watchedTrace.clear();
  SetTraceWatcher(WatchTraceLine);
  for (const auto& c : cases) PVClientTrace(c.line);
  // The watcher is global to the trace log, so it is removed before the checks and not left set
  // for later tests.
  SetTraceWatcher(nullptr);
  for (const auto& c : cases) {
    std::string line = c.line;
    // Cuts the line end, so the search holds whatever the log writes after the text.
    line.pop_back();
    EXPECT_EQ(watchedTrace.find(line) != std::string::npos, c.kept) << line << " in:\n" << watchedTrace;
  }
}

// Zero is the answer for every refused text. At most five digits are read: "00080" gives 80, while
// "000080" has the same value but six digits and is refused, as is the twenty-digit number that
// would overflow. Signs, spaces and trailing letters are refused too.
TEST(LobbyPortTest, OnlyDecimalPortsOfOneTo65535Count) {
  const struct {
    const char* text;
    u16 port;
  } cases[] = {{"17172", 17172}, {"1", 1},     {"65535", 65535}, {"00080", 80}, {"0", 0},
               {"65536", 0},     {"-1", 0},    {"+5", 0},        {" 5", 0},     {"5 ", 0},
               {"5x", 0},        {"", 0},      {"000080", 0},    {"99999999999999999999", 0}};
  for (const auto& c : cases) EXPECT_EQ(LobbyPortFromText(c.text), c.port) << c.text;
}

}  // namespace lobby_front_end_test
