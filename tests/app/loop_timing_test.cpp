// The logic thread's schedule driven by a fake clock: catch-up outside and inside multiplayer,
// the zero deadline of frame capture, the multiplayer step window, and the rate arithmetic.
#include "app/loop_timing.h"

#include <gtest/gtest.h>

#include "app/game_session.h"
#include "net/net_session.h"
#include "support/lock_step_game.h"

#include <map>
#include <set>

namespace {

constexpr u64 kTicksPerMs = 1000;
constexpr u64 Ms(u64 ms) { return ms * kTicksPerMs; }

// A fake clock that each pass advances by its cost.
class FakeHost final : public CLogicPassHost {
 public:
  u64 now = 0;
  u64 passCost = 0;
  i32 mode = kGameModeCampaign;
  bool stop = false;
  bool run = true;
  i32 gameTicks = 0;
  i32 passes = 0;
  i32 stopAfterPasses = -1;  // the thread is told to stop during that pass

  u64 Now() override { return now; }
  i32 GameMode() override { return mode; }
  bool IsStopSignalled() override { return stop; }
  bool IsRunSignalled() override { return run; }
  CLoopTiming* timing = nullptr;
  void RunPass(i32 passMode) override {
    now += passCost;
    ++passes;
    if (IsGameTickAllowed(*timing, passMode)) ++gameTicks;
    if (passes == stopAfterPasses) stop = true;
  }
};

class LoopTimingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLoopTiming(timing, kTicksPerMs);
    ApplyFramePacing(timing, 160, 5);  // 200 ms catch-up deadline
    NetSession().lockStep.stepBase = 0;
    NetSession().lockStep.stepStart = 0;
    NetSession().lockStep.stepLength = 0;
    NetSession().lockStep.paused = 0;
    host.timing = &timing;
  }
  CLoopTiming timing;
  FakeHost host;
};

TEST_F(LoopTimingTest, InitialIntervalsFollowTheClockRate) {
  CLoopTiming fresh;
  ResetLoopTiming(fresh, kTicksPerMs);
  EXPECT_EQ(fresh.frameInterval.load(), Ms(50));
  EXPECT_EQ(fresh.catchUpDeadline.load(), Ms(500));
  EXPECT_EQ(fresh.tickInterval.load(), Ms(50));
  EXPECT_EQ(fresh.tickRate.load(), 20u);
}

struct CatchUpCase {
  const char* name;
  i32 mode;
  u64 lateness;  // how far the schedule is behind when the batch starts
  u64 passCost;
  u64 deadlineRate;  // minimum frame rate; 0 disables catch-up as frame capture does
  u32 expectedPasses;
};

void PrintTo(const CatchUpCase& c, std::ostream* os) { *os << c.name; }

