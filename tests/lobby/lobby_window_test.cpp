// The lobby window against our lobby server on 127.0.0.1: its lists fed from the server's
// lines, the login and connection flow and the English texts it hands to the screens.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/translation.h"
#include "frontend_screens/statistics_screen.h"
#include "lobby/lobby_front.h"
#include "lobby/lobby_window.h"
#include "lobby_fixture.h"
#include "data_writers/lan_writer.h"
#include "support/source_tree.h"
#include "support/stream_buffers.h"

namespace lobby_window_test {

using lobby_test::LobbyFiles;
using lobby_test::Narrow;
using lobby_test::PumpUntil;
using lobby_test::ServerThread;

// The same password twice: narrow for the server's account list and for searching the output, wide
// for the client. The two must stay equal, or the logins fail and the searches look for the wrong
// text.
constexpr char kSecret[] = "pw-Secret-7731";
constexpr char16_t kSecretWide[] = u"pw-Secret-7731";

// What the screens were asked to do, in order.
class CRecordingFront : public ILobbyFront {
 public:
  void ShowScreen(u32 kind) override { screens.push_back(kind); }
  // Refuses and records nothing unless a dialog is open. The window then falls back on ShowScreen,
  // so tests that set dialogOpen wait on `ended`, while the others wait on `screens`.
  bool EndActiveDialog(u32 kind) override {
    if (!dialogOpen) return false;
    ended.push_back(kind);
    return true;
  }
  void ShowMessage(const CWideString& text) override { boxes.push_back(Narrow(text.Text())); }
  void AddChatLine(const CWideString& text) override { chat.push_back(Narrow(text.Text())); }
  // The text is kept in either case. The result tells the window whether a dialog was there to
  // show it.
  bool SetCountersText(const CWideString& text) override {
    counters = Narrow(text.Text());
    return dialogOpen;
  }
  // Empty until a test sets a name. The window's reaction to a first refused login depends on it.
  CWideString RememberedUserName() override { return rememberedName; }
  u32 GameMode() override { return gameMode; }
  bool IsOnlineScreenOpen() override { return dialogOpen; }
  i32 HostLobbyGame() override {
    ++hosted;
    return 1;
  }
  i32 JoinLobbyGame(u32 hostAddress) override {
    joined.push_back(hostAddress);
    return 1;
  }

  bool HasChat(const std::string& line) const {
    for (const std::string& l : chat) {
      if (l == line) return true;
    }
    return false;
  }
  // Every text handed on; none may be a raw key.
  std::vector<std::string> AllTexts() const {
    std::vector<std::string> all = boxes;
    all.insert(all.end(), chat.begin(), chat.end());
    // The counters line is a single text that gets overwritten, so just its latest value is
    // included, and only once there is one.
    if (!counters.empty()) all.push_back(counters);
    return all;
  }

  std::vector<u32> screens;
  std::vector<u32> ended;
  std::vector<std::string> boxes;
  std::vector<std::string> chat;
  std::string counters;
  CWideString rememberedName;
  // Starts in the front end. A test that plays the loss of a connection during a game sets another
  // value.
  u32 gameMode = kLobbyFrontEndMode;
  bool dialogOpen = false;
  i32 hosted = 0;
  std::vector<u32> joined;
};

// A lobby window that is no active one, released with its owner.
struct CWindowRelease {
  // Windows are reference counted, so the owner gives up its reference instead of deleting an
  // object that others may still hold.
  void operator()(CLobbyWindow* window) const { window->Release(); }
};
using OwnedWindow = std::unique_ptr<CLobbyWindow, CWindowRelease>;

std::u16string FromUtf8(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const u8 c = u8(text[i]);
    u32 code = c;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // bytes to follow. For C3 A9, `more` is 1 and the code starts as 3. The next byte then gives
    // (3 << 6) | 0x29 = 0xE9.
    if (more > 0) code = c & (0x3F >> more);
    // Takes six bits from each following byte. The loop also checks the end of the text, so a
    // sequence cut short does not read past it.
    for (++i; more > 0 && i < text.size(); --more, ++i) code = (code << 6) | (u8(text[i]) & 0x3F);
    out.push_back(char16_t(code));
  }
  return out;
}

