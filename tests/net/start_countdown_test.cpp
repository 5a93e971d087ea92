// The host's start countdown on the loop-back hub: refused while a joiner is not ready or the
// host is alone with computer players; otherwise six countdown messages 1.5 s apart on every
// peer and the start 100 ms after the last, about 7.6 s after Start; newcomers refused
// meanwhile; messages from a joiner, numbered out of range or to a peer that missed the first
// show nothing; closing the room ends it.
#include "net_setup/start_countdown.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/cpu_clock.h"
#include "net/net_game_messages.h"
#include "net/net_players.h"
#include "net/net_session.h"
#include "net_setup/game_room.h"
#include "net_setup/network_game_start.h"
#include "net_setup/room_game_type.h"
#include "net_setup/room_map.h"
#include "net_setup/setup_state.h"
#include "script/script_instance.h"
#include "support/published_session_data.h"
#include "support/room_choice_files.h"
#include "support/three_room_peers.h"

namespace {

u64 fakeClock = 0;
u64 FakeClock() { return fakeClock; }
u64 Ms(u32 ms) { return u64(GetCpuClock()) * ms; }

// Alpha of the fixture folder: four start points.
CInt4 AlphaMap() { return CInt4::FromBytes(fixture::MakeGuid(8).data()); }

struct StepView final : IRoomView {
  void ShowCountdownStep(u32 step) override { steps.push_back(step); }
  std::vector<u32> steps;
};

struct StartCountdownRoom : ::testing::Test, testing_support::ThreeRoomPeers {
  void SetUp() override {
    script_testing::EnsureScriptRuntime();
    archive.emplace(testing_support::RoomChoiceFiles(script_testing::Assemble("  .text\n  nop\nfunction_2:\n  ret $4\n")));
    SetRoomLevelReader(&testing_support::RoomFixtureLevelInfo);
    SetupState = 0;
    ASSERT_NO_FATAL_FAILURE(Connect(1));
    for (u32 i = 0; i < 3; ++i) {
      rooms[i].view = &views[i];
      rooms[i].choices.selectedMap = AlphaMap();
    }
    rooms[0].choices.selectedGameType = CInt4::FromBytes(fixture::MakeGuid(1).data());
    ASSERT_TRUE(LoadRoomGameType(rooms[0].choices));
    for (const CSlotSetMessage& m : {CSlotSetMessage{0, 0, SLOT_HUMAN, ann.netLocalPlayerId},
                                     CSlotSetMessage{1, 0, SLOT_HUMAN, bob.netLocalPlayerId}})
      ASSERT_TRUE(SendSlotSet(m, ann));
    Deliver();
    rooms[0].slots.roomSlotCount = 4;
    rooms[0].countdown.readClock = &FakeClock;
    fakeClock = 1000;
  }
  void TearDown() override {
    CloseRooms();
    DropRoomGameType(rooms[0].choices);
    SetRoomLevelReader(nullptr);
    SetupState = 0;
  }
  void BobReady() {
    ASSERT_TRUE(SendReady(true, bob));
    Deliver();
    rooms[0].slots.roomSlotCount = 4;
    ASSERT_EQ(rooms[0].slots.readyMask, 0b10u);
  }
  std::vector<u8> Step(u32 step) {
    std::vector<u8> bytes{0x10, 0, kRoomCountdown, 0, u8(step), 0, 0, 0};
    return bytes;
  }