class CatchUpTest : public LoopTimingTest, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(CatchUpTest, PassesInOneBatch) {
  const CatchUpCase& c = GetParam();
  if (c.deadlineRate == 0) {
    ApplyCatchUpDisabled(timing, true);
  } else {
    ApplyFramePacing(timing, 160, u32(c.deadlineRate));
  }
  host.mode = c.mode;
  host.passCost = c.passCost;
  host.now = Ms(1000);
  timing.frameStartTime = host.now;
  timing.nextTickTime = host.now - c.lateness;
  timing.restartTickTiming = 0;
  const CLogicBatch batch = RunLogicBatch(timing, host);
  EXPECT_EQ(batch.passes, c.expectedPasses);
  EXPECT_EQ(u32(host.passes), c.expectedPasses);
  EXPECT_EQ(timing.logicPassesDone.load(), c.expectedPasses);
  EXPECT_EQ(batch.frameStartSeen, Ms(1000));
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, CatchUpTest,
    ::testing::Values(
        // Outside multiplayer lateness is dropped: one cheap pass, then the batch ends.
        CatchUpCase{"SinglePlayerDropsLateness", kGameModeCampaign, Ms(1000), Ms(10), 5, 1},
        CatchUpCase{"EditorDropsLateness", kGameModeEditor, Ms(1000), Ms(10), 5, 1},
        // A pass longer than the interval is followed at once, until the frame is 200 ms old:
        // passes end at 1080, 1160, 1240 ms.
        CatchUpCase{"SlowPassesRunUntilDeadline", kGameModeSinglePlayer, 0, Ms(80), 5, 3},
        // Multiplayer keeps the debt: 10 ms passes run until the frame is older than 200 ms.
        CatchUpCase{"MultiplayerCatchesUpToDeadline", kGameModeMultiplayer, Ms(1000), Ms(10), 5,
                    21},
        // A small debt is paid off before the deadline: 100 ms behind, 10 ms passes, caught up
        // after the third pass (next due at 1050 ms, now 1030 ms).
        CatchUpCase{"MultiplayerPaysSmallDebt", kGameModeMultiplayer, Ms(100), Ms(10), 5, 3},
        // One second in multiplayer (minimum rate 1): 10 ms passes for 1 s of debt finish at
        // the 25th pass (next 1250 ms, now 1250 ms).
        CatchUpCase{"MultiplayerOneSecondDeadline", kGameModeMultiplayer, Ms(1000), Ms(10), 1, 25},
        // Frame capture: one pass per batch, however late.
        CatchUpCase{"ZeroDeadlineOnePass", kGameModeMultiplayer, Ms(5000), Ms(10), 0, 1},
        CatchUpCase{"ZeroDeadlineSlowPass", kGameModeCampaign, 0, Ms(80), 0, 1}),
    [](const ::testing::TestParamInfo<CatchUpCase>& info) { return info.param.name; });

TEST_F(LoopTimingTest, RestartFlagDropsMultiplayerDebtOnce) {
  host.mode = kGameModeMultiplayer;
  host.passCost = Ms(10);
  host.now = Ms(1000);
  timing.frameStartTime = host.now;
  timing.nextTickTime = 0;
  timing.restartTickTiming = 1;
  EXPECT_EQ(RunLogicBatch(timing, host).passes, 1u);
  EXPECT_EQ(timing.restartTickTiming.load(), 0u);
  EXPECT_EQ(timing.nextTickTime.load(), Ms(1050));
  EXPECT_EQ(LogicRemainingMs(timing, host.now), 40);
}

// The logic thread waits whole real milliseconds: a part of one is waited as one (never a
// yield that runs the pass early), a due or late pass not at all, and a faster clock less.
TEST_F(LoopTimingTest, TheWaitForTheNextPassIsRoundedUpToWholeMilliseconds) {
  timing.nextTickTime = Ms(100);
  const struct {
    u64 now;
    u32 scale;
    i64 waitMs;
  } cases[] = {
      {Ms(60), 1, 40}, {Ms(100) - 1, 1, 1}, {Ms(100), 1, 0}, {Ms(150), 1, 0}, {Ms(60), 10, 4}, {Ms(99), 10, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LogicWaitMs(timing, c.now, c.scale), c.waitMs) << c.now << " at scale " << c.scale;
  }
}

TEST_F(LoopTimingTest, StopAndPauseEndALateBatch) {
  host.mode = kGameModeMultiplayer;
  host.passCost = Ms(10);
  host.now = Ms(1000);
  timing.frameStartTime = host.now;
  timing.nextTickTime = 0;
  host.stopAfterPasses = 2;
  EXPECT_EQ(RunLogicBatch(timing, host).passes, 2u);

  host.stop = false;
  host.run = false;
  host.passes = 0;
  host.stopAfterPasses = -1;
  EXPECT_EQ(RunLogicBatch(timing, host).passes, 1u);
}

