// The mini-map's bitmap: the texture for the world's size, each cell's colour from the cell
// maps, the camera's tint, the objects' marks with the pending cells, the game rectangle's
// frame, the zoom steps and damaged level data.
#include <gtest/gtest.h>

#include <cmath>

#include "gamedata/mission_host.h"
#include "hud/interface_options.h"
#include "hud/minimap_fixture.h"
#include "render/texture_cache.h"
#include "gamedata/cell_map_services.h"
#include "terrain/surface_textures.h"
#include "terrain/terrain_shading_server.h"

namespace {

using testing_support::LegendPixel;
using testing_support::MiniMapTest;

TEST_F(MiniMapTest, TheTextureIsTheSmallestSquareThatHoldsTheWorld) {
  const struct {
    i32 width, height, size;
  } cases[] = {{64, 80, 128}, {64, 64, 64}, {129, 100, 256}, {16, 16, 64}};
  for (const auto& c : cases) {
    ShowWorld(c.width, c.height, 4);
    CTexture* texture = CMapView::GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->images.GetSize(), 4);
    EXPECT_EQ(i32(texture->images[0]->width), c.size) << c.width << " x " << c.height;
    EXPECT_EQ(1 << CMapView::GetShift(), c.size);
  }
}

// Mode 2 at sea level 2048, 16 height units a step; the water kind picks the under-water colour.
TEST_F(MiniMapTest, AltitudeWaterAndAmountsPickTheirLegendColours) {
  level.seaLevel = 2048;
  level.miniMapHeightStep = 16;
  const struct {
    u32 mode;
    u16 altitude, water;
    u8 amount, waterKind;
    i32 changes;
    u32 expected;
  } cases[] = {
      {2, 2080, 0, 0, 0, 2, LegendPixel(0, 2)},      {2, 2000, 0, 0, 0, 2, LegendPixel(1, 3)},
      {2, 2000, 2040, 0, 0, 2, LegendPixel(2, 2)},   {2, 2000, 2040, 0, 2, 2, LegendPixel(7, 119)},
      {3, 2080, 0, 0, 0, 2, LegendPixel(3, 2)},      {2, 8000, 0, 0, 0, 2, LegendPixel(0, 127)},
      {2 | 8, 2080, 0, 113, 0, 4, LegendPixel(6, 56)}, {2 | 8, 2080, 0, 112, 0, 2, LegendPixel(0, 2)},
      {2 | 8, 2000, 2040, 200, 1, 4, LegendPixel(7, 118)},
      // A water kind past the row's end takes its last column.
      {2 | 8, 2000, 2040, 200, 200, 4, LegendPixel(7, 127)},
  };
  for (const auto& c : cases) {
    SetMode(c.mode);
    level.info.liquidKind = c.waterKind;
    const i32 cell = CellIndex(20, 20);
    cellMaps.altitude[cell] = c.altitude;
    cellMaps.heightLayer[cell] = c.water;
    cellMaps.cellValue[cell] = c.amount;
    EXPECT_EQ(CMapView::RedrawCell(c.changes, 20, 20, 0), 1);
    EXPECT_EQ(CMapView::Pixel(kMapTerrainImage, 20, 20), c.expected) << c.altitude << " " << int(c.amount);
    EXPECT_EQ(CMapView::Pixel(kMapBaseImage, 20, 20), c.expected);
  }
  // A change the mode does not show leaves the cell.
  SetMode(2);
  EXPECT_EQ(CMapView::RedrawCell(8, 20, 20, 0), 0);
}

TEST_F(MiniMapTest, AHeightStepOfZeroCountsAsOne) {
  SetMode(2);
  level.seaLevel = 2048;
  level.miniMapHeightStep = 0;
  cellMaps.altitude[CellIndex(5, 5)] = 2051;
  EXPECT_EQ(CMapView::RedrawCell(2, 5, 5, 0), 1);
  EXPECT_EQ(CMapView::Pixel(kMapTerrainImage, 5, 5), LegendPixel(0, 3));
}

TEST_F(MiniMapTest, TheTintAddsItsColoursAndSaturates) {
  // Pixels hold red in the low byte: blue 0x30, green 0x20, red 0x10, alpha 0.
  EXPECT_EQ(CMapView::Tint(0x00302010u), 0xFF308410u);
  EXPECT_EQ(CMapView::Tint(0x0030C810u), 0xFF30FF10u);
}

