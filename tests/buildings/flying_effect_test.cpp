// Flying effects: one draw per launch, the thrown arc and the fall, impact and fragments, the
// world's edge, the mended flight faults and the stream form.
#include "effects/flying_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "effect_fixture.h"

namespace {

using namespace testing_support;

// Launches the Rock record under different speeds, ranges and elevations and follows the flight
// tick by tick. The constructor loads the records anew for a test, Set then changes fields of the
// loaded Rock, and Launch creates the effect from them, so Set has to come first. As a launch
// takes its randomness from one draw, SeedWhere can look for a generator state that gives the
// wanted throw. Impacts and fragments are then found by counting effects on the map.
constexpr u32 kImpact = 14;
constexpr u32 kFragment = 41;
constexpr u32 kFlyingLifetime = 52;
constexpr u32 kSpeed = 53;
constexpr u32 kRange = 54;
constexpr u32 kElevation = 55;

class FlyingEffectTest : public EffectTest {
 protected:
  FlyingEffectTest() {
    LoadRecords(0, {EffectRecord("Rock", kClassFlyingEffect, {{kFlyingLifetime, 100}, {kSpeed, 10}}),
                    EffectRecord("Chip", kClassFlyingEffect, {{kFlyingLifetime, 100}, {kSpeed, 10}}),
                    EffectRecord("Hit", kClassEffect, {{39, 10}})});
    Link("Rock", kImpact, "Hit");
    Link("Rock", kFragment, "Chip");
    // Fields left at 0 would name the first record, Rock itself. Clearing them leaves Rock one
    // fragment, Chip, and Chip none, so a single chip is expected after an impact.
    for (u32 fragment : {44u, 47u, 50u}) Link("Rock", fragment, "");
    for (u32 fragment : {41u, 44u, 47u, 50u}) Link("Chip", fragment, "");
  }
  static void Set(u32 field, u32 value) {
    GetMutableRecordEntry(GetRecordIdByName("Rock"))->SetValue(i32(field), value);
  }
  // The first state whose draw r makes pick(r) true.
  static u32 SeedWhere(const std::function<bool(u32)>& pick) {
    // The search has no upper end, so a condition that no draw can meet would loop forever.
    for (u32 seed = 0;; ++seed) {
      u32 state = seed;
      if (pick(StepRandom(state))) return seed;
    }
  }
  CFlyingEffect* Launch(const CMapPos& at, u8 direction = 0) {
    CFlyingEffect* effect = new CFlyingEffect;
    EXPECT_TRUE(effect->InitFromRecord(GetRecordIdByName("Rock")));
    CByte3 facing;
    facing.values[0] = direction;
    effect->Launch(at, facing);
    // From here the map's reference keeps the effect alive. A caller that reads it after a tick
    // that may end it needs a CRefPtr of its own.
    effect->Release();
    return effect;
  }
};

TEST_F(FlyingEffectTest, ALaunchTakesExactlyOneDrawAndRepeatsFromTheSameState) {
  Set(kRange, 40);
  Set(kElevation, 30);
  randomBank[kRandomEffects] = 777;
  CFlyingEffect* first = Launch(CellCentre(20, 20));
  u32 expected = 777;
  StepRandom(expected);
  EXPECT_EQ(randomBank[kRandomEffects], expected);
  // The same state again, with the same place and fields, must give the same flight; this is what
  // lets a launch be repeated.
  randomBank[kRandomEffects] = 777;
  CFlyingEffect* second = Launch(CellCentre(20, 20));
  EXPECT_EQ(second->stepX, first->stepX);
  EXPECT_EQ(second->stepY, first->stepY);
  EXPECT_EQ(second->pitchDrop, first->pitchDrop);
  EXPECT_EQ(second->angles, first->angles);
}

TEST_F(FlyingEffectTest, ALifetimeOfOneEndsAtOnceWithImpactAndFragments) {
  Set(kFlyingLifetime, 1);
  Set(kRange, 40);
  Set(kElevation, 30);
  const CMapPos at = CellCentre(20, 20, 300);
  CFlyingEffect* rock = Launch(at);
  // Read now, because the tick below may free the rock.
  const u8 heading = rock->angles.values[0];
  EXPECT_EQ(rock->Tick(0), 0);  // gone: rock is not read again
  std::vector<CEffect*> hits = OnMap<CEffect>(kClassEffect);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->position, at) << "no move before the end";
  EXPECT_EQ(hits[0]->angles.values[0], heading);
  std::vector<CFlyingEffect*> chips = OnMap<CFlyingEffect>(kClassFlyingEffect);
  // Rock's three other fragment fields are empty.
  ASSERT_EQ(chips.size(), 1u);
  EXPECT_EQ(chips[0]->recordId, GetRecordIdByName("Chip"));
}