// The demo's English table, as the game loads it.
void LoadEnglish() {
  // The table is global, so entries left by an earlier test are dropped before the new ones come
  // in.
  ClearTranslationTable();
  std::ifstream in(testing_support::SourceTreePath("data/demo/language/English.txt"));
  std::vector<testing_support::LanEntry> entries;
  for (std::string line; std::getline(in, line);) {
    // A line is a key, a tab and the text. The split is at the first tab, so later ones stay in
    // the text, and a line without a tab is skipped.
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    entries.push_back({line.substr(0, tab), FromUtf8(line.substr(tab + 1))});
  }
  // The text file is turned into the game's binary form in memory and goes through the real
  // LoadLanguageFile. The buffer must outlive the stream that points into it.
  testing_support::OwnedBuffer buffer(testing_support::LanguageFile(entries));
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(stream));
}

// The trace sink is a plain function pointer and cannot carry the test object, so the way to the
// running test's list leads through this global. While it is null, lines are dropped.
std::vector<std::string>* traceLines = nullptr;
void KeepTrace(const char* text) {
  if (traceLines != nullptr) traceLines->push_back(text);
}

// An account is "name:password", or the bare name if it logs in with an empty password.
lobby_server::Options Accounts(std::vector<std::string> accounts) {
  lobby_server::Options options;
  options.accounts = std::move(accounts);
  return options;
}

// A port of 127.0.0.1 that nothing listens on: our server's, after it has gone.
u16 ClosedPort() {
  // The port is read while the server still runs, and the server is destroyed as the function
  // returns. The caller gets a number that was in use a moment ago.
  ServerThread gone(Accounts({}));
  return gone.Port();
}

class LobbyWindowTest : public ::testing::Test {
 protected:
  LobbyWindowTest() {
    files.Start();
    LoadEnglish();
    // The previous front is kept and put back in the destructor, since the setting is global and
    // `front` dies with this test.
    previousFront = SetLobbyFront(&front);
    traceLines = &trace;
    SetLobbyTraceSink(&KeepTrace);
    // Another global that an earlier test may have left set.
    LobbyConnecting = 0;
  }
  ~LobbyWindowTest() override {
    // The trace is printed just for failed tests, and before anything below is torn down.
    if (HasFailure()) {
      for (const std::string& line : trace) std::fprintf(stderr, "trace: %s", line.c_str());
    }
    // The windows go first, while the front and the trace sink they call are still installed. Only
    // then are the globals that point into this object reset, because its members are destroyed
    // after this body.
    ReleaseLobbyWindows();
    SetLobbyTraceSink(nullptr);
    traceLines = nullptr;
    SetLobbyFront(previousFront);
    ClearTranslationTable();
  }
  // A new window made the active one; the global keeps the only reference.
  CLobbyWindow& NewActive() {
    CLobbyWindow* window = new CLobbyWindow();
    // Setting the active window adds a reference of its own, so the one from `new` is released
    // right after. The returned reference is good while the window stays active: making another
    // one active destroys it.
    SetActiveLobbyWindow(window);
    window->Release();
    return *window;
  }
  static void Connect(CLobbyWindow& window, u16 port, const char16_t* user,
                      const char16_t* password) {
    window.ConnectToServer(lobby_test::kClientInfo, sizeof lobby_test::kClientInfo, u"127.0.0.1",
                           port, user, password);
  }
  void ExpectNoRawKeys() {
    for (const std::string& text : front.AllTexts()) {
      // The translation keys begin with "translate", so finding that word in a shown text means a
      // lookup was missed.
      EXPECT_EQ(text.find("translate"), std::string::npos) << text;
    }
  }
  void ExpectSecretNowhere(ServerThread& server) {
    // The password must show up neither in the client's trace, nor in the server's output, nor in
    // a text handed to the screens.
    for (const std::string& line : trace) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    for (const std::string& line : server.Output()) {
      EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    }
    for (const std::string& text : front.AllTexts()) {
      EXPECT_EQ(text.find(kSecret), std::string::npos) << text;
    }
  }

  LobbyFiles files;
  CRecordingFront front;
  ILobbyFront* previousFront = nullptr;
  std::vector<std::string> trace;
};

