// The tick-rate sync's arithmetic and the waiting and pause texts of the network status line.
#include "net/tick_sync.h"

#include <gtest/gtest.h>

#include "core/memory_stream.h"
#include "core/translation.h"
#include "net/net_session.h"
#include "net/status_text.h"
#include "data_writers/lan_writer.h"
#include "support/lock_step_game.h"
#include "support/stream_buffers.h"

namespace {

using testing_support::NarrowText;
using testing_support::RecordingGame;
using testing_support::TestLogicClock;

// The rows fit a step of between 15 and 16 whose result is cut toward zero: 100 gives 84, 0 gives
// -15, and both 16 and 15 give 0. Rounding down instead would turn 15 into -1.
TEST(TickSync, TheSmoothingStepTruncatesInSinglePrecision) {
  const struct {
    i32 nudge;
    i32 smoothed;
  } cases[] = {{100, 84}, {10, -5}, {0, -15}, {-400, -415}, {16, 0}, {15, 0}};
  for (const auto& c : cases) EXPECT_EQ(SmoothNudge(c.nudge), c.smoothed) << c.nudge;
}

// A running game two passes into a step of five, with one step delivered and nothing waiting.
// Tests then move the clock, fill the ring or set flags to make the machine late or early.
struct SyncTest : ::testing::Test {
  void SetUp() override {
    net.logicClock = &clock;
    net.game = &game;
    net.lockStep.stepLength = 5;
    net.lockStep.maxStepsAhead = 3;
    net.lockStep.deliveredSteps = 1;
    net.SetFlags(NET_GAME_RUNNING);
    CreateDeliveryLog(net);
    clock.passes = 2;  // inside the step
  }
  // The translation table outlives a test, so the texts that WaitTextTest loads have to be dropped
  // here, or later tests would see them. clock and game are destroyed before net, hence the
  // cleared pointers.
  void TearDown() override {
    net.netSessionFlags = 0;
    net.logicClock = nullptr;
    net.game = nullptr;
    ClearTranslationTable();
  }
  // Puts one-byte marker packets straight into the delivery ring, past the sequence checks that
  // received messages go through.
  void Wait(std::initializer_list<u8> markers) {
    for (u8 m : markers) net.deliveryLog->ring.Push(MakeCommandPacket(1, &m, 1));
  }
  u64 nowMs = 0;
  // The session reads its milliseconds from nowMs, so a test sets the time instead of waiting for
  // it.
  CNetSession net{nullptr, [this] { return nowMs; }};
  TestLogicClock clock;
  RecordingGame game{net};
};

TEST_F(SyncTest, ThreeWaitingStepMarkersPutTheIntervalAtTheShortestOfTheBand) {
  // Five markers wait, but the paused 0xFD ones do not count toward being behind.
  Wait({0xFF, 0xFD, 0xFF, 0xFD, 0xFD});  // two plain markers: not behind yet
  SyncTickRate(net);
  EXPECT_GT(clock.interval, clock.nominal * 1000 / 1400);
  clock.interval = clock.nominal;
  // Only the sync state starts afresh. The ring keeps its five markers, so one more 0xFF makes the
  // third plain one and the interval drops to its shortest, nominal * 1000 / 1400.
  net.tickSync = CTickSyncState();
  Wait({0xFF});
  SyncTickRate(net);
  EXPECT_EQ(clock.interval, clock.nominal * 1000 / 1400);
  EXPECT_EQ(net.tickSync.nudge, -15);
}

TEST_F(SyncTest, AWaitingMachineSlowsDownAndTheNudgeStaysInItsBand) {
  clock.passes = 5;  // the step ran out
  SyncTickRate(net);
  // One call with the step used up adds 120 thousandths, so the interval grows by 12 percent.
  EXPECT_EQ(net.tickSync.nudge, 120);
  EXPECT_EQ(net.tickSync.calm, -10);
  EXPECT_EQ(clock.interval, clock.nominal + clock.nominal * 120 / 1000);
  // Six calls at 120 each would come to 720, but the nudge is held at 400.
  for (int i = 0; i < 5; ++i) SyncTickRate(net);
  EXPECT_EQ(net.tickSync.nudge, 400);
  // The host smooths once calm: -400 smoothed is -415, held at -400.
  clock.passes = 2;
  net.SetFlags(NET_HOSTING);
  net.tickSync.nudge = -400;
  net.tickSync.calm = 5;
  SyncTickRate(net);
  EXPECT_EQ(net.tickSync.nudge, -400);
  // Suspended by a host change, nothing moves.
  net.tickSync.suspended = 1;
  // Counting the adjustments shows more than comparing intervals would: setting the same interval
  // again would be noticed too.
  const u32 adjustments = clock.adjustments;
  SyncTickRate(net);
  EXPECT_EQ(clock.adjustments, adjustments);
}

// Adds the status texts and a second player to the sync fixture. The local player also holds the
// host's mark in the table, but a test that wants the hosting side sets NET_HOSTING itself.
struct WaitTextTest : SyncTest {
  void SetUp() override {
    SyncTest::SetUp();
    testing_support::OwnedBuffer buffer(testing_support::LanguageFile({
        {"translatePauseMode", u"Paused"},
        {"translateWaitingForInitialisation_i", u"Starting in %i s"},
        {"translateWaitingForPlayer_s_i", u"Waiting for <0x%08X>%s<*>: %i s"},
        {"translateWaitingForCommands", u"Waiting for the host"},
    }));
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    ASSERT_TRUE(LoadLanguageFile(stream));
    net.netLocalPlayerId = 0x100;
    net.netPlayerTable[0] = {0x100, kNetPlayerPresent | kNetPlayerLocal | kNetPlayerHost, {}};
    net.netPlayerTable[1] = {0x200, kNetPlayerPresent, {}};
    net.netPlayerSlotMap.SetAt(0x100, 0);
    net.netPlayerSlotMap.SetAt(0x200, 1);
    net.netGamePlayerMap.SetAt(0x100, 0);
    net.netGamePlayerMap.SetAt(0x200, 1);
    net.netPlayerActive[0] = net.netPlayerActive[1] = 1;
  }
  // Sets both clocks before updating: the milliseconds drive the seconds shown, and the passes
  // decide whether the step has run out.
  std::string Shown(u64 ms, u32 passes) {
    nowMs = ms;
    clock.passes = passes;
    UpdateWaitDisplay(net);
    return NarrowText(net.shownStatusText.Text());
  }
};

TEST_F(WaitTextTest, TheStartCountsDownFrom180AndEnds) {
  // With no step delivered yet the wait counts as the start. Whole seconds are taken off 180, so
  // 180,999 ms still shows 0 and the text goes only at 181,000.
  net.lockStep.deliveredSteps = 0;
  EXPECT_EQ(Shown(0, 5), "Starting in 180 s");
  EXPECT_EQ(Shown(61'000, 6), "Starting in 119 s");
  EXPECT_EQ(Shown(180'999, 7), "Starting in 0 s");
  EXPECT_EQ(Shown(181'000, 8), "");
  EXPECT_EQ(game.statusTexts.back(), "");
}

TEST_F(WaitTextTest, TheHostNamesTheAwaitedPlayerInItsColourAndCountsThirtyDown) {
  net.SetFlags(NET_HOSTING);
  net.lockStep.deliveredSteps = 4;
  EXPECT_EQ(Shown(1000, 3), "");  // the step still runs
  net.netMinAckedPlayer = 1;
  EXPECT_EQ(Shown(1000, 5), "Waiting for <0xFF111111>Player1<*>: 30 s");
  // 10.5 s have passed since the wait was first shown at 1000 ms. Ten whole seconds come off 30,
  // which leaves 20; at 45,000 ms the count is held at 0.
  EXPECT_EQ(Shown(11'500, 6), "Waiting for <0xFF111111>Player1<*>: 20 s");
  // While it waits only for itself, the last player named stays.
  net.netMinAckedPlayer = 0;
  EXPECT_EQ(Shown(45'000, 7), "Waiting for <0xFF111111>Player1<*>: 0 s");
  net.lockStep.paused = 1;
  EXPECT_EQ(Shown(46'000, 8), "Paused");
  // A new step is running at pass 9, which would hide a waiting text, yet the pause is still
  // shown.
  net.lockStep.stepStart = 8;
  EXPECT_EQ(Shown(46'100, 9), "Paused");
}

TEST_F(WaitTextTest, AClientWaitsSilentlyAMomentAfterItsStepRanOut) {
  net.lockStep.deliveredSteps = 4;
  // The step runs out at pass 10 + 5 = 15. Two passes later the client still shows nothing; five
  // passes later it does.
  net.lockStep.stepStart = 10;
  EXPECT_EQ(Shown(0, 17), "");
  EXPECT_EQ(Shown(0, 20), "Waiting for the host");
}

TEST(StatusText, ADirectiveWithoutItsKindOfArgumentIsShownAsItStands) {
  CWideString format;
  format.Assign(u"%s %i %d%% %x %s %n %5i");
  // The first %s finds a number, stays as text and does not use it up, so %i still gets 7 and %d
  // gets 255. %% becomes a single percent sign.
  const CWideString text = FormatStatusText(format, {CStatusArg::Number(7), CStatusArg::Number(255)});
  EXPECT_EQ(NarrowText(text.Text()), "%s 7 255% %x %s %n %5i");
}

}  // namespace
