// The train natives on a train that runs on rails: a stop cell behind it refuses the start,
// and a stop brakes it while it still counts as moving.
#include <gtest/gtest.h>

#include <iterator>

#include "../projectiles/train_fixture.h"
#include "gamedata/level_lists.h"
#include "natives_fixture.h"

namespace {

using namespace natives_testing;

// Runs a train of three wagons along a straight row of rails and drives it through the train
// natives. SetUp lays rails from cell 2 to cell 50 and sets the wagons on cells 8 to 10. A test
// starts the train by native and calls Tick for each step of time, which ticks the active wagons
// and then the level's lists.
class TrainRunNativesTest : public NativesTest {
 protected:
  void SetUp() override {
    NativesTest::SetUp();
    classes.Add<CPassive>(kClassPassive).Add<CPassiveTrain>(kClassPassiveTrain);
    // Kept so that the destructor can put the earlier service back after RegisterTrainServices has
    // set its own.
    previousSteps = trainSteps.Install(nullptr);
    RegisterTrainServices();
    worlds[0] = &level;
    for (size_t i = 0; i < std::size(cellMaps.altitude); ++i) cellMaps.altitude[i] = cellMaps.floor[0][i] = kTrainGround;
    // The script's caller is made from the unit records before the train records replace them.
    Script();
    LoadRecords(1, {RailRecord(), WagonRecord("Loco", kClassPassiveTrain, true, 30),
                    WagonRecord("Car", kClassPassiveTrain, false, 0)});
    for (i32 x = 2; x <= 50; ++x) {
      CPassive* rail = MapObjectTest::Make<CPassive>("Rail");
      rail->PlaceRailroad(x, 20, 0, kTrainGround, 64, 0, 0);
      held.push_back(rail);
    }
    for (i32 x : {8, 9, 10}) {
      CPassiveTrain* wagon = MapObjectTest::Make<CPassiveTrain>(x == 10 ? "Loco" : "Car");
      wagon->PlaceAtCell(x, 20, 0, 64, 1);
      held.push_back(wagon);
    }
    // The wagon on cell 10 was added last, so it is the locomotive.
    loco = static_cast<CPassiveTrain*>(held.back());
  }
  // Links are released on all wagons before any object is, so none still refers to one already
  // gone.
  ~TrainRunNativesTest() override {
    for (CMapObject* object : held)
      if (IsTrainWagon(object)) object->ReleaseLinks(0);
    for (CMapObject* object : held) object->Release();
    worlds[0] = nullptr;
    trainSteps.Install(previousSteps);
  }
  void Tick() {
    ++FakeTick();
    for (CMapObject* object : held)
      if (IsTrainWagon(object) && object->IsActive()) object->Tick(0);
    TickLevelLists(level);
  }
  ITrains* previousSteps = nullptr;
  std::vector<CMapObject*> held;
  CPassiveTrain* loco = nullptr;
};

TEST_F(TrainRunNativesTest, AStopCellBehindRefusesAndAStoppedTrainMovesUntilItStands) {
  const u32 handle = HandleOf(loco);
  // The train stands on cells 8 to 10 and faces higher x, so 5 lies behind it; 40, used below,
  // lies ahead.
  EXPECT_EQ(CallNative(2614, handle, {5, 20, 1, 0}), 0u);
  EXPECT_EQ(CallNative(2612, handle), 0u);
  EXPECT_EQ(CallNative(2613, handle), 0u);  // nothing to stop
  ASSERT_EQ(CallNative(2614, handle, {40, 20, 1, 0}), 1u);
  for (i32 t = 0; t < 30; ++t) Tick();
  EXPECT_EQ(CallNative(2613, handle), 1u);
  ASSERT_EQ(loco->controller.state, kTrainBraking);
  i32 braking = 0;
  // The limit keeps a train that never halts from hanging the test.
  while (braking < 300 && loco->controller.state == kTrainBraking) {
    EXPECT_EQ(CallNative(2612, handle), 1u) << braking;
    Tick();
    ++braking;
  }
  EXPECT_GT(braking, 1);
  EXPECT_EQ(CallNative(2612, handle), 0u);
  // The low eight bits give the place within a cell, so 128 means the train halted in the middle
  // of one.
  EXPECT_EQ(loco->position.x & 255, 128);
  EXPECT_LT(loco->position.CellX(), 40);
  EXPECT_TRUE(Lines().empty());
}

}  // namespace
