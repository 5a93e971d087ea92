// The fixed-point inverse transform: single coefficients, its error against the exact
// transform on random blocks, and its vector form against the lane-by-lane one.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>

#include "video/idct.h"

namespace {

std::array<i16, 64> TransformOne(int index, int value) {
  std::array<i16, 64> block{};
  block[std::size_t(index)] = i16(value);
  InverseDct8x8(block.data());
  return block;
}

TEST(InverseDct, TheDcAloneGivesFlatBlocks) {
  const struct {
    int value;
    int flat;
  } cases[] = {{0, 0}, {1024, 8}, {12800, 100}, {-1024, -8}, {8, 0}};
  for (const auto& c : cases)
    for (i16 sample : TransformOne(0, c.value)) EXPECT_EQ(sample, c.flat) << "DC " << c.value;
}

TEST(InverseDct, FirstHarmonicsGoAcrossAndDown) {
  const int expected[4] = {17, 14, 9, 3};
  const auto across = TransformOne(8, 1600);
  const auto down = TransformOne(1, 1600);
  for (int row = 0; row < 8; ++row)
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(across[std::size_t(8 * row + k)], expected[k]) << "row " << row << ", column " << k;
      EXPECT_EQ(down[std::size_t(8 * k + row)], expected[k]) << "column " << row << ", row " << k;
    }
  // Exact: 24.05, 20.39, 13.62, 4.78. The row-7 bias, taken on the coefficient before its
  // prescale, adds nothing here, so the last of the four rounds to 5.
  const auto both = TransformOne(9, 1600);
  const int first[4] = {24, 20, 13, 5};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(both[std::size_t(k)], first[k]) << "column " << k;
}

TEST(InverseDct, RandomBlocksStayCloseToTheExactTransform) {
  std::mt19937 random(20261217);
  double basis[8][8];
  for (int u = 0; u < 8; ++u)
    for (int x = 0; x < 8; ++x)
      basis[u][x] = (u == 0 ? std::sqrt(0.5) : 1.0) / 2.0 * std::cos((2 * x + 1) * u * M_PI / 16.0);
  int largest = 0;
  long beyondThree = 0;
  long differing = 0;
  long samples = 0;
  double offset = 0;
  for (int n = 0; n < 100000; ++n) {
    double coefficients[64] = {};  // natural order, row v, column u
    i16 block[64] = {};
    for (int p = 0; p < 64; ++p) {
      if (random() % 4 != 0) continue;
      const int value = p == 0 ? int(random() % 1024) - 512 : int(random() % 128) - 64;
      coefficients[p] = value;
      block[8 * (p % 8) + p / 8] = i16(value * 16);
    }
    InverseDct8x8(block);
    double rows[64];
    for (int v = 0; v < 8; ++v)
      for (int x = 0; x < 8; ++x) {
        double sum = 0;
        for (int u = 0; u < 8; ++u) sum += basis[u][x] * coefficients[8 * v + u];
        rows[8 * v + x] = sum;
      }
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        double exact = 0;
        for (int v = 0; v < 8; ++v) exact += basis[v][y] * rows[8 * v + x];
        const int d = block[8 * y + x] - int(std::lround(exact));
        largest = std::max(largest, std::abs(d));
        beyondThree += std::abs(d) > 3;
        differing += d != 0;
        offset += block[8 * y + x] - exact;
        ++samples;
      }
  }
  const double share = double(differing) / double(samples);
  const double mean = offset / double(samples);
  std::printf("inverse DCT on 100000 random blocks: largest difference %d (%ld beyond 3), %.3f differ, "
              "mean %.3f\n", largest, beyondThree, share, mean);
  // A difference of 4 turns up about once in millions of samples.
  EXPECT_LE(largest, 4);
  EXPECT_LT(double(beyondThree) / double(samples), 1e-5);
  EXPECT_GT(share, 0.4);
  EXPECT_LT(share, 0.6);
  EXPECT_GT(mean, -0.6);
  EXPECT_LT(mean, -0.4);
}

// The vector form must give the lane-by-lane form's bits, saturation included: blocks of
// full-range values saturate in nearly every step, sparse ones in few.
TEST(InverseDct, TheVectorFormGivesTheLaneByLaneBits) {
  std::mt19937 random(977);
  const struct {
    const char* name;
    int everyNth;  // a coefficient is set in one position of this many
    int range;     // drawn from -range .. range - 1
  } kinds[] = {{"full range", 1, 32768}, {"sparse full range", 8, 32768},
               {"typical", 3, 32768 / 16 * 2}, {"small", 2, 256}};
  for (const auto& kind : kinds) {
    long differing = 0;
    for (int n = 0; n < 50000; ++n) {
      std::array<i16, 64> vector{};
      for (i16& value : vector)
        if (int(random() % unsigned(kind.everyNth)) == 0)
          value = i16(int(random() % unsigned(2 * kind.range)) - kind.range);
      std::array<i16, 64> lanes = vector;
      InverseDct8x8(vector.data());
      InverseDct8x8Portable(lanes.data());
      differing += vector != lanes;
    }
    EXPECT_EQ(differing, 0) << kind.name;
  }
}

}  // namespace
