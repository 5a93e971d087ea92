// The host's player choices and the moves out of slots a map does not offer, sent and then
// received back by the host as every peer receives them.
#include "net_setup/room_slot_requests.h"

#include <gtest/gtest.h>

#include "net/net_receive.h"
#include "net/net_session.h"
#include "net_setup/room_slot_handlers.h"

namespace {

constexpr u32 kChoiceHostId = 0x10;
constexpr u32 kChoiceAnnId = 0x20;
constexpr u32 kChoiceBenId = 0x30;

struct HostChoices : ::testing::Test {
  void SetUp() override {
    // The local player is the host itself, so these tests run wholly on the hosting side.
    net.netHostPlayerId = net.netLocalPlayerId = kChoiceHostId;
    net.SetFlags(NET_HOSTING);
    const u32 ids[] = {kChoiceHostId, kChoiceAnnId, kChoiceBenId};
    for (u32 s = 0; s < 3; ++s) {
      net.netPlayerTable[s] = {ids[s], kNetPlayerPresent, {}};
      // The table leads from session slot to id and this map from id to session slot, so both must
      // be filled alike. Messages carry ids while the room table keeps session slots: Ann's 0x20
      // is later expected as player 1.
      net.netPlayerSlotMap.SetAt(ids[s], s);
    }
    // RaceRowCount(3) is 7, so races 0 to 6 pass the range check of the slot sets.
    table.raceRows = RaceRowCount(3);
  }
  // What the host sends comes back to it from itself.
  void Receive(const CSlotSetList& list) {
    // The sets are applied in list order, which matters where a slot has to be opened or a human
    // moved before the slot is taken or closed.
    for (u32 i = 0; i < list.count; ++i) {
      u8 bytes[kSlotSetMessageSize];
      WriteSlotSet(list.messages[i], bytes);
      // The sender 0 is the host's session slot, not a room slot.
      ASSERT_EQ(HandleSlotSetMessage(table, view, net, 0, bytes, sizeof bytes).result, CNetResult::kOk);
    }
  }
  void Place(u32 slot, u32 race, u32 id) { Receive(One({u8(slot), u8(race), SLOT_HUMAN, id})); }
  static CSlotSetList One(const CSlotSetMessage& m) {
    CSlotSetList list;
    list.Add(m);
    return list;
  }
  const CRoomSlot& Slot(u32 i) const { return table.roomSlots[i]; }

