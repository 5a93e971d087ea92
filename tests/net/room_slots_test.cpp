// The room's slot table as the host's slot sets and ready messages move it, seen by a host and
// by a joiner with three players in the session; hostile slot sets and ready messages are
// refused with their reasons and leave the table as it was.
#include "net_setup/room_slot_handlers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/net_receive.h"
#include "net/net_session.h"
#include "support/room_message_bytes.h"

using testing_support::ReadyBytes;
using testing_support::SlotSetBytes;

namespace {

constexpr u32 kRoomHostId = 0x100;
constexpr u32 kRoomBobId = 0x200;
constexpr u32 kRoomCidId = 0x300;
// These are session slots, the indexes into netPlayerTable, and not slots of the room. Handlers
// take the sender as a session slot, and the room table stores a human as one.
constexpr u32 kRoomHostSlot = 0, kRoomBobSlot = 1, kRoomCidSlot = 2;

// Calls are kept in order as text, so a test can check which slots were redrawn, in what order,
// and that nothing was redrawn at all.
struct RecordedRoomView : IRoomView {
  void ShowSlot(u32 index) override { calls.push_back("show " + std::to_string(index)); }
  void DisableSlot(u32 index) override { calls.push_back("disable " + std::to_string(index)); }
  std::vector<std::string> calls;
};

// Compares what messages may move, slot by slot, together with the ready mask and the number of
// slots on offer. The count of race rows is left out, so a change to it would go unnoticed here.
bool SameRoomTable(const CRoomSlotTable& a, const CRoomSlotTable& b) {
  for (u32 i = 0; i < kRoomSlotTotal; ++i) {
    const CRoomSlot &x = a.roomSlots[i], &y = b.roomSlots[i];
    if (x.state != y.state || x.player != y.player || x.race != y.race) return false;
  }
  return a.readyMask == b.readyMask && a.roomSlotCount == b.roomSlotCount;
}

// Each test runs twice, with true for the host and false for a joiner. Most expectations are
// shared, because a set sent by the host has to move the table in the same way on both.
struct RoomSlots : ::testing::TestWithParam<bool> {
  void SetUp() override {
    net.netHostPlayerId = kRoomHostId;
    const u32 ids[] = {kRoomHostId, kRoomBobId, kRoomCidId};
    for (u32 s = 0; s < 3; ++s) {
      net.netPlayerTable[s] = {ids[s], kNetPlayerPresent | (s == 0 ? kNetPlayerHost : 0u), {}};
      net.netPlayerSlotMap.SetAt(ids[s], s);
    }
    // Three races give 7 rows, so race 6 is the last one accepted and 7 the first one refused.
    table.raceRows = RaceRowCount(3);
  }
  // SetUp leaves the local player unset, so a test has to call either this or Joiner before it
  // handles a message.
  void Host() {
    net.netLocalPlayerId = kRoomHostId;
    net.SetFlags(NET_HOSTING);
  }
  // The joiner is Bob, which leaves Cid as a third peer whose messages are neither the host's nor
  // the local player's.
  void Joiner() { net.netLocalPlayerId = kRoomBobId; }
  CRoomHandling SlotSet(u32 sender, const std::vector<u8>& bytes) {
    return HandleSlotSetMessage(table, view, net, sender, bytes.data(), u32(bytes.size()));
  }
  CRoomHandling Ready(u32 sender, const std::vector<u8>& bytes) {
    return HandleReadyMessage(table, view, net, sender, bytes.data(), u32(bytes.size()));
  }
  // The host's slot sets, as every peer (the host included) receives them.
  void FromHost(u8 slot, u8 race, u32 state, u32 player) {
    const CRoomHandling h = SlotSet(kRoomHostSlot, SlotSetBytes(slot, race, state, player));
    ASSERT_EQ(h.result, CNetResult::kOk);
    // What comes from the host is applied at once and not passed on, even on the host itself.
    ASSERT_FALSE(h.relay);
  }