  std::optional<script_testing::ScriptArchive> archive;
  StepView views[3];
};

TEST_F(StartCountdownRoom, StartDoesNothingWhileAJoinerIsNotReady) {
  EXPECT_FALSE(StartCountdown(rooms[0], ann));
  EXPECT_EQ(SetupState & kSetupCountdown, 0u);
  EXPECT_FALSE(ann.HasFlags(NET_JOINS_CLOSED));
}

TEST_F(StartCountdownRoom, StartDoesNothingForTheHostAloneWithComputerPlayers) {
  ASSERT_TRUE(SendSlotSet({1, 0, SLOT_OPEN, 0}, ann));
  Deliver();
  for (u8 slot = 1; slot < 7; ++slot) rooms[0].slots.roomSlots[slot] = {SLOT_COMPUTER, 3, 0};
  rooms[0].slots.roomSlotCount = 7;
  EXPECT_FALSE(CountdownAllowed(rooms[0], ann));
  EXPECT_FALSE(StartCountdown(rooms[0], ann));
}

// At the clock's own rate and at the faster ones tests run the front end at: the same six steps
// on every peer, each interval shortened by the scale.
struct CountdownAtScale : StartCountdownRoom, ::testing::WithParamInterface<u32> {
  void TearDown() override {
    SetCountdownClockScale(1);
    StartCountdownRoom::TearDown();
  }
};

TEST_P(CountdownAtScale, EveryPeerShowsSixStepsAndTheStartFollowsAboutSevenAndAHalfSecondsAfterStart) {
  const u32 scale = GetParam();
  SetCountdownClockScale(scale);
  ASSERT_NO_FATAL_FAILURE(BobReady());
  const u64 start = fakeClock;
  ASSERT_TRUE(StartCountdown(rooms[0], ann));
  EXPECT_TRUE(ann.HasFlags(NET_JOINS_CLOSED));
  // The first step goes at the next frame step; each later one 1.5 s after the one before.
  u64 startedAt = 0;
  for (u32 tenth = 0; tenth < 100 && !startedAt; ++tenth) {
    Deliver();
    if (rooms[0].startRequested) startedAt = fakeClock;
    fakeClock += Ms(100) / scale;
  }
  EXPECT_EQ(views[0].steps, (std::vector<u32>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(views[1].steps, (std::vector<u32>{1, 2, 3, 4, 5, 6}));
  ASSERT_NE(startedAt, 0u);
  EXPECT_EQ(startedAt - start, 5 * (Ms(1500) / scale) + Ms(100) / scale);
  EXPECT_FALSE(rooms[0].countdown.listed);
  // A newcomer is refused.
  CNetSession& dan = game.Add();
  ASSERT_TRUE(game.Join(dan, u"Dan"));
  game.StepUntil([&] { return false; }, 500);
  EXPECT_FALSE(dan.HasFlags(NET_CONNECTED));
}

INSTANTIATE_TEST_SUITE_P(ClockScales, CountdownAtScale, ::testing::Values(1u, 10u, 20u));

TEST_F(StartCountdownRoom, ClosingTheRoomEndsTheCountdown) {
  ASSERT_NO_FATAL_FAILURE(BobReady());
  ASSERT_TRUE(StartCountdown(rooms[0], ann));
  Deliver();
  ASSERT_EQ(views[1].steps, (std::vector<u32>{1}));
  CloseRoom(ann);
  EXPECT_FALSE(rooms[0].countdown.listed);
  for (int i = 0; i < 20; ++i) {
    fakeClock += Ms(1500);
    Deliver();
  }
  EXPECT_EQ(views[1].steps, (std::vector<u32>{1}));
  EXPECT_FALSE(rooms[0].startRequested);
}

TEST_F(StartCountdownRoom, StepsFromAJoinerOutOfRangeOrAfterAMissedFirstShowNothing) {
  const u32 host = u32(SlotOfPlayer(ann.netHostPlayerId, bob));
  const u32 joiner = u32(SlotOfPlayer(cid.netLocalPlayerId, bob));
  struct Case {
    const char* name;
    u32 sender;
    std::vector<u8> bytes;
    CNetResult result;
  };
  std::vector<u8> longer = Step(1);
  longer.push_back(0);
  const Case cases[] = {
      {"from a joiner", joiner, Step(1), CNetResult::kNotFromHost},
      {"step 0", host, Step(0), CNetResult::kBadRange},
      {"step 7", host, Step(7), CNetResult::kBadRange},
      {"9 bytes", host, longer, CNetResult::kBadSize},
      {"step 2 before step 1", host, Step(2), CNetResult::kOk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TakeCountdownStep(rooms[1], bob, c.sender, c.bytes.data(), u32(c.bytes.size())), c.result) << c.name;
    EXPECT_EQ(SetupState & kSetupCountdown, 0u) << c.name;
  }
  EXPECT_TRUE(views[1].steps.empty());
  const std::vector<u8> first = Step(1);
  EXPECT_EQ(TakeCountdownStep(rooms[1], bob, host, first.data(), 8), CNetResult::kOk);
  EXPECT_EQ(views[1].steps, (std::vector<u32>{1}));
}

// Answers every start without running a game; the game-type instance the setup hands over
// goes as the game would let it go.
struct StartedShell final : INetworkGameStart {
  i32 StartGameFromSetup(const CGameSetup& setup) override {
    delete setup.gameTypeInstance;
    return ++starts;
  }
  i32 starts = 0;
};

TEST_F(StartCountdownRoom, TheCountdownAndTheStartPublishTheListedTitleMarkedStartedEndingInItsZero) {
  // The title the list shows, markup included, not the level's own name.
  const std::u16string title = u"<0xFF0000FF>*<*> Alpha\u00e9";
  rooms[0].choices.maps.push_back({AlphaMap(), CWideString(title.c_str()), CWideString(), 0});
  ASSERT_NO_FATAL_FAILURE(BobReady());
  ASSERT_TRUE(StartCountdown(rooms[0], ann));
  EXPECT_EQ(testing_support::PublishedSessionData(ann), testing_support::SessionTitleBytes(0xFF, title));
  EXPECT_EQ(testing_support::PublishedSessionData(ann).size(), 2 * title.size() + 3);
  StopCountdown(rooms[0], ann);
  const u8 open[] = {0, 0, 0};
  ASSERT_TRUE(SetSessionReservedData(open, sizeof open, ann));
  StartedShell shell;
  INetworkGameStart* previous = networkGameStart.Install(&shell);
  EXPECT_EQ(StartNetworkGame(rooms[0], ann), 1) << "the first call arms the start";
  EXPECT_EQ(StartNetworkGame(rooms[0], ann), 1);
  networkGameStart.Install(previous);
  EXPECT_EQ(shell.starts, 1);
  EXPECT_EQ(testing_support::PublishedSessionData(ann), testing_support::SessionTitleBytes(0xFF, title));
  // A title longer than the session's data holds is cut, and still ends in its zero.
  PublishSessionTitle(kSessionOpenMark, CWideString(std::u16string(600, u'x').c_str()), ann);
  const std::u16string cut((platform::kPeerMaxReservedBytes - 3) / 2, u'x');
  EXPECT_EQ(testing_support::PublishedSessionData(ann), testing_support::SessionTitleBytes(0, cut));
}

}  // namespace
