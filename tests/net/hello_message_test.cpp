// The hello a joiner sends the host: its bytes as the field table gives them, the checks a
// hostile one meets before anything moves, and what the host does with a good one: the
// newcomer gets the room's snapshot and a slot, each offered file is asked of its first holder
// and, once that holder leaves, of the next.
#include "net_setup/hello_message.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "net/net_players.h"
#include "net/net_session.h"
#include "net_setup/game_room.h"
#include "net_setup/network_game_start.h"
#include "data_writers/le_bytes.h"
#include "support/room_message_bytes.h"
#include "support/three_room_peers.h"

namespace {

CFileId IdOf(u8 first) {
  CFileId id;
  for (u8 k = 0; k < 16; ++k) id.bytes[k] = u8(first + k);
  return id;
}

std::array<u8, 16> BytesOf(const CFileId& id) {
  std::array<u8, 16> out;
  for (u32 k = 0; k < 16; ++k) out[k] = id.bytes[k];
  return out;
}

TEST(HelloMessage, ItsBytesFollowTheFieldTableAndReadBack) {
  CFileIdArray ids;
  ids.Add(IdOf(1));
  ids.Add(IdOf(0x40));
  std::vector<u8> hello;
  ASSERT_TRUE(WriteHello(ids, hello));
  EXPECT_EQ(hello, testing_support::HelloBytes(testing_support::HelloListBytes({BytesOf(IdOf(1)), BytesOf(IdOf(0x40))})));
  CFileIdArray read;
  ASSERT_EQ(ReadHello(hello.data(), u32(hello.size()), read), CNetResult::kOk);
  ASSERT_EQ(read.GetSize(), 2);
  EXPECT_TRUE(read[1] == IdOf(0x40));

  CFileIdArray none;
  ASSERT_TRUE(WriteHello(none, hello));
  ASSERT_EQ(ReadHello(hello.data(), u32(hello.size()), read), CNetResult::kOk);
  EXPECT_TRUE(read.IsEmpty());
}

TEST(HelloMessage, AHostileHelloIsRefusedWithItsReasonAndChangesNothing) {
  using testing_support::HelloBytes;
  using testing_support::HelloListBytes;
  const std::vector<u8> good = HelloBytes(HelloListBytes({BytesOf(IdOf(1))}));
  std::vector<u8> pastTheEnd = good;
  pastTheEnd[4] = u8(pastTheEnd[4] + 1);
  std::vector<u8> shortOfTheEnd = good;
  shortOfTheEnd[4] = u8(shortOfTheEnd[4] - 1);
  std::vector<u8> wrongHeader = good;
  wrongHeader[2] = 9;
  std::vector<u8> garbage(16, 0);
  garbage[0] = 0x10;
  garbage[2] = 6;
  garbage[4] = 8;
  for (u8 b : {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}) garbage.push_back(b);
  // A million ids announced in a few bytes, two ids announced and one sent, and one id followed
  // by ten megabytes of zeros, which deflate to a few kilobytes.
  std::vector<u8> million;
  testing_support::PutU32(million, 1000000);
  testing_support::PutU32(million, 0);
  std::vector<u8> shortList = HelloListBytes({BytesOf(IdOf(1))});
  shortList[0] = 2;
  std::vector<u8> bomb = HelloListBytes({BytesOf(IdOf(1))});
  bomb.resize(bomb.size() + (10u << 20), 0);
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    CNetResult reason;
  };
  const Case cases[] = {
      {"shorter than its header", std::vector<u8>(good.begin(), good.begin() + 12), CNetResult::kBadSize},
      {"a wrong header", wrongHeader, CNetResult::kBadSize},
      {"L past the end", pastTheEnd, CNetResult::kBadSize},
      {"L short of the end", shortOfTheEnd, CNetResult::kBadSize},
      {"a list that does not inflate", garbage, CNetResult::kBadStream},
      {"a million ids announced", HelloBytes(million), CNetResult::kBadCount},
      {"fewer ids than announced", HelloBytes(shortList), CNetResult::kBadStream},
      {"an inflate bomb", HelloBytes(bomb), CNetResult::kStreamTooLong},
  };
  for (const Case& c : cases) {
    CFileIdArray read;
    read.Add(IdOf(0x77));
    EXPECT_EQ(ReadHello(c.bytes.data(), u32(c.bytes.size()), read), c.reason) << c.name;
    ASSERT_EQ(read.GetSize(), 1) << c.name;
    EXPECT_TRUE(read[0] == IdOf(0x77)) << c.name;
  }
  EXPECT_LT(HelloBytes(bomb).size(), 64u << 10);
}

// Each peer offers the files its test hands it.
class OfferedFiles final : public INetworkGameStart {
 public:
  void CollectLocalFileIds(CFileIdArray& out) override {
    for (const CFileId& id : next) out.Add(id);
  }
  std::vector<CFileId> next;
};

struct HelloRooms : ::testing::Test, testing_support::ThreeRoomPeers {
  void SetUp() override {
    previous = networkGameStart.Install(&files);
    ASSERT_NO_FATAL_FAILURE(Connect(1));
    rooms[0].choices.selectedMap.values[0] = 0x5151;
    ASSERT_TRUE(SendSlotSet({0, 0, SLOT_HUMAN, ann.netLocalPlayerId}, ann));
    Deliver();
  }
  void TearDown() override {
    CloseRooms();
    networkGameStart.Install(previous);
  }
  i32 Hello(CNetSession& peer, std::vector<CFileId> ids) {
    files.next = std::move(ids);
    const u32 index = &peer == &bob ? 1 : 2;
    const i32 sent = SendHello(rooms[index], peer);
    Deliver();
    return sent;
  }
  u32 AtHost(const CNetSession& peer) { return u32(SlotOfPlayer(peer.netLocalPlayerId, ann)); }
  // File requests reach a joiner's room, which holds none of the files and so answers none.
  u32 RequestsAt(CNetSession& peer) {
    return peer.RefusalCount(u32(SlotOfPlayer(ann.netLocalPlayerId, peer)), CNetResult::kNotExpected);
  }