TEST_F(MiniMapTest, RemovingOneOfTwoObjectsQueuesItsBlockForTheNextUpdate) {
  EXPECT_EQ(CMapView::UpdateObject(0x10, 1, 2, 21, 22, 0, 1), 1);
  const u32 one = CMapView::Pixel(kMapObjectImage, 21, 22);
  EXPECT_EQ(one & 0x00FFFFFF, 0x00100000u + 2 * 4);  // side colour 2, the units' shade 0
  EXPECT_EQ(CMapView::UpdateObject(0x40, 1, 2, 21, 22, 0, 1), 1);
  const u32 two = CMapView::Pixel(kMapMarkImage, 21, 22);
  EXPECT_EQ(two & kMarkObjectMask, kMarkMoreObjects);
  EXPECT_EQ(CMapView::UpdateObject(0x10, 1, 2, 21, 22, 0, 0), 1);
  EXPECT_EQ(CMapView::Pixel(kMapMarkImage, 21, 22), two) << "the mark stays until the block is redrawn";
  EXPECT_EQ(CMapView::PendingCount(), 1);
  EXPECT_EQ(CMapView::UpdateObject(0x10, 1, 2, 21, 22, 0, 0), 1);
  EXPECT_EQ(CMapView::PendingCount(), 1) << "a key is queued once";
  CMapView::Update();
  EXPECT_EQ(CMapView::PendingCount(), 0);
  // No object of the block is left to mark itself again.
  for (i32 y = 20; y < 24; ++y)
    for (i32 x = 20; x < 24; ++x) EXPECT_EQ(CMapView::Pixel(kMapObjectImage, x, y), 0u) << x << ", " << y;
  // Objects the world's flags hide are not handled.
  level.levelFlags &= ~kMapBuildings;
  EXPECT_EQ(CMapView::UpdateObject(0x40, 1, 2, 21, 22, 0, 1), 0);
  EXPECT_EQ(CMapView::UpdateObject(0x10, 0, 16, 21, 22, 1, 1), 0);  // underground objects off
}

TEST_F(MiniMapTest, TheGameRectangleIsFramedUnlessItIsOpen) {
  ASSERT_NE(level.missionHost, nullptr);
  CMapView::RedrawGameRectFrame();
  EXPECT_FALSE(CMapView::FrameShown());
  level.missionHost->gameRect = CGameRect{12, 12, 40, 40};
  CMapView::RedrawGameRectFrame();
  EXPECT_TRUE(CMapView::FrameShown());
  EXPECT_EQ(CMapView::Pixel(kMapObjectImage, 12, 12), LegendPixel(7, 115));
  EXPECT_EQ(CMapView::Pixel(kMapObjectImage, 40, 30), LegendPixel(7, 115));
  EXPECT_EQ(CMapView::Pixel(kMapObjectImage, 20, 20), 0u);
  // An object under the frame keeps the frame's colour and comes back when the frame goes.
  CMapView::UpdateObject(0x10, 1, 3, 12, 20, 0, 1);
  EXPECT_EQ(CMapView::Pixel(kMapObjectImage, 12, 20), LegendPixel(7, 115));
  level.missionHost->gameRect = CGameRect{};
  CMapView::RedrawGameRectFrame();
  EXPECT_FALSE(CMapView::FrameShown());
  EXPECT_EQ(CMapView::Pixel(kMapObjectImage, 12, 12), 0u);
  EXPECT_EQ(CMapView::Pixel(kMapObjectImage, 12, 20) & 0x00FFFFFF, 0x00100000u + 3 * 4);
}

TEST_F(MiniMapTest, ZoomStepsStopAtFourAndAtTheFit) {
  ShowWorld(128, 128, 8);
  EXPECT_EQ(CMapView::FitZoom(), 128.0f / 112.0f);
  EXPECT_EQ(level.miniMapZoom, 1.1428572f) << "the first layout fits the world";
  const struct {
    float from;
    bool in;
    float to;
  } cases[] = {{2.5f, true, 3.0f}, {3.0f, true, 4.0f}, {4.0f, true, 4.0f}, {3.7f, false, 2.0f},
               {1.5f, false, 1.1428572f}, {1.1428572f, false, 1.1428572f}, {0.5f, true, 1.1428572f}};
  for (const auto& c : cases) {
    level.miniMapZoom = c.from;
    if (c.in) CMapView::ZoomIn();
    else CMapView::ZoomOut();
    EXPECT_EQ(level.miniMapZoom, c.to) << c.from << (c.in ? " in" : " out");
  }
}

