// Effects: lifetime and poses, waiting, follow-ups, one-per-cell marks and the stream form.
#include "effects/effect.h"

#include <gtest/gtest.h>

#include "effect_fixture.h"

namespace {

using namespace testing_support;

// Runs effects made from records whose lifetime, flags and follow-up are set by field number. Most
// tests place an effect through Place, then tick it directly or through TickWorld and read its
// pose, its cell's flags or the effects left on the map. The held effect is the exception: it
// never enters the map and advances through IsPlaying. Tests that depend on a random choice set
// the generator's state first, and the stream tests compare saved bytes with a form filled in by
// hand.
constexpr u32 kFollowUp = 14;
constexpr u32 kEffectLifetime = 39;
constexpr u32 kFlags = 40;

class CEffectTest : public EffectTest {
 protected:
  // The returned pointer carries no reference for the caller, so a test that reads the effect
  // after its last tick wraps it in a CRefPtr first. EXPECT is used because ASSERT cannot return
  // from a function with a result; a null pointer therefore still reaches the caller.
  CEffect* Place(const char* record, const CMapPos& at) {
    CEffect* effect = CEffect::Spawn(GetRecordIdByName(record), 0x3, at, CByte3{});
    EXPECT_NE(effect, nullptr) << record;
    return effect;
  }
};

TEST_F(CEffectTest, EachTickShowsTheNextPoseUntilTheLifetimeEnds) {
  LoadRecords(0, {EffectRecord("Burst", kClassEffect, {{kEffectLifetime, 3}}, "Posed"),
                  EffectRecord("Still", kClassEffect, {{kEffectLifetime, 3}}, "Small")});
  struct Case {
    const char* record;
    std::vector<i32> poses;  // after each tick while alive
  };
  // Two poses for a lifetime of 3, since the third tick ends the effect. The first tick shows pose
  // 0, and the mesh without several poses stays at 0.
  const Case cases[] = {{"Burst", {0, 1}}, {"Still", {0, 0}}};
  for (const Case& c : cases) {
    CEffect* effect = Place(c.record, CellCentre(5, 5));
    // The last tick takes the effect off the map, and IsActive is read after that.
    CRefPtr<CEffect> watch(effect);
    for (i32 pose : c.poses) {
      ASSERT_EQ(effect->Tick(0), 1) << c.record;
      EXPECT_EQ(effect->extraValues[kEffectPoseValue], pose) << c.record;
      // The pose lives where the root's animation step never writes.
      effect->CGeneric::Tick(0);
      EXPECT_EQ(effect->extraValues[kEffectPoseValue], pose) << c.record;
    }
    EXPECT_EQ(effect->Tick(0), 0) << c.record << " ends at its third tick";
    EXPECT_FALSE(effect->IsActive());
    EXPECT_EQ(CountOnMap(kClassEffect), 0);
  }
}

TEST_F(CEffectTest, AHeldEffectPlaysWithoutSpawningMarkingOrLeaving) {
  // The flag 0x10 and the follow-up are both set, so the effect has a mark and a successor that it
  // must hold back.
  LoadRecords(0, {EffectRecord("Muzzle", kClassEffect, {{kEffectLifetime, 3}, {kFlags, 0x10}}, "Posed"),
                  EffectRecord("Next", kClassEffect, {{kEffectLifetime, 9}})});
  Link("Muzzle", kFollowUp, "Next");
  CRefPtr<CEffect> held;
  // Attach takes over the reference that new created, without adding another.
  held.Attach(new CEffect);
  ASSERT_TRUE(held->InitFromRecord(GetRecordIdByName("Muzzle")));
  // IsPlaying is no plain query: a call advances the effect by one tick. With a lifetime of 3 it
  // answers 1, 1 and then 0, and stays at 0.
  EXPECT_EQ(held->IsPlaying(), 1);
  EXPECT_EQ(held->flagByte & 1, 1);
  EXPECT_EQ(held->IsPlaying(), 1);
  EXPECT_EQ(held->extraValues[kEffectPoseValue], 1);
  EXPECT_EQ(held->IsPlaying(), 0) << "the holder removes it now";
  EXPECT_EQ(held->IsPlaying(), 0);
  EXPECT_EQ(CountOnMap(kClassEffect), 0) << "no follow-up";
  EXPECT_EQ(CellFlagsAt(held->position), 0);
}

TEST_F(CEffectTest, MoreLifetimeLeftThanGivenWaitsHidden) {
  LoadRecords(0, {EffectRecord("Late", kClassEffect, {{kEffectLifetime, 5}}, "Posed")});
  CRefPtr<CEffect> effect(Place("Late", CellCentre(5, 5)));
  // Three ticks more than the lifetime of 5, so the effect is hidden while the count goes 8, 7, 6
  // and appears at 5.
  effect->remainingTicks = 8;
  for (i32 tick = 0; tick < 3; ++tick) {
    EXPECT_EQ(effect->IsShown(), 0) << tick;
    effect->Tick(0);
    EXPECT_EQ(effect->flagByte & 1, 0) << "nothing starts while waiting";
  }
  EXPECT_EQ(effect->IsShown(), 1);
  EXPECT_EQ(effect->GetRemainingTicks(), 5);
  EXPECT_EQ(effect->extraValues[kEffectPoseValue], 0) << "no pose stepped while waiting";
  effect->Tick(0);
  EXPECT_EQ(effect->flagByte & 1, 1) << "the start stamps the event bit";
}

TEST_F(CEffectTest, TheRecordsFlagsPutAnEffectInTheTransparentPassAndShakeTheCamera) {
  // The 7 in the low digit of 0x47 comes back as the shake strength. Dust has neither 0x40 nor
  // more than 3 in that digit, and stays out of the transparent pass.
  LoadRecords(0, {EffectRecord("Glow", kClassEffect, {{kEffectLifetime, 5}, {kFlags, 0x47}}, "Posed"),
                  EffectRecord("Dust", kClassEffect, {{kEffectLifetime, 5}, {kFlags, 0x03}}, "Posed")});
  CRefPtr<CEffect> glow(Place("Glow", CellCentre(5, 5)));
  CRefPtr<CEffect> dust(Place("Dust", CellCentre(6, 5)));
  EXPECT_EQ(glow->IsTransparent(), 1);
  EXPECT_EQ(dust->IsTransparent(), 0);
  EXPECT_EQ(glow->GetShakeStrength(), 7);
}

TEST_F(CEffectTest, AnOrdinaryFollowUpComesFirstAndAOnePerCellOneLast) {
  LoadRecords(0, {EffectRecord("Lead", kClassEffect, {{kEffectLifetime, 3}}),
                  EffectRecord("Next", kClassEffect, {{kEffectLifetime, 20}}),
                  EffectRecord("Mark", kClassEffect, {{kEffectLifetime, 3}, {kFlags, 0x10}}),
                  EffectRecord("Mark2", kClassEffect, {{kEffectLifetime, 20}, {kFlags, 0x10}})});
  Link("Lead", kFollowUp, "Next");
  Link("Mark", kFollowUp, "Mark2");
  Place("Lead", CellCentre(5, 5));
  // TickWorld collects its objects before ticking, so the follow-up made during this pass is not
  // ticked in it.
  TickWorld();
  EXPECT_EQ(CountOnMap(kClassEffect), 2) << "made as the lead starts";

  // Next would live for 20 ticks and upset the counts below.
  ClearGrid();
  CEffect* mark = Place("Mark", CellCentre(9, 9));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(CellFlagsAt(CellCentre(9, 9)) & kCellOnePerCellEffect, kCellOnePerCellEffect);
  TickWorld();
  TickWorld();
  EXPECT_EQ(CountOnMap(kClassEffect), 1) << "nothing before the last tick";
  // The one-per-cell follow-up is any record of its group: the draw picks the fourth.
  randomBank[kRandomEffects] = SeedForDraw(u32(GetRecordIdByName("Mark2") & 0xFFFF), 4);
  // The third tick ends the leader. It has to clear its cell's mark before the follow-up is tried,
  // or the follow-up would be refused as a second one-per-cell effect.
  TickWorld();
  std::vector<CEffect*> left = OnMap<CEffect>(kClassEffect);
  ASSERT_EQ(left.size(), 1u) << "the follow-up took the cell its leader gave up";
  EXPECT_EQ(left[0]->recordId, GetRecordIdByName("Mark2"));
  EXPECT_EQ(left[0]->position, CellCentre(9, 9));
  EXPECT_EQ(CellFlagsAt(CellCentre(9, 9)) & kCellOnePerCellEffect, kCellOnePerCellEffect);
}

TEST_F(CEffectTest, ASecondOnePerCellEffectIsRefusedAfterItsDraw) {
  LoadRecords(0, {EffectRecord("Crater", kClassEffect, {{kEffectLifetime, 9}, {kFlags, 0x10}}),
                  EffectRecord("Smoke", kClassEffect, {{kEffectLifetime, 9}, {kFlags, 0x20}})});
  const CMapPos at = CellCentre(7, 3);
  i32 chosen = -1;
  randomBank[kRandomEffects] = 1234;
  // The cell is still free here. The chosen record is not checked, because the draw may name
  // either record of the group.
  ASSERT_EQ(CEffect::ChooseRecordForCell(GetRecordIdByName("Crater"), at, &chosen), 1);
  Place("Crater", at);
  // Copied after Place, so draws made while spawning do not count towards the one expected from
  // the refusal.
  u32 expected = randomBank[kRandomEffects];
  StepRandom(expected);
  EXPECT_EQ(CEffect::ChooseRecordForCell(GetRecordIdByName("Crater"), at, &chosen), 0);
  EXPECT_EQ(randomBank[kRandomEffects], expected) << "one draw, refused or not";
  const u32 before = randomBank[kRandomEffects];
  EXPECT_EQ(CEffect::ChooseRecordForCell(GetRecordIdByName("Smoke"), at, &chosen), 1);
  EXPECT_EQ(chosen, GetRecordIdByName("Smoke"));
  EXPECT_EQ(randomBank[kRandomEffects], before) << "other records draw nothing";
}

TEST_F(CEffectTest, CellMarksComeBackThroughRegistrationOnly) {
  LoadRecords(0, {EffectRecord("Crater", kClassEffect, {{kEffectLifetime, 9}, {kFlags, 0x10}})});
  CEffect* effect = Place("Crater", CellCentre(4, 4));
  const std::vector<u8> bytes = SaveObject(effect);
  // Wipes the mark of the first effect, so a flag seen later can come only from the loaded one.
  std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
  CRefPtr<CEffect> loaded;
  loaded.Attach(LoadObject<CEffect>(bytes, kClassEffect));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(CellFlagsAt(CellCentre(4, 4)), 0) << "the load alone marks nothing";
  loaded->RegisterSlot();
  EXPECT_EQ(CellFlagsAt(CellCentre(4, 4)), kCellOnePerCellEffect);
  EXPECT_EQ(loaded->GetObjectId(), kNoObjectId) << "effects never take an object id";
}

TEST_F(CEffectTest, TheStreamFormIsTheRootsLifetimeThenTheFrameCounter) {
  LoadRecords(0, {EffectRecord("Burst", kClassEffect, {{kEffectLifetime, 6}}, "Posed")});
  CEffect* effect = Place("Burst", CellCentre(3, 2));
  effect->Tick(0);
  effect->Tick(0);
  EffectForm form;
  // Taken after the two ticks, because it copies the object's present values; they leave 6 - 2 = 4
  // ticks and a frame counter of 2.
  form.map = MapFormOf(*effect, "Burst");
  form.remainingTicks = 4;
  form.totalTicks = 6;
  form.frameCounter = 2;
  const std::vector<u8> bytes = SaveObject(effect);
  EXPECT_EQ(bytes, FirstReference(1, kClassEffect, BuildEffectData(form)));
  CRefPtr<CEffect> loaded;
  loaded.Attach(LoadObject<CEffect>(bytes, kClassEffect));
  ASSERT_TRUE(loaded);
  // Saving the loaded copy again shows that loading lost no saved field.
  EXPECT_EQ(SaveObject(loaded.Get()), bytes);
}

TEST_F(CEffectTest, EveryEffectObjectDrawsOneVariant) {
  LoadRecords(0, {EffectRecord("Burst", kClassEffect, {{kEffectLifetime, 6}})});
  randomBank[kRandomVariants] = 99;
  u32 state = 99;
  for (i32 n = 0; n < 3; ++n) {
    CRefPtr<CEffect> effect;
    effect.Attach(new CEffect);
    // The constructor makes the draw, and its low two bits give a variant from 0 to 3. The local
    // state steps along with it, so the three objects must follow one sequence.
    EXPECT_EQ(effect->variant, StepRandom(state) & 3);
    ASSERT_TRUE(effect->InitFromRecord(GetRecordIdByName("Burst")));
    EXPECT_EQ(randomBank[kRandomVariants], state) << "initialising draws nothing more";
  }
}

}  // namespace