TEST_F(LoopTimingTest, MultiplayerTicksOnlyInsideTheStepAndNotPaused) {
  host.mode = kGameModeMultiplayer;
  host.passCost = Ms(10);
  host.now = Ms(1000);
  timing.frameStartTime = host.now;
  timing.nextTickTime = 0;
  timing.logicPassesDone = 10;
  NetSession().lockStep.stepStart = 8;
  NetSession().lockStep.stepLength = 5;  // passes 10, 11 and 12 may tick
  const CLogicBatch batch = RunLogicBatch(timing, host);
  EXPECT_EQ(batch.passes, 21u);
  EXPECT_EQ(host.gameTicks, 3);
  EXPECT_EQ(timing.logicPassesDone.load(), 31u);

  NetSession().lockStep.stepStart = 31;
  NetSession().lockStep.paused = 1;
  host.gameTicks = 0;
  timing.nextTickTime = 0;
  timing.frameStartTime = host.now;
  RunLogicBatch(timing, host);
  EXPECT_EQ(host.gameTicks, 0);
}

TEST_F(LoopTimingTest, TickRateArithmetic) {
  NetSession().lockStep.stepBase = 4;
  ApplyTickRate(timing, 40, false, kGameModeCampaign);
  EXPECT_EQ(timing.tickRate.load(), 40u);
  EXPECT_EQ(timing.userTickRate.load(), 40u);
  EXPECT_EQ(timing.tickInterval.load(), Ms(25));
  EXPECT_EQ(timing.restartTickTiming.load(), 1u);
  EXPECT_EQ(NetSession().lockStep.stepLength.load(), 8u);  // 40 x 0.05 x 4

  ApplyTickRate(timing, 25, false, kGameModeMultiplayer);
  EXPECT_EQ(timing.tickRate.load(), 25u);
  EXPECT_EQ(timing.userTickRate.load(), 40u);
  ApplyTickRate(timing, 30, true, kGameModeCampaign);
  EXPECT_EQ(timing.userTickRate.load(), 40u);

  ApplyTickRate(timing, 0, false, kGameModeCampaign);
  EXPECT_EQ(timing.tickRate.load(), 30u);
  EXPECT_EQ(timing.tickInterval.load(), Ms(1000) / 30);
}

TEST_F(LoopTimingTest, LargeClockRatesDoNotWrap) {
  ResetLoopTiming(timing, 6'000'000);  // a 6 GHz counter: 6e9 per second exceeds 32 bits
  ApplyTickRate(timing, 20, false, kGameModeCampaign);
  EXPECT_EQ(timing.tickInterval.load(), 300'000'000u);
}

TEST_F(LoopTimingTest, FramePacingRefusesZero) {
  ApplyFramePacing(timing, 100, 1);
  EXPECT_EQ(timing.frameInterval.load(), Ms(10));
  EXPECT_EQ(timing.catchUpDeadline.load(), Ms(1000));
  ApplyFramePacing(timing, 0, 0);
  EXPECT_EQ(timing.maxFrameRate.load(), 100u);
  EXPECT_EQ(timing.catchUpDeadline.load(), Ms(1000));
  ApplyCatchUpDisabled(timing, true);
  EXPECT_EQ(timing.catchUpDeadline.load(), 0u);
  ApplyCatchUpDisabled(timing, false);
  EXPECT_EQ(timing.catchUpDeadline.load(), Ms(1000));
}

TEST_F(LoopTimingTest, TickIntervalNudgeStaysInItsBand) {
  ApplyTickRate(timing, 20, false, kGameModeCampaign);  // 50 ms
  EXPECT_EQ(ApplyTickIntervalAdjustment(timing, 100, 400), Ms(55));
  // 1e9 / (1400 x 20) = 35714 ticks; 1e9 / (600 x 20) = 83333 ticks.
  EXPECT_EQ(ApplyTickIntervalAdjustment(timing, -400, 400), 35714u);
  EXPECT_EQ(ApplyTickIntervalAdjustment(timing, -400, 400), 35714u);
  for (int i = 0; i < 5; ++i) ApplyTickIntervalAdjustment(timing, 400, 400);
  EXPECT_EQ(timing.tickInterval.load(), 83333u);
}

