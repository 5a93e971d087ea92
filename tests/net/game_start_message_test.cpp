// The game start message: the host's table written byte for byte as its field table says, a
// joiner taking it only from the host and only whole, and the start's own generator.
#include "net_setup/game_start_message.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/random.h"
#include "net/net_receive.h"
#include "net/net_session.h"
#include "net_setup/start_random.h"
#include "support/room_message_bytes.h"

using testing_support::GameStartBytes;
using testing_support::GameStartFields;

namespace {

constexpr u32 kStartHostId = 0x1001;
constexpr u32 kStartJoinerId = 0x2002;

struct GameStart : ::testing::Test {
  void SetUp() override {
    net.netHostPlayerId = kStartHostId;
    net.netLocalPlayerId = kStartJoinerId;
    net.netPlayerTable[0] = {kStartHostId, kNetPlayerPresent, {}};
    net.netPlayerTable[1] = {kStartJoinerId, kNetPlayerPresent, {}};
    net.netPlayerSlotMap.SetAt(kStartHostId, 0);
    net.netPlayerSlotMap.SetAt(kStartJoinerId, 1);
    table.raceRows = RaceRowCount(3);
  }
  // Host in slot 0, the joiner in slot 2 with race 1, computer player rows 3 and 4 in 4 and 5,
  // slot 7 closed.
  GameStartFields Fields() const {
    GameStartFields f;
    f.seed = 0xDEADBEEF;
    const u32 states[8] = {SLOT_HUMAN, SLOT_OPEN, SLOT_HUMAN, SLOT_OPEN, SLOT_COMPUTER, SLOT_COMPUTER, SLOT_OPEN, SLOT_CLOSED};
    const u32 players[8] = {kStartHostId, 0xFFFFFFFF, kStartJoinerId, 0xFFFFFFFF, 3, 4, 0xFFFFFFFF, 0xFFFFFFFF};
    const u32 races[8] = {0, 0, 1, 0, 5, 6, 0, 0};
    for (int i = 0; i < 8; ++i) f.state[i] = states[i], f.player[i] = players[i], f.race[i] = races[i];
    return f;
  }
  CRoomSlotTable HostTable() const {
    CRoomSlotTable t;
    const GameStartFields f = Fields();
    for (int i = 0; i < 8; ++i) {
      t.roomSlots[i].state = f.state[i];
      t.roomSlots[i].race = f.race[i];
      t.roomSlots[i].player = f.state[i] == SLOT_COMPUTER ? i32(f.player[i]) : -1;
    }
    t.roomSlots[0].player = 0;
    t.roomSlots[2].player = 1;
    return t;
  }

  CNetSession net{nullptr};
  CRoomSlotTable table;
};

TEST_F(GameStart, TheHostsTableIsWrittenAsTheFieldTableSays) {
  u8 out[kGameStartMessageSize];
  WriteGameStart(GameStartFromTable(HostTable(), 0xDEADBEEF, net), out);
  EXPECT_EQ(std::vector<u8>(out, out + sizeof out), GameStartBytes(Fields()));
}

TEST_F(GameStart, AJoinerTakesTheHostsStartWhole) {
  const std::vector<u8> bytes = GameStartBytes(Fields());
  u32 seed = 0;
  ASSERT_EQ(TakeGameStart(table, net, 0, bytes.data(), u32(bytes.size()), seed), CNetResult::kOk);
  EXPECT_EQ(seed, 0xDEADBEEFu);
  const CRoomSlotTable want = HostTable();
  for (u32 i = 0; i < kRoomSlotTotal; ++i) {
    EXPECT_EQ(table.roomSlots[i].state, want.roomSlots[i].state) << i;
    EXPECT_EQ(table.roomSlots[i].race, want.roomSlots[i].race) << i;
    if (want.roomSlots[i].state >= SLOT_COMPUTER) {
      EXPECT_EQ(table.roomSlots[i].player, want.roomSlots[i].player) << i;
    }
  }
}

TEST_F(GameStart, HostileStartsAreRefusedWholeWithTheirReasons) {
  struct Case {
    const char* name;
    u32 sender;
    std::vector<u8> bytes;
    CNetResult reason;
  };
  GameStartFields unknown = Fields();
  unknown.player[2] = 0x7777;
  GameStartFields badState = Fields();
  badState.state[6] = 7;
  GameStartFields badRace = Fields();
  badRace.race[5] = 7;
  std::vector<u8> shortStart = GameStartBytes(Fields());
  shortStart.pop_back();
  const Case cases[] = {
      {"from a joiner", 1, GameStartBytes(Fields()), CNetResult::kNotFromHost},
      {"from a slot without a player", 6, GameStartBytes(Fields()), CNetResult::kNotFromHost},
      {"an unknown human", 0, GameStartBytes(unknown), CNetResult::kUnknownPlayer},
      {"state 7", 0, GameStartBytes(badState), CNetResult::kBadRange},
      {"a race past the rows", 0, GameStartBytes(badRace), CNetResult::kBadRange},
      {"187 bytes", 0, shortStart, CNetResult::kBadSize},
  };
  for (const Case& c : cases) {
    u32 seed = 5;
    EXPECT_EQ(TakeGameStart(table, net, c.sender, c.bytes.data(), u32(c.bytes.size()), seed), c.reason) << c.name;
    EXPECT_EQ(seed, 5u) << c.name;
    for (const CRoomSlot& slot : table.roomSlots) EXPECT_EQ(slot.state, SLOT_OPEN) << c.name;
  }
}

TEST(StartRandomGenerator, SeededOneDrawsTheSameWhateverTheRuntimesRandDraws) {
  StartRandom().Seed(1);
  EXPECT_EQ(StartRandom().Draw(), 41u);
  (void)CrtRand();
  EXPECT_EQ(StartRandom().Draw(), 18467u);
  (void)CrtRand();
  (void)CrtRand();
  EXPECT_EQ(StartRandom().Draw(), 6334u);
}

}  // namespace
