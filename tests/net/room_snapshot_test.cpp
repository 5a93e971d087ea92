// The room snapshot: written byte for byte as its field table says, and taken by a newcomer
// only from the host and only whole.
#include "net_setup/room_snapshot.h"

#include <gtest/gtest.h>

#include <vector>

#include "net/net_receive.h"
#include "net/net_session.h"
#include "support/room_message_bytes.h"

using testing_support::RoomSnapshotBytes;
using testing_support::RoomSnapshotFields;

namespace {

constexpr u32 kSnapHostId = 0x3003;
constexpr u32 kSnapJoinerId = 0x4004;

struct RoomSnapshot : ::testing::Test {
  void SetUp() override {
    net.netHostPlayerId = kSnapHostId;
    net.netPlayerTable[0] = {kSnapHostId, kNetPlayerPresent, {}};
    // The joiner sits in session slot 3 but in room slot 2, so mixing up the two numberings makes
    // the tests fail.
    net.netPlayerTable[3] = {kSnapJoinerId, kNetPlayerPresent, {}};
    net.netPlayerSlotMap.SetAt(kSnapHostId, 0);
    net.netPlayerSlotMap.SetAt(kSnapJoinerId, 3);
    table.raceRows = RaceRowCount(3);
  }
  // The host in slot 1, the joiner ready in slot 2 with race 5, a computer player in slot 6.
  static RoomSnapshotFields Fields() {
    RoomSnapshotFields f;
    // The bytes run on from different starts, 0xA0 and 0x10, so swapped or shifted ids cannot
    // compare equal.
    for (u8 i = 0; i < 16; ++i) f.gameType[i] = u8(0xA0 + i), f.map[i] = u8(0x10 + i);
    for (u8 k = 0; k < 6; ++k) f.options[k] = u8(k + 1);
    const u8 states[8] = {SLOT_OPEN, SLOT_HUMAN, SLOT_HUMAN, SLOT_CLOSED, SLOT_OPEN, SLOT_OPEN, SLOT_COMPUTER, SLOT_OPEN};
    // Slots start with 0xFFFFFFFF, which becomes -1, nobody, in the room table.
    for (int i = 0; i < 8; ++i) f.state[i] = states[i], f.player[i] = 0xFFFFFFFF;
    f.player[1] = kSnapHostId;
    f.player[2] = kSnapJoinerId;
    // Slot 3 is closed and slot 6 a computer's, so their numbers are not ids and have to cross
    // unchanged; only the players of human slots are translated.
    f.player[3] = 1;
    f.player[6] = 4;
    f.race[2] = 5;
    f.race[6] = 2;
    f.randomPositions = 1;
    // Bit 2 belongs to room slot 2, the joiner's.
    f.readyMask = 0b100;
    return f;
  }
  static void Fill(CRoomSlotTable& t, CRoomChoices& c) {
    const RoomSnapshotFields f = Fields();
    for (int i = 0; i < 8; ++i) t.roomSlots[i] = {f.state[i], i32(f.player[i]), f.race[i]};
    // The fields hold ids for the two humans, but the room table keeps session slots, so 0x3003 is
    // replaced by 0 and 0x4004 by 3. Writing a snapshot has to turn them back into ids through the
    // session, and taking one does the reverse.
    t.roomSlots[1].player = 0;
    t.roomSlots[2].player = 3;
    t.readyMask = f.readyMask;
    c.selectedGameType = CInt4::FromBytes(f.gameType);
    c.selectedMap = CInt4::FromBytes(f.map);
    for (int k = 0; k < 6; ++k) c.options[k] = f.options[k];
    c.randomPositions = 1;
  }

