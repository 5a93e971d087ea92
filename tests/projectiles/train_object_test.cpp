// The two wagon classes' own answers: the shadow kind is hidden in a tunnel, and a player's
// head locomotive whose driver leaves brakes its train while a following wagon's crew does not.
#include <gtest/gtest.h>

#include "train_fixture.h"

namespace {

using namespace testing_support;

constexpr u32 kShadowKind = 7;

class TrainObjectTest : public TrainTest {
 protected:
  TrainObjectTest() {
    LoadTrainRecords({WagonRecordWith("ValuedCar", kClassPassiveTrain, false, 0, kValueShadowKind, kShadowKind),
                      WagonRecordWith("ValuedEngine", kClassTrain, true, 30, kValueShadowKind, kShadowKind)});
    LayRails(2, 20, 50, 20, 64);
  }
};

TEST_F(TrainObjectTest, TheShadowKindIsZeroWhileTheWagonIsInATunnel) {
  CMapObject* wagons[] = {PlaceWagon("ValuedCar", 10, 20, 64), PlaceWagon<CTrain>("ValuedEngine", 20, 20, 64)};
  for (CMapObject* wagon : wagons) {
    SCOPED_TRACE(wagon->GetClassId());
    EXPECT_EQ(wagon->GetRecordValue20(), i32(kShadowKind));
    C(wagon).inTunnel = 1;
    EXPECT_EQ(wagon->GetRecordValue20(), 0);
    C(wagon).inTunnel = 0;
  }
}

TEST_F(TrainObjectTest, AHeadLocomotiveWhoseDriverLeavesBrakesItsTrainAFollowersCrewDoesNot) {
  CTrain* rear = PlaceWagon<CTrain>("Engine", 9, 20, 64);
  CTrain* head = PlaceWagon<CTrain>("Engine", 10, 20, 64);
  ASSERT_EQ(C(head).linkNW.Get(), rear);
  for (CTrain* w : {rear, head}) w->crewFlags = (w->crewFlags & ~kCrewNotNeeded) | kCrewCanDrive;
  ASSERT_EQ(head->Start(-1, -1, 1, 0), 1);
  TickAll(10);
  head->deferredMoveX = 30;
  head->deferredMoveY = 20;
  // Nobody sits in either: the updates take the driver away.
  rear->UpdateCrewFlags();
  EXPECT_EQ(C(rear).state, kTrainFollowing);
  EXPECT_EQ(C(head).state, kTrainRunning);
  head->UpdateCrewFlags();
  EXPECT_EQ(head->crewFlags & kCrewCanDrive, 0u);
  EXPECT_EQ(C(head).state, kTrainBraking);
  EXPECT_EQ(head->deferredMoveX, -1);
  EXPECT_EQ(head->deferredMoveY, -1);
}

}  // namespace
