// Effect passives: the sinking destruction and its stream form.
#include <gtest/gtest.h>

#include "buildings/passives/effect_passive.h"
#include "core/random.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "mission_fixture.h"
#include "support/mission_form_writer.h"

namespace {

using namespace testing_support;

// Destroys wrecks and counts the ticks until they leave the map. A wreck's record links to a
// sequence with a delay and a number of sinking ticks; Destroy adds the two into one countdown,
// which Tick then runs down, first waiting and then shaking and sinking. The constructor loads the
// records and links them, and Wreck makes a placed object from one of them for a test to destroy.
ParRecord WreckRecord(const char* name) {
  ParRecord record = MeshRecord(name, kClassEffectPassive, {"Small"});
  record.fields.resize(45, Num(0));
  record.fields[kValueMaxHitPoints] = Num(10);
  record.fields[kValuePassiveAttachedEffect] = Num(u32(-1));
  record.fields[kValueEffectPassiveEffect] = Num(u32(-1));
  return record;
}

class EffectPassiveTest : public MissionTest {
 protected:
  EffectPassiveTest() {
    // Loading comes first because Link looks up both records by name and writes into the loaded
    // entry.
    LoadRecords(0, {SinkingSequence("Sink20", 10, 20), SinkingSequence("Sink0", 10, 0),
                    WreckRecord("Wreck"), WreckRecord("Quick")});
    Link("Wreck", kValueDestructionEffect, "Sink20");
    Link("Quick", kValueDestructionEffect, "Sink0");
  }
  static void Link(const char* from, i32 field, const char* to) {
    GetMutableRecordEntry(GetRecordIdByName(from))->SetValue(field, u32(GetRecordIdByName(to)));
  }
  CEffectPassive* Wreck(const char* record, i32 x, i32 y) {
    auto* wreck = Make<CEffectPassive>(record);
    wreck->PlaceAtCell(x, y, 0, 0, 1);
    return Keep(wreck);
  }
};

TEST_F(EffectPassiveTest, WaitsTheDelayThenSinksAndGoes) {
  CEffectPassive* wreck = Wreck("Wreck", 5, 5);
  wreck->Destroy(0, nullptr);
  // The delay of 10 plus 20 sinking ticks.
  EXPECT_EQ(wreck->sinkTicksLeft, 30);
  EXPECT_FALSE(wreck->IsActive());
  wreck->Destroy(0, nullptr);
  EXPECT_EQ(wreck->sinkTicksLeft, 30) << "a second destruction changes nothing";
  // The countdown reaches 0 on tick 30 and the wreck goes on the next one; 40 is just a limit that
  // stops the loop.
  EXPECT_EQ(TicksUntilOffMap(*wreck, 40), 31);
}

TEST_F(EffectPassiveTest, WithoutASinkingPhaseItGoesAfterTheDelay) {
  CEffectPassive* wreck = Wreck("Quick", 6, 6);
  wreck->Destroy(0, nullptr);
  // With no sinking ticks the countdown is the delay alone, 10, and again one more tick removes
  // the wreck.
  EXPECT_EQ(TicksUntilOffMap(*wreck, 40), 11);
}

TEST_F(EffectPassiveTest, SinksShakingFromTheCellCentreEveryOtherTick) {
  CEffectPassive* wreck = Wreck("Wreck", 7, 7);
  wreck->position.z = 400;
  wreck->Destroy(0, nullptr);
  for (i32 tick = 0; tick < 10; ++tick) wreck->Tick(0);
  EXPECT_EQ(wreck->position.x & 0xFF, 0x80) << "still waiting";
  EXPECT_EQ(wreck->position.z, 400);
  // Seeded after the ten waiting ticks, so the first sinking tick draws from state 7.
  randomBank[kRandomGame] = 7;
  u32 state = 7;
  // The mask keeps 0 to 31, so the offset runs from -16 to 15 around the centre at 7 * 256 + 128 =
  // 1920.
  const i32 dx = i32(StepRandom(state) & 0x1F) - 16;
  const i32 dy = i32(StepRandom(state) & 0x1F) - 16;
  wreck->Tick(0);
  EXPECT_EQ(wreck->position.x, 7 * 256 + 128 + dx);
  EXPECT_EQ(wreck->position.y, 7 * 256 + 128 + dy);
  // One tick sinks a twentieth of the depth, in whole units, as the sequence has 20 sinking ticks.
  EXPECT_EQ(wreck->position.z, 400 - wreck->sinkDepth / 20);
  wreck->Tick(0);
  EXPECT_EQ(wreck->position.x, 7 * 256 + 128) << "back to the centre";
  EXPECT_EQ(wreck->position.y, 7 * 256 + 128);
}

TEST_F(EffectPassiveTest, TheStreamFormAddsTheSinkingAndTheEffects) {
  CEffectPassive* wreck = Wreck("Wreck", 8, 8);
  wreck->Destroy(9, nullptr);
  wreck->Tick(0);
  EffectPassiveForm form;
  form.sinking = 1;
  // Destroy set 30 and the single tick above took one off.
  form.sinkTicksLeft = 29;
  form.sinkTicks = 20;
  form.destroyArgument = 9;
  form.sinkDepth = i16(wreck->sinkDepth);
  EXPECT_EQ(BytesAfterMapObject(*wreck), BuildEffectPassiveData(form));
}

}  // namespace
