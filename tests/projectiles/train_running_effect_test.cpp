// The running effect: every wagon of a started train shows its record's effect at the mesh's
// effect point and carries the moving flag until the train halts; a record without an effect
// shows none.
#include <gtest/gtest.h>

#include "effects/attached_effect.h"
#include "effects/effect_pools.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "train_fixture.h"

namespace {

using namespace testing_support;

constexpr i32 kEffectPoint = 46;
constexpr CMeshPoint kEffectOffset{10, -20, 50};

class TrainRunningEffectTest : public TrainTest {
 protected:
  TrainRunningEffectTest() {
    // The effect class is registered with its pool creator before the records load, so that a
    // started wagon can create its effect by class id.
    classes.Add<CAttachedEffect>(kClassAttachedEffect, &CreatePooledEffect<CAttachedEffect>);
    ParRecord smoke = MeshRecord("Smoke", kClassAttachedEffect, {"Small"});
    smoke.fields.resize(60, Num(0));
    for (u32 field : {12u, 14u, 16u}) smoke.fields[field] = Num(u32(-1));
    LoadTrainRecords({smoke, WagonRecord("SmokyLoco", kClassPassiveTrain, true, 30),
                      WagonRecord("SmokyCar", kClassPassiveTrain, false, 0)});
    // The effect is named by record id, which can be looked up once the records are loaded, so the
    // two wagon records are patched here and not in their own definitions.
    for (const char* wagon : {"SmokyLoco", "SmokyCar"})
      GetMutableRecordEntry(GetRecordIdByName(wagon))
          ->SetValue(kValuePassiveTrainEffect, u32(GetRecordIdByName("Smoke")));
    // Other points answer with a zero offset, so an effect placed at a wrong point would sit on
    // the wagon itself and fail the position checks.
    MeshHooks().point = [](const FakeMesh&, i32 point, u8) {
      return point == kEffectPoint ? kEffectOffset : CMeshPoint{};
    };
    LayRails(2, 20, 50, 20, 64);
  }
  // The hook is shared state that outlives the fixture, so it is taken out again for the tests
  // that follow.
  ~TrainRunningEffectTest() override { MeshHooks().point = nullptr; }
};

TEST_F(TrainRunningEffectTest, EveryWagonShowsItsEffectFromTheStartUntilTheTrainHalts) {
  CPassiveTrain* car = PlaceWagon("SmokyCar", 9, 20, 64);
  CPassiveTrain* loco = PlaceWagon("SmokyLoco", 10, 20, 64);
  CPassiveTrain* plain = PlaceWagon("Loco", 30, 20, 64);
  ASSERT_EQ(loco->Start(-1, -1, 1, 0), 1);
  ASSERT_EQ(plain->Start(-1, -1, 1, 0), 1);
  // Start was called on the engine alone and no tick has passed, so the car's effect and moving
  // flag show that Start itself reaches the coupled wagons.
  for (CPassiveTrain* wagon : {loco, car}) {
    SCOPED_TRACE(wagon == loco ? "engine" : "car");
    CGeneric* effect = C(wagon).runningEffect.Get();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetClassId(), kClassAttachedEffect);
    EXPECT_EQ(effect->position.x, wagon->position.x + kEffectOffset.x);
    EXPECT_EQ(effect->position.y, wagon->position.y + kEffectOffset.y);
    EXPECT_EQ(effect->position.z, wagon->position.z + kEffectOffset.z);
    EXPECT_NE(wagon->flagByte & kTrainMovingBit, 0);
  }
  EXPECT_EQ(C(plain).runningEffect.Get(), nullptr) << "its record names no effect";
  TickAll(10);
  ASSERT_EQ(loco->Stop(), 1);
  ASSERT_EQ(plain->Stop(), 1);
  // Stop begins a braking run, so the effect is checked after both trains stand still, with 200
  // ticks as the limit.
  for (i32 t = 0; t < 200 && (loco->IsMoving() || plain->IsMoving()); ++t) TickAll();
  for (CPassiveTrain* wagon : {loco, car}) {
    EXPECT_EQ(C(wagon).runningEffect.Get(), nullptr);
    EXPECT_EQ(wagon->flagByte & kTrainMovingBit, 0);
  }
}

}  // namespace