TEST_F(LobbyWindowTest, LoginPutsTheOwnUserFirstAndTheServersLinesFillTheLists) {
  // Declared before the server and so destroyed after it, which keeps it in place while the server
  // shuts down.
  lobby_test::Watchdog watchdog(20000);
  ServerThread server(Accounts({std::string("Alice:") + kSecret, "Bob"}));
  ASSERT_TRUE(server.listening);
  // With a dialog open the login ends that dialog, so this test waits on `ended` and not on
  // `screens`.
  front.dialogOpen = true;
  CLobbyWindow& alice = NewActive();
  Connect(alice, server.Port(), u"Alice", kSecretWide);
  ASSERT_TRUE(PumpUntil([&] { return !front.ended.empty(); }));
  EXPECT_EQ(front.ended, std::vector<u32>{kLobbyScreenLobby});
  ASSERT_GE(alice.users.GetSize(), 1);
  EXPECT_EQ(Narrow(alice.users[0].name.Text()), "Alice");
  // The own entry has flag 0. Entries for users of another mark get 1, as the test of the caps
  // shows.
  EXPECT_EQ(alice.users[0].flag, 0u);
  EXPECT_EQ(alice.firstLoginAnswer, 0);
  // The password is wiped once the login block has gone.
  EXPECT_TRUE(alice.password.IsEmpty());
  // The channel and the statistics come in lines of their own, so both have to be waited for.
  ASSERT_TRUE(PumpUntil([&] { return alice.channels.GetSize() == 1 && !front.counters.empty(); }));
  EXPECT_EQ(Narrow(alice.channels[0].name.Text()), "#Lobby");
  EXPECT_EQ(front.counters, "Players: 1 of 1   Games: 0 of 0   Channels: 1");
  front.rememberedName = u"Alice";
  alice.SendJoin(u"#Lobby");
  ASSERT_TRUE(PumpUntil([&] { return front.HasChat("Welcome, Alice."); }));
  // Joining a channel must not add Alice a second time.
  ASSERT_EQ(alice.users.GetSize(), 1);

  // Bob comes in: Alice's list and chat hear of it, in English.
  // Bob's client shows nothing itself, so every text the screens get is Alice's.
  auto bob = std::make_unique<lobby_test::CRecordingClient>();
  lobby_test::ConnectTo(*bob, server.Port(), u"Bob", u"");
  ASSERT_TRUE(PumpUntil([&] { return bob->loginState == 0; }));
  bob->SendJoin(u"#Lobby");
  ASSERT_TRUE(PumpUntil([&] {
    for (i32 i = 0; i < alice.users.GetSize(); ++i) {
      if (Narrow(alice.users[i].name.Text()) == "Bob") return true;
    }
    return false;
  }));
  ASSERT_TRUE(PumpUntil([&] { return front.HasChat("Bob has come in."); })) << front.chat.size();
  bob->SendText(u"hello there");
  ASSERT_TRUE(PumpUntil([&] { return front.HasChat("Bob: hello there"); }));
  // An ignored user is silent, whatever the case of the name.
  alice.Ignore(u"BOB");
  // Marks where the chat stood when Bob was ignored. Everything from this index on is searched for
  // his name.
  const size_t heard = front.chat.size();
  bob->SendText(u"still there?");
  bob->SendPrivateMessage(u"Alice", u"psst");
  // Once Bob hears his own line and the whisper's confirmation, Alice's copies are on her
  // connection ahead of anything she sends now.
  ASSERT_TRUE(PumpUntil([&] {
    bool echo = false;
    bool confirmed = false;
    for (const std::string& line : bob->lines) {
      echo = echo || line.find("still there?") != std::string::npos;
      confirmed = confirmed || line.find("msgc") != std::string::npos;
    }
    return echo && confirmed;
  }));
  // That something did not arrive cannot be waited for. This line comes back behind Bob's two
  // texts on the same connection, so once it is shown they have been handled as well.
  alice.SendText(u"marker");
  ASSERT_TRUE(PumpUntil([&] { return front.HasChat("Alice: marker"); }));
  for (size_t i = heard; i < front.chat.size(); ++i) {
    EXPECT_EQ(front.chat[i].find("Bob"), std::string::npos) << front.chat[i];
  }
  // Bob leaves: one entry goes.
  const i32 before = alice.users.GetSize();
  // Destroying the client closes its connection, which is what the server reports as leaving. The
  // count is taken before that, or the removal might already be included.
  bob.reset();
  ASSERT_TRUE(PumpUntil([&] { return alice.users.GetSize() == before - 1; }));
  // Bob is still on the ignore list here. Ignoring silences what a user says, not the notice that
  // he has gone.
  ASSERT_TRUE(PumpUntil([&] { return front.HasChat("Bob has left."); }));
  ExpectNoRawKeys();
  ExpectSecretNowhere(server);
}