// The options' turning map turns the mini-map with the camera: the turned square fits the
// world's diagonal into the window, and switched off the map fits its side again.
TEST_F(MiniMapTest, TheOptionsTurningMapFitsTheTurnedWorld) {
  ShowWorld(128, 128, 8);
  SetTurnMap(1);
  EXPECT_TRUE(CMapView::RotatesWithCamera());
  EXPECT_EQ(CMapView::FitZoom(), 128.0f / std::sqrt(112.0f * 112.0f + 112.0f * 112.0f));
  SetTurnMap(0);
  EXPECT_FALSE(CMapView::RotatesWithCamera());
  EXPECT_EQ(CMapView::FitZoom(), 128.0f / 112.0f);
}

// Damaged level data draws without reading past the tables: a water kind past the legend, a
// height step of 0, and a legend file of only 100 pixels.
TEST_F(MiniMapTest, DamagedLevelDataDrawsWithinTheTables) {
  files.Put("Interface\\Short.tex", testing_support::PixelTexFile(10, 10, [](u32 i) { return 0xFF000000u | i; }));
  EXPECT_EQ(CMapView::LoadColourTables("Short.tex", "SideCols.tex"), 1);
  EXPECT_EQ(CMapView::Legend(0, 99), 0xFF000000u | 99);
  EXPECT_EQ(CMapView::Legend(7, 119), LegendPixel(7, 119)) << "what the short file lacks stays";
  EXPECT_EQ(CMapView::LoadColourTables("Missing.tex", "SideCols.tex"), 0);
  level.info.liquidKind = 200;
  level.miniMapHeightStep = 0;
  for (u32 mode : {1u, 2u, 3u, 4u, 2u | 8u, 6u}) {
    SetMode(mode);
    for (i32 y = 0; y < 80; ++y)
      for (i32 x = 0; x < 64; ++x) {
        cellMaps.heightLayer[CellIndex(x, y)] = u16((x * 97) & 0x1FFF);
        cellMaps.altitude[CellIndex(x, y)] = u16(y * 100);
        cellMaps.cellValue[CellIndex(x, y)] = u8(x * 4);
      }
    EXPECT_EQ(CMapView::RedrawArea(-1, -1, -1, -1, 1), 1);
    for (i32 y = 0; y < 80; y += 7)
      for (i32 x = 0; x < 64; x += 5) CMapView::RedrawCell(15, x, y, 0);
  }
  // Cells outside the world are refused.
  EXPECT_EQ(CMapView::RedrawCell(15, 64, 10, 0), 0);
  EXPECT_EQ(CMapView::UpdateObject(0x10, 1, 40, 300, 10, 0, 1), 0);
}

// A rendered picture smaller than the world, as a damaged level may hold one: the cells it
// covers take its pixels, those beyond its right and bottom edges the background L[7][18],
// and a whole repaint reads nothing outside it.
TEST_F(MiniMapTest, APictureSmallerThanTheWorldGivesTheBackgroundBeyondIt) {
  CRefPtr<CTexture> tiles, water;
  tiles.Attach(CTexture::Create(2, 2, 4, 0, nullptr, -1));
  water.Attach(CTexture::Create(2, 2, 1, 0, nullptr, -1));
  SurfaceTextures.tiles = tiles;
  SurfaceTextures.water = water;
  ASSERT_TRUE(TerrainShadingServer().BuildShadeTexture(level));
  CTexture* picture = ShadeTextureOf(level);
  ASSERT_NE(picture, nullptr);
  CTextureImage* image = picture->images[0];
  image->width = image->height = 10;
  image->pixels.assign(10 * 10 * 4, 0);
  for (u32 i = 0; i < 100; ++i) image->Pixels32()[i] = 0xFF440000u | i;
  SetMode(2);
  level.levelFlags |= kMapPicture;
  CMapView::Refresh();
  const struct {
    i32 x, y;
    u32 expected;
  } cases[] = {
      {0, 0, 0xFF440000u},           {3, 4, 0xFF440000u | 43},      {9, 9, 0xFF440000u | 99},
      {10, 4, LegendPixel(7, 18)},   {4, 10, LegendPixel(7, 18)},   {63, 79, LegendPixel(7, 18)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CMapView::RedrawCell(2, c.x, c.y, 0), 1);
    EXPECT_EQ(CMapView::Pixel(kMapTerrainImage, c.x, c.y), c.expected) << c.x << ", " << c.y;
  }
  EXPECT_EQ(CMapView::RedrawArea(-1, -1, -1, -1, 1), 1);
  EXPECT_EQ(CMapView::Pixel(kMapTerrainImage, 3, 4), 0xFF440000u | 43);
  CMapView::Reset();
  TerrainShadingServer().ReleaseShadeTexture(level);
  SurfaceTextures.tiles.Release();
  SurfaceTextures.water.Release();
}

}  // namespace
