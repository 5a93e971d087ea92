// The joining room on screen, the host being the room model alone on a second session of this
// process: the name fields show the host, this player and the open slots, the host's chat shows
// literally, and the host leaving before the start gives the session up for the provider page.
#include "net/net_addresses.h"
#include "net/net_game_messages.h"
#include "net/net_players.h"
#include "net_setup/game_room.h"
#include "net_setup/settings_change.h"
#include "net_setup_screens/provider_page.h"
#include "net_setup_screens/room_screens.h"
#include "model_host_room.h"
#include "setup_pages_fixture.h"
#include "ui/button.h"

namespace setup_pages_test {
namespace {

constexpr u32 kJoinPort = 2304;

class JoinRoomTest : public JoiningBobsRoom<SetupPagesTest> {
 protected:
  JoinRoomTest() {
    store.CreatePlayerProfile(CWideString(u"Ann"));
    store.SelectPlayerProfile(CWideString(u"Ann"));
  }
  static std::u16string NameField(u32 slot) {
    CControl* field = Item<CControl>(i32(kRoomPlayerChoice + slot));
    return field != nullptr ? std::u16string(field->GetTextChars().Text()) : u"<none>";
  }
  CNetSession& host = bob.net;
  CGameRoom& hostRoom = bob.room;
};

TEST_F(JoinRoomTest, TheNameFieldsShowTheHostThisPlayerAndTheOpenSlots) {
  ASSERT_NO_FATAL_FAILURE(bob.Host(kJoinPort, false));
  JoinOnScreen(u"127.0.0.1:2304");
  ASSERT_TRUE(Step([] { return NameField(0) == u"Bob" && NameField(1) == u"Ann"; }))
      << testing::PrintToString(NameField(0)) << " " << testing::PrintToString(NameField(1));
  for (u32 slot = 2; slot < 8; ++slot) EXPECT_EQ(NameField(slot), u"Open") << slot;
  {
    CNetSessionLockHold hold(host);
    ASSERT_TRUE(SendChatText(-1, u"50%d %s", host));
  }
  ASSERT_TRUE(Step([] {
    CListBox* chat = Item<CListBox>(kRoomChatList);
    return chat != nullptr && chat->GetCount() > 0 && RowText(chat, chat->GetCount() - 1) == u"Bob : 50%d %s";
  }));
}

TEST_F(JoinRoomTest, RowsFollowTheSlotStatesTheReadyBitsAndTheSlotsTheMapOffers) {
  ASSERT_NO_FATAL_FAILURE(bob.Host(kJoinPort, false));
  JoinOnScreen(u"127.0.0.1:2304");
  ASSERT_TRUE(Step([] { return NameField(1) == u"Ann"; }));
  CGameRoom& room = SetupRoom();
  CNetSessionLockHold hold(NetSession());
  room.slots.roomSlots[2].state = SLOT_CLOSED;
  room.slots.readyMask = 1u << 1;
  room.slots.roomSlotCount = 3;  // a map of three start points
  for (u32 i = 0; i < 8; ++i) room.slots.Show(i, room.View());
  EXPECT_EQ(NameField(2), u"Closed");
  CButton* hostMark = Item<CButton>(kRoomReadyMark);
  CButton* ownMark = Item<CButton>(kRoomReadyMark + 1);
  ASSERT_NE(ownMark, nullptr);
  EXPECT_NE(ownMark->GetCheck(), 0) << "the ready bit of slot 1";
  EXPECT_FALSE(ownMark->controlState & kControlDisabled);
  EXPECT_TRUE(hostMark->controlState & kControlDisabled) << "the host is never asked to be ready";
  for (u32 slot = 0; slot < 8; ++slot) {
    CControl* field = Item<CControl>(i32(kRoomPlayerChoice + slot));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ((field->controlState & kControlDisabled) != 0, slot >= 3) << slot;
  }
  room.slots.readyMask = 0;
  room.slots.Show(1, room.View());
  EXPECT_EQ(ownMark->GetCheck(), 0);
}

// The host's change reaches the joining room: random positions ticked, a map this peer does
// not list shown as downloading, and the player's own Ready box unticked with every ready bit.
TEST_F(JoinRoomTest, TheHostsChangeShowsInTheJoiningRoomAndUnticksReady) {
  ASSERT_NO_FATAL_FAILURE(bob.Host(kJoinPort, false));
  JoinOnScreen(u"127.0.0.1:2304");
  ASSERT_TRUE(Step([] { return NameField(1) == u"Ann"; }));
  CButton* ready = Item<CButton>(kRoomReadyButton);
  CButton* random = Item<CButton>(kRoomRandomPositions);
  ASSERT_NE(ready, nullptr);
  ASSERT_NE(random, nullptr);
  ready->SetCheck(1);
  Send(kDialogCommand, kRoomReadyButton);
  ASSERT_TRUE(Step([&] { return hostRoom.slots.readyMask == (1u << 1); }));
  CSettingsChange change;
  change.bits = kChangeRandomPositions | kChangeMap;
  change.randomPositions = 1;
  change.map = CInt4{{0x5EED, 0, 0, 0}};
  {
    CNetSessionLockHold hold(host);
    ASSERT_TRUE(SendSettingsChange(change, host));
  }
  ASSERT_TRUE(Step([&] { return random->GetCheck() != 0; }));
  EXPECT_EQ(ready->GetCheck(), 0);
  EXPECT_EQ(SetupRoom().slots.readyMask, 0u);
  CControl* map = Item<CControl>(kRoomMapChoice);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(std::u16string(map->GetTextChars().Text()), u"Downloading file");
}

TEST_F(JoinRoomTest, TheHostLeavingBeforeTheStartEndsTheSessionForTheProviderPage) {
  ASSERT_NO_FATAL_FAILURE(bob.Host(kJoinPort, false));
  JoinOnScreen(u"127.0.0.1:2304");
  {
    CNetSessionLockHold hold(host);
    CloseRoom(host);
  }
  host.Close();
  ASSERT_TRUE(StepUntil([] { return ScreenCode() == 0xFF04u; }, 10000));
  EXPECT_EQ(GetSetupStep(), u32(kSetupProviderPage));
  EXPECT_FALSE(NetSession().HasFlags(NET_CONNECTED));
}

}  // namespace
}  // namespace setup_pages_test
