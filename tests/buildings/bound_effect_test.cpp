// Bound effects follow their object by displacement or at a kept offset, and go with it.
#include "effects/bound_effect.h"

#include <gtest/gtest.h>

#include "effect_fixture.h"

namespace {

using namespace testing_support;

// The tests share one scene: a tank at cell (10, 10) and an effect bound to it. Each test turns,
// moves or removes the tank, or saves the effect; where the tank changes, a Tick lets the effect
// catch up.
class BoundEffectTest : public EffectTest {
 protected:
  BoundEffectTest() {
    LoadRecords(0, {EffectRecord("Glow", kClassBoundEffect, {{39, 50}}),
                    MeshRecord("Tank", kClassMapObject, {"Small"})});
    tank = Make<CMapObject>("Tank");
    tank->SetPosition(CellCentre(10, 10), CByte3{}, 1);
  }
  ~BoundEffectTest() override { tank->Release(); }

  // Placing has to come before AttachTo, which measures the offset from where the effect then
  // stands. The creation reference is given up before returning, so a test that reads the effect
  // after its removal needs a CRefPtr.
  CBoundEffect* Bind(const CMapPos& at, u32 keepOffset) {
    auto* effect = new CBoundEffect;
    EXPECT_TRUE(effect->InitFromRecord(GetRecordIdByName("Glow")));
    effect->SetPosition(at, CByte3{}, 1);
    effect->AttachTo(tank, keepOffset);
    effect->Release();
    return effect;
  }
  // A direction is a byte with 256 steps to the circle, so 64 is a quarter turn. The position
  // stays as it is, which leaves the angle as the one change.
  void Turn(u8 direction) {
    CByte3 turned;
    turned.values[0] = direction;
    tank->SetPosition(tank->position, turned, 3);
  }

  CMapObject* tank = nullptr;
};

TEST_F(BoundEffectTest, ATurnMovesTheEffectOnlyWhenItKeepsItsOffset) {
  // North of the tank by 512: a quarter turn puts it east.
  const CMapPos north{tank->position.x, u16(tank->position.y - 512), 40};
  struct Case {
    u32 keepOffset = 0;
    CMapPos afterTurn;
  };
  const Case cases[] = {
      {0, north},
      {1, CMapPos{u16(tank->position.x + 512), tank->position.y, 40}},
  };
  for (const Case& c : cases) {
    // Undoes the quarter turn of the previous case before Bind measures the offset.
    Turn(0);
    CBoundEffect* effect = Bind(north, c.keepOffset);
    EXPECT_EQ(effect->offsetDistance, c.keepOffset ? 512 : 0);
    effect->Tick(0);
    EXPECT_EQ(effect->position, north) << "a still object moves nothing";
    Turn(64);
    effect->Tick(0);
    EXPECT_EQ(effect->position, c.afterTurn) << c.keepOffset;
    EXPECT_EQ(effect->angles.values[0], c.keepOffset ? 64 : 0);
    effect->Remove(0, nullptr);
  }
}

TEST_F(BoundEffectTest, ADisplacedObjectCarriesTheEffectAlong) {
  CBoundEffect* effect = Bind(CellCentre(11, 10), 0);
  // The tank moves by (2, 3) cells, so the effect goes from (11, 10) to (13, 13).
  tank->SetPosition(CellCentre(12, 13), tank->angles, 3);
  effect->Tick(0);
  EXPECT_EQ(effect->position, CellCentre(13, 13));
  EXPECT_EQ(effect->lastObjectPosition, tank->position);
}

TEST_F(BoundEffectTest, TheEffectGoesTheTickAfterItsObject) {
  CRefPtr<CBoundEffect> effect(Bind(tank->position, 1));
  EXPECT_EQ(effect->offsetAngle, 64) << "an effect on the object itself";
  EXPECT_EQ(effect->Tick(0), 1);
  tank->Remove(0, nullptr);
  EXPECT_EQ(effect->Tick(0), 0);
  EXPECT_FALSE(effect->IsActive());
  EXPECT_FALSE(effect->boundObject) << "the removal let the object go";
}

TEST_F(BoundEffectTest, TheStreamFormFollowsTheEffectsWithTheBinding) {
  CBoundEffect* effect = Bind(CMapPos{u16(tank->position.x + 300), tank->position.y, 7}, 1);
  BoundEffectForm form;
  form.map = MapFormOf(*effect, "Glow");
  form.remainingTicks = 50;
  form.totalTicks = 50;
  form.frameCounter = u32(-1);
  // The effect is object 1 in the stream; the tank is first met inside it, so it takes number 2
  // and its whole data is written there.
  form.boundObject = FirstReference(2, kClassMapObject, BuildMapObjectData(MapFormOf(*tank, "Tank")));
  form.lastObjectPosition[0] = tank->position.x;
  form.lastObjectPosition[1] = tank->position.y;
  form.lastObjectPosition[2] = tank->position.z;
  form.keepOffset = 1;
  // Angle 64 is +x, where the effect stands 300 from the tank.
  form.offsetAngle = 64;
  form.offsetDistance = 300;
  form.offsetHeight = 7;
  const std::vector<u8> bytes = SaveObject(effect);
  EXPECT_EQ(bytes, FirstReference(1, kClassBoundEffect, BuildBoundEffectData(form)));
}

}  // namespace
