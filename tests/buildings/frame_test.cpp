// Construction frames: instalments and waiting for money, levelling, the hand-over and the
// frame leaving, and the free unpacking of crates.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "building_fixture.h"
#include "players/statistics_values.h"

namespace {

using namespace testing_support;

constexpr i32 kFrameX = 20, kFrameY = 20;

// The two buildings cost the same, so differences between the tests come from build time and
// money. Frame() starts a construction and Build() drives it with WorkFrame; the first tick opens
// the frame without a payment, so build step 1 is the second tick.
class FrameTest : public BuildingTest {
 protected:
  static ParRecord Hall(const char* name, u32 buildTime) {
    ParRecord record = BuildingRecord(name, kBuildingMoneySource);
    record.fields[kValuePrice] = Num(1000);
    record.fields[kValueBuildTime] = Num(buildTime);
    return record;
  }
  FrameTest() {
    level.rect = {0, 0, kMapSize, kMapSize};
    LoadBuildings({BuildingRecord("Frame", kBuildingFrame), Hall("Hall", 100), Hall("Shed", 20)});
  }
  CBuilding* Frame(const char* held) {
    CBuilding* frame = Placed("Frame", &player, kFrameX, kFrameY);
    hall = Make(held, &player);
    frame->StartConstruction(hall, {u16(kFrameX), u16(kFrameY), 0}, 0, 1);
    return frame;
  }
  // Ticks the frame once to open it, then runs that many build ticks; answers the build tick
  // and the amount of each payment made.
  std::vector<std::pair<i32, i32>> Build(CBuilding& frame, i32 last) {
    frame.WorkFrame();
    EXPECT_EQ(frame.state, u32(kFrameBuilding));
    std::vector<std::pair<i32, i32>> payments;
    for (i32 step = 1; step <= last; ++step) {
      const i32 before = frame.paid;
      frame.WorkFrame();
      if (frame.paid != before) payments.emplace_back(step, frame.paid - before);
    }
    return payments;
  }
  CBuilding* hall = nullptr;
};

using Payments = std::vector<std::pair<i32, i32>>;

TEST_F(FrameTest, PaysInInstalmentsHandsOverAndLeaves) {
  player.money = 5000;
  CBuilding* frame = Frame("Hall");
  EXPECT_EQ(frame->instalment, 201);
  // Instalments fall due every 21 steps. Four of 201 make 804, so the fifth is cut to the 196
  // still owed and the total is exactly the price of 1000.
  EXPECT_EQ(Build(*frame, 99), (Payments{{1, 201}, {22, 201}, {43, 201}, {64, 201}, {85, 196}}));
  EXPECT_EQ(frame->state, u32(kFrameBuilding));
  // Build ran 99 steps, so this is step 100. It puts the hall on the map as kBuildingInFrame;
  // after the following tick the frame is gone and the hall has its own kind.
  frame->WorkFrame();
  EXPECT_EQ(frame->state, u32(kFrameClosing)) << "handed over on step 100";
  EXPECT_EQ(hall->kind, kBuildingInFrame);
  EXPECT_TRUE(hall->IsInBlockGrid());
  EXPECT_EQ(hall->position.CellX(), kFrameX);
  frame->WorkFrame();
  EXPECT_FALSE(frame->IsInBlockGrid()) << "the frame leaves as it closes";
  EXPECT_EQ(hall->kind, kBuildingMoneySource);
  EXPECT_EQ(player.money, 4000);
  EXPECT_EQ(GetStatisticValue(player.statistics, 7, 0), 1000u);
  EXPECT_EQ(GetStatisticValue(player.statistics, 6, 0), 1000u);
  EXPECT_EQ(GetStatisticValue(player.statistics, 9, 0), 0u);
}

TEST_F(FrameTest, AShortBuildTimePaysEverythingAtOnce) {
  player.money = 5000;
  CBuilding* frame = Frame("Shed");
  // A build time of 20 ends before a second instalment, 21 steps later, could fall due, so the
  // whole price is taken on step 1.
  EXPECT_EQ(Build(*frame, 19), (Payments{{1, 1000}}));
}

TEST_F(FrameTest, WithoutMoneyTheFrameWaitsUntilADueInstalmentFindsSome) {
  player.money = 500;
  CBuilding* frame = Frame("Hall");
  // Two instalments use 402 of the 500, so the third takes the remaining 98 and the frame starts
  // waiting.
  EXPECT_EQ(Build(*frame, 43), (Payments{{1, 201}, {22, 201}, {43, 98}}));
  EXPECT_EQ(frame->waitingForMoney, 1u);
  const i32 timerWhenShort = frame->timer;
  player.money = 1000;
  // Money is there again from step 44, but it is looked for only when an instalment is due, so
  // steps 44 to 63 change neither timer nor paid. Step 64 pays a full 201, which makes 701, and
  // the same tick builds on.
  for (i32 step = 44; step < 64; ++step) frame->WorkFrame();
  EXPECT_EQ(frame->timer, timerWhenShort) << "no progress before the next due instalment";
  EXPECT_EQ(frame->paid, 500);
  frame->WorkFrame();
  EXPECT_EQ(frame->paid, 701);
  EXPECT_EQ(frame->waitingForMoney, 0u);
  EXPECT_EQ(frame->timer, timerWhenShort - 1);
}

TEST_F(FrameTest, LevellingMovesEachCellByTheStepWithoutOvershooting) {
  player.money = 5000;
  CBuilding* frame = Frame("Hall");
  for (i32 x : {kFrameX, kFrameX + 1}) cellMaps.altitude[CellIndex(x, kFrameY)] = 800;
  cellMaps.altitude[CellIndex(kFrameX + 1, kFrameY)] = 1130;
  frame->groundLevel = 1000;
  frame->levelStep = 50;
  frame->levelRect = {{u32(kFrameX), u32(kFrameY), u32(kFrameX + 1), u32(kFrameY)}};
  frame->levellingPending = 1;
  std::vector<std::pair<u16, u16>> heights;
  frame->WorkFrame();
  for (i32 step = 0; step < 5; ++step) {
    frame->WorkFrame();
    heights.emplace_back(cellMaps.altitude[CellIndex(kFrameX, kFrameY)], cellMaps.altitude[CellIndex(kFrameX + 1, kFrameY)]);
  }
  // The opening tick leaves the ground alone. Then 800 rises by 50 to 1000 in four steps, while
  // 1130 sinks to 1080 and 1030 and then by only 30, because a full step would pass 1000 and end
  // at 980.
  EXPECT_EQ(heights, (std::vector<std::pair<u16, u16>>{
                         {850, 1080}, {900, 1030}, {950, 1000}, {1000, 1000}, {1000, 1000}}));
}

// A damaged save may give any rectangle: the walk stays on the map and ends.
TEST_F(FrameTest, ALevellingRectangleReachingPastTheMapIsLevelledWithinIt) {
  player.money = 5000;
  CBuilding* frame = Frame("Hall");
  cellMaps.altitude[CellIndex(kMapSize - 1, kFrameY)] = 800;
  cellMaps.altitude[CellIndex(0, kFrameY + 1)] = 800;
  frame->groundLevel = 1000;
  frame->levelStep = 50;
  // Read as signed, the left edge is -16, and the right edge is the largest i32, which an
  // inclusive i32 loop could never step past, so the edges have to be cut to the map. The two
  // cells checked lie at opposite ends of the two rows.
  frame->levelRect = {{0xFFFFFFF0u, u32(kFrameY), 0x7FFFFFFFu, u32(kFrameY + 1)}};
  frame->levellingPending = 1;
  frame->WorkFrame();
  frame->WorkFrame();
  EXPECT_EQ(cellMaps.altitude[CellIndex(kMapSize - 1, kFrameY)], 850);
  EXPECT_EQ(cellMaps.altitude[CellIndex(0, kFrameY + 1)], 850);
}

TEST_F(FrameTest, OnlyAFrameOnTheGroundLevelsIt) {
  player.money = 5000;
  for (i32 layer : {0, 1}) {
    CBuilding* frame = Placed("Frame", &player, kFrameX, kFrameY, layer);
    hall = Make("Hall", &player);
    frame->StartConstruction(hall, {u16(kFrameX), u16(kFrameY), u16(layer)}, 0, 1);
    cellMaps.altitude[CellIndex(kFrameX, kFrameY)] = 800;
    frame->groundLevel = 1000;
    frame->levelStep = 50;
    frame->levelRect = {{u32(kFrameX), u32(kFrameY), u32(kFrameX), u32(kFrameY)}};
    // levellingPending is not set by hand here, so whether the ground is levelled is left to the
    // frame. Three steps of 50 take 800 to 950 on layer 0.
    for (i32 tick = 0; tick < 4; ++tick) frame->WorkFrame();
    EXPECT_EQ(cellMaps.altitude[CellIndex(kFrameX, kFrameY)], layer == 0 ? 950 : 800)
        << "opened, then three build steps on layer " << layer;
    frame->Remove(0, nullptr);
  }
}

// Hears the talk events the player is told to play.
class TListeningPlayer : public TPlayer {
 public:
  void PlayTalkEventAt(i32 event, const CMapPos&, i32) override { heard.push_back(event); }
  std::vector<i32> heard;
};

TEST_F(FrameTest, OnlyANewBuildingAnnouncesItsCompletion) {
  constexpr i32 kTalkBuildingComplete = 2;
  TListeningPlayer listener;
  listener.iffNumber = 4;
  listener.money = 5000;
  for (bool stoodBefore : {false, true}) {
    CBuilding* frame = Placed("Frame", &listener, kFrameX, kFrameY);
    hall = Make("Shed", &listener);
    // A building that already has a position, here the centre of cell 30, 30, counts as having
    // stood before; the two passes differ in nothing else.
    if (stoodBefore) hall->position = {u16(30 << 8 | 128), u16(30 << 8 | 128), 0};
    frame->StartConstruction(hall, {u16(kFrameX), u16(kFrameY), 0}, 0, 1);
    listener.heard.clear();
    for (i32 tick = 0; tick < 30 && frame->state != u32(kFrameClosing); ++tick) frame->WorkFrame();
    ASSERT_EQ(frame->state, u32(kFrameClosing)) << "handed over";
    EXPECT_EQ(std::count(listener.heard.begin(), listener.heard.end(), kTalkBuildingComplete),
              stoodBefore ? 0 : 1)
        << (stoodBefore ? "a building that stood before" : "a new building");
    frame->Remove(0, nullptr);
    hall->Remove(0, nullptr);
  }
  // The listener is a local and is destroyed before the fixture, so it gives up its links while
  // both still exist.
  listener.ReleaseLinks();
}

}  // namespace