  CNetSession net{nullptr};
  CRoomSlotTable table;
  CRoomChoices choices;
};

TEST_F(RoomSnapshot, TheHostsRoomIsWrittenAsTheFieldTableSaysAndTakenBackWhole) {
  CRoomSlotTable host;
  CRoomChoices hostChoices;
  Fill(host, hostChoices);
  u8 out[kRoomSnapshotSize];
  WriteRoomSnapshot(host, hostChoices, net, out);
  const std::vector<u8> bytes(out, out + sizeof out);
  ASSERT_EQ(bytes, RoomSnapshotBytes(Fields()));

  // The sender 0 is the host's session slot. The snapshot goes into the fixture's untouched table,
  // so whatever matches afterwards came from the bytes.
  ASSERT_EQ(TakeRoomSnapshot(table, choices, net, 0, bytes.data(), u32(bytes.size())), CNetResult::kOk);
  for (u32 i = 0; i < kRoomSlotTotal; ++i) {
    EXPECT_EQ(table.roomSlots[i].state, host.roomSlots[i].state) << i;
    EXPECT_EQ(table.roomSlots[i].player, host.roomSlots[i].player) << i;
    EXPECT_EQ(table.roomSlots[i].race, host.roomSlots[i].race) << i;
  }
  EXPECT_EQ(table.readyMask, 0b100u);
  EXPECT_EQ(choices.selectedGameType, hostChoices.selectedGameType);
  EXPECT_EQ(choices.selectedMap, hostChoices.selectedMap);
  // The options were filled with k + 1, so the last one is 6.
  EXPECT_EQ(choices.options[5], 6);
  EXPECT_EQ(choices.randomPositions, 1u);
}

TEST_F(RoomSnapshot, HostileSnapshotsAreRefusedWholeWithTheirReasons) {
  RoomSnapshotFields unknown = Fields();
  unknown.player[2] = 0x5555;
  RoomSnapshotFields badState = Fields();
  // The bad state is in slot 4, after valid entries for slots 0 to 3. Filling the table while
  // reading would leave slot 1 human, so everything has to be checked before anything is stored.
  badState.state[4] = 7;
  RoomSnapshotFields badRace = Fields();
  // Race 200 is far past the 7 race rows, though the slot's state and player are valid.
  badRace.race[2] = 200;
  std::vector<u8> longer = RoomSnapshotBytes(Fields());
  longer.push_back(0);
  struct Case {
    const char* name;
    u32 sender;
    std::vector<u8> bytes;
    CNetResult reason;
  };
  const Case cases[] = {
      {"from a joiner", 3, RoomSnapshotBytes(Fields()), CNetResult::kNotFromHost},
      {"an unknown human", 0, RoomSnapshotBytes(unknown), CNetResult::kUnknownPlayer},
      {"state 7", 0, RoomSnapshotBytes(badState), CNetResult::kBadRange},
      {"race 200", 0, RoomSnapshotBytes(badRace), CNetResult::kBadRange},
      {"136 bytes", 0, longer, CNetResult::kBadSize},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TakeRoomSnapshot(table, choices, net, c.sender, c.bytes.data(), u32(c.bytes.size())), c.reason)
        << c.name;
    // Nothing has been taken into this table yet, so open slots and an empty map id mean that the
    // refused snapshot stored nothing.
    for (const CRoomSlot& slot : table.roomSlots) EXPECT_EQ(slot.state, SLOT_OPEN) << c.name;
    EXPECT_EQ(choices.selectedMap, CInt4{}) << c.name;
  }
  // Ready bits past the eight slots are dropped.
  RoomSnapshotFields wide = Fields();
  // Eight slots leave the low eight bits: 0xFF04 is cut to 0x04, the joiner's bit. The extra bits
  // do not cause a refusal, unlike a bad state or race.
  wide.readyMask = 0xFF04;
  const std::vector<u8> bytes = RoomSnapshotBytes(wide);
  ASSERT_EQ(TakeRoomSnapshot(table, choices, net, 0, bytes.data(), u32(bytes.size())), CNetResult::kOk);
  EXPECT_EQ(table.readyMask, 0b100u);
}

}  // namespace