  OfferedFiles files;
  INetworkGameStart* previous = nullptr;
};

TEST_F(HelloRooms, TheHostPlacesNewcomersAndAsksEachFileOfItsFirstHolder) {
  ASSERT_EQ(Hello(bob, {IdOf(1), IdOf(2)}), 1);
  ASSERT_EQ(Hello(cid, {IdOf(2), IdOf(3)}), 1);
  // Each newcomer had the snapshot and holds the first open slot on every peer.
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(rooms[i].slots.roomSlots[1].player, SlotOfPlayer(bob.netLocalPlayerId, *peers[i])) << i;
    EXPECT_EQ(rooms[i].slots.roomSlots[2].player, SlotOfPlayer(cid.netLocalPlayerId, *peers[i])) << i;
    EXPECT_EQ(rooms[i].choices.selectedMap.values[0], 0x5151u) << i;
  }
  const CFileOfferList& offers = rooms[0].fileOffers;
  ASSERT_EQ(offers.Count(), 3u);
  const CFileOffer* shared = offers.Find(IdOf(2));
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->holders, (1u << AtHost(bob)) | (1u << AtHost(cid)));
  EXPECT_EQ(shared->source, AtHost(bob));
  EXPECT_EQ(RequestsAt(bob), 2u);  // ids 1 and 2, the shared one once
  EXPECT_EQ(RequestsAt(cid), 1u);  // id 3

  // Bob leaves before sending: his own file is forgotten, the shared one is asked of Cid, and
  // the entry after the removed one is still looked at.
  rooms[0].fileOffers.RemovePlayer(AtHost(bob), ann);
  Deliver();
  EXPECT_EQ(offers.Count(), 2u);
  EXPECT_EQ(offers.Find(IdOf(1)), nullptr);
  ASSERT_NE(offers.Find(IdOf(2)), nullptr);
  EXPECT_EQ(offers.Find(IdOf(2))->source, AtHost(cid));
  EXPECT_EQ(offers.Find(IdOf(2))->holders, 1u << AtHost(cid));
  EXPECT_EQ(offers.Find(IdOf(3))->source, AtHost(cid));
  EXPECT_EQ(RequestsAt(cid), 2u);
  EXPECT_EQ(rooms[0].fileOffers.PushToPlayers(ann), 0u);
}

// Both hellos reach the host in one step, before its first placement has come back to it:
// the second newcomer must not be sent into the slot the first one is getting, nor get a
// snapshot without the first one.
TEST_F(HelloRooms, TwoNewcomersInOneStepGetTwoSlots) {
  files.next = {};
  ASSERT_EQ(SendHello(rooms[1], bob), 1);
  ASSERT_EQ(SendHello(rooms[2], cid), 1);
  Deliver();
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(rooms[i].slots.roomSlots[1].player, SlotOfPlayer(bob.netLocalPlayerId, *peers[i])) << i;
    EXPECT_EQ(rooms[i].slots.roomSlots[2].player, SlotOfPlayer(cid.netLocalPlayerId, *peers[i])) << i;
  }
}

TEST_F(HelloRooms, ALeavingPlayersSlotOpensEverywhereAndItsFilesAreForgotten) {
  ASSERT_EQ(Hello(bob, {IdOf(1)}), 1);
  ASSERT_EQ(Hello(cid, {IdOf(2)}), 1);
  ASSERT_TRUE(SendReady(true, bob));
  Deliver();
  ASSERT_EQ(rooms[2].slots.readyMask, 1u << 1);
  for (u32 i : {0u, 2u}) {
    peers[i]->callbacks.playerLeft = &RoomPlayerLeft;
    peers[i]->callbacks.playerLeftContext = &rooms[i];
  }
  CloseRoom(bob);
  bob.Close();
  ASSERT_TRUE(game.StepUntil([&] { return rooms[2].slots.roomSlots[1].state == SLOT_OPEN; }));
  for (u32 i : {0u, 2u}) {
    EXPECT_EQ(rooms[i].slots.readyMask, 0u) << i;
    EXPECT_EQ(rooms[i].slots.roomSlots[2].player, SlotOfPlayer(cid.netLocalPlayerId, *peers[i])) << i;
  }
  EXPECT_EQ(rooms[0].fileOffers.Count(), 1u);
  EXPECT_NE(rooms[0].fileOffers.Find(IdOf(2)), nullptr);
}

TEST_F(HelloRooms, AHelloOfTheWrongSizePlacesNobodyAndOffersNothing) {
  files.next = {IdOf(1)};
  CFileIdArray ids;
  ids.Add(IdOf(1));
  std::vector<u8> hello;
  ASSERT_TRUE(WriteHello(ids, hello));
  hello.push_back(0);
  ASSERT_TRUE(SendToHost(hello.data(), u32(hello.size()), bob));
  Deliver();
  EXPECT_EQ(ann.RefusalCount(AtHost(bob), CNetResult::kBadSize), 1u);
  EXPECT_EQ(rooms[0].slots.roomSlots[1].state, SLOT_OPEN);
  EXPECT_EQ(rooms[0].fileOffers.Count(), 0u);
  EXPECT_EQ(rooms[1].choices.selectedMap.values[0], 0u) << "no snapshot";
}

}  // namespace