TEST_F(FlyingEffectTest, AHighPitchWithoutRangeFallsStraightDown) {
  Set(kElevation, 62);
  // Pitch (r mod 62) / 2 + 46 above 60.
  randomBank[kRandomEffects] = SeedWhere([](u32 r) { return r % 62 >= 30; });
  CFlyingEffect* rock = Launch(CellCentre(20, 20, 1000));
  // The angle is stored as an unsigned byte, so it is read as signed: -60 is held as 196.
  EXPECT_GT(i8(rock->angles.values[1]), 60);
  EXPECT_EQ(rock->flightSpeed, 0);
  std::vector<i32> drops;
  u16 z = rock->position.z;
  for (i32 tick = 0; tick < 5; ++tick) {
    ASSERT_EQ(rock->Tick(0), 1);
    drops.push_back(z - rock->position.z);
    z = rock->position.z;
    EXPECT_EQ(rock->position.x, CellCentre(20, 20).x);
  }
  // Two ticks pass without a fall, then the step grows by 7 a tick: 42 units in all after five
  // ticks.
  EXPECT_EQ(drops, (std::vector<i32>{0, 0, 7, 14, 21}));
  EXPECT_EQ(i8(rock->angles.values[1]), -60);
}

TEST_F(FlyingEffectTest, TheFlightFaultsStayFinite) {
  struct Case {
    const char* what;
    u32 speed = 0, range = 0, elevation = 0;
    std::function<bool(u32)> pick;
  };
  const Case cases[] = {
      // A speed that randomises to 0 would divide the distance by it.
      {"speed 1", 1, 100, 20, [](u32) { return true; }},
      // One tick of flight with a pitch of 46..60: the second tick's pitch is far below -60.
      {"short steep throw", 40, 1, 62, [](u32 r) { return r % 62 < 30; }},
  };
  for (const Case& c : cases) {
    Set(kSpeed, c.speed);
    // All three fields are set for each case, since a value left from the case before would change
    // the throw.
    Set(kRange, c.range);
    Set(kElevation, c.elevation);
    randomBank[kRandomEffects] = SeedWhere(c.pick);
    // The reference keeps the rock readable if it ends within the three ticks; the loop then stops
    // on IsActive.
    CRefPtr<CFlyingEffect> rock(Launch(CellCentre(20, 20, 4000)));
    EXPECT_GE(rock->flightSpeed, 0) << c.what;
    EXPECT_GT(rock->groundGraceTicks, 0) << c.what;
    u16 z = rock->position.z;
    for (i32 tick = 0; tick < 3 && rock->IsActive(); ++tick) {
      rock->Tick(0);
      // At most the flight speed times the tangent of the steepest pitch, or a fall step.
      EXPECT_LE(std::abs(i32(rock->position.z) - i32(z)), 1000) << c.what << " tick " << tick;
      z = rock->position.z;
    }
    if (c.range == 1) {
      EXPECT_EQ(i8(rock->angles.values[1]), -60) << "the limit holds on the whole accumulator";
      // Once the limit is reached the drop is zeroed, so later ticks cannot push the pitch further
      // down.
      EXPECT_EQ(rock->pitchDrop, 0);
    }
  }
}

TEST_F(FlyingEffectTest, LeavingTheWorldEndsWithoutImpact) {
  Set(kSpeed, 300);
  Set(kElevation, u32(-1));  // a drop: no turn, no randomised speed
  // Cell 63 is the last one: x starts at 63 * 256 + 128 = 16256, and a step of 300 gives 16556,
  // past the edge at 64 * 256 = 16384. Direction 64 is a quarter turn and points along x.
  CFlyingEffect* rock = Launch(CellCentre(63, 10, 500), 64);
  EXPECT_EQ(rock->stepX, 300);
  EXPECT_EQ(rock->Tick(0), 0);
  EXPECT_EQ(CountOnMap(kClassEffect), 0);
  // This covers the fragments too: a chip would be a flying effect on the map.
  EXPECT_EQ(CountOnMap(kClassFlyingEffect), 0);
}

TEST_F(FlyingEffectTest, TheStreamFormFollowsTheRootWithTheFlight) {
  Set(kRange, 40);
  Set(kElevation, 30);
  CFlyingEffect* rock = Launch(CellCentre(20, 20, 100));
  FlyingEffectForm form;
  form.map = MapFormOf(*rock, "Rock");
  // No tick has run, so the remaining and total ticks are equal.
  form.remainingTicks = 100;
  form.totalTicks = 100;
  // The flight values depend on the launch's draw, so they are read from the rock; the test fixes
  // their order and width, not their size. The casts keep the bits of negative steps.
  form.stepX = u32(rock->stepX);
  form.stepY = u32(rock->stepY);
  form.flightSpeed = u32(rock->flightSpeed);
  form.pitchAccumulator = u32(rock->pitchAccumulator);
  form.pitchDrop = u32(rock->pitchDrop);
  form.groundGraceTicks = u32(rock->groundGraceTicks);
  form.bounceBoost = 1;
  const std::vector<u8> bytes = SaveObject(rock);
  EXPECT_EQ(bytes, FirstReference(1, kClassFlyingEffect, BuildFlyingEffectData(form)));
  CRefPtr<CFlyingEffect> loaded;
  loaded.Attach(LoadObject<CFlyingEffect>(bytes, kClassFlyingEffect));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(SaveObject(loaded.Get()), bytes);
}

}  // namespace
