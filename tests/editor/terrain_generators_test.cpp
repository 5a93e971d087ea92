// The terrain generators on the editor's level, random state 3 seeded: integer results only
// (minima, ranges, draw counts, marks), and the transform against a plain sum.
#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <vector>

#include "core/random.h"
#include "editor/editor_command_record.h"
#include "editor/fourier_transform.h"
#include "editor/terrain_generators.h"
#include "editor_fixture.h"
#include "terrain_analysis/surface_painting.h"

namespace editor_test {
namespace {

constexpr u32 kSeed = 3;

// The state after n draws from s.
u32 StateAfter(u32 s, i64 n) {
  for (i64 i = 0; i < n; ++i) StepRandom(s);
  return s;
}

// Draws of one spectrum: a phase per element of both passes, four more for all but (0, 0).
i64 SpectrumDraws(i32 nx, i32 ny) {
  const i64 first = i64(nx / 2 + 1) * (ny / 2 + 1);
  const i64 second = i64(nx / 2 - 1) * (ny / 2 - 1);
  return 5 * first - 4 + 5 * second;
}

class TerrainGeneratorTest : public EditorOnItsLevelTest {
 protected:
  void SetUp() override {
    EditorOnItsLevelTest::SetUp();
    if (HasFatalFailure()) return;
    randomBank[kRandomEditor] = kSeed;
  }
  // Lowest and highest height of r.
  static std::pair<i32, i32> Range(const CCellRect& r) {
    i32 lo = 1 << 30, hi = -1;
    for (i32 y = r.y0; y < r.y1; ++y)
      for (i32 x = r.x0; x < r.x1; ++x) lo = std::min(lo, At(x, y)), hi = std::max(hi, At(x, y));
    return {lo, hi};
  }
  void Ramp(i32 base, i32 step) {
    for (i32 y = level.y0; y <= level.y1; ++y)
      for (i32 x = level.x0; x <= level.x1; ++x) SetEditorAltitude(u16(base + step * (x - level.x0)), x, y);
  }

};

TEST_F(TerrainGeneratorTest, NoiseLeavesTheLowestCellAtExactly2048With767DrawsAnOctave) {
  for (const i32 reset : {1, 0}) {
    randomBank[kRandomEditor] = kSeed;
    Ramp(1000, 20);
    GenerateNoiseTerrain(level, 1000.0f, 0.355f, 3, reset);
    EXPECT_EQ(Range(level).first, 2048) << reset;
    EXPECT_GT(Range(level).second, 2048 + 100) << reset;
    EXPECT_EQ(randomBank[kRandomEditor], StateAfter(kSeed, 3 * 767)) << reset;
  }
  // Every gradient is a unit vector, the tables repeat after 256.
  for (i32 i = 0; i < kNoiseTableSize; ++i) {
    const CNoiseGradient g = g_NoiseGradients[i];
    EXPECT_NEAR(g.x * g.x + g.y * g.y, 1.0f, 1e-5f) << i;
    if (i >= 256) {
      EXPECT_EQ(g_NoisePermutation[i], g_NoisePermutation[i - 256]) << i;
    }
  }
}

TEST_F(TerrainGeneratorTest, NoiseOnHighGroundStopsAtTheTopOfTheHeightsInsteadOfWrapping) {
  Ramp(65000, 0);
  GenerateNoiseTerrain(level, 30000.0f, 1.0f, 1, 0);
  // Before the shift every sum stayed within 0..65535, so the span does too.
  const auto [lo, hi] = Range(level);
  EXPECT_EQ(lo, 2048);
  EXPECT_LE(hi, 2048 + 65535);
  EXPECT_GT(hi, 2048);
}

TEST_F(TerrainGeneratorTest, SpectralHeightsStayInTheEditingRangeAndScaleWithTheAltitude) {
  std::vector<i32> spans;
  for (const float altitude : {1e6f, 100.0f, 50.0f}) {
    randomBank[kRandomEditor] = kSeed;
    GenerateSpectralTerrain(level, altitude, 0.96f, 1);
    const auto [lo, hi] = Range(level);
    EXPECT_GE(lo, 768) << altitude;
    EXPECT_LE(hi, 6719) << altitude;
    EXPECT_LE(lo, 769) << altitude;
    spans.push_back(hi - lo);
  }
  // A free altitude takes the whole editing span; below it the span follows the altitude.
  EXPECT_GE(spans[0], 5949);
  EXPECT_LT(spans[1], spans[0]);
  EXPECT_NEAR(spans[2] * 2, spans[1], 4);
  // Relief wider than the editing span turns the field over, still inside the range.
  Ramp(768, 80);
  GenerateSpectralTerrain(level, 1000.0f, 0.96f, 0);
  const auto [lo, hi] = Range(level);
  EXPECT_GE(lo, 768);
  EXPECT_LE(hi, 6719);
}

TEST_F(TerrainGeneratorTest, TheSpectrumIs64AlongExtentsUpTo64And256Beyond) {
  struct Case { i32 width, height, nx, ny; };
  for (const Case c : {Case{64, 64, 64, 64}, Case{65, 64, 256, 64}, Case{64, 65, 64, 256}, Case{65, 65, 256, 256}}) {
    ASSERT_LE(c.width, level.x1 - level.x0);
    ASSERT_LE(c.height, level.y1 - level.y0);
    EXPECT_EQ(SpectrumLength(c.width), c.nx);
    randomBank[kRandomEditor] = kSeed;
    GenerateSpectralTerrain({level.x0, level.y0, level.x0 + c.width, level.y0 + c.height}, 1000.0f, 0.96f, 1);
    EXPECT_EQ(randomBank[kRandomEditor], StateAfter(kSeed, SpectrumDraws(c.nx, c.ny))) << c.width << "x" << c.height;
  }
}

TEST(FourierTransformTest, MatchesAPlainSumInBothDirections) {
  constexpr i32 n = 64;
  u32 state = kSeed;
  std::vector<float> data(2 * n * n);
  for (float& f : data) f = float(StepRandom(state)) / 32767.0f - 0.5f;
  for (const i32 inverse : {0, 1}) {
    std::vector<float> fast = data;
    const i32 lengths[2] = {n, n};
    FourierTransform(fast.data(), lengths, 2, inverse);
    const double sign = inverse == 0 ? 1.0 : -1.0;
    double largest = 0.0, worst = 0.0;
    // Rows and columns spread over the square; every one of the 4096 would take long.
    for (i32 ky = 0; ky < n; ky += 7)
      for (i32 kx = 0; kx < n; kx += 5) {
        std::complex<double> sum = 0.0;
        for (i32 y = 0; y < n; ++y)
          for (i32 x = 0; x < n; ++x) {
            const double angle = sign * 2.0 * M_PI * (double(kx * x) / n + double(ky * y) / n);
            sum += std::complex<double>(data[2 * (y * n + x)], data[2 * (y * n + x) + 1]) *
                   std::polar(1.0, angle);
          }
        const std::complex<double> got(fast[2 * (ky * n + kx)], fast[2 * (ky * n + kx) + 1]);
        largest = std::max(largest, std::abs(sum));
        worst = std::max(worst, std::abs(got - sum));
      }
    EXPECT_LT(worst / largest, 1e-3) << inverse;
  }
}

TEST_F(TerrainGeneratorTest, SurfaceVariationChangesOnlyKindsFourAndFiveAndMarksOneCellABlockAtMost) {
  // Kinds in stripes, every cell marked beforehand.
  for (i32 y = level.y0; y < level.y1; ++y)
    for (i32 x = level.x0; x < level.x1; ++x)
      cellMaps.surface[CellIndex(x, y)] = u8(((x + y) % 8) | kSurfaceTrashBit);
  GenerateSurfaceVariation(level, 0.2f);
  i32 sixes = 0, sevens = 0;
  for (i32 y = level.y0; y < level.y1; ++y)
    for (i32 x = level.x0; x < level.x1; ++x) {
      const u8 was = u8((x + y) % 8), now = cellMaps.surface[CellIndex(x, y)] & 7;
      if (was == 5) EXPECT_TRUE(now == 5 || now == 6);
      else if (was == 4) EXPECT_TRUE(now == 4 || now == 7);
      else EXPECT_EQ(now, was) << x << "," << y;
      sixes += now == 6 && was == 5;
      sevens += now == 7 && was == 4;
    }
  EXPECT_GT(sixes, 0);
  EXPECT_GT(sevens, 0);
  const i32 w = level.x1 - level.x0, h = level.y1 - level.y0;
  i32 marks = 0;
  for (i32 by = 0; by * 8 < h - 1; ++by)
    for (i32 bx = 0; bx * 8 < w - 1; ++bx) {
      i32 inBlock = 0;
      for (i32 y = level.y0 + 8 * by; y < std::min(level.y0 + 8 * by + 8, level.y1 - 1); ++y)
        for (i32 x = level.x0 + 8 * bx; x < std::min(level.x0 + 8 * bx + 8, level.x1 - 1); ++x)
          inBlock += (cellMaps.surface[CellIndex(x, y)] & kSurfaceTrashBit) != 0;
      EXPECT_LE(inBlock, 1) << bx << "," << by;
      marks += inBlock;
    }
  EXPECT_GT(marks, 0);
  // The last row and column keep the marks they had.
  for (i32 i = level.x0; i < level.x1; ++i)
    EXPECT_NE(cellMaps.surface[CellIndex(i, level.y1 - 1)] & kSurfaceTrashBit, 0) << i;
  for (i32 i = level.y0; i < level.y1; ++i)
    EXPECT_NE(cellMaps.surface[CellIndex(level.x1 - 1, i)] & kSurfaceTrashBit, 0) << i;
}

TEST_F(TerrainGeneratorTest, TheGenerateCommandReplacesTheHeightsAndUndoBringsThemBack) {
  Ramp(1000, 10);
  const i32 before = At(level.x0 + 30, level.y0 + 30);
  COrder* order = MakeEditorOrder(362, 1);
  auto* record = dynamic_cast<CEditorCommand*>(order);
  ASSERT_NE(record, nullptr);
  record->values[0] = std::bit_cast<i32>(1000.0f);
  record->values[1] = std::bit_cast<i32>(0.96f);
  record->values[2] = 1;
  ASSERT_EQ(PostEditorCommand(order), 1);
  editor->modified = 0;
  GameTick(0);
  EXPECT_EQ(editor->modified, 1);
  const auto [lo, hi] = Range(level);
  EXPECT_GE(lo, 768);
  EXPECT_LE(hi, 6719);
  EXPECT_NE(At(level.x0 + 30, level.y0 + 30), before);
  // The altitude copy taken before generating, written back.
  Run(366, 1);
  EXPECT_EQ(At(level.x0 + 30, level.y0 + 30), before);
}

TEST_F(TerrainGeneratorTest, TexturesByHeightLayFiveBandsFromSandToSoil) {
  // Heights 1000 .. 1000 + 10 x 95 eastwards: bands of 190.
  Ramp(1000, 10);
  editor->modified = 0;
  Run(365, 0);
  EXPECT_EQ(editor->modified, 1);
  auto kind = [](i32 x, i32 y) { return cellMaps.surface[CellIndex(x, y)] & 7; };
  const i32 y = (level.y0 + level.y1) / 2;
  // The lowest band is sand (5, or 6 where varied), the middle grass (4 or 7), the top soil 0.
  for (i32 x = level.x0 + 2; x < level.x0 + 17; ++x) EXPECT_TRUE(kind(x, y) == 5 || kind(x, y) == 6) << x;
  for (i32 x = level.x0 + 41; x < level.x0 + 55; ++x) EXPECT_TRUE(kind(x, y) == 4 || kind(x, y) == 7) << x;
  for (i32 x = level.x0 + 80; x < level.x1 - 2; ++x) EXPECT_EQ(kind(x, y), 0) << x;
}

}  // namespace
}  // namespace editor_test
