// The software cursor's layers, hot spot, animation and magnifier, and the logo fade, drawn
// through a recording render-function table.
#include "render_world/software_cursor.h"

#include <gtest/gtest.h>

#include "gamedata/session_state.h"
#include "render/engine_setup.h"
#include "render_world/driver_recorder.h"
#include "render_world/engine_core_console.h"
#include "render_world/engine_switches.h"
#include "render_world/frame_interface.h"
#include "render_world/screen_overlays.h"
#include "support/scoped_service.h"
#include "terrain/terrain_core.h"
#include "ui/input_system.h"

namespace {

using render_world_test::DriverRecorder;
using render_world_test::DrawnShape;

// Over the game view: the code is the game view's for the picked object and cell.
class CursorCodeInterface : public IFrameInterface {
 public:
  // At kFirstGameCursorCode the drawing goes on to ask GetGameCursorCode; a test sets 6 to keep it
  // on the interface's own image.
  u32 GetCursorCode() override { return interfaceCode; }
  u32 GetGameCursorCode(CGeneric* picked, i32 x, i32 y) override {
    // Holds the last question only: 0 or 1 for whether an object was picked, then the cell.
    asked = {picked == nullptr ? 0 : 1, x, y};
    return code;
  }
  void ClearHover() override { ++hoverClears; }
  bool HasLocalInterface() override { return true; }
  u32 GetTimeSinceStoredTick() override { return ticks; }
  u32 interfaceCode = kFirstGameCursorCode;
  u32 code = 0;
  u32 ticks = 0;
  i32 hoverClears = 0;
  std::vector<i32> asked;
};

// Puts the fake interface and the recorder in place around a cursor of eight images. The cursor's
// inputs are globals that outlive a test, so SetUp and TearDown have to set and reset them.
class SoftwareCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screenMetrics.width = 640;
    screenMetrics.height = 480;
    CursorTexture.Attach(CTexture::Create(64, 64, 8, 0, "Interface\\TestCursors.tex", -1));
    // Eight images, 0 to 7, the range SetHotSpot walks and the highest one the one-shot test
    // draws.
    CursorTexture->SetDimensions(8, 1, 1, 1);
    SetHotSpot(16, 16);
    CTerrainX::ResetCursorCell();  // a frame drawn before may have picked one
  }
  void TearDown() override {
    CursorTexture.Release();
    screenMetrics = CScreenMetrics();
    CursorMagnifier = 0;
    FrameAnimationCounter = 0;
    InputCursorPos.x = InputCursorPos.y = 0;
  }
  // Every image gets the hot spot as the file stores it: x, and 32 minus y.
  void SetHotSpot(u32 x, u32 y) {
    for (i32 k = 0; k < 8; ++k) {
      CursorTexture->images[k]->values[0] = x;
      // The stored y counts from the other edge: a hot spot of (0, 0) is stored as 0 and 32, one
      // of (32, 32) as 32 and 0.
      CursorTexture->images[k]->values[1] = 32 - y;
    }
  }
  const CTextureImage* Image(i32 k) { return CursorTexture->images[k]; }
  void MoveMouse(i32 x, i32 y) {
    // InputCursorPos counts eighths of a pixel, so pixel 100 is stored as 800.
    InputCursorPos.x = x * 8;
    InputCursorPos.y = y * 8;
  }

  CursorCodeInterface cursorInterface;
  // Declared after cursorInterface, which it refers to, so that it is destroyed first.
  testing_support::ScopedService<IFrameInterface> interfaceSlot{frameInterface, cursorInterface};
  DriverRecorder recorder;
};