  CNetSession net{nullptr};
  CRoomSlotTable table;
  IRoomView view;
};

TEST_F(HostChoices, ClosingAHumansSlotMovesTheHumanToTheFirstOpenSlotOrTakesItAway) {
  Place(0, 0, kChoiceHostId);
  Place(3, 2, kChoiceAnnId);
  // Slot 0 is the host's, so the first open slot is 1: Ann goes there with her race 2 and slot 3
  // closes behind her.
  Receive(HostChoiceSlotSets(table, 3, kChoiceClosed, net));
  EXPECT_EQ(Slot(3).state, SLOT_CLOSED);
  EXPECT_EQ(Slot(1).state, SLOT_HUMAN);
  EXPECT_EQ(Slot(1).player, 1);
  EXPECT_EQ(Slot(1).race, 2u);

  // No open slot left: the human holds none.
  for (u32 i = 2; i < kRoomSlotTotal; ++i) Receive(HostChoiceSlotSets(table, i, kChoiceClosed, net));
  // Slots 2 to 7 are closed by now and the host holds slot 0, so Ann in slot 1 has nowhere to go.
  Receive(HostChoiceSlotSets(table, 1, kChoiceClosed, net));
  EXPECT_EQ(Slot(1).state, SLOT_CLOSED);
  EXPECT_EQ(table.SlotOfHuman(1), -1);
}

TEST_F(HostChoices, TheHostsOwnRowOnAComputerSlotOpensItThenTakesItWithThatRace) {
  Place(0, 0, kChoiceHostId);
  Receive(HostChoiceSlotSets(table, 4, 5, net));
  EXPECT_EQ(Slot(4).state, SLOT_COMPUTER);
  EXPECT_EQ(Slot(4).player, 5);
  // A race other than 0 is set first, so that the race taken over below can be told from a
  // default.
  Receive(One({4, 3, SLOT_COMPUTER, 5}));

  // Both sets are worked out before either is applied, so race 3 is still read from the computer's
  // slot.
  const CSlotSetList sets = HostChoiceSlotSets(table, 4, kChoiceHost, net);
  ASSERT_EQ(sets.count, 2u);
  EXPECT_EQ(sets.messages[0].state, SLOT_OPEN);
  Receive(sets);
  EXPECT_EQ(Slot(4).state, SLOT_HUMAN);
  EXPECT_EQ(Slot(4).player, 0);
  EXPECT_EQ(Slot(4).race, 3u);
  // A human holds one slot at a time, so taking slot 4 gives up slot 0 without a message of its
  // own.
  EXPECT_EQ(Slot(0).state, SLOT_OPEN);
}

TEST_F(HostChoices, TheHostTakesAHumansSlotOnlyWhenTheHumanHasAnOpenSlotToGoTo) {
  Place(2, 1, kChoiceAnnId);
  Receive(HostChoiceSlotSets(table, 2, kChoiceHost, net));
  // The host was not placed before, so slot 0 was open and Ann could move there.
  EXPECT_EQ(Slot(2).player, 0);
  EXPECT_EQ(Slot(0).player, 1);
  for (u32 i = 1; i < kRoomSlotTotal; ++i)
    if (i != 2) Receive(HostChoiceSlotSets(table, i, kChoiceClosed, net));
  // Ann in slot 0 has no open slot left. Slot 2, which the host itself would leave, does not count
  // as one, and the whole request comes to nothing.
  EXPECT_EQ(HostChoiceSlotSets(table, 0, kChoiceHost, net).count, 0u);
  // Slot 8 is one past the last slot; a choice for it yields no message.
  EXPECT_EQ(HostChoiceSlotSets(table, 8, kChoiceOpen, net).count, 0u);
}

TEST_F(HostChoices, HumansInSlotsTheMapDoesNotOfferMoveIntoDistinctOpenSlotsWithinIt) {
  Place(0, 0, kChoiceHostId);
  Place(5, 1, kChoiceAnnId);
  Place(7, 2, kChoiceBenId);
  table.roomSlotCount = 3;
  // Both moves are planned before either is applied, so the planning has to remember slot 1 as
  // given to Ann, or Ben would be sent there too.
  Receive(MovesIntoOfferedSlots(table, net));
  EXPECT_EQ(Slot(1).player, 1);
  EXPECT_EQ(Slot(1).race, 1u);
  EXPECT_EQ(Slot(2).player, 2);
  EXPECT_EQ(Slot(2).race, 2u);
  EXPECT_EQ(Slot(5).state, SLOT_OPEN);
  EXPECT_EQ(Slot(7).state, SLOT_OPEN);

  // With no open slot among those the map offers, a human stays where it is.
  table.roomSlotCount = 2;
  // Slots 0 and 1 are now the ones on offer and both are held, so Ben stays in slot 2.
  EXPECT_EQ(MovesIntoOfferedSlots(table, net).count, 0u);
}

TEST_F(HostChoices, TheHostArrivesInTheFirstOpenSlotAndALeavingPlayersSlotOpensWithoutItsReadyBit) {
  // With slot 0 closed, the arrival has to look for an open slot instead of taking the first one.
  Receive(HostChoiceSlotSets(table, 0, kChoiceClosed, net));
  Receive(HostArrivalSlotSets(table, net));
  EXPECT_EQ(Slot(1).state, SLOT_HUMAN);
  EXPECT_EQ(Slot(1).player, 0);
  Place(4, 2, kChoiceAnnId);
  u8 ready[kReadyMessageSize];
  WriteReady({kChoiceAnnId, 8}, ready);
  ASSERT_EQ(HandleReadyMessage(table, view, net, 0, ready, sizeof ready).result, CNetResult::kOk);
  // The bit is that of room slot 4, not of Ann's session slot 1.
  ASSERT_EQ(table.readyMask, 1u << 4);

  // A joiner only drops the bit; the host opens the slot as well.
  CRoomSlotTable joiner = table;
  EXPECT_EQ(PlayerLeftSlotSets(joiner, 1, false).count, 0u);
  EXPECT_EQ(joiner.readyMask, 0u);
  const CSlotSetList left = PlayerLeftSlotSets(table, 1, true);
  ASSERT_EQ(left.count, 1u);
  // A slot opened for a player who left carries the id 0xFFFFFFFF, which stands for nobody.
  EXPECT_EQ(left.messages[0].player, 0xFFFFFFFFu);
  Receive(left);
  EXPECT_EQ(Slot(4).state, SLOT_OPEN);
  EXPECT_EQ(table.readyMask, 0u);
  // Once the set has come back the player holds no slot, so asking again yields nothing.
  EXPECT_EQ(PlayerLeftSlotSets(table, 1, true).count, 0u);
}

}  // namespace
