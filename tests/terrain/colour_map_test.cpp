// The level's colour map and slope shading: the flat-ground shade, water by the four corners,
// slopes towards and away from the sun, the edge lines of the slope factors, and the shade
// texture built, refreshed after a height edit and held off until the surface textures load;
// rectangles that reach past the map read and write nothing outside it.
#include "terrain/colour_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gamedata/cell_map_services.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "support/scoped_service.h"
#include "terrain/surface_textures.h"
#include "terrain/terrain_core.h"
#include "terrain/terrain_shading_server.h"

namespace {

using testing_support::ScopedService;

// Each tile frame's last texel is its colour; the others differ so that only the last counts.
constexpr u32 kTileColours[4] = {0xFF808080, 0xFFC86432, 0xFF0A141E, 0xFFFFFFFF};
constexpr u32 kWaterColour = 0x00112233;
constexpr float kFlatShade = 0.2f + 128.0f / 256.0f / 0.8660254f;  // 0.777

CRefPtr<CTexture> FramesOf(const u32* lastTexels, i32 count) {
  CRefPtr<CTexture> texture;
  texture.Attach(CTexture::Create(2, 2, count, 0, nullptr, -1));
  for (i32 i = 0; i < count; ++i) {
    u32* pixels = texture->images[i]->Pixels32();
    std::fill_n(pixels, 3, 0xFF00FF00u);
    pixels[3] = lastTexels[i];
  }
  return texture;
}

u32 Shade(u32 colour, float s) {
  auto channel = [&](u32 shift) { return u32(float((colour >> shift) & 0xFF) * s) << shift; };
  return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

class ColourMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clear();
    level.rect = {10, 20, 30, 40};
    SurfaceTextures.tiles = FramesOf(kTileColours, 4);
    SurfaceTextures.water = FramesOf(&kWaterColour, 1);
    for (i32 y = 0; y < kMapSize; ++y) {
      for (i32 x = 0; x < kMapSize; ++x) cellMaps.tileChoice[CellIndex(x, y)] = u32((x + y) % 4) | 0x8000;
    }
    texels.assign(256 * 256, 0);
  }
  void TearDown() override {
    SurfaceTextures.tiles.Release();
    SurfaceTextures.water.Release();
    Clear();
  }
  static void Clear() {
    std::fill(std::begin(cellMaps.altitude), std::end(cellMaps.altitude), u16(0));
    std::fill(std::begin(cellMaps.heightLayer), std::end(cellMaps.heightLayer), u16(0));
    std::fill(std::begin(cellMaps.tileChoice), std::end(cellMaps.tileChoice), 0u);
    std::fill(std::begin(SlopeFactors), std::end(SlopeFactors), 0.0f);
  }
  u32 Texel(i32 x, i32 y) const { return texels[std::size_t((y - level.rect.y0) * 256 + (x - level.rect.x0))]; }
  u32 TileColour(i32 x, i32 y) const { return kTileColours[(x + y) % 4]; }

  CLevel level;
  std::vector<u32> texels;
};

TEST_F(ColourMapTest, FlatDryGroundIsTheTileColourTimesTheSunAndTheEdgesTheFloor) {
  CTerrainX::RecomputeShading(level, level.rect, 0);
  ASSERT_TRUE(FillColourMap(level, 10, 20, 30, 40, texels.data()));
  for (i32 y = 20; y < 40; ++y) {
    for (i32 x = 10; x < 30; ++x) {
      // The slope factors of the level's edge lines stay 0 (and the outermost are never set).
      const bool inner = x >= 12 && x <= 27 && y >= 22 && y <= 37;
      const float s = inner ? kFlatShade : 0.2f;
      EXPECT_EQ(Texel(x, y), Shade(TileColour(x, y), s)) << x << "," << y;
    }
  }
  // Outside the asked rectangle nothing is written.
  std::fill(texels.begin(), texels.end(), 0u);
  ASSERT_TRUE(FillColourMap(level, 14, 24, 16, 25, texels.data()));
  EXPECT_EQ(std::count(texels.begin(), texels.end(), 0u), 256 * 256 - 2);
}

