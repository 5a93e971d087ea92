// The session page: hosting under "name[:port]", the remembered name, the session list's rows
// and their selection through rebuilds, and which rows can be joined.
#include "net_setup_screens/session_page.h"

#include "net_setup_screens/provider_page.h"
#include "net_setup_screens/session_rows.h"
#include "setup_pages_fixture.h"

namespace setup_pages_test {
namespace {

// Opens the real page through the provider page, then drives it by dialog commands or by calling
// SessionListCallback with records made here, so the list tests need no second peer.
class SessionPageTest : public SetupPagesTest {
 protected:
  // The provider page's Initialize with the listen row: the session page with its session.
  static void ShowSessionPage() {
    ShowProviderPage();
    CListBox* rows = Item<CListBox>(kProviderList);
    ASSERT_NE(rows, nullptr);
    rows->SetCurSel(0);
    Send(kDialogCommand, kProviderInitialize);
    ASSERT_EQ(ScreenCode(), 0xFF05u);
  }
  static CListBox* Sessions() { return Item<CListBox>(kSessionList); }
};

// The defaults are what the row texts below expect: 12 gives "12 ms", and 1 player of the fixed
// maximum 8 gives "1/8". The data decides whether a row counts as published, starting or started.
CRefPtr<CNetHostRecord> Record(const char16_t* name, std::vector<u8> data, u32 latency = 12, u32 players = 1) {
  CRefPtr<CNetHostRecord> record;
  record.Attach(new CNetHostRecord);
  record->sessionName = CWideString(name);
  record->latencyMs = latency;
  record->desc.currentPlayers = players;
  record->desc.maxPlayers = 8;
  record->desc.reservedData = std::move(data);
  return record;
}

// Byte 0 zero, then the map's title in UTF-16 with its terminating zero.
std::vector<u8> Published(const std::u16string& title) {
  // Each character goes in low byte first: 'D' becomes 0x44, 0x00. "Duel" makes 11 bytes: the
  // leading zero, eight for the title and two for its end.
  std::vector<u8> data{0};
  for (char16_t c : title) {
    data.push_back(u8(c));
    data.push_back(u8(c >> 8));
  }
  data.push_back(0);
  data.push_back(0);
  return data;
}

TEST_F(SessionPageTest, ANameWithAPortHostsOnThatPortAndIsRememberedWithoutIt) {
  ShowSessionPage();
  SetItemText(kSessionName, u"Game:2300");
  EXPECT_EQ(Send(kDialogCommand, kSessionCreate), 0);
  EXPECT_TRUE(NetSession().HasFlags(NET_HOSTING));
  // The text is split at the colon: 2300 becomes the session's port, and only "Game" is stored for
  // the next visit.
  EXPECT_EQ(NetSession().netDeviceAddress.port, 2300u);
  EXPECT_EQ(ScreenCode(), 0xFF06u) << "the host's room";
  EXPECT_EQ(GetSetupStep(), u32(kSetupHostRoom));
  std::string stored;
  EXPECT_TRUE(platform::RegistryQueryString(platform::RegistryRoot::CurrentUser, WizardKey().c_str(), "DefaultName",
                                            &stored));
  EXPECT_EQ(stored, "Game");
}

TEST_F(SessionPageTest, TheRememberedNameFillsTheFieldWhenThePageOpens) {
  // Written before the page is shown, because the field is filled as the page opens.
  ASSERT_TRUE(platform::RegistrySetString(platform::RegistryRoot::CurrentUser, WizardKey().c_str(), "DefaultName", "Ann's"));
  ShowSessionPage();
  CControl* name = Item<CControl>(kSessionName);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::u16string(name->GetTextChars().Text()), u"Ann's");
}

TEST_F(SessionPageTest, ANameAloneOrAnEmptyPortHostsOnTheDefaultPortAndNoNameHostsNothing) {
  struct Case {
    const char16_t* typed;
    bool hosts;
  };
  // An empty port, port 0 and no port at all are alike: the game is hosted, on a port other than
  // 2300. Without a name nothing is hosted, even with a valid port, and the page stays.
  const Case cases[] = {{u"Game:", true}, {u"Game:0", true}, {u"Game", true}, {u":2300", false}, {u"  \t ", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.typed)));
    ShowSessionPage();
    SetItemText(kSessionName, c.typed);
    Send(kDialogCommand, kSessionCreate);
    EXPECT_EQ(NetSession().HasFlags(NET_HOSTING), c.hosts);
    EXPECT_EQ(ScreenCode(), c.hosts ? 0xFF06u : 0xFF05u);
    if (c.hosts) {
      EXPECT_NE(NetSession().netDeviceAddress.port, 2300u) << "no port of its own";
    }
    // Each case starts from nothing. A session left hosting by "Game" would make the following
    // ":2300" case look as if it had hosted.
    DestroyInterfaceWindows(0);
    CloseNetSession();
    SetupState = 0;
  }
}

