// Three peers' rooms on the loop-back end: requests go to the host, the host passes on only
// what a joiner asks for itself, and every peer's table ends up the same.
#include "net_setup/game_room.h"

#include <gtest/gtest.h>

#include "net/net_game_messages.h"
#include "net/net_players.h"
#include "net/net_session.h"
#include "net_setup/game_start_message.h"
#include "net_setup/room_snapshot.h"
#include "support/three_room_peers.h"

namespace {

struct ThreeRooms : ::testing::Test, testing_support::ThreeRoomPeers {
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Connect(RaceRowCount(3)));
    EXPECT_EQ(OpenRoom(rooms[0], ann), 0u);
  }
  void TearDown() override { CloseRooms(); }
  // The slot of the room that holds the peer's player, on each peer.
  void ExpectEverywhere(u32 roomSlot, const CNetSession& who, u32 race) {
    for (u32 i = 0; i < 3; ++i) {
      const CRoomSlot& slot = rooms[i].slots.roomSlots[roomSlot];
      EXPECT_EQ(slot.state, SLOT_HUMAN) << "peer " << i;
      EXPECT_EQ(slot.player, SlotOfPlayer(who.netLocalPlayerId, *peers[i])) << "peer " << i;
      EXPECT_EQ(slot.race, race) << "peer " << i;
    }
  }

};

TEST_F(ThreeRooms, RequestsGoThroughTheHostAndEveryTableFollowsIt) {
  ASSERT_TRUE(SendSlotSet({0, 0, SLOT_HUMAN, ann.netLocalPlayerId}, ann));
  ASSERT_TRUE(SendSlotSet({3, 2, SLOT_HUMAN, bob.netLocalPlayerId}, bob));
  ASSERT_TRUE(SendSlotSet({5, 1, SLOT_HUMAN, cid.netLocalPlayerId}, cid));
  Deliver();
  ExpectEverywhere(0, ann, 0);
  ExpectEverywhere(3, bob, 2);
  ExpectEverywhere(5, cid, 1);

  ASSERT_TRUE(SendReady(true, bob));
  Deliver();
  for (const CGameRoom& room : rooms) EXPECT_EQ(room.slots.readyMask, 1u << 3);

  // Cid asks for Bob's slot and sends Bob's ready state: the host refuses both, passes on
  // neither, and no table moves.
  const u32 cidAtHost = u32(SlotOfPlayer(cid.netLocalPlayerId, ann));
  ASSERT_TRUE(SendSlotSet({6, 0, SLOT_HUMAN, bob.netLocalPlayerId}, cid));
  u8 forged[kReadyMessageSize];
  WriteReady({bob.netLocalPlayerId, 0}, forged);
  ASSERT_TRUE(SendToHost(forged, sizeof forged, cid));
  Deliver();
  EXPECT_EQ(ann.RefusalCount(cidAtHost, CNetResult::kNotOwnSlot), 1u);
  EXPECT_EQ(ann.RefusalCount(cidAtHost, CNetResult::kForgedSender), 1u);
  ExpectEverywhere(3, bob, 2);
  for (const CGameRoom& room : rooms) {
    EXPECT_EQ(room.slots.roomSlots[6].state, SLOT_OPEN);
    EXPECT_EQ(room.slots.readyMask, 1u << 3);
  }

  // A slot set Cid sends Bob directly is no host's word.
  u8 direct[kSlotSetMessageSize];
  WriteSlotSet({7, 0, SLOT_HUMAN, cid.netLocalPlayerId}, direct);
  ASSERT_TRUE(SendGameMessage(direct, sizeof direct, bob.netLocalPlayerId, cid));
  Deliver();
  EXPECT_EQ(bob.RefusalCount(u32(SlotOfPlayer(cid.netLocalPlayerId, bob)), CNetResult::kNotFromHost), 1u);
  EXPECT_EQ(rooms[1].slots.roomSlots[7].state, SLOT_OPEN);
}

TEST_F(ThreeRooms, ASnapshotAndTheHostsStartGiveEveryPeerTheSameTableAndSeed) {
  ASSERT_TRUE(SendSlotSet({0, 0, SLOT_HUMAN, ann.netLocalPlayerId}, ann));
  ASSERT_TRUE(SendSlotSet({2, 1, SLOT_HUMAN, bob.netLocalPlayerId}, bob));
  ASSERT_TRUE(SendSlotSet({4, 0, SLOT_COMPUTER, 3}, ann));
  Deliver();
  // Cid missed all of it; the host's snapshot brings it up to date.
  for (CRoomSlot& slot : rooms[2].slots.roomSlots) slot = {};
  rooms[0].choices.selectedMap.values[0] = 0x1234;
  u8 snapshot[kRoomSnapshotSize];
  WriteRoomSnapshot(rooms[0].slots, rooms[0].choices, ann, snapshot);
  ASSERT_TRUE(SendGameMessage(snapshot, sizeof snapshot, cid.netLocalPlayerId, ann));
  Deliver();
  EXPECT_EQ(rooms[2].choices.selectedMap.values[0], 0x1234u);
  ExpectEverywhere(2, bob, 1);

  // A start from a joiner is refused; the host's reaches each other human.
  u8 start[kGameStartMessageSize];
  WriteGameStart(GameStartFromTable(rooms[0].slots, 0xC0FFEE, ann), start);
  ASSERT_TRUE(SendGameMessage(start, sizeof start, bob.netLocalPlayerId, cid));
  Deliver();
  EXPECT_FALSE(rooms[1].startRequested);
  EXPECT_EQ(bob.RefusalCount(u32(SlotOfPlayer(cid.netLocalPlayerId, bob)), CNetResult::kNotFromHost), 1u);
  for (CNetSession* joiner : {&bob, &cid}) ASSERT_TRUE(SendGameMessage(start, sizeof start, joiner->netLocalPlayerId, ann));
  Deliver();
  for (u32 i = 1; i < 3; ++i) {
    EXPECT_TRUE(rooms[i].startRequested) << i;
    EXPECT_EQ(rooms[i].gameStartSeed, 0xC0FFEEu) << i;
    EXPECT_EQ(rooms[i].slots.roomSlots[4].state, SLOT_COMPUTER) << i;
    EXPECT_EQ(rooms[i].slots.roomSlots[4].player, 3) << i;
  }
  ExpectEverywhere(0, ann, 0);
  ExpectEverywhere(2, bob, 1);
}

}  // namespace
