// The whole lobby as a person meets it, headless, against our server in this process on a
// free port of 127.0.0.1: the game connects, is sent to the login screen, creates an account
// there and comes to the lobby screen in the server's channel; a second client logs in to the
// same channel, says hello and hosts a game; the game shows the user's row, the chat line and, under Games, the game's row; once
// the game ignores the other user, that user's next message is not shown. The screens open
// and close as the front end's switcher would open them; the password shows up nowhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/player_profiles.h"
#include "hud/background_screens.h"
#include "hud/interface_manager.h"
#include "lobby/lobby_fixture.h"
#include "lobby/lobby_front.h"
#include "lobby/lobby_window.h"
#include "lobby/quiet_lobby_client.h"
#include "lobby_selection/lobby_chat.h"
#include "lobby_selection/lobby_front_end.h"
#include "lobby_selection/lobby_screen.h"
#include "lobby_selection/lobby_screen_fixture.h"
#include "lobby_selection/login_screen.h"
#include "ui/list_box.h"

namespace lobby_session_test {

constexpr const char16_t* kPassword = u"pw-Session-8841";
constexpr const char* kPasswordText = "pw-Session-8841";
constexpr i32 kGamesRow = 2;

i32 LoginPage(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (LoginDialogProc(dialog, message, wParam, lParam) == 0) return 0;
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

// The front end's switcher as far as the login and lobby screens go: each screen the window
// asks for replaces the one open.
class CSessionFront : public ILobbyFront {
 public:
  void ShowScreen(u32 kind) override { Open(kind); }
  bool EndActiveDialog(u32 kind) override {
    if (ActiveLobbyDialog() == nullptr) return false;
    Open(kind);
    return true;
  }
  void AddChatLine(const CWideString& text) override { AddLobbyChatLine(text.Text()); }
  void ListRowAdded(i32 list, const CWideString& name, u32 flag) override { AddLobbyListRow(list, name, flag); }
  void ListRowRemoved(i32 list, const CWideString& name) override { RemoveLobbyListRow(list, name); }
  void ListEmptied(i32 list) override { EmptyLobbyListRows(list); }
  bool IsOnlineScreenOpen() override { return ActiveLobbyDialog() != nullptr; }
  bool SetCountersText(const CWideString& text) override {
    CDialog* dialog = ActiveLobbyDialog();
    if (dialog == nullptr) return false;
    if (CControl* line = dynamic_cast<CControl*>(dialog->GetItem(kLobbyCounters))) line->SetText(text);
    return true;
  }
  CWideString RememberedUserName() override { return PlayerProfile().onlineUserName.ToWide(); }
  CWideString RememberedPassword() override { return PlayerProfile().onlinePassword.ToWide(); }

  void Open(u32 kind) {
    Close();
    shown.push_back(kind);
    if (kind == kLobbyScreenLogin) {
      screen.Attach(new CDialog);
      if (screen->LoadFromResource("DialogFF0B", nullptr) == 0 || screen->Run(&LoginPage, 0, 0, 0) != 1) screen.Release();
    } else if (kind == kLobbyScreenLobby) {
      screen.Attach(CreateFullScreenDialog(0x10000001));
      if (!screen || screen->Run(&LobbyDialogProc, 0, 0, 0) != 1) {
        screen.Release();
        return;
      }
      screen->SendMessage(kDialogShown, 0, 0);
    }
  }
  void Close() {
    if (screen) screen->EndDialog(0);
    screen.Release();
  }

  CRefPtr<CDialog> screen;
  std::vector<u32> shown;
};

// The other user: logs in, and notes the host's confirmation.
class COtherUser : public CQuietLobbyClient {
 public:
  COtherUser() : CQuietLobbyClient(0) {}
  i32 OnLoginResult(i32 result, const char16_t*) override {
    loggedIn = result == 0;
    return 1;
  }
  i32 OnHostGameResult(i32) override {
    hosting = true;
    return 1;
  }
  bool loggedIn = false;
  bool hosting = false;
};

class LobbySessionTest : public lobby_screen_fixture::LobbyScreenTest {
 protected:
  void SetUp() override {
    LobbyScreenTest::SetUp();
    IInterfaceManager().SetDisplayModeSize(i32(ui_view::kViewWidth), i32(ui_view::kViewHeight));
    ResetPlayerProfiles();
    previous = SetLobbyFront(&front);
  }
  void TearDown() override {
    SetLobbyChatTarget(nullptr);
    front.Close();
    SetLobbyFront(previous);
    LobbyScreenTest::TearDown();
    IInterfaceManager().SetDisplayModeSize(0, 0);
    ResetPlayerProfiles();
  }
  CDialog* Screen() { return front.screen.Get(); }
  std::vector<std::string> Rows(i32 id) {
    std::vector<std::string> texts;
    CListBox* list = Screen() != nullptr ? dynamic_cast<CListBox*>(Screen()->GetItem(id)) : nullptr;
    for (i32 i = 0; list != nullptr && i < list->GetCount(); ++i) {
      CWideString text;
      list->GetText(i, &text);
      texts.push_back(text.ToNarrow().Text());
    }
    return texts;
  }
  bool HasRow(i32 id, const std::string& part) {
    for (const std::string& row : Rows(id)) {
      if (row.find(part) != std::string::npos) return true;
    }
    return false;
  }
  void Type(i32 id, const char16_t* text) {
    if (CControl* field = dynamic_cast<CControl*>(Screen()->GetItem(id))) field->SetText(CWideString(text));
  }
  void ChooseSelectorRow(i32 row) {
    CListBox* selector = dynamic_cast<CListBox*>(Screen()->GetItem(kLobbySelector));
    ASSERT_NE(selector, nullptr);
    selector->SetCurSel(row);
    Screen()->SendMessage(kListMessageChosen, u32(kLobbySelector), 0);
  }

  CSessionFront front;
  ILobbyFront* previous = nullptr;
};

TEST_F(LobbySessionTest, ANewAccountSeesTheOtherUserTheChatAndTheHostedGameAndIgnoresThem) {
  lobby_test::Watchdog watchdog(60000);
  lobby_server::Options options;
  options.accounts = {"Bob"};
  lobby_test::ServerThread server(options);
  ASSERT_TRUE(server.listening);

  // The game: no remembered login, so the server's refusal leads to the login screen.
  CLobbyWindow* window = new CLobbyWindow();
  SetActiveLobbyWindow(window);
  window->Release();
  ASSERT_EQ(window->ConnectToServer(lobby_test::kClientInfo, sizeof lobby_test::kClientInfo, u"127.0.0.1",
                                    server.Port(), u"", u""),
            1);
  ASSERT_TRUE(lobby_test::PumpUntil([&] { return !front.shown.empty(); }));
  ASSERT_EQ(front.shown.back(), kLobbyScreenLogin);
  ASSERT_NE(Screen(), nullptr);
  Type(kLoginName, u"Ann");
  Type(kLoginPassword, kPassword);
  Type(kLoginRetype, kPassword);
  Screen()->SendMessage(kDialogCommand, u32(kLoginButton), 0);
  ASSERT_TRUE(lobby_test::PumpUntil([&] { return front.shown.back() == kLobbyScreenLobby && HasRow(kLobbyList, "Ann"); }))
      << testing::PrintToString(Rows(kLobbyList));
  EXPECT_EQ(std::string(PlayerProfile().onlineUserName.Text()), "Ann");
  // The login answer put Ann in the server's channel, with the welcome text in the chat.
  EXPECT_EQ(std::string(window->channelName.ToNarrow().Text()), "#Lobby");
  EXPECT_TRUE(HasRow(kLobbyChatDisplay, "Welcome to the demo lobby")) << testing::PrintToString(Rows(kLobbyChatDisplay));

  // The other user logs in, which puts him in the same channel, and says hello.
  COtherUser bob;
  lobby_test::ConnectTo(bob, server.Port(), u"Bob", u"any");
  ASSERT_TRUE(lobby_test::PumpUntil([&] { return bob.loggedIn; }));
  ASSERT_TRUE(lobby_test::PumpUntil([&] { return HasRow(kLobbyList, "Bob"); })) << testing::PrintToString(Rows(kLobbyList));
  EXPECT_TRUE(HasRow(kLobbyChatDisplay, "Bob has come in.")) << testing::PrintToString(Rows(kLobbyChatDisplay));
  EXPECT_EQ(Rows(kLobbyList), (std::vector<std::string>{"Ann", "Bob"}));

  // Another channel shows only its own users; back in the first, Bob is listed again.
  for (const auto& step : std::vector<std::pair<const char16_t*, std::vector<std::string>>>{
           {u"#Duels", {"Ann"}}, {u"#Lobby", {"Ann", "Bob"}}}) {
    // Named copies, not structured bindings, which a lambda may not capture in every compiler.
    const char16_t* const channel = step.first;
    const std::vector<std::string>& users = step.second;
    Type(kLobbyChatInput, channel);
    Screen()->SendMessage(kDialogCommand, u32(kLobbyNewChannel), 0);
    Type(kLobbyChatInput, u"");
    const std::string wanted = CWideString(channel).ToNarrow().Text();
    ASSERT_TRUE(lobby_test::PumpUntil([&] { return std::string(window->channelName.ToNarrow().Text()) == wanted && Rows(kLobbyList) == users; }))
        << wanted << ": " << testing::PrintToString(Rows(kLobbyList));
  }
  bob.SendText(u"hello");
  ASSERT_TRUE(lobby_test::PumpUntil([&] { return HasRow(kLobbyChatDisplay, "hello"); }))
      << testing::PrintToString(Rows(kLobbyChatDisplay));

  // Ignored, Bob's next line is silent; the game he hosts next is still listed, which shows
  // that the line before it arrived.
  Type(kLobbyChatInput, u"/ignore Bob");
  ProcessLobbyChatInput(Screen());
  EXPECT_TRUE(window->IsIgnored(u"Bob"));
  bob.SendText(u"psst");
  bob.SendPlays(u"Duel", u"", LobbyGuid{});
  ASSERT_TRUE(lobby_test::PumpUntil([&] { return bob.hosting && window->PVClient::games.GetSize() > 0; }));
  // Hosting, Bob left the channel: his row went from the users list on the screen.
  ASSERT_TRUE(lobby_test::PumpUntil([&] { return !HasRow(kLobbyList, "Bob"); })) << testing::PrintToString(Rows(kLobbyList));
  ChooseSelectorRow(kGamesRow);
  ASSERT_TRUE(lobby_test::PumpUntil([&] { return HasRow(kLobbyList, "Duel"); })) << testing::PrintToString(Rows(kLobbyList));
  for (const std::string& row : Rows(kLobbyChatDisplay)) EXPECT_EQ(row.find("psst"), std::string::npos) << row;

  // The password is in no line the screens show nor the server prints.
  bool leaked = false;
  for (i32 id : {kLobbyList, kLobbyChatDisplay}) {
    for (const std::string& row : Rows(id)) leaked = leaked || row.find(kPasswordText) != std::string::npos;
  }
  for (const std::string& line : server.Output()) leaked = leaked || line.find(kPasswordText) != std::string::npos;
  EXPECT_FALSE(leaked);
  bob.Disconnect();
  window->Disconnect();
}

// Arriving, the game's counters line says how many users and games its lists hold: the users
// of its channel of all online, the games listed open of all listed.
TEST_F(LobbySessionTest, TheCountersLineCountsTheUsersAndGamesTheListsHold) {
  struct Case {
    const char* what;
    bool bobHosts;
    std::vector<std::string> users;
    const char* shown;
  };
  const Case cases[] = {
      {"all in the channel", false, {"Ann", "Bob", "Cid"}, "Players: 3 of 3   Games: 0 of 0   Channels: 1"},
      {"Bob hosting", true, {"Ann", "Cid"}, "Players: 2 of 3   Games: 1 of 1   Channels: 1"},
  };
  for (const Case& test : cases) {
    lobby_test::Watchdog watchdog(60000);
    lobby_server::Options options;
    options.accounts = {"Ann", "Bob", "Cid"};
    lobby_test::ServerThread server(options);
    ASSERT_TRUE(server.listening);
    COtherUser bob;
    COtherUser cid;
    lobby_test::ConnectTo(bob, server.Port(), u"Bob", u"any");
    lobby_test::ConnectTo(cid, server.Port(), u"Cid", u"any");
    ASSERT_TRUE(lobby_test::PumpUntil([&] { return bob.loggedIn && cid.loggedIn; })) << test.what;
    if (test.bobHosts) {
      bob.SendPlays(u"Duel", u"", LobbyGuid{});
      ASSERT_TRUE(lobby_test::PumpUntil([&] { return bob.hosting; })) << test.what;
    }
    front.shown.clear();
    CLobbyWindow* window = new CLobbyWindow();
    SetActiveLobbyWindow(window);
    window->Release();
    ASSERT_EQ(window->ConnectToServer(lobby_test::kClientInfo, sizeof lobby_test::kClientInfo, u"127.0.0.1",
                                      server.Port(), u"Ann", u"any"),
              1);
    auto counters = [&] {
      CControl* line = Screen() != nullptr ? dynamic_cast<CControl*>(Screen()->GetItem(kLobbyCounters)) : nullptr;
      return line != nullptr ? std::string(line->GetTextChars().ToNarrow().Text()) : std::string("(none)");
    };
    ASSERT_TRUE(lobby_test::PumpUntil([&] {
      return !front.shown.empty() && front.shown.back() == kLobbyScreenLobby && Rows(kLobbyList) == test.users &&
             counters() == test.shown;
    })) << test.what << ": " << testing::PrintToString(Rows(kLobbyList)) << " " << counters();
    window->Disconnect();
    bob.Disconnect();
    cid.Disconnect();
    front.Close();
  }
}

}  // namespace lobby_session_test
