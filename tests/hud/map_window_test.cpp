// The mini-map's picture window: the layout of the square for zoom and centre, the clipped and
// triangulated picture, the display modes' cycles, the signs' frames and the saved record.
#include <gtest/gtest.h>

#include <cmath>

#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "gamedata/worlds.h"
#include "hud/minimap_fixture.h"
#include "hud/minimap_window.h"
#include "support/live_unit.h"
#include "support/minimap_record_bytes.h"
#include "support/stream_buffers.h"

namespace {

using testing_support::MiniMapTest;

TEST_F(MiniMapTest, AFittingMapSpansTheWindowAndStaysCentredOnTheWorld) {
  ShowWorld(128, 128, 8);
  for (const auto& centre : {std::pair{64, 64}, std::pair{10, 100}, std::pair{120, 8}}) {
    i32 cx = centre.first, cy = centre.second;
    window.Layout(CMapView::GetTexture(), &level, level.miniMapZoom, 0, cx, cy, -1, -1);
    const CMapPoint* q = window.GetQuad();
    EXPECT_EQ(q[0].x, 0.0f) << cx;
    EXPECT_EQ(q[0].y, 0.0f);
    EXPECT_EQ(q[2].x, 128.0f);
    EXPECT_EQ(q[2].y, 128.0f);
    // The window's middle, truncated: the centre cell or the one before it.
    EXPECT_NEAR(cx, 64, 1);
    EXPECT_NEAR(cy, 64, 1);
  }
  EXPECT_EQ(window.GetHorizontalBar(), nullptr);
  EXPECT_EQ(window.GetVerticalBar(), nullptr);
  // Cells and window pixels convert both ways; the border is no target.
  i32 px = 0, py = 0;
  window.CellToWindow(&level, 64, 64, px, py);
  i32 x = px, y = py;
  EXPECT_EQ(window.HitCell(&level, x, y), 1);
  EXPECT_NEAR(x, 64, 1);
  EXPECT_NEAR(y, 64, 1);
  x = 0, y = 0;
  EXPECT_EQ(window.HitCell(&level, x, y), 1);
  EXPECT_EQ(x, 8);
  x = -3, y = 40;
  EXPECT_EQ(window.HitCell(&level, x, y), 0);
}

TEST_F(MiniMapTest, AQuarterTurnKeepsTheSquareAboutItsCentre) {
  ShowWorld(128, 128, 8);
  i32 cx = 64, cy = 64;
  window.Layout(CMapView::GetTexture(), &level, level.miniMapZoom, 64, cx, cy, -1, -1);
  const CMapPoint* q = window.GetQuad();
  const CMapPoint c = window.GetTurningCentre();
  EXPECT_NEAR(c.x, 64.0f, 0.01f);
  EXPECT_NEAR(c.y, 64.0f, 0.01f);
  // The first corner turns a quarter about the centre.
  EXPECT_NEAR(std::fabs(q[0].x - 64.0f) + std::fabs(q[0].y - 64.0f), 128.0f, 0.05f);
}

TEST(MapPicture, TheClippedPolygonIsAFanFromBothEnds) {
  BuildMathTables();
  CMapPictureControl picture;
  picture.rect = UIRect{0, 0, 101, 101};
  const CMapPoint uv[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  // Inside the rectangle: the square itself, two triangles.
  const CMapPoint inside[4] = {{10.0f, 10.0f}, {60.0f, 10.0f}, {60.0f, 60.0f}, {10.0f, 60.0f}};
  picture.SetQuad(nullptr, uv, inside);
  ASSERT_EQ(picture.vertexCount, 4);
  ASSERT_EQ(picture.triangleCount, 2);
  const u16 two[6] = {0, 1, 3, 3, 1, 2};
  for (i32 i = 0; i < 6; ++i) EXPECT_EQ(picture.indices[i], two[i]);
  // A diamond larger than the window: an octagon of eight crossings.
  const CMapPoint diamond[4] = {{50.0f, -30.0f}, {130.0f, 50.0f}, {50.0f, 130.0f}, {-30.0f, 50.0f}};
  picture.SetQuad(nullptr, uv, diamond);
  EXPECT_LE(picture.vertexCount, 8);
  EXPECT_GE(picture.vertexCount, 6);
  const i32 n = picture.vertexCount;
  EXPECT_EQ(picture.triangleCount, n - 2);
  // (0, 1, n-1), then (k, f, f + 1) and (k, f, k - 1) by turns.
  i32 f = 1, k = n - 1;
  EXPECT_EQ(picture.indices[0], 0);
  EXPECT_EQ(picture.indices[1], 1);
  EXPECT_EQ(picture.indices[2], n - 1);
  for (i32 t = 1; t < n - 2; ++t) {
    const u16* tri = picture.indices + 3 * t;
    EXPECT_EQ(tri[0], k);
    EXPECT_EQ(tri[1], f);
    if (t % 2 == 1) EXPECT_EQ(tri[2], ++f);
    else EXPECT_EQ(tri[2], --k);
  }
  // Every texture coordinate lies in the square's.
  for (i32 i = 0; i < n; ++i) {
    EXPECT_GE(picture.texCoords[2 * i], -0.001f);
    EXPECT_LE(picture.texCoords[2 * i], 1.001f);
  }
  // A square wholly outside leaves nothing to draw.
  const CMapPoint away[4] = {{200.0f, 200.0f}, {260.0f, 200.0f}, {260.0f, 260.0f}, {200.0f, 260.0f}};
  picture.SetQuad(nullptr, uv, away);
  EXPECT_EQ(picture.vertexCount, 0);
}

TEST(MiniMapModes, ThreePressesComeBackAndTheSideBitsReadAsTheirMode) {
  for (i32 id : {kMiniMapTerrain, kMiniMapSides, kMiniMapTypes}) {
    for (u32 start : {0x004F0F02u, 0x00600000u, 0x00000100u, 0x00080000u}) {
      u32 flags = start;
      for (i32 i = 0; i < 3; ++i) flags = NextMiniMapFlags(id, flags);
      const u32 back = NextMiniMapFlags(id, NextMiniMapFlags(id, NextMiniMapFlags(id, flags)));
      EXPECT_EQ(back, flags) << id << " from " << std::hex << start;
    }
  }
  EXPECT_EQ(MiniMapSideModeOf(0x800), kSidesEnemy);
  EXPECT_EQ(MiniMapSideModeOf(0), kSidesEnemy);
  EXPECT_EQ(MiniMapSideModeOf(NextMiniMapFlags(kMiniMapSides, 0x800)), kSidesAll);
  EXPECT_EQ(MiniMapTerrainModeOf(NextMiniMapFlags(kMiniMapTerrain, 0)), kTerrainRendered);
  EXPECT_EQ(MiniMapTerrainModeOf(NextMiniMapFlags(kMiniMapTerrain, kMapPicture)), kTerrainAltitudes);
  EXPECT_EQ(MiniMapTypeModeOf(NextMiniMapFlags(kMiniMapTypes, 0x70000 | kMapBuildings)), kTypesBuildings);
  EXPECT_EQ(MiniMapTypeModeOf(NextMiniMapFlags(kMiniMapTypes, kMapBuildings)), kTypesUnits);
}

// The terrain mode is every world's; the sides and types each world's own.
TEST(MiniMapModes, TerrainIsSharedAndSidesAndTypesAreEachWorlds) {
  CLevel first, second;
  worlds[0] = &first;
  worlds[1] = &second;
  const u32 secondBefore = second.levelFlags;
  first.SetDisplayFlags(NextMiniMapFlags(kMiniMapSides, first.levelFlags));
  constexpr u32 kSides = kMapOwnObjects | kMapAlliedObjects | kMapNeutralObjects | kMapEnemyObjects;
  EXPECT_EQ(second.levelFlags & kSides, secondBefore & kSides);
  first.SetDisplayFlags(NextMiniMapFlags(kMiniMapTerrain, first.levelFlags));
  EXPECT_EQ(MiniMapTerrainModeOf(second.levelFlags), MiniMapTerrainModeOf(first.levelFlags));
  EXPECT_NE(MiniMapSideModeOf(second.levelFlags), MiniMapSideModeOf(first.levelFlags));
  worlds[0] = worlds[1] = nullptr;
}

TEST(MapSigns, BackAndForthPlaysForthAndBackThenStartsAgainAtOne) {
  const i32 expected[12] = {0, 0, 1, 1, 2, 2, 3, 3, 2, 2, 1, 1};
  i32 counter = 0;
  for (i32 n = 0; n < 12; ++n) {
    i32 next = 0;
    EXPECT_EQ(MapSignFrame(counter, 2, true, &next), expected[n]) << n;
    EXPECT_EQ(next, n + 1);
    counter = next;
  }
  i32 next = 0;
  EXPECT_EQ(MapSignFrame(counter, 2, true, &next), 0);
  EXPECT_EQ(next, 1);
  // Forth only, and a frame time of 0 as 1.
  EXPECT_EQ(MapSignFrame(3, 0, false, &next), 3);
  EXPECT_EQ(MapSignFrame(4, 0, false, &next), 0);
  EXPECT_EQ(next, 1);
}

TEST(MapSigns, AClippedSignShowsOnlyItsVisiblePart) {
  CMapSignControl sign;
  sign.rect = UIRect{-8, 0, 8, 16};
  sign.clip = UIRect{0, 0, 8, 16};
  sign.visible = true;
  sign.SetFrame(3);
  EXPECT_FLOAT_EQ(sign.uLeft, 0.75f);
  EXPECT_FLOAT_EQ(sign.uRight, 1.0f);
  EXPECT_FLOAT_EQ(sign.vTop, 0.5f);
  EXPECT_FLOAT_EQ(sign.vBottom, 1.0f);
  sign.SetFrame(0);
  EXPECT_FLOAT_EQ(sign.uLeft, 0.25f);
  EXPECT_FLOAT_EQ(sign.uRight, 0.5f);
}

class MiniMapRecordTest : public MiniMapTest {
 protected:
  MiniMapRecordTest() {
    FillClassRecord<testing_support::TUnit>(unitClass, testing_support::TUnit::kClassId);
    RegisterClass(unitClass);
  }
  ~MiniMapRecordTest() override { UnregisterClass(unitClass); }
  static std::vector<u8> Saved() {
    testing_support::OwnedBuffer buffer;
    {
      CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
      EXPECT_TRUE(CMapView::Save(out));
      out.Close();
    }
    return buffer.Bytes();
  }
  static u32 Loaded(const std::vector<u8>& bytes) {
    testing_support::OwnedBuffer buffer(bytes);
    CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    in.SetOwnerReleases(true);
    CMapView::Load(in);
    const u32 state = in.GetState();
    in.SettleReadCounts();
    return state;
  }
  CClassRecord unitClass{};
};

TEST_F(MiniMapRecordTest, TheRecordLaysOutItsFieldsAndComesBackByteForByte) {
  CMapView::ClearViewer();
  CMapView::ClearWorld();
  testing_support::MiniMapRecord record;
  record.viewerBit = 1;  // the last viewer's bit stays with the map
  EXPECT_EQ(Saved(), testing_support::MiniMapRecordBytes(record));
  record = {};
  record.viewRect[0] = 3, record.viewRect[1] = 4, record.viewRect[2] = 20, record.viewRect[3] = 30;
  record.shownPlayerMask = 0x0F01;
  record.viewerBit = 0x0001;
  record.worldRect[0] = 16, record.worldRect[1] = 32, record.worldRect[2] = 80, record.worldRect[3] = 96;
  const std::vector<u8> bytes = testing_support::MiniMapRecordBytes(record);
  EXPECT_EQ(Loaded(bytes), kStreamGood);
  EXPECT_EQ(Saved(), bytes);
}

TEST_F(MiniMapRecordTest, AUnitNamedAsTheViewerReadsNullAndFailsTheStream) {
  testing_support::MiniMapRecord record;
  record.viewer.token = 1;
  record.viewer.classId = testing_support::TUnit::kClassId;
  record.viewer.form = testing_support::U32Bytes({kFlagInitialized, 1, 7});
  EXPECT_EQ(Loaded(testing_support::MiniMapRecordBytes(record)), kStreamFailed);
  EXPECT_EQ(CMapView::GetViewer(), nullptr);
  // A record cut short fails too.
  std::vector<u8> cut = testing_support::MiniMapRecordBytes(testing_support::MiniMapRecord{});
  cut.resize(10);
  EXPECT_NE(Loaded(cut), kStreamGood);
}

}  // namespace
