// The random bank, the runtime-style generator and the start-up tables.
#include "core/random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RandomBank, EveryStateDrawsTheSameSequenceAfterReset) {
  const u32 expected[] = {41, 18467, 6334};
  for (int state = 0; state < kRandomStateCount; ++state) {
    ResetRandomBank();
    for (u32 value : expected) EXPECT_EQ(RandomDraw(state), value) << "state " << state;
  }
  ResetRandomBank();
  RandomDraw(kRandomGame);
  // Reset sets a state to 1, and one draw makes it 1 * 214013 + 2531011 = 2745024. The value drawn
  // is that state shifted right by 16, which is 41. The other state stays at 1, so states advance
  // independently.
  EXPECT_EQ(randomBank[kRandomGame], 2745024u);
  EXPECT_EQ(randomBank[kRandomEffects], 1u);
}

TEST(RandomBank, SeedFillsStatesFromTheRuntimeGeneratorInOrder) {
  // The first entry can be followed by hand: 12345 * 214013 + 2531011 = 2644521496, shifted right
  // by 16 gives 40352, and the low 15 bits are 7584. The seeding call returns the last entry,
  // 29072.
  const u32 bank[kRandomStateCount] = {7584, 19164, 25795, 22125, 5828, 23405, 27477, 5413, 29072};
  EXPECT_EQ(SeedRandomBank(12345), 29072u);
  for (int i = 0; i < kRandomStateCount; ++i) EXPECT_EQ(randomBank[i], bank[i]) << "state " << i;

  for (u32 value : {24804u, 29617u, 7434u, 13616u, 17371u}) EXPECT_EQ(RandomDraw(kRandomGame), value);

  // Seeding again after five draws must rewind the state, so the first draw repeats.
  SeedRandomBank(12345);
  EXPECT_EQ(RandomDraw(kRandomGame), 24804u);
}

TEST(RandomBank, RuntimeGeneratorWrapsModulo32Bits) {
  CrtSeed(0xFFFFFFFFu);
  // 0xFFFFFFFF * 214013 + 2531011 = 2316998 (mod 2^32).
  EXPECT_EQ(CrtRand(), (2316998u >> 16) & 0x7FFFu);
  CrtSeed(1);
  EXPECT_EQ(CrtRand(), 41u);
}

// A full circle is 256 steps, so 64 is a quarter turn. The comparisons are exact on purpose: the
// sine of a ten-digit pi is about 9e-11, which as a float is still not 0.0f.
TEST(MathTables, QuarterTurnsAreExact) {
  BuildMathTables();
  EXPECT_EQ(Sine(0), 0.0f);
  EXPECT_EQ(Sine(64), 1.0f);
  EXPECT_EQ(Sine(128), 0.0f);
  EXPECT_EQ(Sine(192), -1.0f);
  EXPECT_EQ(Cosine(0), 1.0f);
  EXPECT_EQ(Cosine(64), 0.0f);
  EXPECT_EQ(Cosine(128), -1.0f);
  EXPECT_EQ(Cosine(192), 0.0f);
  EXPECT_EQ(Tangent(0), 0.0f);
  EXPECT_EQ(Tangent(128), 0.0f);
  EXPECT_EQ(Sine(32), 0.70710677f);
  EXPECT_EQ(Tangent(32), 1.0f);
  // The ten-digit pi leaves the quarter turn just short of pi / 2: a huge positive tangent.
  EXPECT_GT(Tangent(64), 1e10f);
}

TEST(MathTables, EntriesFollowTheAngleStep) {
  BuildMathTables();
  for (int i = 0; i < 256; ++i) {
    const double angle = i * 3.1415926535 / 128;
    // The tolerance leaves room for rounding to float, which is at most about 3e-8 for values up
    // to 1.
    EXPECT_NEAR(mathTables.sine[i], std::sin(angle), 1e-7) << i;
    EXPECT_NEAR(mathTables.cosine[i], std::cos(angle), 1e-7) << i;
  }
}

TEST(MathTables, BitCounts) {
  BuildMathTables();
  const struct {
    u8 value;
    u8 bits;
  } cases[] = {{0, 0}, {1, 1}, {0x80, 1}, {0x55, 4}, {0xF0, 4}, {0x7F, 7}, {0xFF, 8}};
  for (const auto& c : cases) EXPECT_EQ(BitCount(c.value), c.bits) << int(c.value);
}

TEST(MathTables, RandomBytesComeFromSeed17) {
  BuildMathTables();
  // These bytes are fixed, so the build must give them whatever seed an earlier test left behind.
  const u8 first[] = {0, 207, 233, 142, 158, 101, 221, 118};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(RandomByte(u8(i)), first[i]) << i;
  EXPECT_EQ(RandomByte(255), 200);
}

}  // namespace
