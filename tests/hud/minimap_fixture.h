// A mini-map on a world of the shared cell maps, seen by one player through a window that is
// never put on screen, with a legend whose colour of row r, column c is 0xFF00rrcc and side
// colours 0x00100000 + index.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "core/random.h"
#include "gamedata/cell_maps.h"
#include "gamedata/level.h"
#include "hud/map_window.h"
#include "hud/minimap.h"
#include "players/global_player.h"
#include "data_writers/le_bytes.h"
#include "data_writers/tex_file_writer.h"
#include "support/texture_files.h"

namespace testing_support {

inline u32 LegendPixel(i32 row, i32 column) { return 0xFF000000u | u32(row) << 8 | u32(column); }

inline fixture::Bytes PixelTexFile(u32 width, u32 height, u32 (*pixel)(u32 index)) {
  TexFileParts file;
  file.flags = 0x2 | 0x01000000 | 0x02000000;
  TexImageParts image;
  image.width = width;
  image.height = height;
  for (u32 i = 0; i < width * height; ++i) PutU32(image.data, pixel(i));
  file.images.push_back(image);
  const std::vector<u8> bytes = WriteTexFile(file);
  return fixture::Bytes(bytes.begin(), bytes.end());
}

class MiniMapTest : public ::testing::Test {
 protected:
  MiniMapTest() {
    BuildMathTables();
    files.Put("Interface\\Legend.tex",
              PixelTexFile(128, 8, [](u32 i) { return LegendPixel(i32(i / 128), i32(i % 128)); }));
    files.Put("Interface\\SideCols.tex", PixelTexFile(4, 32, [](u32 i) { return 0x00100000u + i; }));
    EXPECT_EQ(CMapView::LoadColourTables("Legend.tex", "SideCols.tex"), 1);
    EXPECT_EQ(viewer.Init(1, 0, 0, kPlayerHuman, 0, u""), 1);
    ShowWorld(64, 80, 8);
  }
  ~MiniMapTest() override {
    CMapView::Reset();
    std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
    std::memset(cellMaps.heightLayer, 0, sizeof cellMaps.heightLayer);
    std::memset(cellMaps.cellValue, 0, sizeof cellMaps.cellValue);
  }
  // The world becomes width x height cells at the origin with that border, without the
  // rendered picture; window 128 pixels square.
  void ShowWorld(i32 width, i32 height, i32 border) {
    CMapView::Reset();
    level.SetRectangle(0, 0, width, height);
    level.borderWidth = border;
    level.miniMapZoom = 0.0f;
    // As after the level's first cell-map rebuild: colours are computed.
    level.levelFlags &= ~(kMapPicture | kMapFrozen | kMapShroud);
    window.rect = UIRect{0, 0, 128, 128};
    CMapView::SetWindow(&window);
    CMapView::SetWorld(&level);
    CMapView::SetViewer(&viewer);
  }
  void SetMode(u32 mode) { level.levelFlags = (level.levelFlags & ~(kMapModeMask | kMapShowAmounts)) | mode; }

  fixture::TextureFiles files;
  CLevel level;
  CGlobalPlayer viewer;
  CMapWindow window;
};

}  // namespace testing_support
