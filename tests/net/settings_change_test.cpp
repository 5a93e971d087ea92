// The host's settings change: its 65 bytes as the field table says; taken from the host alone,
// applied on every peer with everyone's ready state cleared; a host never selects a file its
// lists lack, and the two option values the room has no slot for reach nobody.
#include "net_setup/settings_change.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "net/net_game_messages.h"
#include "net/net_players.h"
#include "net/net_session.h"
#include "net_setup/room_game_type.h"
#include "script/script_instance.h"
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
// from the snapshot; Cid, who lacks it, runs nothing. Its option function 4 keeps the value it
// is told in word 4; functions 8 and 9, which no room slot stands for, mark words 2 and 3.
const char* const kOptionMarksScript = R"(
  .set instance_size, 20
  .text
  nop
function_2:
  ret $4
function_4:
  movl 4(%esp), %eax
  movl 8(%esp), %ecx
  movl %ecx, 16(%eax)
  ret $8
function_8:
  movl 4(%esp), %eax
  movl $8, 8(%eax)
  ret $8
function_9:
  movl 4(%esp), %eax
  movl $9, 12(%eax)
  ret $8
)";

struct GameTypeChangeRoom : SettingsChangeRoom {
  void SetUp() override {
    script_testing::EnsureScriptRuntime();
    archive.emplace(testing_support::RoomChoiceFiles(script_testing::Assemble(kOptionMarksScript)));
    SettingsChangeRoom::SetUp();
    for (u32 i = 0; i < 2; ++i) rooms[i].choices.gameTypes.push_back({Skirmish(), u"Skirmish", u"Skirmish.ubx", 0});
  }
  void TearDown() override {
    SettingsChangeRoom::TearDown();
    for (CGameRoom& room : rooms) DropRoomGameType(room.choices);
  }
  static CInt4 Skirmish() { return CInt4::FromBytes(fixture::MakeGuid(1).data()); }
  static u32 Word(const CGameRoom& room, u32 index) { return room.choices.gameTypeInstance->ReadDataWord(index); }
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

// Option values 4 and 5 have no slot in the room: carried or not, and whatever the bits past
// them say, no script hears of them and the room keeps what it had.
TEST_F(GameTypeChangeRoom, OptionsFourAndFiveAndTheBitsPastThemReachNoScript) {
  CSettingsChange select;
  select.bits = kChangeGameType;
  select.gameType = Skirmish();
  ASSERT_TRUE(SendSettingsChange(select, ann));
  Deliver();
  ASSERT_NE(rooms[1].choices.gameTypeInstance, nullptr);
  struct Case {
    const char* name;
    u32 bits;
    u32 word4;  // what function 4 was told last
  };
  const Case cases[] = {
      {"options 4 and 5", kChangeOptions | (0x30u << kChangeOptionShift), 0},
      {"every bit past the options", kChangeOptions | 0xFFF00000u, 0},
      {"option 0 beside them", kChangeOptions | (0x31u << kChangeOptionShift), 7},
  };
  for (const Case& c : cases) {
    CSettingsChange change;
    change.bits = c.bits;
    for (u32 i = 0; i < kChangeOptionSlots; ++i) change.options[i] = 7;
    ASSERT_TRUE(SendSettingsChange(change, ann));
    Deliver();
    for (u32 i = 0; i < 2; ++i) {
      const CGameRoom& room = rooms[i];
      ASSERT_NE(room.choices.gameTypeInstance, nullptr) << c.name;
      EXPECT_EQ(room.choices.selectedGameType, Skirmish()) << c.name << " " << i;
      EXPECT_EQ(Word(room, 4), c.word4) << c.name << " " << i;
      EXPECT_EQ(Word(room, 2), 0u) << c.name << " " << i;
      EXPECT_EQ(Word(room, 3), 0u) << c.name << " " << i;
      EXPECT_EQ(room.choices.options[4], 0) << c.name << " " << i;
      EXPECT_EQ(room.choices.options[5], 0) << c.name << " " << i;
    }
  }
}

TEST_F(GameTypeChangeRoom, TheSnapshotTellsTheFirstFourOptionsAndKeepsTheLastTwoAsValues) {
  rooms[0].choices.selectedGameType = Skirmish();
  for (u32 i = 0; i < kChangeOptionSlots; ++i) rooms[0].choices.options[i] = u8(3 + i);
  ASSERT_TRUE(SendRoomSnapshot(rooms[0], u32(SlotOfPlayer(bob.netLocalPlayerId, ann)), ann));
  Deliver();
  const CGameRoom& room = rooms[1];
  ASSERT_NE(room.choices.gameTypeInstance, nullptr);
  EXPECT_EQ(Word(room, 4), 3u);
  EXPECT_EQ(Word(room, 2), 0u) << "function 8 is never called";
  EXPECT_EQ(Word(room, 3), 0u) << "function 9 is never called";
  for (u32 i = 0; i < kChangeOptionSlots; ++i) EXPECT_EQ(room.choices.options[i], 3 + i) << i;
}

}  // namespace
