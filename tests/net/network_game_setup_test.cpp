// The game setup three peers fill from their rooms at a start, on the loop-back end: the same
// slots, races, names and level everywhere from the same table and seed, the session players
// mapped to the same game players; a local player past the map's start points cannot start;
// the start waits for every joiner's ready state.
#include "net_setup/game_setup_fill.h"

#include <gtest/gtest.h>

#include <string>

#include "net/net_players.h"
#include "net/net_session.h"
#include "net_setup/computer_players.h"
#include "net_setup/game_room.h"
#include "net_setup/network_game_start.h"
#include "net_setup/start_random.h"
#include "net_setup/start_when_ready.h"
#include "support/three_room_peers.h"

namespace {

constexpr u32 kSeed = 0x5EED;

// Start points on entries 0, 1, 2, 4 and 6: room slot k plays on the k-th of them.
CLevelInfo FiveStartMap() {
  CLevelInfo map;
  for (u32 p : {0u, 1u, 2u, 4u, 6u}) map.players[p].flags = kEntryStartSet | ((p % 3 + 1) << kEntryRaceShift);
  return map;
}

struct ThreePeerSetups : ::testing::Test, testing_support::ThreeRoomPeers {
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Connect(RaceRowCount(3)));
    for (CGameRoom& room : rooms) room.choices.selectedMap.values[0] = 0xABCD;
    // Ann random, Bob any race but the second, a computer player of row 9 (no script: the
    // peers list none), Cid the second race; slot 3 closed.
    for (const CSlotSetMessage& m : {CSlotSetMessage{0, 0, SLOT_HUMAN, ann.netLocalPlayerId},
                                     CSlotSetMessage{1, 5, SLOT_HUMAN, bob.netLocalPlayerId},
                                     CSlotSetMessage{2, 0, SLOT_COMPUTER, 9}, CSlotSetMessage{3, 0, SLOT_CLOSED, 1},
                                     CSlotSetMessage{4, 2, SLOT_HUMAN, cid.netLocalPlayerId}})
      ASSERT_TRUE(SendSlotSet(m, ann));
    Deliver();
  }
  void TearDown() override { CloseRooms(); }
  i32 Fill(u32 peer, const CLevelInfo& map, const CPlayableRaces& races, CGameSetup& setup) {
    CStartRandom random;
    random.Seed(kSeed);
    return FillGameSetupFromMap(rooms[peer], *peers[peer], map, CGameTypeAnswers{0, 1, 0}, races, random, setup);
  }

};

TEST_F(ThreePeerSetups, EveryPeerFillsTheSameSetupAndGamePlayerMap) {
  struct RaceCase {
    const char* name;
    CPlayableRaces races;
  };
  const RaceCase cases[] = {{"three races", {{1, 2, 3}, 3}}, {"two races", {{1, 2}, 2}}};
  // The fill writes each drawn race back as the slot's choice: every case starts from the table.
  CRoomSlotTable tables[3];
  for (u32 i = 0; i < 3; ++i) tables[i] = rooms[i].slots;
  for (const RaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (u32 i = 0; i < 3; ++i) rooms[i].slots = tables[i];
    CGameSetup setups[3];
    for (u32 i = 0; i < 3; ++i) ASSERT_EQ(Fill(i, FiveStartMap(), c.races, setups[i]), 1) << "peer " << i;
    const CGameSetup& first = setups[0];
    for (u32 i = 1; i < 3; ++i)
      for (u32 k = 0; k < kRoomSlotTotal; ++k)
        EXPECT_EQ(rooms[i].slots.roomSlots[k].race, rooms[0].slots.roomSlots[k].race) << "drawn choice " << k;
    for (u32 i = 0; i < 3; ++i) {
      const CGameSetup& setup = setups[i];
      for (i32 p = 0; p < kGameSetupSlots; ++p) {
        EXPECT_EQ(setup.slotWords[p] & ~kSlotLocalFlag, first.slotWords[p] & ~kSlotLocalFlag) << i << " " << p;
        EXPECT_EQ(setup.slotValues[p], first.slotValues[p]);
        EXPECT_TRUE(setup.slotNames[p] == first.slotNames[p]) << i << " " << p;
        EXPECT_EQ(setup.slotScripts[p], nullptr);
      }
      EXPECT_EQ(setup.flags, first.flags);
      EXPECT_EQ(setup.flags & kSetupNetworkGame, kSetupNetworkGame);
      EXPECT_EQ(setup.levelId[0], 0xCD);
      EXPECT_EQ(setup.levelId[1], 0xAB);
      // Each peer's own human is its local player, on the entry of its room slot.
      const i32 own[3] = {0, 1, 6};
      for (i32 p = 0; p < kGameSetupSlots; ++p) EXPECT_EQ(setup.SlotIsLocal(p), p == own[i]) << i << " " << p;
      for (u32 who = 0; who < 3; ++who)
        EXPECT_EQ(GamePlayerOfPlayer(peers[who]->netLocalPlayerId, *peers[i]), own[who]) << i << " " << who;
    }
    // Humans numbered in slot order; the computer on entry 2; the closed room slot and the
    // entries without start points closed.
    EXPECT_EQ(first.SlotKind(0), 0u);
    EXPECT_EQ(first.SlotKind(1), 1u);
    EXPECT_EQ(first.SlotKind(6), 2u);
    EXPECT_EQ(first.SlotKind(2), kSlotKindComputer);
    for (i32 p : {3, 4, 5, 7, 8, 15}) EXPECT_EQ(first.SlotKind(p), kSlotKindClosed) << p;
    EXPECT_TRUE(first.slotNames[6] == CWideString(u"Cid"));
    // Bob's choice excludes the second race; Cid's picks it.
    EXPECT_NE(first.SlotRace(1), 2u);
    EXPECT_EQ(first.SlotRace(6), 2u);
    for (i32 p : {0, 1, 2, 6}) {
      bool playable = false;
      for (u32 k = 0; k < c.races.count; ++k) playable |= u32(c.races.races[k]) == first.SlotRace(p);
      EXPECT_TRUE(playable) << p;
    }
  }
}

