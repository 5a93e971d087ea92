// The lobby's server selection and connecting screens from the program's templates on the
// demo data's interface: the rows the settings give, adding and deleting, connecting to our
// lobby server on 127.0.0.1, and what the two screens look like.
#include <gtest/gtest.h>

#include <string>

#include "core/file_system.h"
#include "core/translation.h"
#include "demo_data/demo_folder.h"
#include "demo_data/demo_interface.h"
#include "frontend/player_profiles.h"
#include "hud/background_screens.h"
#include "lobby/lobby_front.h"
#include "lobby/lobby_identification.h"
#include "lobby/lobby_window.h"
#include "lobby_selection/lobby_front_end.h"
#include "lobby_selection/server_selection.h"
#include "net/online_lobby.h"
#include "lobby_server/lobby_server.h"
#include "lobby_screen_fixture.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "support/golden_image.h"
#include "support/interface_fonts.h"
#include "support/lobby_block_bytes.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"
#include "support/wd_archive_writer.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/resource_table.h"
#include "ui_view/ui_view_scene.h"

namespace server_selection_test {

// Tests seed the server list under this key and read it back from here, so the path must match the
// one the selection screen loads from and saves to.
const std::string kKey = std::string(platform::kProductKey) + "\\Network\\Palivex";

// The front end's shared procedure, as far as these screens need it.
i32 SelectionPage(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  // A zero from the screen's own procedure ends the message here. With any other result the
  // dialog's default handling runs as well, and its answer is returned.
  if (ServerSelectDialogProc(dialog, message, wParam, lParam) == 0) return 0;
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

i32 ConnectingPage(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (lobby_screens::ConnectingDialogProc(dialog, message, wParam, lParam) == 0) return 0;
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

// The profile remembers Alice, whose account takes any password.
class CAliceFront : public ILobbyFront {
 public:
  // A fixed name makes the login independent of whatever player profile is loaded.
  CWideString RememberedUserName() override { return u"Alice"; }
};

std::string Golden(const char* name) {
  return testing_support::SourceTreePath("tests/lobby_selection/goldens/") + name;
}

// The text comes back with its tab markup, so expectations for server rows must spell out the tags
// as well as the name and address.
std::string RowText(CListBox* rows, i32 index) {
  CWideString text;
  rows->GetText(index, &text);
  return text.ToNarrow().Text();
}

class ServerSelectionTest : public lobby_screen_fixture::LobbyScreenTest {
 protected:
  // The list belongs to the page open now, so fetch it again after a page is released and another
  // opened. The cast gives null when the item is missing or of another type.
  CListBox* Rows() { return dynamic_cast<CListBox*>(page->GetItem(kServerList)); }
};

TEST_F(ServerSelectionTest, TheRowsFollowTheSettingsThroughAddingAndDeleting) {
  // The stored value is a plain run of quoted strings, a name and then its address, with nothing
  // between the pairs. These four strings are two servers, Alpha at host-a and Beta at 10.0.0.2.
  fixture::TempConfig config({}, {{kKey, "AddressIP", "\"Alpha\"\"host-a\"\"Beta\"\"10.0.0.2\""}});
  Open("DialogFF0E", &SelectionPage);
  CListBox* rows = Rows();
  ASSERT_NE(rows, nullptr);
  // Two servers give three rows because row 0 is the choice of the fastest one. The server at
  // position n of the list therefore stands in row n + 1.
  ASSERT_EQ(rows->GetCount(), 3);
  EXPECT_EQ(RowText(rows, 0), "The fastest server");
  EXPECT_EQ(RowText(rows, 1), "<t1=0l><t2=50%l>Alpha<t+>host-a");
  Type(kServerName, u"Home");
  Type(kServerAddress, u"127.0.0.1");
  // The command takes the new server from the two fields typed above and appends it, so Home lands
  // in row 3 behind Beta.
  page->SendMessage(kDialogCommand, kServerAdd, 0);
  ASSERT_EQ(rows->GetCount(), 4);
  EXPECT_EQ(RowText(rows, 3), "<t1=0l><t2=50%l>Home<t+>127.0.0.1");
  // An empty name is refused: nothing is stored.
  Type(kServerName, u"");
  // The address is filled in so that only the empty name can cause the refusal.
  Type(kServerAddress, u"nowhere");
  page->SendMessage(kDialogCommand, kServerAdd, 0);
  EXPECT_EQ(rows->GetCount(), 4);
  // Row 2 is Beta. Once it is gone Home moves up from row 3 to row 2, which is what the next check
  // reads.
  rows->SetCurSel(2);
  page->SendMessage(kDialogCommand, kServerDelete, 0);
  ASSERT_EQ(rows->GetCount(), 3);
  EXPECT_EQ(RowText(rows, 2), "<t1=0l><t2=50%l>Home<t+>127.0.0.1");
  std::string stored;
  // Reading the setting itself, not the rows, shows that adding and deleting were stored without a
  // separate save. Beta and the refused address must both be absent.
  ASSERT_TRUE(platform::RegistryQueryString(platform::RegistryRoot::CurrentUser, kKey.c_str(),
                                            "AddressIP", &stored));
  EXPECT_EQ(stored, "\"Alpha\"\"host-a\"\"Home\"\"127.0.0.1\"");
  // Row 0 stays: deleting it does nothing.
  rows->SetCurSel(0);
  page->SendMessage(kDialogCommand, kServerDelete, 0);
  EXPECT_EQ(rows->GetCount(), 3);
}

TEST_F(ServerSelectionTest, TabMovesBetweenTheNewServersNameAndAddress) {
  fixture::TempConfig config({}, {});
  Open("DialogFF0E", &SelectionPage);
  Focus(kServerName);
  Press(lobby_screen_fixture::LetterKeyWord('a'));
  // The tab key has to move the focus without leaving a character in the field. The texts checked
  // at the end would show it.
  Press(lobby_screen_fixture::kTabKeyWord);
  EXPECT_TRUE(HasFocus(kServerAddress));
  Press(lobby_screen_fixture::LetterKeyWord('b'));
  // The second tab leads back to the name, so the two fields form a loop.
  Press(lobby_screen_fixture::kTabKeyWord);
  EXPECT_TRUE(HasFocus(kServerName));
  EXPECT_EQ(TextOf(kServerName), "a");
  EXPECT_EQ(TextOf(kServerAddress), "b");
}

TEST_F(ServerSelectionTest, WithoutAListThereAreNoRowsAndConnectDoesNothing) {
  // With no stored list even the row for the fastest server is missing, so there is nothing that
  // Connect could pick.
  fixture::TempConfig config({}, {});
  Open("DialogFF0E", &SelectionPage);
  CListBox* rows = Rows();
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->GetCount(), 0);
  page->SendMessage(kDialogCommand, kServerConnect, 0);
  EXPECT_EQ(LobbyConnecting, 0);
  EXPECT_TRUE(page->IsOpen());
}

TEST_F(ServerSelectionTest, ConnectingToTheFastestRacesEveryServerAndTheLoginDecides) {
  fixture::TempConfig config({}, {});
  lobby_server::Options options;
  // Port 0 lets the system choose a free port. The number is known only after Listen, so
  // lobbyServerPort is set after that call and before anything connects.
  options.port = 0;
  options.accounts = {"Alice"};
  lobby_server::Server server(options);
  ASSERT_TRUE(server.Listen()) << server.Error();
  lobbyServerPort = server.Port();
  CAliceFront alice;
  ILobbyFront* previous = SetLobbyFront(&alice);
  CLobbyServerArray servers;
  for (const char16_t* name : {u"One", u"Two", u"Three"}) {
    // All three entries lead to the same address, so one server receives three connections and
    // each of them can win the race.
    servers.Add(MakeLobbyServerEntry(name, u"127.0.0.1"));
  }
  // The list must be stored before the page opens, since the page builds its rows from the
  // settings.
  ASSERT_TRUE(SaveLobbyServerList(servers));
  Open("DialogFF0E", &SelectionPage);
  Rows()->SetCurSel(0);
  page->SendMessage(kDialogCommand, kServerConnect, 0);
  EXPECT_EQ(LobbyConnecting, 1);
  EXPECT_FALSE(page->IsOpen());
  // Each stored server has its own pending window. These live outside the page, so they survive
  // its release and the connecting screen finds them.
  EXPECT_EQ(PendingLobbyWindows().GetSize(), 3);
  page.Release();
  Open("DialogFF0A", &ConnectingPage);
  CControl* text = dynamic_cast<CControl*>(page->GetItem(kConnectingText));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->GetTextChars().ToNarrow().Text()), "Searching for the fastest server...");
  // The three logins arrive; the first answer wins and the other two are dropped.
  for (int round = 0; round < 400 && PendingLobbyWindows().GetSize() > 0; ++round) {
    server.Step(5);
    platform::WindowMessage message;
    while (platform::PeekMessage(&message, true)) platform::DispatchMessage(message);
  }
  EXPECT_EQ(PendingLobbyWindows().GetSize(), 0);
  ASSERT_NE(ActiveLobbyWindow(), nullptr);
  EXPECT_EQ(ActiveLobbyWindow()->loginState, 0u);
  EXPECT_EQ(ActiveLobbyWindow()->userName.ToNarrow().Text(), std::string("Alice"));
  SetLobbyFront(previous);
}

