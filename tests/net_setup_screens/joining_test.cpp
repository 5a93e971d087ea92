// Joining: a typed address through the connecting dialog to the joining room, a listed session,
// the wrong password and nobody at the address with their messages back on the session page,
// and Back in the connecting dialog. A second session of this process hosts on the loop
// transport.
#include "net_setup_screens/connecting_dialog.h"

#include "net/net_addresses.h"
#include "net/net_players.h"
#include "net_setup_screens/provider_page.h"
#include "net_setup_screens/session_callbacks.h"
#include "net_setup_screens/session_page.h"
#include "net_setup_screens/session_rows.h"
#include "setup_pages_fixture.h"

namespace setup_pages_test {
namespace {

constexpr u32 kHostPort = 2301;

class JoiningTest : public SetupPagesTest {
 protected:
  ~JoiningTest() override { host.Close(); }

  // The other peer's session, published as a room whose game has not started.
  void Host(const char16_t* password) {
    ASSERT_TRUE(host.Start(1, 0));
    ASSERT_EQ(SelectServiceProvider(0, host), platform::kPeerOk);
    ASSERT_TRUE(HostSession(u"Bob's game", u"Bob", password, kHostPort, host));
    const u8 published[] = {0, 'D', 0, 'u', 0, 'e', 0, 'l', 0, 0, 0};
    ASSERT_TRUE(SetSessionReservedData(published, sizeof published, host));
  }
  static void TypeAddress(const char16_t* address) {
    ShowProviderPage();
    Item<CListBox>(kProviderList)->SetCurSel(0);
    Send(kListMessageChosen, kProviderList, 0);
    SetItemText(kProviderAddress, address);
    Send(kDialogCommand, kProviderInitialize);
  }
  static bool ConnectingShown() {
    CDialog* page = CurrentSetupPage();
    return page != nullptr && page != Screen() && page == TopWindow();
  }
  bool StepBoth(u32 code, u32 milliseconds) {
    return StepUntil(
        [&] {
          NetworkFrameStep(host);
          return ScreenCode() == code;
        },
        milliseconds);
  }

  CNetSession host;
};

TEST_F(JoiningTest, ATypedAddressConnectsThroughTheConnectingDialogToTheJoiningRoom) {
  Host(u"");
  TypeAddress(u"127.0.0.1:2301");
  EXPECT_TRUE(ConnectingShown());
  EXPECT_EQ(GetSetupStep(), u32(kSetupToRoom));
  EXPECT_EQ(ScreenCode(), 0xFF04u) << "the page stays beneath the dialog";
  ASSERT_TRUE(StepBoth(0xFF07, 8000)) << "the joining room";
  EXPECT_TRUE(NetSession().HasFlags(NET_CONNECTED));
  EXPECT_FALSE(ConnectingShown());
}

TEST_F(JoiningTest, AListedSessionIsJoinedFromTheSessionPage) {
  Host(u"");
  ShowProviderPage();
  Item<CListBox>(kProviderList)->SetCurSel(0);
  Send(kDialogCommand, kProviderInitialize);
  ASSERT_EQ(ScreenCode(), 0xFF05u);
  ASSERT_TRUE(StepUntil(
      [&] {
        NetworkFrameStep(host);
        CListBox* rows = Item<CListBox>(kSessionList);
        return rows != nullptr && rows->GetCount() > 0 && FoundSessionList().GetSize() > 0 &&
               IsJoinableSession(*FoundSessionList()[0]);
      },
      8000));
  Item<CListBox>(kSessionList)->SetCurSel(0);
  EXPECT_EQ(Send(kDialogCommand, kSessionJoin), 0);
  EXPECT_TRUE(ConnectingShown());
  ASSERT_TRUE(StepBoth(0xFF07, 8000));
}

TEST_F(JoiningTest, AWrongPasswordShowsItsMessageOnTheSessionPage) {
  Host(u"right");
  TypeAddress(u"127.0.0.1:2301");  // a typed address sends the empty password
  ASSERT_TRUE(StepBoth(0xFF05, 8000));
  EXPECT_EQ(BoxText(), u"Wrong password");
  EXPECT_EQ(GetSetupStep(), u32(kSetupToSessionPage));
}

TEST_F(JoiningTest, NobodyAtTheAddressShowsThatTheConnectionFailedOnceTheEnumerationTimesOut) {
  const u32 start = platform::GetTickCountMs();
  TypeAddress(u"127.0.0.1:2399");
  ASSERT_TRUE(ConnectingShown());
  ASSERT_TRUE(StepUntil([] { return ScreenCode() == 0xFF05u; }, 12000));
  const u32 waited = platform::GetTickCountMs() - start;
  // Five enumerations 1.5 s apart, then the join's 4.5 s timeout after the last of them.
  EXPECT_GE(waited, 10500u);
  EXPECT_EQ(BoxText(), u"Connection failed");
}

TEST_F(JoiningTest, BackInTheConnectingDialogReturnsToTheSessionPage) {
  TypeAddress(u"127.0.0.1:2399");
  ASSERT_TRUE(ConnectingShown());
  CurrentSetupPage()->SendMessage(kDialogCommand, 2, 0);
  EXPECT_EQ(ScreenCode(), 0xFF05u);
  EXPECT_FALSE(ConnectingShown());
  EXPECT_EQ(GetSetupStep(), u32(kSetupToSessionPage));
  EXPECT_FALSE(NetSession().netHostAddress.has_value());
}

TEST_F(JoiningTest, AHostChangeBeforeTheGameGivesTheSessionUpForTheProviderPage) {
  ShowProviderPage();
  Item<CListBox>(kProviderList)->SetCurSel(0);
  Send(kDialogCommand, kProviderInitialize);
  SetupRoom().choices.selectedGameType = CInt4{};
  EXPECT_EQ(OnSessionHostChanged(0, nullptr), 0u) << "the frame step ends at once";
  EXPECT_EQ(ScreenCode(), 0xFF04u);
  EXPECT_EQ(GetSetupStep(), u32(kSetupProviderPage));
}

}  // namespace
}  // namespace setup_pages_test