  CNetSession net{nullptr};
  CRoomSlotTable table;
  RecordedRoomView view;
};

INSTANTIATE_TEST_SUITE_P(HostAndJoiner, RoomSlots, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Host" : "Joiner"; });

TEST_P(RoomSlots, AHumanTakingAnotherOpenSlotMovesThereWithItsReadyBit) {
  GetParam() ? Host() : Joiner();
  FromHost(0, 0, SLOT_HUMAN, kRoomHostId);
  FromHost(1, 2, SLOT_HUMAN, kRoomBobId);
  ASSERT_EQ(Ready(kRoomHostSlot, ReadyBytes(kRoomBobId, 8)).result, CNetResult::kOk);
  // Bob sits in room slot 1, so bit 1 is set. The value 8 in the message is not the bit; it counts
  // as ready because it is not zero.
  EXPECT_EQ(table.readyMask, 0b10u);
  view.calls.clear();

  // Bob is found in slot 1 by his id, slot 1 is opened, and his bit moves from 1 to 4: 0b10
  // becomes 0b10000.
  FromHost(4, 2, SLOT_HUMAN, kRoomBobId);
  EXPECT_EQ(table.roomSlots[1].state, SLOT_OPEN);
  EXPECT_EQ(table.roomSlots[1].player, -1);
  EXPECT_EQ(table.roomSlots[4].state, SLOT_HUMAN);
  EXPECT_EQ(table.roomSlots[4].player, i32(kRoomBobSlot));
  EXPECT_EQ(table.roomSlots[4].race, 2u);
  EXPECT_EQ(table.readyMask, 0b10000u);
  // The slot left behind is shown before the slot taken.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"show 1", "show 4"}));

  // The same slot set again changes nothing and shows nothing.
  view.calls.clear();
  FromHost(4, 2, SLOT_HUMAN, kRoomBobId);
  EXPECT_TRUE(view.calls.empty());
  // A not-ready human moving leaves no bit behind.
  ASSERT_EQ(Ready(kRoomHostSlot, ReadyBytes(kRoomBobId, 0)).result, CNetResult::kOk);
  FromHost(6, 2, SLOT_HUMAN, kRoomBobId);
  EXPECT_EQ(table.readyMask, 0u);
}

TEST_P(RoomSlots, SlotSetsFromTheHostOpenCloseAndGiveSlotsToComputerPlayers) {
  GetParam() ? Host() : Joiner();
  FromHost(2, 1, SLOT_HUMAN, kRoomCidId);
  // The value 1 makes a player ready just as 8 does. Cid's bit is 0b100 here and becomes 0b1 with
  // the move to slot 0.
  ASSERT_EQ(Ready(kRoomHostSlot, ReadyBytes(kRoomCidId, 1)).result, CNetResult::kOk);
  // The host's closed choice for a human's slot: the human first moves to the first open slot.
  FromHost(0, 1, SLOT_HUMAN, kRoomCidId);
  FromHost(2, 1, SLOT_CLOSED, 1);
  EXPECT_EQ(table.roomSlots[0].player, i32(kRoomCidSlot));
  EXPECT_EQ(table.roomSlots[2].state, SLOT_CLOSED);
  // Closing slot 2 leaves Cid's bit alone, since the human had already moved. Were the slot closed
  // first, there would be no human left in it to move.
  EXPECT_EQ(table.readyMask, 0b1u);
  // Its own row on a computer slot: the host opens the slot, then takes it with that race.
  FromHost(5, 3, SLOT_COMPUTER, 4);
  // For a computer slot the player field is kept as it came and not looked up among the session's
  // ids.
  EXPECT_EQ(table.roomSlots[5].player, 4);
  FromHost(5, 0, SLOT_OPEN, 0);
  FromHost(5, 3, SLOT_HUMAN, kRoomHostId);
  EXPECT_EQ(table.roomSlots[5].state, SLOT_HUMAN);
  EXPECT_EQ(table.roomSlots[5].player, i32(kRoomHostSlot));
  EXPECT_EQ(table.roomSlots[5].race, 3u);
  // A human put into a slot whose last human was ready starts out not ready.
  FromHost(0, 0, SLOT_COMPUTER, 3);
  FromHost(0, 0, SLOT_HUMAN, kRoomBobId);
  // Bit 0 was set for Cid. It must not survive the change of occupant, and Bob, who was never
  // ready, brings none along.
  EXPECT_EQ(table.readyMask, 0u);
}

TEST_P(RoomSlots, SlotsTheMapDoesNotOfferAreShownGreyed) {
  GetParam() ? Host() : Joiner();
  // Slots 0 to 2 are on offer. A set for slot 5 is still accepted, and the slot is greyed after it
  // is shown, so the order of the two calls counts.
  table.roomSlotCount = 3;
  FromHost(5, 0, SLOT_HUMAN, kRoomCidId);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"show 5", "disable 5"}));
}