// Three logins over one connection: Login is called again without a new ConnectToServer, so a
// refusal must leave the connection open. No dialog is open, and the results arrive through
// ShowScreen.
TEST_F(LobbyWindowTest, ARefusedLoginLeadsToTheLoginScreenAndLaterOnesSayWhyInEnglish) {
  lobby_test::Watchdog watchdog(20000);
  ServerThread server(Accounts({std::string("Alice:") + kSecret}));
  ASSERT_TRUE(server.listening);
  CLobbyWindow& window = NewActive();
  Connect(window, server.Port(), u"Alice", u"wrong-one");
  ASSERT_TRUE(PumpUntil([&] { return !front.screens.empty(); }));
  // The first answer with no remembered name: the login screen, no message box.
  EXPECT_EQ(front.screens, std::vector<u32>{kLobbyScreenLogin});
  EXPECT_TRUE(front.boxes.empty());
  EXPECT_EQ(window.firstLoginAnswer, 0);
  // With a remembered name a refusal is explained in a message box. Without one, the first refusal
  // above just led to the login screen.
  front.rememberedName = u"Alice";
  window.Login(u"Alice", u"still-wrong");
  ASSERT_TRUE(PumpUntil([&] { return front.screens.size() == 2; }));
  EXPECT_EQ(front.boxes, std::vector<std::string>{"The password is wrong."});
  window.Login(u"Alice", kSecretWide);
  ASSERT_TRUE(PumpUntil([&] { return front.screens.size() == 3; }));
  EXPECT_EQ(front.screens[2], kLobbyScreenLobby);
  ExpectNoRawKeys();
  ExpectSecretNowhere(server);
}

TEST_F(LobbyWindowTest, AFailedConnectionQueuesItsMessageForTheSelectionScreen) {
  lobby_test::Watchdog watchdog(20000);
  CLobbyWindow& window = NewActive();
  Connect(window, ClosedPort(), u"Alice", kSecretWide);
  ASSERT_TRUE(PumpUntil([&] { return !front.screens.empty(); }));
  EXPECT_EQ(front.screens, std::vector<u32>{kLobbyScreenServerSelection});
  // The text waits in the window's queue for the next screen and does not go to ShowMessage.
  ASSERT_EQ(window.messageQueue.GetSize(), 1);
  EXPECT_EQ(Narrow(window.messageQueue[0].name.Text()), "The connection failed.");
  for (const std::string& line : trace) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
}

TEST_F(LobbyWindowTest, TheFirstLoginAnswerWinsTheRaceAndTheOthersAreDropped) {
  lobby_test::Watchdog watchdog(20000);
  ServerThread a(Accounts({"Alice"}));
  ServerThread b(Accounts({"Alice"}));
  ServerThread c(Accounts({"Alice"}));
  CLobbyWindow& selection = NewActive();
  for (ServerThread* server : {&a, &b, &c}) {
    CLobbyWindow* racer = new CLobbyWindow();
    // There is no Release here, unlike in NewActive: the pending list takes over the reference
    // from `new`. That is why the winner ends with a count of 1 further down.
    AddPendingLobbyWindow(racer);
    Connect(*racer, server->Port(), u"Alice", u"");
  }
  EXPECT_EQ(PendingLobbyWindows().GetSize(), 3);
  ASSERT_TRUE(PumpUntil([&] { return PendingLobbyWindows().GetSize() == 0; }));
  ASSERT_NE(ActiveLobbyWindow(), nullptr);
  // The old active window lost its only reference when the winner took its place. Its address may
  // be compared, but the object must not be used any more.
  EXPECT_NE(ActiveLobbyWindow(), &selection);
  EXPECT_EQ(ActiveLobbyWindow()->GetRefCount(), 1u);
  EXPECT_EQ(ActiveLobbyWindow()->loginState, 0u);
  EXPECT_EQ(front.screens, std::vector<u32>{kLobbyScreenLobby});
  // The losers were destroyed: a server that a loser reached sees it leave (one whose host
  // lookup was still under way never saw it at all).
  auto saw = [](ServerThread& server, const char* what) {
    // Gives 1 or 0 instead of a bool, so that the results for the three servers can be added up.
    for (const std::string& line : server.Output()) {
      if (line.find(what) != std::string::npos) return 1;
    }
    return 0;
  };
  EXPECT_TRUE(PumpUntil([&] {
    const int reached = saw(a, " connected") + saw(b, " connected") + saw(c, " connected");
    const int left = saw(a, " left") + saw(b, " left") + saw(c, " left");
    // The winner stays connected, so one fewer must leave than arrived: with all three servers
    // reached, two see a client go. It is polled because the servers write their output on their
    // own time.
    return reached >= 1 && left == reached - 1;
  }));
}

