// The mini-map's picture window: the layout of the square for zoom and centre, the clipped and
// triangulated picture, the mouse's clicks, drags and wheel, and the saved record.
#include <gtest/gtest.h>

#include <cmath>

#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "hud/map_window_fixture.h"
#include "hud/minimap_fixture.h"
#include "support/live_unit.h"
#include "support/minimap_record_bytes.h"
#include "support/stream_buffers.h"

namespace {

using testing_support::MapWindowTest;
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

// Six points clipped from a square turned an eighth, standing over the window's right edge, are
// taken round by their angle and triangulated from both ends of the list.
TEST(MapPicture, SixVerticesTriangulateFromBothEndsOfTheOutline) {
  CMapPictureControl picture;
  picture.rect = UIRect{0, 0, 101, 101};
  const CMapPoint uv[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  const CMapPoint q[4] = {{100.0f, -60.0f}, {210.0f, 50.0f}, {100.0f, 160.0f}, {-10.0f, 50.0f}};
  picture.SetQuad(nullptr, uv, q);
  ASSERT_EQ(picture.vertexCount, 6);
  ASSERT_EQ(picture.triangleCount, 4);
  const float outline[6][2] = {{100, 100}, {40, 100}, {0, 60}, {0, 40}, {40, 0}, {100, 0}};
  for (i32 i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(picture.vertices[2 * i], outline[i][0]) << i;
    EXPECT_FLOAT_EQ(picture.vertices[2 * i + 1], outline[i][1]) << i;
  }
  const u16 fan[12] = {0, 1, 5, 5, 1, 2, 5, 2, 4, 4, 2, 3};
  for (i32 i = 0; i < 12; ++i) EXPECT_EQ(picture.indices[i], fan[i]) << i;
}

// At zoom 4 the 448-pixel square needs both bars, each put in the middle of its range. A drag
// with the right button pushes the camera and scrolls both bars by the pointer's way, holding
// the pointer at the press; the map never goes more than half a range from its place centred on
// the world, and the drag's release flies the camera nowhere.
TEST_F(MapWindowTest, ARightDragAtZoomFourScrollsTheMapWithinHalfARange) {
  ASSERT_EQ(UIScaleY, 1.0f);
  ZoomTo(4.0f);
  const CScrollViewBar* h = map->GetHorizontalBar();
  const CScrollViewBar* v = map->GetVerticalBar();
  ASSERT_NE(h, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(h->GetMaximum(), 448 - 128);
  EXPECT_EQ(v->GetMaximum(), 448 - 128);
  EXPECT_EQ(h->position, 160);
  EXPECT_EQ(v->position, 160);
  EXPECT_EQ(map->GetQuad()[0].x, -160.0f);
  EXPECT_EQ(map->GetQuad()[0].y, -160.0f);
  constexpr u32 kRight = kInputRightButton;
  EXPECT_EQ(map->OnRButtonDown(64, 64, kRight), 1);
  EXPECT_EQ(map->GetCursor(64, 64, kRight), -1) << "begun at the press";
  EXPECT_EQ(map->GetCursor(62, 65, kRight), -1) << "not past 3 pixels";
  EXPECT_EQ(h->position, 160);
  // Each step's pointer is measured from the press, where the cursor is held.
  const struct {
    i32 x, y;
    i32 hPosition, vPosition;
  } steps[] = {
      {54, 64, 170, 160}, {-36, 44, 270, 180}, {-36, 64, 320, 180},
      {-36, 64, 320, 180},  // the range's end: half a range from the centre
      {164, 164, 220, 80}, {364, 364, 0, 0},  {364, 364, 0, 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << s.x << ", " << s.y);
    Camera().scrollVelocityRight = Camera().scrollVelocityForward = 0.0f;
    EXPECT_EQ(map->GetCursor(s.x, s.y, kRight), 2);
    // The camera is pushed by the pointer's way from the press.
    EXPECT_EQ(Camera().scrollVelocityRight > 0.0f, s.x < 64);
    EXPECT_EQ(Camera().scrollVelocityRight < 0.0f, s.x > 64);
    EXPECT_EQ(Camera().scrollVelocityForward > 0.0f, s.y < 64);
    EXPECT_EQ(InputCursorPos.x, 64 * 8);
    EXPECT_EQ(InputCursorPos.y, 64 * 8);
    EXPECT_EQ(map->GetHorizontalBar()->position, s.hPosition);
    EXPECT_EQ(map->GetVerticalBar()->position, s.vPosition);
    const CMapPoint first = map->GetQuad()[0];
    EXPECT_EQ(first.x, float(-s.hPosition));
    EXPECT_EQ(first.y, float(-s.vPosition));
    EXPECT_LE(std::fabs(first.x + 160.0f), 160.0f);
    EXPECT_LE(std::fabs(first.y + 160.0f), 160.0f);
  }
  // Scrolled to the top left: the window's middle shows cell 64 / 4 + 8.
  i32 x = 0, y = 0;
  map->WindowToCell(&level, 64, 64, x, y);
  EXPECT_EQ(x, 24);
  EXPECT_EQ(y, 24);
  EXPECT_EQ(map->OnRButtonUp(364, 364, 0), 1);
  EXPECT_EQ(map->controlState & kMapDragBits, 0u);
  EXPECT_EQ(Camera().moving, 0) << "a drag's release is no click";
  EXPECT_EQ(map->OnRButtonUp(364, 364, 0), 0) << "the capture went with the release";
  // A map that fits has no bars: a drag pushes the camera and leaves the map.
  ZoomTo(CMapView::FitZoom());
  EXPECT_EQ(map->GetHorizontalBar(), nullptr);
  EXPECT_EQ(map->GetVerticalBar(), nullptr);
  EXPECT_EQ(map->OnRButtonDown(64, 64, kRight), 1);
  map->GetCursor(64, 64, kRight);
  Camera().scrollVelocityForward = 0.0f;
  EXPECT_EQ(map->GetCursor(64, 40, kRight), 2);
  EXPECT_GT(Camera().scrollVelocityForward, 0.0f);
  EXPECT_EQ(map->GetQuad()[0].x, 0.0f);
  EXPECT_EQ(map->GetQuad()[0].y, 0.0f);
  EXPECT_EQ(map->OnRButtonUp(64, 40, 0), 1);
}

// Turned with the camera, the square turns about its centre cell and is clipped to the window:
// a square larger than the window covers it at a quarter turn; an eighth turn cuts the
// window's corners off, which gives the most points a clip can have.
TEST_F(MapWindowTest, TheTurnedSquareIsClippedToTheWindow) {
  const struct {
    i32 heading, vertices;
  } cases[] = {{0, 4}, {32, 8}, {64, 4}, {96, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading);
    i32 cx = 64, cy = 64;
    map->Layout(CMapView::GetTexture(), &level, 1.5f, c.heading, cx, cy, -1, -1);
    const CMapPictureControl* picture = map->GetPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->vertexCount, c.vertices);
    EXPECT_EQ(picture->triangleCount, c.vertices - 2);
    for (i32 i = 0; i < picture->vertexCount; ++i) {
      EXPECT_GE(picture->vertices[2 * i], -0.01f);
      EXPECT_LE(picture->vertices[2 * i], 127.01f);
      EXPECT_GE(picture->vertices[2 * i + 1], -0.01f);
      EXPECT_LE(picture->vertices[2 * i + 1], 127.01f);
    }
    const CMapPoint centre = map->GetTurningCentre();
    EXPECT_NEAR(centre.x, 64.0f, 0.01f);
    EXPECT_NEAR(centre.y, 64.0f, 0.01f);
  }
}

// The turned map's fit leaves a margin round its square, where the world's border lies: a left
// click there gives no order, one on the world inside it moves the selection to the cell, and a
// release that is not the window's own (no press, or dragged off the window) does nothing.
TEST_F(MapWindowTest, ALeftClickMovesTheSelectionToTheCellUnderItInsideTheBorder) {
  level.miniMapZoom = 0.0f;
  CMapView::SetRotateWithCamera(1);
  // Selected after the map's repaint, which has the real units of the blocks mark themselves.
  SelectOnly({Tank(local, 40, 40)});
  CCommandEntry move;
  move.command = kCommandMove;
  Ui().commands.Update(move);
  ASSERT_EQ(CMapView::GetHeading(), 0);
  ASSERT_EQ(level.miniMapZoom, 128.0f / std::sqrt(112.0f * 112.0f + 112.0f * 112.0f));
  const struct {
    i32 x, y;
    bool pressed;
    i32 answer;
    i32 cellX, cellY;  // -1: no order
  } cases[] = {
      {64, 64, true, 1, 63, 63},   {20, 100, true, 1, 9, 108}, {100, 40, true, 1, 108, 33},
      {18, 64, true, 1, -1, -1},   {64, 18, true, 1, -1, -1},  {110, 64, true, 1, -1, -1},
      {200, 64, true, 0, -1, -1},  {64, 64, false, 0, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    local->orderQueue.RemoveAll();
    if (c.pressed) {
      EXPECT_EQ(map->OnLButtonDown(c.x, c.y, kInputLeftButton), 1);
    }
    EXPECT_EQ(map->OnLButtonUp(c.x, c.y, 0), c.answer);
    if (c.cellX < 0) {
      EXPECT_TRUE(QueuedCommands().empty());
      continue;
    }
    ASSERT_EQ(QueuedCommands(), std::vector<u32>{kCommandMove});
    EXPECT_EQ(local->orderQueue[0].order->firstPoint[0], c.cellX);
    EXPECT_EQ(local->orderQueue[0].order->firstPoint[1], c.cellY);
  }
}

// Both buttons held and dragged: nothing until the pointer has gone past 15 pixels, then every
// 31 pixels up zoom in one step and every 31 down one out, the pointer held at the press; the
// release orders nothing. The wheel zooms out forward and in backward.
TEST_F(MapWindowTest, BothButtonsDraggedAndTheWheelZoomOneStepAtATime) {
  ASSERT_EQ(UIScaleY, 1.0f);
  SelectOnly({Tank(local, 40, 40)});
  local->orderQueue.RemoveAll();
  ZoomTo(2.0f);
  constexpr u32 kBoth = kInputLeftButton | kInputRightButton;
  EXPECT_EQ(map->OnLButtonDown(64, 100, kBoth), 1);
  const struct {
    i32 y, answer;
    float zoom;
  } steps[] = {
      {100, -1, 2.0f}, {85, -1, 2.0f},  // begun; 15 up is not past the threshold
      {84, 2, 2.0f},                    // 16 up: on, and counted
      {86, 2, 2.0f},                    // 14 more: 30
      {99, 2, 3.0f},                    // 31: one step in, the count starts again
      {131, 2, 2.0f},                   // 31 down: one step out
      {130, 2, 2.0f},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.y);
    EXPECT_EQ(map->GetCursor(64, s.y, kBoth), s.answer);
    EXPECT_EQ(level.miniMapZoom, s.zoom);
  }
  EXPECT_EQ(InputCursorPos.y, 100 * 8);
  // The left button comes up first; the input system still holds the right one down.
  InputKeyState = kInputRightButton;
  EXPECT_EQ(map->OnLButtonUp(64, 130, kInputRightButton), 1);
  EXPECT_NE(map->controlState & kMapZoomDragActive, 0u) << "the right button is still down";
  EXPECT_EQ(map->OnRButtonUp(64, 130, 0), 0) << "the capture went with the left button";
  InputKeyState = 0;
  map->GetCursor(64, 130, 0);
  EXPECT_EQ(map->controlState & kMapDragBits, 0u);
  EXPECT_TRUE(QueuedCommands().empty());
  EXPECT_EQ(Camera().moving, 0);

  ZoomTo(3.0f);
  const struct {
    i32 delta;
    float zoom;
  } wheel[] = {{120, 2.0f}, {-120, 3.0f}, {-120, 4.0f}, {0, 4.0f}, {120, 3.0f}};
  for (const auto& w : wheel) {
    EXPECT_EQ(map->OnMouseWheel(64, 64, w.delta, 0), 1);
    EXPECT_EQ(level.miniMapZoom, w.zoom) << w.delta;
  }
}

// A right click flies the view's camera to the cell under it, unless the mission holds the
// camera (bit 24 of the state word) or the cell lies outside the game rectangle, whose right
// and bottom edges of 0 are open.
TEST_F(MapWindowTest, ARightClickFliesTheCameraInsideTheGameRectangleOnly) {
  // At the fit, pixel (30, 50) shows cell (34, 51).
  const struct {
    u32 state;
    CGameRect rect;
    bool flies;
  } cases[] = {
      {0, {}, true},
      {kStateCameraLocked, {}, false},
      {0, {35, 0, 0, 0}, false},
      {0, {0, 52, 0, 0}, false},
      {0, {0, 0, 34, 0}, false},
      {0, {0, 0, 0, 51}, false},
      {0, {34, 51, 35, 52}, true},
  };
  const u32 stateBefore = InterfaceState;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " " << c.rect.left << " " << c.rect.top << " " << c.rect.right
                                    << " " << c.rect.bottom);
    InterfaceState = (stateBefore & ~u32(kStateCameraLocked)) | c.state;
    level.missionHost->gameRect = c.rect;
    // Placed inside the game rectangle, which holds the camera.
    CCamera::SetPosition(Camera(), 100.5f, 100.5f, -1.0f, -1.0f, -1.0f, 1);
    Camera().moving = 0;
    const std::pair<i32, i32> before{i32(Camera().x), i32(Camera().y)};
    EXPECT_EQ(map->OnRButtonDown(30, 50, kInputRightButton), 1);
    EXPECT_EQ(map->OnRButtonUp(30, 50, 0), 1);
    EXPECT_EQ(Camera().moving != 0, c.flies);
    const std::pair<i32, i32> cell = CameraCellAfterGlide();
    const std::pair<i32, i32> expected = c.flies ? std::pair{34, 51} : before;
    EXPECT_EQ(cell, expected);
  }
  InterfaceState = stateBefore;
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
