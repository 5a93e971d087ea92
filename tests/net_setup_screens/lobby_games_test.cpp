// Games of the online lobby: hosting opens the host's room on the lobby port as a lobby game,
// twice in a row with the room reset each time; joining an address opens the connecting dialog
// and reaches a host of this process on 127.0.0.1; addresses no host can have, and a session
// module without TCP/IP, are refused; the dotted text of an address.
#include "net_setup_screens/lobby_games.h"

#include "frontend/player_profiles.h"
#include "net/net_addresses.h"
#include "net/net_players.h"
#include "setup_pages_fixture.h"

namespace setup_pages_test {
namespace {

constexpr u32 kLoopback = 0x0100007F;  // the bytes 127, 0, 0, 1

class LobbyGamesTest : public SetupPagesTest {
 protected:
  LobbyGamesTest() {
    store.CreatePlayerProfile(CWideString(u"Ann"));
    store.SelectPlayerProfile(CWideString(u"Ann"));
    PlayerProfile().onlineUserName = "AnnOnline";
  }
  ~LobbyGamesTest() override { other.Close(); }
  // The lobby window stands in for the main menu: a screen the lobby game's screen ends.
  static void ShowMenu() {
    frontEndState.store(0xFF01);
    ShowFrontEndScreen(0xFF01);
  }
  static bool ConnectingShown() {
    CDialog* page = CurrentSetupPage();
    return page != nullptr && page != Screen() && page == TopWindow();
  }
  CNetSession other;
};

TEST_F(LobbyGamesTest, HostingOpensTheHostsRoomOnTheLobbyPortAndResetsTheRoomEachTime) {
  for (int round = 0; round < 2; ++round) {
    ShowMenu();
    SetupRoom().choices.randomPositions = 1;
    SetupRoom().slots.roomSlots[5].state = SLOT_HUMAN;
    EXPECT_EQ(HostLobbyGame(), 1) << round;
    EXPECT_EQ(SetupState, kSetupLobbyGame | kSetupHostRoom) << round;
    EXPECT_TRUE(NetSession().HasFlags(NET_HOSTING));
    EXPECT_EQ(NetSession().netDeviceAddress.port, kLobbyGamePort);
    EXPECT_EQ(ScreenCode(), 0xFF06u) << "the host's room";
    EXPECT_EQ(SetupRoom().choices.randomPositions, 0u) << round;
    EXPECT_NE(SetupRoom().slots.roomSlots[5].state, u32(SLOT_HUMAN)) << round;
    CloseRoom(NetSession());
    SetupRoomView().ReleaseSlotControls();
    CloseNetSession();
  }
}

TEST_F(LobbyGamesTest, JoiningAnAddressFindsTheLobbyHostThroughTheConnectingDialog) {
  ASSERT_TRUE(other.Start(1, 0));
  ASSERT_EQ(SelectServiceProvider(0, other), platform::kPeerOk);
  ASSERT_TRUE(HostSession(kLobbySessionName, u"Bob", u"", kLobbyGamePort, other));
  ShowMenu();
  EXPECT_EQ(JoinLobbyGame(kLoopback), 1);
  EXPECT_EQ(SetupState, kSetupLobbyGame | kSetupJoinRoom);
  EXPECT_TRUE(ConnectingShown());
  ASSERT_TRUE(NetSession().netHostAddress.has_value());
  EXPECT_EQ(NetSession().netHostAddress->hostname, u"127.0.0.1");
  EXPECT_EQ(NetSession().netHostAddress->port, kLobbyGamePort);
  EXPECT_TRUE(StepUntil(
      [&] {
        NetworkFrameStep(other);
        return NetSession().HasFlags(NET_CONNECTED);
      },
      8000));
}

TEST_F(LobbyGamesTest, AddressesNoHostCanHaveAreRefused) {
  for (u32 address : {0u, 0xFFFFFFFFu, 0x010000E0u /* 224.0.0.1 */, 0xFAFFFFEFu /* 239.255.255.250 */}) {
    SetupState = 0;
    EXPECT_EQ(JoinLobbyGame(address), 0) << std::hex << address;
    EXPECT_FALSE(NetSession().netHostAddress.has_value()) << std::hex << address;
    EXPECT_EQ(CurrentSetupPage(), nullptr);
  }
}

TEST_F(LobbyGamesTest, WithoutTcpIpNeitherHostsNorJoins) {
  ASSERT_TRUE(StartNetSession(1, 0));
  const std::vector<platform::PeerServiceProviderInfo> kept = NetSession().netServiceProviders;
  for (platform::PeerServiceProviderInfo& provider : NetSession().netServiceProviders) {
    provider.guid = platform::PeerGuid{};
  }
  ShowMenu();
  EXPECT_EQ(HostLobbyGame(), 0);
  EXPECT_FALSE(NetSession().HasFlags(NET_HOSTING));
  EXPECT_EQ(ScreenCode(), 0xFF01u);
  EXPECT_EQ(JoinLobbyGame(kLoopback), 0);
  EXPECT_EQ(SetupState, kSetupLobbyGame | kSetupJoinRoom) << "only the state word changes";
  EXPECT_EQ(CurrentSetupPage(), nullptr);
  // The list is enumerated once and outlives the session: the next case finds TCP/IP again.
  NetSession().netServiceProviders = kept;
}

TEST(LobbyHostTextTest, LowestByteFirst) {
  EXPECT_EQ(LobbyHostText(0x0700A8C0), u"192.168.0.7");  // the bytes 192, 168, 0, 7
  EXPECT_EQ(LobbyHostText(kLoopback), u"127.0.0.1");
  EXPECT_EQ(LobbyHostText(0xFFFFFFFFu), u"255.255.255.255");
}

}  // namespace
}  // namespace setup_pages_test
