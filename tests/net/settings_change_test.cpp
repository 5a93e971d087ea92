// The host's settings change: its 65 bytes as the field table says; taken from the host alone,
// applied on every peer with everyone's ready state cleared; a host never selects a file its
// lists lack, and the two option values the room has no slot for reach nobody.
#include "net/setup/settings_change.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "net/net_game_messages.h"
#include "net/net_players.h"
#include "net/net_session.h"
#include "net/setup/room_game_type.h"
#include "support/room_choice_files.h"
#include "support/three_room_peers.h"

namespace {

CInt4 Guid(u32 first) { return CInt4{{first, 0x11, 0x22, 0x33}}; }

TEST(SettingsChangeBytes, AreWrittenAsTheFieldTableSaysAndReadBackOnlyWhole) {
  CSettingsChange change;
  change.bits = kOpeningChangeBits;
  change.gameType = Guid(0x04030201);
  change.map = Guid(0x0D0C0B0A);
  change.randomPositions = 1;
  for (u32 i = 0; i < kChangeOptionSlots; ++i) change.options[i] = 0x100 + i;
  u8 out[kSettingsChangeSize];
  WriteSettingsChange(change, out);
  EXPECT_EQ(out[0], 0x10);
  EXPECT_EQ(out[1], 0x00);
  EXPECT_EQ(out[2], 0x02);
  EXPECT_EQ(out[3], 0x00);
  EXPECT_EQ(out[4], 0x0F);
  EXPECT_EQ(out[6], 0x3F);
  EXPECT_EQ(out[7], 0x80);
  EXPECT_EQ(out[8], 0x01);   // the game type's first byte
  EXPECT_EQ(out[24], 0x0A);  // the map's
  EXPECT_EQ(out[40], 1);
  EXPECT_EQ(out[41], 0x00);
  EXPECT_EQ(out[42], 0x01);
  EXPECT_EQ(out[41 + 4 * 5], 0x05);

  CSettingsChange back;
  ASSERT_EQ(ReadSettingsChange(out, sizeof out, back), CNetResult::kOk);
  EXPECT_EQ(back.bits, change.bits);
  EXPECT_EQ(back.gameType, change.gameType);
  EXPECT_EQ(back.map, change.map);
  EXPECT_EQ(back.options[5], 0x105u);

  std::vector<u8> longer(out, out + sizeof out);
  longer.push_back(0);
  EXPECT_EQ(ReadSettingsChange(longer.data(), u32(longer.size()), back), CNetResult::kBadSize);
  EXPECT_EQ(ReadSettingsChange(out, sizeof out - 1, back), CNetResult::kBadSize);
  out[2] = 4;  // a snapshot's header word
  EXPECT_EQ(ReadSettingsChange(out, sizeof out, back), CNetResult::kBadSize);
}

struct SettingsChangeRoom : ::testing::Test, testing_support::ThreeRoomPeers {
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Connect(1));
    for (CGameRoom& room : rooms) {
      room.choices.maps.push_back({Guid(1), u"One", {}, 0});
      room.choices.maps.push_back({Guid(2), u"Two", {}, 0});
      room.slots.readyMask = 0b110;
    }
  }
  void TearDown() override { CloseRooms(); }
  static CSettingsChange Map(u32 first) {
    CSettingsChange change;
    change.bits = kChangeMap;
    change.map = Guid(first);
    return change;
  }
};

TEST_F(SettingsChangeRoom, TheHostsChangeReachesEveryPeerAndClearsEveryonesReadyState) {
  ASSERT_TRUE(SendSettingsChange(Map(2), ann));
  Deliver();
  for (const CGameRoom& room : rooms) {
    EXPECT_EQ(room.choices.selectedMap, Guid(2));
    EXPECT_EQ(room.slots.readyMask, 0u);
  }
}

TEST_F(SettingsChangeRoom, AJoinersChangeIsRefusedByEveryPeer) {
  u8 bytes[kSettingsChangeSize];
  WriteSettingsChange(Map(2), bytes);
  ASSERT_TRUE(SendGameMessage(bytes, sizeof bytes, 0, bob));
  Deliver();
  for (const CGameRoom& room : rooms) {
    EXPECT_EQ(room.choices.selectedMap, CInt4{});
    EXPECT_EQ(room.slots.readyMask, 0b110u);
  }
  // Directly, with the reason.
  EXPECT_EQ(ApplySettingsChange(rooms[2], cid, u32(SlotOfPlayer(bob.netLocalPlayerId, cid)), bytes, sizeof bytes), CNetResult::kNotFromHost);
  EXPECT_EQ(ApplySettingsChange(rooms[2], cid, 77, bytes, sizeof bytes), CNetResult::kNotFromHost);
}