TEST_F(LoopTimingTest, FrameSleepAfterALongFrameIsNotPositive) {
  ResetLoopTiming(timing, 1'000'000);  // nanosecond clock: 32-bit differences wrap at 4.3 s
  ApplyFramePacing(timing, 160, 5);
  timing.frameStartTime = 10'000'000'000ull;
  EXPECT_EQ(FrameSleepMs(timing, timing.frameStartTime + 2'000'000), 4);
  EXPECT_LE(FrameSleepMs(timing, timing.frameStartTime + 3'000'000'000ull), 0);
}

TEST_F(LoopTimingTest, UiStepAdvancesAfterFiftyMilliseconds) {
  u64 last = 0;
  EXPECT_TRUE(AdvanceUiStep(timing, Ms(51), &last));
  EXPECT_FALSE(AdvanceUiStep(timing, Ms(101), &last));
  EXPECT_TRUE(AdvanceUiStep(timing, Ms(102), &last));
  EXPECT_EQ(timing.uiStepCounter.load(), 2u);
}

}  // namespace

namespace lock_step_gate {

using testing_support::LockStepGame;

// Ann's logic clock is the batch's own pass counter.
class BatchClock final : public ILockStepClock {
 public:
  explicit BatchClock(const CLoopTiming& timing) : timing_(timing) {}
  u32 LogicClock() override { return timing_.logicPassesDone.load(); }

 private:
  const CLoopTiming& timing_;
};

class SessionPassHost final : public CLogicPassHost {
 public:
  SessionPassHost(CLoopTiming& timing, CNetSession& net) : timing_(timing), net_(net) {}
  u64 Now() override { return now; }
  i32 GameMode() override { return kGameModeMultiplayer; }
  bool IsStopSignalled() override { return false; }
  bool IsRunSignalled() override { return true; }
  void RunPass(i32 mode) override {
    NetworkFrameStep(net_);
    if (IsGameTickAllowed(timing_, mode, net_)) ++ticksByStep[net_.lockStep.deliveredSteps];
    if (net_.lockStep.paused.load()) pausedSteps.insert(net_.lockStep.deliveredSteps);
  }
  u64 now = 0;
  std::map<u32, u32> ticksByStep;
  std::set<u32> pausedSteps;  // the markers before every player was ready pause

 private:
  CLoopTiming& timing_;
  CNetSession& net_;
};

TEST(LoopTimingLockStep, WithARealFrameStepEachStepRunsStepLengthGameTicks) {
  for (u32 rate : {5u, 10u, 20u, 50u}) {
    LockStepGame game;
    ASSERT_TRUE(game.Connect({u"Ann", u"Bob"}));
    CNetSession& ann = *game.contexts[0];
    CLoopTiming timing;
    ResetLoopTiming(timing, kTicksPerMs);
    timing.tickRate = rate;
    timing.tickInterval = Ms(1000) / rate;
    BatchClock clock(timing);
    ann.logicClock = &clock;
    game.Start(rate);
    game.stopped = {true, false};
    SessionPassHost host(timing, ann);
    for (u32 pass = 0; pass < 600; ++pass) {
      game.Pass();
      host.now += timing.tickInterval.load();
      ASSERT_EQ(RunLogicBatch(timing, host).passes, 1u);
    }
    const u32 stepLength = ann.lockStep.stepLength.load();
    const u32 last = ann.lockStep.deliveredSteps;
    ASSERT_GT(last, 600 / stepLength / 2) << rate;
    ASSERT_LT(host.pausedSteps.size(), 10u);
    for (u32 step = 1; step < last; ++step)
      EXPECT_EQ(host.ticksByStep[step], host.pausedSteps.count(step) ? 0 : stepLength) << "rate " << rate << " step " << step;
    ann.logicClock = game.clocks[0].get();
  }
}

}  // namespace lock_step_gate
