// Trail emitters: when points are laid through the phases, their meshes, hold and drift, the
// end effect and the saved trail.
#include "effects/attached_effect.h"

#include <gtest/gtest.h>

#include <vector>

#include "effect_fixture.h"
#include "gamedata/worlds.h"

namespace {

using namespace testing_support;

constexpr u32 kEndEffect = 12;

class AttachedEffectTest : public EffectTest {
 protected:
  // The tests rely on this record's timing: 10 ticks rising, 20 full and 10 fading, so the emitter
  // finishes at tick 40.
  AttachedEffectTest() {
    ParRecord trail = EffectRecord("Trail", kClassAttachedEffect,
                                   {{42, 30}, {43, 31}, {44, 32}, {45, 4}, {46, 10}, {47, 20},
                                    {48, 10}, {49, 3}, {50, 100}});
    // The three mesh names sit in neighbouring fields of 4 bytes, at byte offsets 156, 160 and
    // 164.
    for (u32 i = 0; i < 3; ++i) SetNameField(trail, (39 + i) * 4, "Trail" + std::to_string(i));
    LoadRecords(0, {trail, EffectRecord("Puff", kClassAttachedEffect, {{46, 1000}})});
  }
  CAttachedEffect* Emit(const CMapPos& at) {
    CAttachedEffect* emitter = CAttachedEffect::Make(GetRecordIdByName("Trail"), 1, at, CByte3{});
    EXPECT_NE(emitter, nullptr);
    // The creation reference is given up here, so the returned pointer is only borrowed. A test
    // that reads an emitter after its end must hold its own reference first.
    emitter->Release();
    return emitter;
  }
  // The ticks (from 1) on which the emitter laid a point, up to last.
  static std::vector<i32> PointTicks(CAttachedEffect* emitter, i32 last, u32* meshes = nullptr) {
    std::vector<i32> ticks;
    for (i32 tick = 1; tick <= last; ++tick) {
      CTrailPoint* head = emitter->trailPoints;
      if (!emitter->Tick(0)) break;
      // New points go to the front of the list, so a changed head means that one was laid. The
      // null check leaves out the tick on which the last point expires.
      if (emitter->trailPoints && emitter->trailPoints != head) {
        ticks.push_back(tick);
        if (meshes && ticks.size() <= 3) meshes[ticks.size() - 1] = emitter->trailPoints->meshIndex;
      }
    }
    return ticks;
  }
};

TEST_F(AttachedEffectTest, PointsComeOftenerWhileRisingEveryIntervalWhenFullThenSparser) {
  // The run stops at 39 ticks, one short of the end of fading, so that phase can still be read.
  CAttachedEffect* emitter = Emit(CellCentre(20, 20));
  u32 meshes[3] = {};
  const std::vector<i32> ticks = PointTicks(emitter, 39, meshes);
  // Fading from tick 30: the interval grows by one every two ticks.
  const std::vector<i32> expected = {1, 9, 13, 17, 21, 25, 29, 33, 38};
  EXPECT_EQ(ticks, expected);
  EXPECT_EQ(emitter->emitterPhase, kPhaseFading);
  // The mesh index cycles through the three names, starting with 1 and wrapping to 0 at the third
  // point.
  EXPECT_EQ((std::vector<u32>{meshes[0], meshes[1], meshes[2]}), (std::vector<u32>{1, 2, 0}));
}

TEST_F(AttachedEffectTest, TheEndEffectComesAtTheEndOfFadingAndTheEmitterOutlivesItsPoints) {
  Link("Trail", kEndEffect, "Puff");
  // This reference keeps the emitter readable once it has ended. Without it the checks after the
  // last tick could read a freed object.
  CRefPtr<CAttachedEffect> emitter(Emit(CellCentre(20, 20)));
  // After 39 ticks the emitter is the only effect on the map; the 40th tick ends the fading and
  // creates "Puff".
  for (i32 tick = 1; tick < 40; ++tick) emitter->Tick(0);
  EXPECT_EQ(CountOnMap(kClassAttachedEffect), 1);
  emitter->Tick(0);
  EXPECT_EQ(emitter->emitterPhase, kPhaseFinished) << "at tick 40";
  EXPECT_EQ(CountOnMap(kClassAttachedEffect), 2) << "the end effect";
  i32 ticks = 40;
  while (emitter->Tick(0)) ++ticks;
  EXPECT_EQ(emitter->trailPoints, nullptr);
  EXPECT_GT(ticks, 40);
  // No points are laid after tick 40, so the emitter can last at most as long as the youngest
  // point still has to live, here 32 ticks more.
  EXPECT_LE(ticks, 40 + 32) << "gone once the last point's age ran out";
  EXPECT_FALSE(emitter->IsActive());
}

TEST_F(AttachedEffectTest, HoldFadesOutAndLaysNothingMoreUntilResumed) {
  struct Case {
    i32 holdAtTick = 0;
    u32 phaseAfterHold = 0;
    i32 heldAfter = 0;  // ticks after Hold until the emitter holds
  };
  // A hold at tick 5, while rising, takes effect at once. At tick 15 the emitter is full, so it
  // first runs through the 10 ticks of fading and only then holds.
  const Case cases[] = {{5, kPhaseHeld, 0}, {15, kPhaseFading, 10}};
  for (const Case& c : cases) {
    CAttachedEffect* emitter = Emit(CellCentre(20, 20));
    for (i32 tick = 0; tick < c.holdAtTick; ++tick) emitter->Tick(0);
    emitter->Hold();
    EXPECT_EQ(emitter->emitterPhase, c.phaseAfterHold) << c.holdAtTick;
    for (i32 tick = 0; tick < c.heldAfter; ++tick) emitter->Tick(0);
    EXPECT_EQ(emitter->emitterPhase, kPhaseHeld) << c.holdAtTick;
    const i32 points = emitter->CountTrailPoints();
    const CTrailPoint* head = emitter->trailPoints;
    for (i32 tick = 0; tick < 12; ++tick) emitter->Tick(0);
    // Existing points may age and vanish, but the head must be the same point or gone, since a new
    // one would replace it.
    EXPECT_TRUE(emitter->trailPoints == nullptr || emitter->trailPoints == head);
    EXPECT_LE(emitter->CountTrailPoints(), points);
    emitter->Resume();
    EXPECT_EQ(emitter->emitterPhase, kPhaseRising);
    EXPECT_EQ(emitter->phaseTicks, 10);
    EXPECT_EQ(emitter->emitTicks, 9) << "10 / 2 + 4";
    // Removed so that the next case starts with a fresh emitter on the same place.
    emitter->Remove(0, nullptr);
  }
}

TEST_F(AttachedEffectTest, PointsDriftByTheJitterAndTheWindUnlessStill) {
  currentWorld->wind[3] = 5;  // the current wind
  currentWorld->wind[4] = -3;
  currentWorld->wind[0] = 100;  // the base wind plays no part
  struct Case {
    bool still = false;
  };
  for (const Case& c : {Case{false}, Case{true}}) {
    // The two coordinates have different low bytes, because each axis takes its jitter from the
    // other one's.
    CAttachedEffect* emitter = Emit(CMapPos{0x1410, 0x1420, 50});
    if (c.still) emitter->SetStill();
    emitter->Tick(0);
    ASSERT_NE(emitter->trailPoints, nullptr);
    // Copied by value, since the next tick moves this same point.
    const CMapPos laid = emitter->trailPoints->position;
    emitter->Tick(0);
    const CMapPos moved = emitter->trailPoints->position;
    if (c.still) {
      EXPECT_EQ(moved, laid);
    } else {
      // The masked byte is 0 or 4, so the jitter is -2 or +2. With the wind, x moves by +3 or +7
      // and y by -5 or -1. The casts match the 16-bit coordinates, which wrap.
      EXPECT_EQ(moved.x, u16(laid.x + (RandomByte(u8(laid.y)) & 4) - 2 + 5));
      EXPECT_EQ(moved.y, u16(laid.y + (RandomByte(u8(laid.x)) & 4) - 2 - 3));
      EXPECT_EQ(moved.z, laid.z + 3);
    }
    emitter->Remove(0, nullptr);
  }
}

TEST_F(AttachedEffectTest, VariantAndPhaseComeFromThePlace) {
  CAttachedEffect* a = Emit(CMapPos{0x0A37, 0x0B91, 0});
  CAttachedEffect* b = Emit(CMapPos{0x0A37, 0x0B91, 0});
  EXPECT_EQ(a->remainingTicks, b->remainingTicks);
  EXPECT_EQ(a->animationPhase, b->animationPhase);
  EXPECT_LT(a->remainingTicks, 2);
  // Worked through: 0x37 / 3 + 0x0A is 28 and 0x91 / 7 + 0x0B is 31. Then 28 * 32 + 31 = 927,
  // whose low byte 159 picks the random byte, and its remainder by 2 is the starting count.
  // Nothing but the position goes in, so two emitters on one place agree.
  const i32 va = 0x37 / 3 + 0x0A, vb = 0x91 / 7 + 0x0B;
  EXPECT_EQ(a->remainingTicks, RandomByte(u8(va * (vb + 1) + vb)) % 2);
}

TEST_F(AttachedEffectTest, StepAndMeasureLaysAPointPerSpacing) {
  CAttachedEffect* emitter = Emit(CellCentre(20, 20));
  // The distance is measured from the last trail position, so it is set to the emitter's own place
  // to give a known start.
  emitter->lastTrailPosition = emitter->position;
  CMapPos far = emitter->position;
  far.x = u16(far.x + 500);
  // With a non-zero second argument the call returns that value and leaves the last trail position
  // where it was. That is why the next call measures 500 + 101 = 601 and not 101.
  EXPECT_EQ(emitter->StepAndMeasure(far, 7), 7);
  EXPECT_EQ(emitter->trailPoints, nullptr) << "noTrail lays nothing however far";
  far.x = u16(far.x + 101);
  EXPECT_EQ(emitter->StepAndMeasure(far, 0), 601);
  ASSERT_NE(emitter->trailPoints, nullptr);
  EXPECT_EQ(emitter->lastTrailPosition, far);
  EXPECT_EQ(emitter->StepAndMeasure(far, 0), 0);
  // One call lays one point however many spacings were covered, and measuring again from the same
  // place adds none.
  EXPECT_EQ(emitter->CountTrailPoints(), 1);
}

TEST_F(AttachedEffectTest, ASavedTrailKeepsEachPointsMeshAndAge) {
  CAttachedEffect* emitter = Emit(CellCentre(20, 20));
  // Points are laid at ticks 1, 9 and 13, so 14 ticks leave three of them, with the newest at the
  // head.
  for (i32 tick = 0; tick < 14; ++tick) emitter->Tick(0);
  ASSERT_EQ(emitter->CountTrailPoints(), 3);
  AttachedEffectForm form;
  form.map = MapFormOf(*emitter, "Trail");
  form.remainingTicks = u32(emitter->remainingTicks);
  form.totalTicks = 2;
  for (const CTrailPoint* p = emitter->trailPoints; p; p = p->next)
    form.points.push_back(TrailPointForm{{p->position.x, p->position.y, p->position.z},
                                         p->direction, p->meshIndex, p->age, p->lifetime});
  // The list runs from newest to oldest, so the mesh cycle 1, 2, 0 reads backwards here: the head
  // has 0 and the last point 1.
  EXPECT_EQ(form.points[0].meshIndex, 0);
  EXPECT_EQ(form.points[2].meshIndex, 1);
  form.animationPhase = emitter->animationPhase;
  form.emitterPhase = kPhaseFull;
  // Full lasts 20 ticks from tick 10, so 16 are left after tick 14. The next point is due at tick
  // 17, hence 3 ticks to go.
  form.phaseTicks = 16;
  form.emitTicks = 3;
  form.lastTrailPosition[0] = emitter->position.x;
  form.lastTrailPosition[1] = emitter->position.y;
  form.meshCycle = 0;
  const std::vector<u8> bytes = SaveObject(emitter);
  EXPECT_EQ(bytes, FirstReference(1, kClassAttachedEffect, BuildAttachedEffectData(form)));

  CRefPtr<CAttachedEffect> loaded;
  // Attach takes over the reference that the loader returns, so it is released once, by the smart
  // pointer.
  loaded.Attach(LoadObject<CAttachedEffect>(bytes, kClassAttachedEffect));
  ASSERT_TRUE(loaded);
  const CTrailPoint* was = emitter->trailPoints;
  // The two lists are walked in step. This loop would not notice points missing at the end of the
  // loaded list; the comparison of the bytes saved again does.
  for (const CTrailPoint* p = loaded->trailPoints; p; p = p->next, was = was->next) {
    ASSERT_NE(was, nullptr);
    EXPECT_EQ(p->meshIndex, was->meshIndex);
    EXPECT_EQ(p->mesh.Get(), was->mesh.Get());
    EXPECT_EQ(p->age, was->age);
  }
  EXPECT_EQ(SaveObject(loaded.Get()), bytes);
}

TEST_F(AttachedEffectTest, ATrailThatNeverEndsFailsTheLoad) {
  CAttachedEffect* emitter = Emit(CellCentre(20, 20));
  AttachedEffectForm form;
  form.map = MapFormOf(*emitter, "Trail");
  form.totalTicks = 2;
  // Only the part before the trail is built, so the hand-made points follow it directly. The data
  // ends without the empty presence word that would close the list, and the load must stop with an
  // error instead of reading on.
  std::vector<u8> data = BuildEffectObjectData(form);
  // Presence words and points up to the end of the stream.
  for (i32 n = 0; n < 4; ++n) {
    data.insert(data.end(), {1, 0, 0, 0});
    data.insert(data.end(), 12, 0);
  }
  u32 state = 0;
  CAttachedEffect* loaded =
      LoadObject<CAttachedEffect>(FirstReference(1, kClassAttachedEffect, data), kClassAttachedEffect, &state);
  EXPECT_NE(state, kStreamGood);
  // The loader may hand back an object even though the stream failed, and the reference then
  // belongs to the caller.
  if (loaded) loaded->Release();
}

}  // namespace