TEST_P(RoomSlots, HostileSlotSetsAreRefusedWithTheirReasonsAndChangeNothing) {
  GetParam() ? Host() : Joiner();
  FromHost(1, 0, SLOT_HUMAN, kRoomBobId);
  // The copy is taken with Bob already seated, so a refused message that opened or emptied slot 1
  // would show.
  const CRoomSlotTable before = table;
  view.calls.clear();
  struct Case {
    const char* name;
    u32 sender;
    std::vector<u8> bytes;
    CNetResult reason;
  };
  // Each case breaks one rule and keeps the rest valid: index 9 names the known host, so only the
  // index can be at fault. Index 255 comes from Bob and is still kBadRange on a joiner, so ranges
  // are checked before the sender's right to ask. Sender 5 lies within the table but has no
  // player, sender 200 lies outside it, and both give the same reason.
  const Case cases[] = {
      {"slot index 8", kRoomHostSlot, SlotSetBytes(8, 0, SLOT_OPEN, 0), CNetResult::kBadRange},
      {"slot index 9", kRoomHostSlot, SlotSetBytes(9, 0, SLOT_HUMAN, kRoomHostId), CNetResult::kBadRange},
      {"slot index 255", kRoomBobSlot, SlotSetBytes(255, 0, SLOT_HUMAN, kRoomBobId), CNetResult::kBadRange},
      {"state 7", kRoomHostSlot, SlotSetBytes(1, 0, 7, 0), CNetResult::kBadRange},
      {"a race past the race rows", kRoomHostSlot, SlotSetBytes(1, 7, SLOT_HUMAN, kRoomBobId), CNetResult::kBadRange},
      {"an unknown player", kRoomHostSlot, SlotSetBytes(3, 0, SLOT_HUMAN, 0x999), CNetResult::kUnknownPlayer},
      {"the id 0", kRoomHostSlot, SlotSetBytes(3, 0, SLOT_HUMAN, 0), CNetResult::kUnknownPlayer},
      {"a sender without a slot", 5, SlotSetBytes(3, 0, SLOT_OPEN, 0), CNetResult::kUnknownSender},
      {"a sender slot past the table", 200, SlotSetBytes(3, 0, SLOT_OPEN, 0), CNetResult::kUnknownSender},
      {"thirteen bytes", kRoomHostSlot, std::vector<u8>(13, 0x10), CNetResult::kBadSize},
  };
  for (const Case& c : cases) {
    const CRoomHandling h = SlotSet(c.sender, c.bytes);
    EXPECT_EQ(h.result, c.reason) << c.name;
    EXPECT_FALSE(h.relay) << c.name;
  }
  EXPECT_TRUE(SameRoomTable(table, before));
  EXPECT_TRUE(view.calls.empty());
}