// A single failure is no news while others are still trying. When the last racer has failed, the
// selection window is still the active one and gets one screen and one message, not three.
TEST_F(LobbyWindowTest, EveryRacerFailingShowsTheFailureOnce) {
  lobby_test::Watchdog watchdog(20000);
  CLobbyWindow& selection = NewActive();
  for (int i = 0; i < 3; ++i) {
    CLobbyWindow* racer = new CLobbyWindow();
    AddPendingLobbyWindow(racer);
    Connect(*racer, ClosedPort(), u"Alice", u"");
  }
  ASSERT_TRUE(PumpUntil([&] { return PendingLobbyWindows().GetSize() == 0; }));
  EXPECT_EQ(ActiveLobbyWindow(), &selection);
  EXPECT_EQ(front.screens, std::vector<u32>{kLobbyScreenServerSelection});
  ASSERT_EQ(selection.messageQueue.GetSize(), 1);
  EXPECT_EQ(Narrow(selection.messageQueue[0].name.Text()), "The connection failed.");
}

TEST_F(LobbyWindowTest, ARefusedIdentificationEndsTheRaceAtOnce) {
  lobby_test::Watchdog watchdog(20000);
  lobby_server::Options refusing = Accounts({"Alice"});
  // The server turns the client away at the client information, before any name or password is
  // sent. The key is one that the English table translates.
  refusing.refuseCode = 3;
  refusing.refuseKey = "translateAccountExists";
  ServerThread refuser(refusing);
  const u16 closed = ClosedPort();
  CLobbyWindow& selection = NewActive();
  // The refusing server stands between two dead ports, so connection failures can come before or
  // after the refusal. Whichever order they take, the refusal's text must be the one that is
  // shown.
  for (u16 port : {closed, refuser.Port(), closed}) {
    CLobbyWindow* racer = new CLobbyWindow();
    AddPendingLobbyWindow(racer);
    Connect(*racer, port, u"Alice", u"");
  }
  ASSERT_TRUE(PumpUntil([&] { return !front.boxes.empty() || selection.messageQueue.GetSize() > 0; }));
  ASSERT_TRUE(PumpUntil([&] { return PendingLobbyWindows().GetSize() == 0; }));
  // The condition is never true, so this just keeps handling messages for the given time. Its
  // result is of no interest.
  PumpUntil([] { return false; }, 200);  // the closed ports answer too, and must add nothing
  // The refusal is shown in a box at once and also queued for the selection screen, once in each
  // place.
  EXPECT_EQ(front.boxes, std::vector<std::string>{"An account of that name exists already."});
  ASSERT_EQ(selection.messageQueue.GetSize(), 1);
  EXPECT_EQ(Narrow(selection.messageQueue[0].name.Text()), "An account of that name exists already.");
}