TEST_F(SessionPageTest, RowsShowTheMapOrThatTheHostIsStillStartingOrThatTheGameRuns) {
  struct Case {
    const char* name;
    std::vector<u8> data;
    std::u16string row;
    bool joinable;
  };
  const std::u16string stops = u"<T1=0l><T2=40%r><T3=50%c><T4=60%c>";
  // The first data byte tells the cases apart: 0 is followed by a title, 0xFF marks a started
  // game, and no data means the host is still initializing. Only the first can be joined. A
  // started row also shows the player count without the maximum.
  const Case cases[] = {
      {"published", Published(u"Duel"),
       stops + u"Ann<T+><0xFF00FFFF>12 ms<T+><0xFFFF0000>1/8<T+><0xFF0000FF>Duel", true},
      {"no data yet", {}, stops + u"Ann<T+><0xFF00FFFF>12 ms<T+><0xFFFF0000>1/8<T+><0xFF0000FF><l10>initializing",
       false},
      {"started", {0xFF}, stops + u"<0xFF808080>Ann<T+>12 ms<T+>1<T+>session started", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRefPtr<CNetHostRecord> record = Record(u"Ann", c.data);
    EXPECT_EQ(std::u16string(FormatSessionRow(*record).Text()), c.row);
    EXPECT_EQ(IsJoinableSession(*record), c.joinable);
  }
}

TEST_F(SessionPageTest, TheSelectionKeepsItsRowThroughARebuildAndMovesUpWhenTheListShrinks) {
  ShowSessionPage();
  ASSERT_NE(Sessions(), nullptr);
  auto rebuild = [](u32 count) {
    // A null record begins a new list; each record after it adds one row. The names use a single
    // digit, so count must not exceed 10.
    SessionListCallback(nullptr, kSessionList);
    for (u32 i = 0; i < count; ++i) {
      const std::u16string name = u"S" + std::u16string(1, char16_t(u'0' + i));
      SessionListCallback(Record(name.c_str(), Published(u"Map")).Get(), kSessionList);
    }
  };
  rebuild(4);
  EXPECT_EQ(Sessions()->GetCount(), 4);
  // The list box and the found sessions are filled together and must keep equal lengths, as a row
  // number is also used to pick the session to join.
  EXPECT_EQ(FoundSessionList().GetSize(), 4);
  EXPECT_EQ(Sessions()->GetCurSel(), 0) << "none selected: the first row";
  Sessions()->SetCurSel(2);
  rebuild(4);
  EXPECT_EQ(Sessions()->GetCurSel(), 2);
  // Row 2 no longer exists in a list of two, so the selection falls back to row 1.
  rebuild(2);
  EXPECT_EQ(Sessions()->GetCurSel(), 1) << "the last row";
  EXPECT_EQ(FoundSessionList().GetSize(), 2);
}

TEST_F(SessionPageTest, AStartedSessionCannotBeJoinedAndJoinGoesBackToTheProviderPage) {
  ShowSessionPage();
  SessionListCallback(nullptr, kSessionList);
  SessionListCallback(Record(u"Running", {0xFF}).Get(), kSessionList);
  Sessions()->SetCurSel(0);
  // The direct call shows the refusal itself, a result of 0; the Join command after it shows where
  // the page goes on such a refusal.
  EXPECT_EQ(JoinFoundSession(0), 0);
  Send(kDialogCommand, kSessionJoin);
  EXPECT_EQ(ScreenCode(), 0xFF04u);
  EXPECT_EQ(GetSetupStep(), u32(kSetupProviderPage));
}

TEST_F(SessionPageTest, BackReturnsToTheProviderPageAndThePasswordIsCleared) {
  PutFile("Levels\\Duel.mis", front_end_test::Text("mission"));  // else the provider page is locked
  ShowSessionPage();
  SetItemText(kSessionPassword, u"secret");
  // This reference keeps the control alive after its page is gone, so its text can still be read
  // at the end.
  CRefPtr<CControl> password(Item<CControl>(kSessionPassword));
  Send(kDialogCommand, 0xFF04);
  EXPECT_EQ(ScreenCode(), 0xFF04u);
  EXPECT_EQ(GetSetupStep(), u32(kSetupProviderPage));
  EXPECT_TRUE(password->GetTextChars().IsEmpty());
}

}  // namespace
}  // namespace setup_pages_test