TEST_F(ThreePeerSetups, TheLevelsOwnRacesWithoutChosenRacesAndOneRaceForAll) {
  CGameSetup levels;
  CStartRandom random;
  random.Seed(kSeed);
  ASSERT_EQ(FillGameSetupFromMap(rooms[0], ann, FiveStartMap(), {}, {{1, 2, 3}, 3}, random, levels), 1);
  EXPECT_EQ(levels.SlotRace(0), 1u);  // entry p fixes race p % 3 + 1
  EXPECT_EQ(levels.SlotRace(1), 2u);
  EXPECT_EQ(levels.SlotRace(6), 1u);
  CGameSetup single;
  ASSERT_EQ(Fill(0, FiveStartMap(), {{2}, 1}, single), 1);
  for (i32 p : {0, 1, 2, 6}) EXPECT_EQ(single.SlotRace(p), 2u) << p;
}

TEST_F(ThreePeerSetups, ALocalPlayerPastTheStartPointsCannotStart) {
  CLevelInfo twoStarts;
  twoStarts.players[0].flags = kEntryStartSet;
  twoStarts.players[5].flags = kEntryStartSet;
  CGameSetup setups[3];
  EXPECT_EQ(Fill(0, twoStarts, {{1, 2}, 2}, setups[0]), 1);
  EXPECT_EQ(Fill(1, twoStarts, {{1, 2}, 2}, setups[1]), 1);
  EXPECT_EQ(Fill(2, twoStarts, {{1, 2}, 2}, setups[2]), 0);  // Cid sits in room slot 4
  // Bob plays on entry 5; the rest of the room is left out.
  EXPECT_EQ(setups[0].SlotKind(5), 1u);
  for (i32 p = 1; p < 5; ++p) EXPECT_EQ(setups[0].SlotKind(p), kSlotKindClosed) << p;
}

TEST_F(ThreePeerSetups, TheStartWaitsForEveryJoinerToBeReady) {
  CStartWhenReadyTimer timer;
  timer.room = &rooms[0];
  timer.net = &ann;
  timer.humans = 3;
  EXPECT_EQ(timer.IsDue(), 0u);
  ASSERT_TRUE(SendReady(true, bob));
  Deliver();
  EXPECT_EQ(timer.IsDue(), 0u) << "Cid is not ready";
  ASSERT_TRUE(SendReady(true, cid));
  Deliver();
  EXPECT_EQ(timer.IsDue(), 1u);
  timer.humans = 4;
  EXPECT_EQ(timer.IsDue(), 0u) << "a fourth human is awaited";
  timer.humans = 3;
  EXPECT_EQ(timer.Fire(), 0u);
  EXPECT_TRUE(rooms[0].startRequested);
}

// Records what the shell is asked at a start; no game ever starts here.
class RecordedShell final : public INetworkGameStart {
 public:
  i32 StartGameFromSetup(const CGameSetup& setup) override {
    ++starts;
    return INetworkGameStart::StartGameFromSetup(setup);
  }
  void ReturnToFrontEnd() override { ++returns; }
  u32 starts = 0;
  u32 returns = 0;
};

// Cid's map cannot be read here, as a local player past its start points could not play:
// the first call only arms the start, the second gives up, closes Cid's session and sends Cid
// back to the front end without marking a game started.
TEST_F(ThreePeerSetups, AJoinerThatCannotFillItsSetupClosesTheSessionAndGoesBack) {
  struct EndedPage : IRoomView {
    void EndSetupPage(u32 code) override { ended = code; }
    u32 ended = 0;
  } view;
  rooms[2].view = &view;
  RecordedShell shell;
  INetworkGameStart* previous = networkGameStart.Install(&shell);
  rooms[2].startRequested = true;
  EXPECT_EQ(StartNetworkGame(rooms[2], cid), 1);
  EXPECT_EQ(rooms[2].deferredStart, 1);
  EXPECT_TRUE(cid.IsActive());
  EXPECT_EQ(StartNetworkGame(rooms[2], cid), 0);
  EXPECT_EQ(rooms[2].deferredStart, 0);
  EXPECT_FALSE(rooms[2].startRequested);
  EXPECT_FALSE(cid.IsActive());
  EXPECT_FALSE(cid.HasFlags(NET_GAME_RUNNING));
  EXPECT_EQ(shell.starts, 0u);
  EXPECT_EQ(shell.returns, 1u);
  EXPECT_EQ(view.ended, kProviderPageEnding);
  rooms[2].view = nullptr;
  networkGameStart.Install(previous);
}

TEST(ComputerPlayerGuids, AComputerSlotsRowNamesItsScriptOnlyWithinTheList) {
  CGameRoom room;
  CFileId first;
  first.bytes[0] = 7;
  room.computerPlayerGuids.Add(first);
  room.computerPlayerGuids.Add(CFileId{});
  CFileId id;
  EXPECT_FALSE(ComputerPlayerGuid(room, 2, id));
  ASSERT_TRUE(ComputerPlayerGuid(room, 3, id));
  EXPECT_EQ(id.bytes[0], 7);
  EXPECT_TRUE(ComputerPlayerGuid(room, 4, id));
  EXPECT_FALSE(ComputerPlayerGuid(room, 5, id));
  EXPECT_FALSE(ComputerPlayerGuid(room, -1, id));
}

}  // namespace