TEST_F(LobbyWindowTest, ServerLinesGiveTheirEnglishSentences) {
  front.dialogOpen = true;
  CLobbyWindow& window = NewActive();
  // The texts about a join take the game's name from here, as OnJoinGameResult is given nothing
  // but a code.
  window.joinGameName = u"Duel";
  // The error words are matched with their case: notLoggedIn gives a sentence, while notloggedin
  // is passed on as it came. In the &user lines the first character of the destination decides the
  // wording, # for a channel and $ for a game.
  const struct {
    const char16_t* line;
    // A paragraph style goes together with the text it encloses, so "big" disappears too. In the
    // nested row, taking out "<p>x<p/>" joins the remains into "<ico 9>", which has to be removed
    // as well. One pass over the text would not be enough.
    std::string chat;
  } cases[] = {
      {u"/error notLoggedIn", "You are not logged in. "},
      {u"/error notExist Carol", "Carol does not exist."},
      {u"/error notloggedin Carol", "notloggedin Carol"},
      {u"/error someWord and more", "someWord and more"},
      {u"/admin Server going down", "Administrator: Server going down"},
      {u"/info \"Maintenance at noon\"", "Maintenance at noon"},
      {u"/send \"Carol\" \"hi all\"", "Carol: hi all"},
      {u"/msgc \"Carol\" \"see you\"", "You whisper to Carol: see you"},
      {u"/$user \"Dave\" 1 \"#Lobby\"", "Dave has come in."},
      {u"/&user \"Dave\" \"#Other\"", "Dave has left for the channel Other."},
      {u"/&user \"Dave\" \"$Duel\"", "Dave has left for the game Duel."},
      // Users' names and texts lose their pictures and paragraph styles; the server's own
      // lines keep theirs.
      {u"/send \"Ca<ico 5>rol\" \"hi <p style>big<p/>all\"", "Carol: hi all"},
      {u"/msg \"Alice\" \"<ico 2>Carol\" \"\" \"<<p>x<p/>ico 9>psst\"", "Carol whispers: psst"},
      {u"/$user \"E<ico 1>ve\" 1 \"#Lobby\"", "Eve has come in."},
      {u"/admin <ico 1>down", "Administrator: <ico 1>down"},
  };
  for (const auto& c : cases) {
    front.chat.clear();
    window.ParseServerLine(c.line, 0);
    // Each line must give exactly one chat text. This is an ASSERT because the next line reads the
    // first entry.
    ASSERT_EQ(front.chat.size(), 1u) << Narrow(c.line);
    EXPECT_EQ(front.chat[0], c.chat) << Narrow(c.line);
  }
  front.chat.clear();
  // Code 2 stands for a wrong password and code 1 for a game that does not exist.
  window.OnJoinGameResult(2);
  window.OnJoinGameResult(1);
  EXPECT_EQ(front.chat, (std::vector<std::string>{"The password of the game Duel is wrong.",
                                                  "The game Duel does not exist."}));
  window.ParseServerLine(u"/syncstats 10 20 30 40 50 60 70", 0);
  // The distinct numbers show where each value lands: the second and first become the players, the
  // third the channels. The 90 is not among the values sent, so it has been worked out from them.
  EXPECT_EQ(front.counters, "Players: 20 of 10   Games: 50 of 90   Channels: 30");
  front.dialogOpen = false;
  // With the dialog closed SetCountersText gives false, and the handler reports that nothing was
  // shown.
  EXPECT_EQ(window.OnServerStatistics(1, 2, 3, 4, 5, 6, 7, 0, 0), 0);
  ExpectNoRawKeys();
}