// Code 0x305 has 5 in its lowest byte and 3 in the next. Each layer is two triangles, so image 5
// fills shapes 0 and 1 and image 3 fills shapes 2 and 3. The two upper bytes are zero and add
// nothing.
TEST_F(SoftwareCursorTest, ACodeDrawsItsLayersLowestByteFirst) {
  cursorInterface.code = 0x305;
  DrawSoftwareCursor(nullptr);
  ASSERT_EQ(recorder.shapes.size(), 4u);
  EXPECT_EQ(recorder.shapes[0].image, Image(5));
  EXPECT_EQ(recorder.shapes[1].image, Image(5));
  EXPECT_EQ(recorder.shapes[2].image, Image(3));
  EXPECT_EQ(recorder.shapes[3].image, Image(3));
  EXPECT_EQ(cursorInterface.asked, (std::vector<i32>{0, -1, -1}));  // no cell under the cursor
  EXPECT_EQ(cursorInterface.hoverClears, 0);
  // Over a window the interface's own image, and during a game the game loses its hover.
  cursorInterface.interfaceCode = 6;
  recorder.shapes.clear();
  DrawSoftwareCursor(nullptr);
  ASSERT_EQ(recorder.shapes.size(), 2u);
  EXPECT_EQ(recorder.shapes[0].image, Image(6));
  EXPECT_EQ(cursorInterface.hoverClears, 0);  // outside a game
  // With a game mode in place, the same draw over a window now clears the hover once.
  class InGame : public ISessionState {
    i32 GameMode() override { return kGameModeSinglePlayer; }
  } inGame;
  testing_support::ScopedService<ISessionState> sessionSlot(sessionState, inGame);
  DrawSoftwareCursor(nullptr);
  EXPECT_EQ(cursorInterface.hoverClears, 1);
}

// The hot spot is measured on a 32-unit square but the cursor is drawn 30 pixels wide, so 16
// becomes 16 * 30 / 32 = 15 and the left edge falls at 100 - 15 = 85. At 32 the whole width is
// taken off, giving 70.
TEST_F(SoftwareCursorTest, TheHotSpotPlacesTheCursorRectangle) {
  MoveMouse(100, 200);
  struct Case {
    u32 hotX, hotY;
    float left, top;
  } cases[] = {{16, 16, 85.0f, 185.0f}, {0, 0, 100.0f, 200.0f}, {32, 32, 70.0f, 170.0f}};
  for (const Case& c : cases) {
    SetHotSpot(c.hotX, c.hotY);
    recorder.shapes.clear();
    DrawSoftwareCursor(nullptr);
    ASSERT_EQ(recorder.shapes.size(), 2u);
    const DrawnShape& first = recorder.shapes[0];  // left-top, right-top, left-bottom
    EXPECT_EQ(first.x[0], c.left) << c.hotX;
    EXPECT_EQ(first.y[0], c.top) << c.hotY;
    EXPECT_EQ(first.x[1] - first.x[0], 30.0f);
    EXPECT_EQ(first.y[2] - first.y[0], 30.0f);
    EXPECT_EQ(first.z, 0.0005f);
  }
}

// The straight run repeats after four steps, the ping-pong after six, since neither end frame is
// shown twice in a row.
TEST_F(SoftwareCursorTest, FramesRunOverTheQuartersAndPingPongBack) {
  const u32 straight[] = {0, 1, 2, 3, 0, 1};
  const u32 pingPong[] = {0, 1, 2, 3, 2, 1, 0};
  for (u32 t = 0; t < 6; ++t) EXPECT_EQ(CursorFrameAt(t, false), straight[t]) << t;
  for (u32 t = 0; t < 7; ++t) EXPECT_EQ(CursorFrameAt(t, true), pingPong[t]) << t;
  // Two counter steps per frame: the third quarter (column 0, row 1) at counter 4 and 5.
  CursorTexture->images[0]->values[3] = 2;
  // 5 / 2 rounds down to frame 2. The code is 0 here, so image 0 is drawn as layer 0, and its
  // left, lower quarter gives u below and v above one half.
  FrameAnimationCounter = 5;
  DrawSoftwareCursor(nullptr);
  ASSERT_FALSE(recorder.shapes.empty());
  EXPECT_LT(recorder.shapes[0].u[0], 0.5f);
  EXPECT_GT(recorder.shapes[0].v[0], 0.5f);
}

TEST_F(SoftwareCursorTest, AOneShotStopsAfterItsFourthFrameOrItsSeventhInPingPong) {
  // The top byte selects image 7 as the one-shot layer. The lowest byte is 0, which in layer 0
  // still draws image 0, hence two shapes even after the one-shot has ended.
  cursorInterface.code = 0x07000000;
  struct Case {
    bool pingPong;
    u32 ticks;
    bool drawn;
  } cases[] = {{false, 3, true}, {false, 4, false}, {true, 6, true}, {true, 7, false}};
  for (const Case& c : cases) {
    // values[2] switches the image to ping-pong, whose run 0 1 2 3 2 1 0 is seven frames long:
    // tick 6 shows the last one and tick 7 nothing.
    CursorTexture->images[7]->values[2] = c.pingPong ? 1 : 0;
    cursorInterface.ticks = c.ticks;
    recorder.shapes.clear();
    DrawSoftwareCursor(nullptr);
    const size_t expected = c.drawn ? 4u : 2u;  // layer 0 always
    EXPECT_EQ(recorder.shapes.size(), expected) << c.pingPong << " " << c.ticks;
  }
}