TEST_F(SettingsChangeRoom, AMapTheHostLacksLeavesItWithNoneAndTheJoinersWithTheHostsId) {
  ASSERT_TRUE(SendSettingsChange(Map(2), ann));
  Deliver();
  CSettingsChange both = Map(9);
  both.bits |= kChangeRandomPositions;
  both.randomPositions = 1;
  ASSERT_TRUE(SendSettingsChange(both, ann));
  Deliver();
  EXPECT_EQ(rooms[0].choices.selectedMap, CInt4{});
  // The rest of the message is not applied on the host.
  EXPECT_EQ(rooms[0].choices.randomPositions, 0u);
  EXPECT_EQ(rooms[1].choices.selectedMap, Guid(9));
  EXPECT_EQ(rooms[1].choices.randomPositions, 1u);
}

TEST_F(SettingsChangeRoom, AGameTypeNobodyListsRunsNoScriptAnywhere) {
  CSettingsChange change;
  change.bits = kChangeGameType | kChangeOptions | (0x3Fu << kChangeOptionShift);
  change.gameType = Guid(5);
  for (u32 i = 0; i < kChangeOptionSlots; ++i) change.options[i] = 3;
  ASSERT_TRUE(SendSettingsChange(change, ann));
  Deliver();
  EXPECT_EQ(rooms[0].choices.selectedGameType, CInt4{});
  for (const CGameRoom& room : rooms) {
    EXPECT_EQ(room.choices.gameTypeInstance, nullptr);
    // Without a running game type no option is taken.
    for (u8 option : room.choices.options) EXPECT_EQ(option, 0);
  }
  EXPECT_EQ(rooms[2].choices.selectedGameType, Guid(5));
}

// The fixture's Skirmish runs where it is listed: on the host and on Bob, from the change and
// from the snapshot; Cid, who lacks it, runs nothing.
struct GameTypeChangeRoom : SettingsChangeRoom {
  void SetUp() override {
    script_testing::EnsureScriptRuntime();
    archive.emplace(testing_support::RoomChoiceFiles(script_testing::Assemble("  .text\n  nop\nfunction_2:\n  ret $4\n")));
    SettingsChangeRoom::SetUp();
    for (u32 i = 0; i < 2; ++i) rooms[i].choices.gameTypes.push_back({Skirmish(), u"Skirmish", u"Skirmish.ubx", 0});
  }
  void TearDown() override {
    SettingsChangeRoom::TearDown();
    for (CGameRoom& room : rooms) DropRoomGameType(room.choices);
  }
  static CInt4 Skirmish() { return CInt4::FromBytes(fixture::MakeGuid(1).data()); }
  std::optional<script_testing::ScriptArchive> archive;
};

TEST_F(GameTypeChangeRoom, AGameTypeRunsOnlyWhereItIsListed) {
  CSettingsChange change;
  change.bits = kChangeGameType;
  change.gameType = Skirmish();
  ASSERT_TRUE(SendSettingsChange(change, ann));
  Deliver();
  EXPECT_NE(rooms[0].choices.gameTypeInstance, nullptr);
  EXPECT_NE(rooms[1].choices.gameTypeInstance, nullptr);
  EXPECT_EQ(rooms[2].choices.gameTypeInstance, nullptr);
  EXPECT_EQ(rooms[2].choices.selectedGameType, Skirmish());
}

TEST_F(GameTypeChangeRoom, TheSnapshotRunsTheHostsGameTypeWhereItIsListed) {
  rooms[0].choices.selectedGameType = Skirmish();
  ASSERT_TRUE(SendRoomSnapshot(rooms[0], u32(SlotOfPlayer(bob.netLocalPlayerId, ann)), ann));
  ASSERT_TRUE(SendRoomSnapshot(rooms[0], u32(SlotOfPlayer(cid.netLocalPlayerId, ann)), ann));
  Deliver();
  EXPECT_NE(rooms[1].choices.gameTypeInstance, nullptr);
  EXPECT_EQ(rooms[2].choices.gameTypeInstance, nullptr);
}

}  // namespace