TEST_P(RoomSlots, AJoinersRequestIsPassedOnByTheHostOnlyWhenItPlacesTheJoinerItself) {
  const bool host = GetParam();
  host ? Host() : Joiner();
  FromHost(1, 0, SLOT_HUMAN, kRoomBobId);
  FromHost(2, 0, SLOT_HUMAN, kRoomCidId);
  const CRoomSlotTable before = table;
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    CNetResult atHost;
  };
  // The sender is Cid, in room slot 2. A request passes when it seats a human whose id is the
  // sender's own; the same slot with another race counts as such a request. Opening a slot or
  // seating a computer player is refused, as that is for the host alone.
  const Case cases[] = {
      {"its own move", SlotSetBytes(4, 0, SLOT_HUMAN, kRoomCidId), CNetResult::kOk},
      {"its own race", SlotSetBytes(2, 2, SLOT_HUMAN, kRoomCidId), CNetResult::kOk},
      {"another player's slot", SlotSetBytes(4, 0, SLOT_HUMAN, kRoomBobId), CNetResult::kNotOwnSlot},
      {"the host's slot", SlotSetBytes(0, 0, SLOT_HUMAN, kRoomHostId), CNetResult::kNotOwnSlot},
      {"opening a slot", SlotSetBytes(1, 0, SLOT_OPEN, 0), CNetResult::kNotOwnSlot},
      {"a computer player", SlotSetBytes(1, 0, SLOT_COMPUTER, 3), CNetResult::kNotOwnSlot},
  };
  for (const Case& c : cases) {
    const CRoomHandling h = SlotSet(kRoomCidSlot, c.bytes);
    // A joiner takes slot sets from the host alone.
    EXPECT_EQ(h.result, host ? c.atHost : CNetResult::kNotFromHost) << c.name;
    // A joiner never passes anything on, whatever the message says.
    EXPECT_EQ(h.relay, host && c.atHost == CNetResult::kOk) << c.name;
  }
  // Passing a request on is the host's whole answer: the table moves once it comes back.
  EXPECT_TRUE(SameRoomTable(table, before));
}

TEST_P(RoomSlots, ReadyMessagesMoveOnlyTheBitOfTheSlotTheirPlayerHolds) {
  const bool host = GetParam();
  host ? Host() : Joiner();
  FromHost(3, 0, SLOT_HUMAN, kRoomBobId);
  EXPECT_EQ(Ready(kRoomHostSlot, ReadyBytes(kRoomBobId, 8)).result, CNetResult::kOk);
  // Bob holds room slot 3, so bit 3 is set although his session slot is 1.
  EXPECT_EQ(table.readyMask, 0b1000u);
  // A player who holds no slot: nothing changes.
  EXPECT_EQ(Ready(kRoomHostSlot, ReadyBytes(kRoomCidId, 8)).result, CNetResult::kOk);
  // Cid is in the session without a room slot and is accepted without effect, whereas 0x999 is not
  // in the session at all and is refused.
  EXPECT_EQ(Ready(kRoomHostSlot, ReadyBytes(0x999, 8)).result, CNetResult::kUnknownPlayer);
  EXPECT_EQ(table.readyMask, 0b1000u);

  // A joiner's own ready state goes through the host; another's is forged.
  const CRoomHandling own = Ready(kRoomCidSlot, ReadyBytes(kRoomCidId, 8));
  // Cid still holds no room slot, yet the host accepts the message and passes it on: only the
  // match of sender and id is asked for here.
  EXPECT_EQ(own.result, host ? CNetResult::kOk : CNetResult::kNotFromHost);
  EXPECT_EQ(own.relay, host);
  // Cid names Bob with the value 0. Were it accepted, Bob's bit would be cleared, which the mask
  // check below would catch.
  const CRoomHandling forged = Ready(kRoomCidSlot, ReadyBytes(kRoomBobId, 0));
  EXPECT_EQ(forged.result, host ? CNetResult::kForgedSender : CNetResult::kNotFromHost);
  EXPECT_FALSE(forged.relay);
  EXPECT_EQ(Ready(kRoomHostSlot, std::vector<u8>(11, 0)).result, CNetResult::kBadSize);
  EXPECT_EQ(table.readyMask, 0b1000u);

  EXPECT_EQ(Ready(kRoomHostSlot, ReadyBytes(kRoomBobId, 0)).result, CNetResult::kOk);
  EXPECT_EQ(table.readyMask, 0u);
}

// The rows are the races themselves, one more for random from two races on, and one exclusion for
// each race from three on: 2 + 1 = 3, 3 + 1 + 3 = 7, 4 + 1 + 4 = 9. No race at all still gives one
// row.
TEST(RaceRows, OneRaceAloneTwoWithRandomMoreWithExclusions) {
  EXPECT_EQ(RaceRowCount(0), 1u);
  EXPECT_EQ(RaceRowCount(1), 1u);
  EXPECT_EQ(RaceRowCount(2), 3u);
  EXPECT_EQ(RaceRowCount(3), 7u);
  EXPECT_EQ(RaceRowCount(4), 9u);
}

}  // namespace
