// The console's StartTrain and StopTrain act on the train under the mouse cursor: nothing
// picked or a text without its four values gives 0, a picked locomotive starts and stops.
#include <gtest/gtest.h>

#include "app/debug_command_handlers.h"
#include "mesh/camera.h"
#include "projectiles/train_fixture.h"

namespace {

using namespace testing_support;

class DebugTrainCommandsTest : public TrainTest {
 protected:
  DebugTrainCommandsTest() {
    LoadTrainRecords();
    LayRails(2, 5, 50, 5, 64);
  }
  ~DebugTrainCommandsTest() override { PickedObject.Release(); }
};

TEST_F(DebugTrainCommandsTest, StartsAndStopsThePickedTrain) {
  CPassiveTrain* loco = PlaceWagon("Loco", 4, 5, 64);
  EXPECT_EQ(StartCursorTrain("10, 5, 1, 0"), 0) << "nothing picked";
  EXPECT_EQ(StopCursorTrain(), 0);
  PickedObject.Reset(loco);
  EXPECT_EQ(StartCursorTrain("10, 5, 1"), 0) << "three values";
  EXPECT_EQ(loco->controller.state, kTrainIdle);
  EXPECT_EQ(StartCursorTrain("10, 5, 1, 0"), 1);
  EXPECT_EQ(loco->controller.state, kTrainRunning);
  EXPECT_EQ(loco->controller.targetX, 10);
  EXPECT_EQ(StopCursorTrain(), 1);
  EXPECT_EQ(loco->controller.state, kTrainBraking);
  PickedObject.Reset(PlaceHeldCrate(20, 20));
  EXPECT_EQ(StartCursorTrain("10, 5, 1, 0"), 0) << "not a train";
}

}  // namespace