TEST_F(LobbyWindowTest, ListsStopAtTheirCapsAndRemovalsTakeOneEntryEach) {
  CLobbyWindow& window = NewActive();
  // Fifty more than fit. The surplus has to be dropped without disturbing the list. These lines
  // come without the leading slash used in the other test, and the parser takes both forms.
  for (i32 i = 0; i < kMaxLobbyUsers + 50; ++i) {
    const std::string line = "$user \"u" + std::to_string(i) + "\" 1";
    window.ParseServerLine(CNarrowString(line.c_str()).ToWide().Text(), 0);
  }
  EXPECT_EQ(window.users.GetSize(), kMaxLobbyUsers);
  for (i32 i = 0; i < kMaxLobbyChannels + 50; ++i) {
    const std::string line = "$channel \"#c" + std::to_string(i) + "\"";
    window.ParseServerLine(CNarrowString(line.c_str()).ToWide().Text(), 0);
  }
  EXPECT_EQ(window.channels.GetSize(), kMaxLobbyChannels);
  for (i32 i = 0; i < kMaxLobbyMessages + 10; ++i) {
    window.QueueMessage(CNarrowString(std::to_string(i).c_str()).ToWide());
  }
  // The queue is full and already holds this text, so the count must not move.
  window.QueueMessage(u"0");
  EXPECT_EQ(window.messageQueue.GetSize(), kMaxLobbyMessages);
  for (i32 i = 0; i < kMaxLobbyIgnored + 10; ++i) {
    window.Ignore(CNarrowString(("n" + std::to_string(i)).c_str()).ToWide());
  }
  EXPECT_EQ(window.ignoreList.GetSize(), kMaxLobbyIgnored);

  window.EmptyLists();
  // The mark in a $user line is compared with this one. With 2 as the own mark, a user with 1 gets
  // flag 1 and a user with 2 gets flag 0.
  window.userClass = 2;
  window.ParseServerLine(u"$user \"Eve\" 1", 0);
  window.ParseServerLine(u"$user \"Eve\" 2", 0);
  // The same name twice makes two entries. The list does not merge them, so it takes two removals
  // to get rid of both.
  ASSERT_EQ(window.users.GetSize(), 2);
  EXPECT_EQ(window.users[0].flag, 1u);  // a mark other than the own one
  EXPECT_EQ(window.users[1].flag, 0u);
  window.ParseServerLine(u"&user \"Eve\"", 0);
  EXPECT_EQ(window.users.GetSize(), 1);
  window.ParseServerLine(u"&user \"eve\"", 0);  // removal is exact
  EXPECT_EQ(window.users.GetSize(), 1);
  window.ParseServerLine(u"&user \"Eve\"", 0);
  EXPECT_EQ(window.users.GetSize(), 0);
}

TEST_F(LobbyWindowTest, ALostConnectionDuringAGameIsSilent) {
  lobby_test::Watchdog watchdog(20000);
  // The same loss twice, first in a game mode and then in the front end. Each round has its own
  // server and window, and NewActive lets go of the window from the round before.
  for (u32 mode : {2u, kLobbyFrontEndMode}) {
    front.screens.clear();
    front.gameMode = mode;
    auto server = std::make_unique<ServerThread>(Accounts({"Alice"}));
    CLobbyWindow& window = NewActive();
    Connect(window, server->Port(), u"Alice", u"");
    ASSERT_TRUE(PumpUntil([&] { return window.loginState == 0 && !front.screens.empty(); }));
    // Drops the lobby screen that the login asked for, so what is left at the end comes from the
    // lost connection alone.
    front.screens.clear();
    server.reset();
    ASSERT_TRUE(PumpUntil([&] { return window.socket == platform::kInvalidSocket; }));
    if (mode == kLobbyFrontEndMode) {
      EXPECT_EQ(front.screens, std::vector<u32>{kLobbyScreenServerSelection});
      ASSERT_EQ(window.messageQueue.GetSize(), 1);
      EXPECT_EQ(Narrow(window.messageQueue[0].name.Text()),
                "The connection to the lobby server was lost.");
    } else {
      // During a game neither a screen nor a queued message may appear, though the socket is
      // closed just the same.
      EXPECT_TRUE(front.screens.empty());
      EXPECT_EQ(window.messageQueue.GetSize(), 0);
    }
  }
}

// The statistics after a lobby game go back to the lobby while its connection holds, else to
// the network page.
TEST_F(LobbyWindowTest, StatisticsClosedAfterALobbyGameReturnToTheLobbyWhileConnected) {
  lobby_test::Watchdog watchdog(20000);
  constexpr u32 kLobbyStatistics = 0xFF09;
  // No window has been made active yet, so there is no lobby to return to. The result must be the
  // same as after a lost connection.
  EXPECT_EQ(StatisticsNextScreen(kLobbyStatistics), 0xFF04) << "no lobby client";
  auto server = std::make_unique<ServerThread>(Accounts({"Alice"}));
  CLobbyWindow& window = NewActive();
  Connect(window, server->Port(), u"Alice", u"");
  ASSERT_TRUE(PumpUntil([&] { return window.loginState == 0; }));
  EXPECT_EQ(StatisticsNextScreen(kLobbyStatistics), 0xFF0C);
  server.reset();
  ASSERT_TRUE(PumpUntil([&] { return window.socket == platform::kInvalidSocket; }));
  EXPECT_EQ(StatisticsNextScreen(kLobbyStatistics), 0xFF04) << "the connection was lost";
}