TEST_F(SoftwareCursorTest, TheMagnifierCopiesBlocksClampedInsideTheScreen) {
  i32 left = 0, top = 0;
  // A block is 30 pixels wide and its far edge stops at the last pixel: 639 - 30 = 609 and 479 -
  // 30 = 449.
  MagnifierBlockCorner(639.0f, 479.0f, &left, &top);
  EXPECT_EQ(left, 609);
  EXPECT_EQ(top, 449);
  MoveMouse(639, 479);
  CursorMagnifier = 2;
  DrawSoftwareCursor(nullptr);
  ASSERT_EQ(recorder.captures.size(), 2u);
  // With the mouse in the corner both blocks are clamped to the same place, so the two captures
  // are equal.
  EXPECT_EQ(recorder.captures[0], (std::vector<i32>{609, 449, 639, 479}));
  EXPECT_EQ(recorder.captures[1], (std::vector<i32>{609, 449, 639, 479}));
  ASSERT_GE(recorder.shapes.size(), 2u);
  // The 30 captured pixels are drawn 64 wide, from 200 to 264, and the next shape starts at 400.
  EXPECT_EQ(recorder.shapes[0].x[0], 200.0f);
  EXPECT_EQ(recorder.shapes[0].x[1], 264.0f);
  EXPECT_EQ(recorder.shapes[1].x[0], 400.0f);
}

TEST_F(SoftwareCursorTest, AHidingInterfaceOrNoTextureDrawsNoCursor) {
  class Hiding : public IFrameInterface {
    u32 GetInterfaceFlags() override { return kInterfaceHidesCursor; }
  } hiding;
  {
    // The inner scope gives the slot back to cursorInterface, so the second draw tests the missing
    // texture alone. Nothing clears the recorder in between, and one check covers both draws.
    testing_support::ScopedService<IFrameInterface> slot(frameInterface, hiding);
    DrawSoftwareCursor(nullptr);
  }
  CursorTexture.Release();
  DrawSoftwareCursor(nullptr);
  EXPECT_TRUE(recorder.shapes.empty());
}

// Runs without the cursor fixture, so it sets and resets the screen size itself.
TEST(StartupLogos, TheFadeLastsSixtyFourFramesAndEndsAtZero) {
  screenMetrics.width = 640;
  screenMetrics.height = 480;
  DriverRecorder recorder;
  ShowLogos();
  std::vector<u32> alphas;
  // Six frames more than the fade lasts, to show that nothing is drawn once it has ended.
  for (i32 frame = 0; frame < 70; ++frame) {
    recorder.shapes.clear();
    DrawStartupLogos();
    if (!recorder.shapes.empty()) {
      ASSERT_EQ(recorder.shapes.size(), 7u);
      // The alpha is the top byte of the colour. It rises over frames 0 to 15, holds 255 from 16
      // to 47 and falls from 48 to 63.
      alphas.push_back(recorder.shapes[0].colour >> 24);
    }
  }
  ASSERT_EQ(alphas.size(), 64u);
  EXPECT_LT(alphas[0], 16u);
  EXPECT_EQ(alphas[16], 255u);
  EXPECT_EQ(alphas[47], 255u);
  EXPECT_LT(alphas[48], 255u);
  EXPECT_LT(alphas[63], 16u);
  EXPECT_EQ(LogoCounter, 0);
  // The tiles sit side by side in the middle of the screen.
  ShowLogos();
  recorder.shapes.clear();
  DrawStartupLogos();
  // Shapes 4 to 6 run from 32 to 608, which leaves 32 pixels free on either side of the 640.
  EXPECT_EQ(recorder.shapes[4].x[0], 32.0f);
  EXPECT_EQ(recorder.shapes[6].x[1], 608.0f);
  EXPECT_EQ(recorder.shapes[6].y[0], 144.0f);
  // The second fade was drawn for one frame only, so its counter is cleared by hand to keep it
  // from running on into later tests.
  LogoCounter = 0;
  ReleaseLogoTextures();
  screenMetrics = CScreenMetrics();
}

}  // namespace