TEST_F(ServerSelectionTest, TheSelectionScreenWithThreeServers) {
  fixture::TempConfig config(
      {}, {{kKey, "AddressIP", "\"Alpha\"\"host-a\"\"Beta\"\"10.0.0.2\"\"Home\"\"127.0.0.1\""}});
  Open("DialogFF0E", &SelectionPage);
  Rows()->SetCurSel(1);
  Type(kServerName, u"Office");
  view.DrawFrame(false);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(Golden("server_selection.png"), view.Capture()));
}

TEST_F(ServerSelectionTest, TheConnectingScreenDuringARace) {
  // The windows are made by hand and never connected, so the picture needs no server and no
  // timing.
  for (int i = 0; i < 3; ++i) AddPendingLobbyWindow(new CLobbyWindow());
  Open("DialogFF0A", &ConnectingPage);
  view.DrawFrame(false);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(Golden("connecting.png"), view.Capture()));
  // Going back gives up the whole race: the pending windows are dropped and the page closes.
  page->SendMessage(kDialogCommand, kLobbyScreenBack, 0);
  EXPECT_EQ(PendingLobbyWindows().GetSize(), 0);
  EXPECT_FALSE(page->IsOpen());
}

TEST_F(ServerSelectionTest, OpeningTheLobbyKeepsTheWindowTheUserHas) {
  InstallLobbyFrontEnd();
  ASSERT_EQ(ActiveLobbyWindow(), nullptr);
  EXPECT_EQ(onlineLobby->OpenOnlineLobby(), 1);
  CLobbyWindow* first = ActiveLobbyWindow();
  ASSERT_NE(first, nullptr);
  // The added entry is a marker. The same pointer alone would not show whether the second opening
  // had emptied the window's lists.
  first->servers.Add(MakeLobbyServerEntry(u"Kept", u"kept"));
  EXPECT_EQ(onlineLobby->OpenOnlineLobby(), 1);
  EXPECT_EQ(ActiveLobbyWindow(), first);
  EXPECT_EQ(first->servers.GetSize(), 1);
  EXPECT_FALSE(onlineLobby->IsConnected());
  SetLobbyFront(nullptr);
}