TEST_F(ColourMapTest, WaterNeedsAllFourCornersBelowTheSurface) {
  struct Case {
    u16 corners[4];  // altitudes of (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1) under a surface of 1000
    bool water;
  } cases[] = {
      {{999, 999, 999, 999}, true},
      {{1000, 1000, 1000, 1000}, false},  // exactly at the surface: dry
      {{999, 999, 999, 1000}, false},
      {{0, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    const i32 x = 15, y = 25;
    for (i32 i = 0; i < 4; ++i) {
      const i32 at = CellIndex(x + i % 2, y + i / 2);
      cellMaps.altitude[at] = c.corners[i];
      cellMaps.heightLayer[at] = u16(0xE000 | 1000);  // the top bits are not the surface's
    }
    CTerrainX::RecomputeShading(level, level.rect, 0);
    ASSERT_TRUE(FillColourMap(level, x, y, x + 1, y + 1, texels.data()));
    if (c.water) {
      EXPECT_EQ(Texel(x, y), 0xFF112233u);
    } else {
      EXPECT_EQ(Texel(x, y) >> 24, 0xFFu);
      EXPECT_NE(Texel(x, y), 0xFF112233u);
    }
  }
}

TEST_F(ColourMapTest, SlopesTowardsTheSunBrightenAndAwayDarken) {
  struct Case {
    i32 rise;  // height per column
    i32 order; // against flat ground
  } cases[] = {{64, 1}, {0, 0}, {-64, -1}};
  const i32 x = 20, y = 30;
  for (const Case& c : cases) {
    for (i32 py = 0; py < kMapSize; ++py) {
      for (i32 px = 0; px < kMapSize; ++px) cellMaps.altitude[CellIndex(px, py)] = u16(4096 + c.rise * px);
    }
    CTerrainX::RecomputeShading(level, level.rect, 0);
    const float f = 1.0f / std::sqrt(float(2 * c.rise) * float(2 * c.rise) + 65536.0f);
    EXPECT_FLOAT_EQ(SlopeFactors[CellIndex(x, y)], f);
    ASSERT_TRUE(FillColourMap(level, x, y, x + 1, y + 1, texels.data()));
    const u32 flat = Shade(TileColour(x, y), kFlatShade);
    const i32 red = i32(Texel(x, y) >> 16 & 0xFF), flatRed = i32(flat >> 16 & 0xFF);
    EXPECT_EQ((red > flatRed) - (red < flatRed), c.order) << c.rise;
    const float s = std::min(1.0f, 0.2f + f / 0.8660254f * (128.0f + float(c.rise)));
    EXPECT_EQ(Texel(x, y), Shade(TileColour(x, y), s)) << c.rise;
  }
}

TEST_F(ColourMapTest, RecomputeOnTheLevelRectangleZeroesItsEdgeLinesAndLeavesTheLastInner) {
  std::fill(std::begin(SlopeFactors), std::end(SlopeFactors), 9.0f);
  CTerrainX::RecomputeShading(level, level.rect, 1);  // a flag: nothing
  EXPECT_EQ(std::count(std::begin(SlopeFactors), std::end(SlopeFactors), 9.0f), 65536);
  CTerrainX::RecomputeShading(level, level.rect, 0);
  for (i32 y = 0; y < kMapSize; ++y) {
    for (i32 x = 0; x < kMapSize; ++x) {
      float expected = 9.0f;
      const bool rows = y >= 21 && y <= 39, columns = x >= 11 && x <= 29;
      if (rows && columns && (x == 11 || x == 29 || y == 21 || y == 39)) expected = 0.0f;
      if (x >= 12 && x <= 27 && y >= 22 && y <= 37) expected = 1.0f / 256.0f;
      EXPECT_EQ(SlopeFactors[CellIndex(x, y)], expected) << x << "," << y;
    }
  }
}

TEST_F(ColourMapTest, RectanglesPastTheMapStayOnIt) {
  // A level against the map's right and bottom edges, with rectangles reaching far past them.
  for (i32 y = 0; y < kMapSize; ++y) {
    for (i32 x = 0; x < kMapSize; ++x) cellMaps.altitude[CellIndex(x, y)] = u16((x * 37 + y * 91) % 3000);
  }
  level.rect = {200, 230, 256, 256};
  CTerrainX::RecomputeShading(level, {-100, -100, 1000, 1000}, 0);
  CTerrainX::RecomputeShading(level, {255, 255, 256, 256}, 0);
  ASSERT_TRUE(FillColourMap(level, -50, -50, 400, 400, texels.data()));
  EXPECT_EQ(Texel(255, 255) >> 24, 0xFFu);
  EXPECT_EQ(texels[std::size_t(26 * 256)], 0u);  // row 26 lies past the level
  // A hostile rectangle on the level model: nothing to shade, nothing written.
  level.rect = {300, 300, -5, -5};
  CTerrainX::RecomputeShading(level, {0, 0, 256, 256}, 0);
  std::fill(texels.begin(), texels.end(), 0u);
  ASSERT_TRUE(FillColourMap(level, 0, 0, 256, 256, texels.data()));
  EXPECT_EQ(std::count(texels.begin(), texels.end(), 0u), 256 * 256);
}

// The real server behind the level model: built with the level's surface textures only,
// rebuilt on a terrain set change, refreshed where the editor changed heights.
TEST_F(ColourMapTest, TheLevelsShadeTextureWaitsForItsSurfaceTexturesAndFollowsEdits) {
  ScopedService<ITerrainShading> served{terrainShading, TerrainShadingServer()};
  level.levelFlags = 0;
  level.UpdateCellMapsInRect(level.rect, 0, 0);  // the slope factors, as the level's rebuild makes them
  CRefPtr<CTexture> tiles = SurfaceTextures.tiles;
  SurfaceTextures.tiles.Release();
  level.SetDisplayFlags(kLevelShadeTexture);
  EXPECT_FALSE(level.hasShadeTexture);
  EXPECT_EQ(ShadeTextureOf(level), nullptr);

  SurfaceTextures.tiles = tiles;
  level.UpdateShadeTexture(0, 0);
  ASSERT_TRUE(level.hasShadeTexture);
  CTexture* shade = ShadeTextureOf(level);
  ASSERT_NE(shade, nullptr);
  const u32* pixels = shade->images[0]->Pixels32();
  EXPECT_EQ(pixels[5 * 256 + 5], Shade(TileColour(15, 25), kFlatShade));

  // A raised corner shades the cells around it again, and only where the edit reached.
  cellMaps.altitude[CellIndex(16, 26)] = 2000;
  level.UpdateCellMapsInRect({14, 24, 19, 29}, 0, 1);
  EXPECT_NE(pixels[6 * 256 + 5], Shade(TileColour(15, 26), kFlatShade));
  cellMaps.altitude[CellIndex(16, 26)] = 0;
  EXPECT_EQ(pixels[15 * 256 + 15], Shade(TileColour(25, 35), kFlatShade));
  level.UpdateShadeTexture(1, 0);
  EXPECT_NE(ShadeTextureOf(level), nullptr);
  // The level goes after the slot is put back: its texture goes now.
  TerrainShadingServer().ReleaseShadeTexture(level);
  EXPECT_EQ(ShadeTextureOf(level), nullptr);
}

}  // namespace
