// The effect sequencer: stage timing, the first tick inside Start, stage points, the record
// index rule, nesting, and the saved form mid-chain.
#include "projectiles/effect_sequencer.h"

#include <gtest/gtest.h>

#include "projectile_fixture.h"
#include "support/projectile_form_writer.h"

namespace {

using namespace testing_support;

// Starts sequencers from small records and follows them by counting: each Puff stage leaves one
// live projectile, so the count tells how many have run. Start runs the stages that are due at
// once and leaves the sequencer registered with the level only while stages remain. Tick then runs
// the rest and answers false once the chain is done.
class EffectSequencerTest : public ProjectileTest {
 protected:
  EffectSequencerTest() {
    RegisterProjectileClasses();
    LoadRecords(0x201,
                {SequenceRecord("First", {{"Puff", 0}}),
                 SequenceRecord("Chain", {{"Puff", 0}, {"Puff", 5}, {"Puff", 5}}),
                 SequenceRecord("Loop", {{"Loop", 0}, {"Puff", 0}}),
                 ShotRecord("Puff", {.type = 1, .blastRadius = 0})});
  }
  ~EffectSequencerTest() override {
    level.effectSequences.RemoveAll();
    ClearBlockGrid();
  }
  // A started sequencer the test keeps a reference to, or null when Start dropped it.
  CEffectSequencer* Start(const char* record, CMapPos origin = {0x1080, 0x1080, 0}) {
    // The reference from new goes to the caller even when the chain has already ended inside
    // Start, so each test has to release it.
    CEffectSequencer* sequence = new CEffectSequencer;
    sequence->Start(GetRecordIdByName(record), &level, origin, CByte3{}, 0x3);
    return sequence;
  }
  static i32 Puffs() { return i32(LiveProjectileCount()); }
};

TEST_F(EffectSequencerTest, StagesRunAtTheirTimesTwoInOneTick) {
  CEffectSequencer* sequence = Start("Chain");
  EXPECT_EQ(Puffs(), 1) << "stage 0 runs inside Start";
  EXPECT_EQ(level.effectSequences.GetSize(), 1);
  for (i32 tick = 1; tick <= 4; ++tick) EXPECT_TRUE(sequence->Tick(level)) << tick;
  EXPECT_EQ(Puffs(), 1);
  EXPECT_FALSE(sequence->Tick(level)) << "both stages at 5 end the chain";
  EXPECT_EQ(Puffs(), 3);
  sequence->Release();
}

TEST_F(EffectSequencerTest, AChainDoneInsideStartIsNeverRegistered) {
  Start("First")->Release();
  EXPECT_EQ(level.effectSequences.GetSize(), 0);
  EXPECT_EQ(LiveSequencerCount(), 0u);
  EXPECT_EQ(Puffs(), 1);
}

TEST_F(EffectSequencerTest, AnIndexBeyondItsGroupRunsTheFirstRecord) {
  const i32 first = GetRecordIdByName("First");
  CEffectSequencer* sequence = new CEffectSequencer;
  // Setting the upper bits of the low half pushes the index far past the loaded records and leaves
  // the group in the high half as it was.
  sequence->Start(first | 0xFFF0, &level, CMapPos{0x1080, 0x1080, 0}, CByte3{}, 0);
  EXPECT_EQ(sequence->recordId, first);
  EXPECT_EQ(Puffs(), 1);
  sequence->Release();
}

TEST_F(EffectSequencerTest, SelfNestingStopsAtEightDeep) {
  // Each Loop first starts another Loop and then runs its own Puff, so the number of Puffs equals
  // the number of sequences that ran.
  Start("Loop")->Release();
  EXPECT_EQ(Puffs(), kSequenceNestingLimit);
  EXPECT_EQ(LiveSequencerCount(), 0u);
}

TEST_F(EffectSequencerTest, StagePointsMoveQuarterCellsAlongTheHeading) {
  CEffectSequencer sequence;
  sequence.position = CMapPos{0x1080, 0x1080, 7};
  struct Case {
    u8 heading;
    i32 angle;
    i32 distance;
    CMapPos want;
  } cases[] = {
      {0, 0, 4, {0x1080, 0x0F80, 7}},    // one cell towards smaller y
      {0, 64, 4, {0x1180, 0x1080, 7}},   // the angle turns the heading
      {192, 0, 8, {0x0E80, 0x1080, 7}},
      {0, 0, 0, {0x1080, 0x1080, 7}},
      {0, 99, -3, {0x1080, 0x1080, 7}},
      {0, 0, 4 * 20, {0x1080, 0x1080, 7}},  // off the world: the origin, not clamped
  };
  for (const Case& c : cases) {
    sequence.direction = CByte3{{c.heading, 0, 0}};
    // A cell is 0x100 wide, so a distance of 4 quarter cells moves 0x100, and 8 at heading 192
    // takes x from 0x1080 to 0x0E80. A negative distance leaves the origin as it is. 80 quarters
    // are 20 cells, which from cell 16 would end at -4.
    EXPECT_EQ(sequence.GetStagePosition(level, c.angle, c.distance), c.want)
        << int(c.heading) << " " << c.angle << " " << c.distance;
  }
}

TEST_F(EffectSequencerTest, ASavedSequencerResumesMidChain) {
  CEffectSequencer* sequence = Start("Chain", CMapPos{0x1080, 0x1180, 9});
  for (i32 tick = 0; tick < 3; ++tick) sequence->Tick(level);
  SequencerForm form;
  // One reference is the test's and the other is held through the level's list.
  form.base.referenceCount = 2;
  form.record = "Chain";
  form.visibleMask = 0x3;
  form.position[0] = 0x1080;
  form.position[1] = 0x1180;
  form.position[2] = 9;
  // The run inside Start counts as the first tick and the loop adds three.
  form.tickCounter = 4;
  form.nextStageTime = 5;
  form.stageIndex = 1;
  const std::vector<u8> bytes = SaveObject(sequence);
  EXPECT_EQ(bytes, FirstReference(1, kClassEffectSequencer, BuildSequencerData(form)));
  EXPECT_EQ(BuildSequencerData(form).size(), 35u + 5u);

  CEffectSequencer* loaded = LoadObject<CEffectSequencer>(bytes, kClassEffectSequencer);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->Tick(level));
  // This Puff is from the original's Start. Loading does not run stage 0 again.
  EXPECT_EQ(Puffs(), 1);
  EXPECT_FALSE(loaded->Tick(level));
  EXPECT_EQ(Puffs(), 3);
  // The count of 2 was restored from the bytes, but the level's list does not hold the loaded
  // copy, so both references are dropped by hand.
  loaded->Release();
  loaded->Release();
  sequence->Release();
}

TEST_F(EffectSequencerTest, LoadRefusesAnUnknownRecord) {
  SequencerForm form;
  form.record = "Nothing";
  u32 state = 0;
  EXPECT_EQ(LoadObject<CEffectSequencer>(
                FirstReference(1, kClassEffectSequencer, BuildSequencerData(form)),
                kClassEffectSequencer, &state),
            nullptr);
  EXPECT_NE(state, 0u);
}

}  // namespace