TEST_F(ServerSelectionTest, ConnectingToOneServerLogsInWithTheProfilesRememberedLogin) {
  fixture::TempConfig config({}, {});
  InstallLobbyFrontEnd();
  ResetPlayerProfiles();
  PlayerProfile().onlineUserName = "Alice";
  PlayerProfile().onlinePassword = "pw-Remembered-5521";
  lobby_server::Options options;
  options.port = 0;
  // Here the account names its password, so the login succeeds only if the remembered one is
  // really sent.
  options.accounts = {"Alice:pw-Remembered-5521"};
  lobby_server::Server server(options);
  std::vector<std::string> output;
  server.SetOutput([&](const std::string& line) { output.push_back(line); });
  std::vector<std::vector<u8>> frames;
  server.SetFrameObserver([&](const std::vector<u8>& body) { frames.push_back(body); });
  ASSERT_TRUE(server.Listen()) << server.Error();
  lobbyServerPort = server.Port();
  CLobbyServerArray servers;
  servers.Add(MakeLobbyServerEntry(u"Home", u"127.0.0.1"));
  ASSERT_TRUE(SaveLobbyServerList(servers));
  Open("DialogFF0E", &SelectionPage);
  // Row 0 would start a race, so the single server is chosen by its own row, 1.
  Rows()->SetCurSel(1);
  page->SendMessage(kDialogCommand, kServerConnect, 0);
  EXPECT_EQ(LobbyConnecting, 1);
  // One chosen server needs no race: its window is the active one at once and the pending list
  // stays empty.
  EXPECT_EQ(PendingLobbyWindows().GetSize(), 0);
  CLobbyWindow* window = ActiveLobbyWindow();
  ASSERT_NE(window, nullptr);
  // A finished login is not enough to stop, because the checks below also need the user list,
  // which may come in a later message.
  for (int round = 0; round < 400 && !(window->loginState == 0 && window->users.GetSize() > 0); ++round) {
    server.Step(5);
    platform::WindowMessage message;
    while (platform::PeekMessage(&message, true)) platform::DispatchMessage(message);
  }
  EXPECT_EQ(window->loginState, 0u);
  ASSERT_GT(window->users.GetSize(), 0);
  EXPECT_EQ(std::string(window->users[0].name.ToNarrow().Text()), "Alice");
  // The client keeps the build id and the language version the identification block carried.
  EXPECT_EQ(window->gameGuid, LobbyBuildId());
  EXPECT_EQ(std::string(window->languageVersion.ToNarrow().Text()), "English 1.0");
  ASSERT_FALSE(frames.empty());
  // The identification is the first frame the client sends, and it travels compressed, so it is
  // inflated before its bytes are compared.
  const std::vector<u8> identification = testing_support::LobbyInflate(frames[0]);
  const std::string version = "English 1.0";
  // The block is 16 bytes of build id, 4 further bytes and the version text without a terminator.
  // The text has 11 characters, which makes 31 bytes, and it starts at offset 20.
  ASSERT_EQ(identification.size(), 16 + 4 + version.size());
  EXPECT_EQ(std::vector<u8>(identification.begin(), identification.begin() + 16),
            std::vector<u8>(std::begin(window->gameGuid.bytes), std::end(window->gameGuid.bytes)));
  EXPECT_EQ(std::string(identification.begin() + 20, identification.end()), version);
  // Searching for just the start of the password also catches a line that prints it cut short.
  for (const std::string& line : output) EXPECT_EQ(line.find("pw-Remembered"), std::string::npos) << line;
  ResetPlayerProfiles();
  SetLobbyFront(nullptr);
}

