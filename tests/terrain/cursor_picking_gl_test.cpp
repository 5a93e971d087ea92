// The cursor pick against a picture: every cell of a hilly fixture drawn in its own colour on
// the GL device (llvmpipe in CI), then the picked cell compared with the colour under the
// cursor at 20 places, and over a bridge deck drawn above its cell.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gamedata/cell_word.h"
#include "gamedata/terrain_queries.h"
#include "render/screen_vertex.h"
#include "support/gl_device_fixture.h"
#include "support/scoped_service.h"
#include "terrain/terrain_view.h"

namespace {

using namespace platform::gfx;
using terrain_view::ScopedTerrainView;

// Draws the ground around the camera with every cell in a colour that encodes its coordinates,
// reads the pixels back and checks the cursor pick against them. HillHeight feeds both
// cellMaps.altitude, which the test fills for the pick, and the corners DrawCell projects, so
// picture and pick share one surface. The camera is aimed once, before either. For each pixel
// looked at, PlaceCursor comes first, then PrepareFrame, and only then is CursorCell read.
constexpr i32 kBridgeX = 126, kBridgeY = 131;
constexpr i32 kDeckRise = 768;  // three cells above the ground

// Stays between 1248 and 2848, so it fits u16 and is never negative, which leaves negative heights
// free as a marker in DrawCell.
u16 HillHeight(i32 x, i32 y) {
  return u16(2048.0 + 600.0 * std::sin(x * 0.1) * std::cos(y * 0.13) + 200.0 * std::sin(y * 0.21 + 1.0));
}

class FixtureDeck : public IBridgeDecks {
 public:
  // The deck is level: it takes the height of the cell's (x, y) corner plus the rise, while the
  // ground beneath it slopes.
  i32 DeckHeight(i32 x, i32 y) override {
    return x == kBridgeX && y == kBridgeY ? i32(HillHeight(x, y)) + kDeckRise : -1;
  }
};

// Cell (126, 131) becomes 0xFF7E8380. The fixed blue of 0x80 keeps even cell (0, 0) different from
// the black background; a coordinate above 255 would spill into the next channel.
u32 CellColour(i32 x, i32 y) { return 0xFF000000u | u32(x) << 16 | u32(y) << 8 | 0x80u; }

// ProjectPoint overwrites its three arguments with the screen position, so the camera must be
// aimed before this is called.
ScreenVertex Corner(float x, float y, float height, u32 colour) {
  float px = x, py = y, pz = height / 256.0f;
  CCamera::ProjectPoint(px, py, pz);
  ScreenVertex v;
  v.x = px;
  v.y = py;
  v.z = pz;
  v.diffuse = colour;
  v.specular = kUnfoggedSpecular;
  return v;
}

// The cell as the pick splits it: (x, y), (x + 1, y), (x + 1, y + 1) and (x, y), (x + 1, y + 1),
// (x, y + 1), at the ground or at a fixed height.
void DrawCell(IGfxDevice* device, i32 x, i32 y, i32 height) {
  // A negative height means each corner takes its own ground height; zero or more makes the whole
  // cell flat at that height.
  auto h = [&](i32 px, i32 py) { return float(height >= 0 ? height : HillHeight(px, py)); };
  const u32 colour = CellColour(x, y);
  const ScreenVertex a = Corner(float(x), float(y), h(x, y), colour);
  const ScreenVertex b = Corner(float(x + 1), float(y), h(x + 1, y), colour);
  const ScreenVertex c = Corner(float(x + 1), float(y + 1), h(x + 1, y + 1), colour);
  const ScreenVertex d = Corner(float(x), float(y + 1), h(x, y + 1), colour);
  const ScreenVertex triangles[6] = {a, b, c, a, c, d};
  device->DrawPrimitiveUP(kPrimitiveTriangleList, 2, triangles, sizeof(ScreenVertex));
}

// The caller keeps x and y at least reach pixels from the border, since the block is read without
// a bounds check.
bool SameAround(const std::vector<u32>& pixels, i32 x, i32 y, i32 reach) {
  const u32 centre = pixels[y * terrain_view::kViewWidth + x] & 0xFFFFFF;
  for (i32 dy = -reach; dy <= reach; ++dy) {
    for (i32 dx = -reach; dx <= reach; ++dx) {
      if ((pixels[(y + dy) * terrain_view::kViewWidth + x + dx] & 0xFFFFFF) != centre) return false;
    }
  }
  // Zero is the cleared background, so a uniform patch of sky is refused too.
  return centre != 0;
}

TEST(CursorPickingGl, ThePickedCellIsTheCellDrawnUnderTheCursor) {
  testing_support::GlFixture gl(terrain_view::kViewWidth, terrain_view::kViewHeight);
  REQUIRE_GL(gl);
  ScopedTerrainView view;
  FixtureDeck decks;
  testing_support::ScopedService<IBridgeDecks> served(bridgeDecks, decks);
  for (i32 y = 0; y < kMapSize; ++y) {
    for (i32 x = 0; x < kMapSize; ++x) cellMaps.altitude[CellIndex(x, y)] = HillHeight(x, y);
  }
  cellMaps.cellWords[CellIndex(kBridgeX, kBridgeY)] = WithCellKind(0, kCellKindBridge);
  terrain_view::AimCamera(128.0f, 128.0f, float(HillHeight(128, 128)) / 256.0f, 40.0f, 0.3f, 0.5f);
  CTerrainX::PrepareFrame();
  i32 x0, x1, y0, y1;
  CTerrainX::GetVABRect(&x0, &x1, &y0, &y1);

  ASSERT_EQ(gl.device->BeginScene(), kGfxOk);
  gl.device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
  gl.device->SetVertexShader(kFvfScreenVertex);
  gl.device->SetRenderState(kRsCullMode, kCullNone);
  gl.device->SetRenderState(kRsZEnable, kZTrue);
  // Nearer slopes must hide farther ones, because the pick is compared with the cell that is seen
  // in front.
  gl.device->SetRenderState(kRsZFunc, kCmpLessEqual);
  // The vertex colour has to reach the pixel unchanged, as it is decoded back into coordinates.
  gl.device->SetTextureStageState(0, kTssColorOp, kTopSelectArg2);
  gl.device->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  for (i32 y = y0; y < y1; ++y) {
    for (i32 x = x0; x < x1; ++x) {
      if (CTerrainX::IsCellVisible(x, y) && CTerrainX::IsCellVisible(x + 1, y + 1) &&
          CTerrainX::IsCellVisible(x + 1, y) && CTerrainX::IsCellVisible(x, y + 1)) {
        DrawCell(gl.device, x, y, -1);
      }
    }
  }
  DrawCell(gl.device, kBridgeX, kBridgeY, decks.DeckHeight(kBridgeX, kBridgeY));
  gl.device->EndScene();
  const std::vector<u32> pixels = gl.Pixels();
  ASSERT_EQ(pixels.size(), size_t(terrain_view::kViewWidth * terrain_view::kViewHeight));

  i32 compared = 0;
  for (i32 py = 30; py < terrain_view::kViewHeight - 30 && compared < 20; py += 83) {
    for (i32 px = 40; px < terrain_view::kViewWidth - 40 && compared < 20; px += 37) {
      // Pixels beside a cell edge are passed over, where rounding could give either neighbour.
      if (!SameAround(pixels, px, py, 2)) continue;
      const u32 colour = pixels[py * terrain_view::kViewWidth + px];
      // Ground and deck of the bridge cell share one colour, so that cell is checked by itself
      // below.
      if ((colour >> 16 & 0xFF) == kBridgeX && (colour >> 8 & 0xFF) == kBridgeY) continue;
      terrain_view::PlaceCursor(float(px), float(py));
      CTerrainX::PrepareFrame();
      EXPECT_EQ(CTerrainX::CursorCell().x, i32(colour >> 16 & 0xFF)) << "at pixel " << px << ", " << py;
      EXPECT_EQ(CTerrainX::CursorCell().y, i32(colour >> 8 & 0xFF)) << "at pixel " << px << ", " << py;
      ++compared;
    }
  }
  // Guards against a blank picture, which would otherwise pass with nothing compared.
  EXPECT_EQ(compared, 20);

  // The point lies off the diagonal, inside the first triangle; the colour is 0 because only the
  // position is used.
  const ScreenVertex deck = Corner(kBridgeX + 0.6f, kBridgeY + 0.4f, float(decks.DeckHeight(kBridgeX, kBridgeY)), 0);
  const i32 dx = i32(deck.x), dy = i32(deck.y);
  ASSERT_TRUE(SameAround(pixels, dx, dy, 1));
  ASSERT_EQ(pixels[dy * terrain_view::kViewWidth + dx] & 0xFFFFFF, CellColour(kBridgeX, kBridgeY) & 0xFFFFFF);
  terrain_view::PlaceCursor(float(dx), float(dy));
  CTerrainX::PrepareFrame();
  EXPECT_EQ(CTerrainX::CursorCell().x, kBridgeX);
  EXPECT_EQ(CTerrainX::CursorCell().y, kBridgeY);
}

}  // namespace