TEST_F(LobbyWindowTest, HostingAndJoiningAListedGameHandTheGameToTheSetup) {
  lobby_test::Watchdog watchdog(20000);
  ServerThread server(Accounts({"Alice", "Bob"}));
  ASSERT_TRUE(server.listening);
  // Kept out of the active slot, which holds one window and is needed for Bob. Both windows report
  // to the same front, so `hosted` comes from Alice and `joined` from Bob.
  OwnedWindow alice(new CLobbyWindow());
  Connect(*alice, server.Port(), u"Alice", u"");
  ASSERT_TRUE(PumpUntil([&] { return alice->loginState == 0 && alice->users.GetSize() > 0; }));
  ASSERT_EQ(alice->SendPlays(u"duel", u"pw", LobbyGuid{}), 1);
  ASSERT_TRUE(PumpUntil([&] { return front.hosted == 1; }));
  // The users of the channel are no longer the ones around.
  EXPECT_EQ(alice->users.GetSize(), 0);

  CLobbyWindow& bob = NewActive();
  Connect(bob, server.Port(), u"Bob", u"");
  // Bob can join a game once it is listed, so the list is waited for as well as the login. The
  // qualified name reads the list in the base class.
  ASSERT_TRUE(PumpUntil([&] { return bob.loginState == 0 && bob.PVClient::games.GetSize() == 1; }));
  bob.joinGameName = u"duel";
  // The 1 says that the request was sent, not that it was accepted. The server's verdict on the
  // password comes later as a line of its own.
  ASSERT_EQ(bob.SendPlayc(u"duel", u"wrong", LobbyGuid{}), 1);
  ASSERT_TRUE(PumpUntil([&] { return front.HasChat("The password of the game duel is wrong."); }));
  EXPECT_TRUE(front.joined.empty());
  ASSERT_EQ(bob.SendPlayc(u"duel", u"pw", LobbyGuid{}), 1);
  ASSERT_TRUE(PumpUntil([&] { return !front.joined.empty(); }));
  // The host's address as the server saw it, first octet in the lowest byte.
  EXPECT_EQ(front.joined, std::vector<u32>{0x0100007Fu});
  // Joining must not be taken for hosting: the count is still the one from Alice's game.
  EXPECT_EQ(front.hosted, 1);
  ExpectNoRawKeys();
}

TEST(LobbyContainersTest, WithoutAGrowByTheListsGrowByAnEighthBetweenFourAnd1024) {
  const struct {
    i32 size;
    // An eighth of the size, but at least 4 and at most 1024. For 10 that is 1, raised to 4,
    // giving 14. For 100 it is 12, giving 112. For 20000 it would be 2500, cut to 1024, giving
    // 21024.
    i32 capacity;
  } cases[] = {{10, 14}, {100, 112}, {20000, 21024}};
  for (const auto& c : cases) {
    CLobbyNameArray names;
    // The 0 sets the grow-by to none, which leaves the step to the list. The next call asks for
    // one element more than there is room for and forces it to grow.
    names.SetSize(c.size, 0);
    names.SetSize(c.size + 1);
    EXPECT_EQ(names.GetCapacity(), c.capacity) << c.size;
    CLobbyServerArray servers;
    servers.SetSize(c.size, 0);
    servers.SetSize(c.size + 1);
    EXPECT_EQ(servers.GetCapacity(), c.capacity) << c.size;
  }
}

TEST(LobbyContainersTest, TheIgnoreListFindsNamesWithoutRegardToCase) {
  CLobbyWindow* window = new CLobbyWindow();
  EXPECT_TRUE(window->Ignore(u"BOB"));
  EXPECT_TRUE(window->IsIgnored(u"bob"));
  // A name already on the list in another case still reports success but adds no entry.
  EXPECT_TRUE(window->Ignore(u"Bob"));
  EXPECT_EQ(window->ignoreList.GetSize(), 1);
  // Names are compared whole, so an ignored "bob" does not silence "bobby".
  EXPECT_FALSE(window->IsIgnored(u"bobby"));
  // This window was never handed to a global or a list, so the reference from `new` is the test's
  // own to release.
  window->Release();
}

}  // namespace lobby_window_test