// Message boxes as texts.
class CBoxFront : public ILobbyFront {
 public:
  // Collecting the texts in order lets a test check what was shown, how often and in which
  // sequence.
  void ShowMessage(const CWideString& text) override { boxes.push_back(text.ToNarrow().Text()); }
  std::vector<std::string> boxes;
};

TEST_F(ServerSelectionTest, QueuedMessagesShowOnTheTimerAndKeepTheWindowUntilThen) {
  fixture::TempConfig config({}, {});
  CBoxFront boxes;
  ILobbyFront* previous = SetLobbyFront(&boxes);
  Open("DialogFF0E", &SelectionPage);
  CLobbyWindow* window = ActiveLobbyWindow();
  ASSERT_NE(window, nullptr);
  window->QueueMessage(u"The connection failed.");
  // The repeat is deliberate: three texts are queued but only two boxes are expected, as the same
  // message in a row is shown once.
  window->QueueMessage(u"The connection failed.");
  window->QueueMessage(u"The connection to the lobby server was lost.");
  // Closing with messages still queued keeps the window for the next selection screen.
  page->EndDialog(kLobbyScreenBack);
  EXPECT_EQ(ActiveLobbyWindow(), window);
  page.Release();
  Open("DialogFF0E", &SelectionPage);
  EXPECT_EQ(ActiveLobbyWindow(), window);
  // One timer message is enough to show everything queued and leave the queue empty. The boxes
  // were queued under the previous page, so this also shows that they carried over.
  page->SendMessage(kDialogTimer, 0, 0);
  EXPECT_EQ(boxes.boxes, (std::vector<std::string>{"The connection failed.",
                                                   "The connection to the lobby server was lost."}));
  EXPECT_EQ(window->messageQueue.GetSize(), 0);
  // With the queue empty and nothing connecting, closing drops the window and its lists.
  page->EndDialog(kLobbyScreenBack);
  EXPECT_EQ(ActiveLobbyWindow(), nullptr);
  SetLobbyFront(previous);
}

}  // namespace server_selection_test
