// The decals: texture coordinates at angles 0 and 64, heights, colours and brightness of the
// vertices (also on grid line 256), the unlit twin, the diagonal split, the hand-off to the
// overlay batches, the direct draw as device calls, the clamped cell range and a placement
// rectangle without area.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/random.h"
#include "platform/window.h"
#include "support/null_render_device.h"
#include "terrain/terrain_batch_sets.h"
#include "terrain/terrain_decals.h"
#include "terrain/terrain_view.h"

namespace {

using terrain_view::ScopedTerrainView;

// Checks the decal drawing of CTerrainX by laying decals over small cell ranges and reading back
// what came out. The fixture switches overlayRedraw on, so a draw goes to TerrainTriangleSet as
// overlay vertices, which Queued() unpacks and At() searches by grid point; a test that turns the
// switch off reads the device's call log instead. Batches, switches, maps and lights are globals.
// A test that draws more than once therefore resets the batches in between, and TearDown puts the
// switches back before the view member empties the maps.
class DecalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildMathTables();
    TerrainTriangleSet.Init(20, 1000);
    DecalSwitches = CDecalSwitches();
    DecalSwitches.overlayRedraw = 1;
  }
  void TearDown() override {
    TerrainTriangleSet.Reset();
    DecalSwitches = CDecalSwitches();
  }
  // The overlay vertices of the first batch, three per triangle.
  static std::vector<OverlayVertex> Queued() {
    // Batch(0) is read only when a batch is in use, so a decal that queued nothing gives an empty
    // list.
    std::vector<OverlayVertex> out;
    if (TerrainTriangleSet.InUse() == 0) return out;
    for (const auto& record : TerrainTriangleSet.Batch(0)->vertices) out.push_back(record.As<OverlayVertex>());
    return out;
  }
  // The queued vertex at grid point (x, y).
  static OverlayVertex At(i32 x, i32 y) {
    // Neighbouring triangles repeat a grid point, and the first match is returned. Vertices left
    // from an earlier draw would be found first, hence the Reset() calls between draws. The exact
    // comparison holds because grid coordinates are small whole numbers, which a float stores
    // exactly.
    for (const OverlayVertex& v : Queued()) {
      if (v.x == float(x) && v.y == float(y)) return v;
    }
    // The failure does not stop the test: the caller goes on with a zeroed vertex, so further
    // mismatches may follow from this one.
    ADD_FAILURE() << "no vertex at " << x << ", " << y;
    return {};
  }
  ScopedTerrainView view;
};

// At angle 0, u = 1 + dx / 4 and v = -dy / 2, with dx and dy measured from the centre. Point (10,
// 20) has dx = dy = -1, which gives 0.75 and 0.5. At angle 64 the two offsets change places: (12,
// 21) has dx = 1 and dy = 0, so u = 1 and v = -0.5.
TEST_F(DecalTest, TextureCoordinatesFollowTheAngleAndThePlacementRectangle) {
  struct Case {
    i32 angle;
    i32 x, y;
    float u, v;
  };
  // Centre (11, 21), rectangle 4 wide and 2 high.
  const Case cases[] = {{0, 10, 20, 1.0f - 1.0f / 4.0f, 1.0f / 2.0f},
                        {0, 12, 22, 1.0f + 1.0f / 4.0f, -1.0f / 2.0f},
                        {64, 10, 20, 1.0f + 1.0f / 4.0f, 1.0f / 2.0f},  // u from -dy, v from -dx
                        {64, 12, 21, 1.0f, -1.0f / 2.0f}};
  for (const Case& c : cases) {
    TerrainTriangleSet.Reset();
    CTerrainX::DrawDecal(nullptr, 10, 20, 12, 22, 11.0f, 21.0f, c.angle, 0.0f, 0.0f, 4.0f, 2.0f, 128.0f);
    const OverlayVertex v = At(c.x, c.y);
    EXPECT_NEAR(v.u, c.u, 1e-5f) << "angle " << c.angle << " at " << c.x << ", " << c.y;
    EXPECT_NEAR(v.v, c.v, 1e-5f) << "angle " << c.angle << " at " << c.x << ", " << c.y;
  }
}

TEST_F(DecalTest, InOverlayModeEachCellQueuesOneQuadAndNothingIsDrawn) {
  testing_support::NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  // Names() empties the call log as it returns it. Dropping the result here discards the calls
  // made by Create().
  device.Names();
  CRefPtr<CTexture> texture;
  texture.Attach(CTexture::Create(4, 4, 1, 0, nullptr, -1));
  EXPECT_EQ(CTerrainX::DrawDecal(texture.Get(), 10, 20, 13, 22, 11.0f, 21.0f, 0, 0.0f, 0.0f, 4.0f, 2.0f, 255.0f), -1);
  ASSERT_EQ(TerrainTriangleSet.InUse(), 1u);
  // Columns 10 to 12 and rows 20 to 21 make 3 x 2 cells, since the end coordinates are grid lines
  // and not cells; each cell takes six indices, 36 in all.
  EXPECT_EQ(TerrainTriangleSet.Batch(0)->indices.GetSize(), 3 * 2 * 6);
  EXPECT_EQ(TerrainTriangleSet.Texture(0), texture.Get());
  EXPECT_EQ(TerrainTriangleSet.Key(0), 0u);
  const std::vector<std::vector<u32>> draws = device.Calls("DrawIndexedPrimitiveUP");
  EXPECT_TRUE(draws.empty());
}

TEST_F(DecalTest, VerticesTakeTheLightHeightAndNormalOfTheirGridPoint) {
  cellMaps.altitude[CellIndex(11, 21)] = 1000;
  CTerrainX::cellLights[CellIndex(11, 21)] = {1.0f, 0.5f, 0.25f, 0.75f};
  CTerrainX::cellLights[CellIndex(255, 21)] = {0.5f, 0.5f, 0.5f, 0.4f};
  // The alpha 128.7 is cut to 128 = 0x80, not rounded. The colour channels are cut the same way:
  // 0.5 x 255 = 127.5 becomes 0x7F and 0.25 x 255 = 63.75 becomes 0x3F.
  CTerrainX::DrawDecal(nullptr, 10, 20, 12, 22, 11.0f, 21.0f, 0, 0.0f, 0.0f, 4.0f, 2.0f, 128.7f);
  const OverlayVertex lit = At(11, 21);
  EXPECT_EQ(lit.colour, 0x80FF7F3Fu);
  EXPECT_FLOAT_EQ(lit.brightness, 0.75f);
  // Altitude counts 256 units to one unit of z, and the decal lies 3 such units above the ground.
  EXPECT_FLOAT_EQ(lit.z, (1000.0f + 3.0f) / 256.0f);
  float nx, ny, nz;
  CTerrainX::ComputePointNormal(&nx, &ny, &nz, 11, 21);
  EXPECT_EQ(lit.nx, nx);
  EXPECT_EQ(lit.nz, nz);
  // Grid line 256: colour 0 under the alpha, the brightness of the nearest inner point.
  TerrainTriangleSet.Reset();
  CTerrainX::DrawDecal(nullptr, 255, 21, 300, 22, 255.0f, 21.0f, 0, 0.0f, 0.0f, 4.0f, 2.0f, 64.0f);
  EXPECT_EQ(Queued().size(), 6u);  // the range stops at the map's last column
  EXPECT_EQ(At(256, 21).colour, 0x40000000u);
  EXPECT_FLOAT_EQ(At(256, 21).brightness, 0.4f);
  EXPECT_EQ(At(255, 21).colour, 0x407F7F7Fu);
  // Flat mode lays the lit decal at the flat height, never the unlit one.
  DecalSwitches.flatMode = 1;
  DecalSwitches.flatHeight = 7.5f;
  TerrainTriangleSet.Reset();
  CTerrainX::DrawDecal(nullptr, 10, 20, 12, 22, 11.0f, 21.0f, 0, 0.0f, 0.0f, 4.0f, 2.0f, 128.0f);
  // The flat height is used as it stands, without the 3 units of lift.
  EXPECT_EQ(At(11, 21).z, 7.5f);
  TerrainTriangleSet.Reset();
  // The unlit decal takes no alpha argument: its vertices are opaque black, and their height still
  // follows the altitude while flatMode is on.
  CTerrainX::DrawUnlitDecal(nullptr, 10, 20, 12, 22, 11.0f, 21.0f, 0, 0.0f, 0.0f, 4.0f, 2.0f);
  EXPECT_FLOAT_EQ(At(11, 21).z, (1000.0f + 3.0f) / 256.0f);
  EXPECT_EQ(At(11, 21).colour, 0xFF000000u);
}

// With c0 = (10, 20), c1 = (11, 20), c2 = (10, 21) and c3 = (11, 21), the attribute bit 0x8000
// makes the triangles share the edge c1-c2; without it they share c0-c3. The vertex order is
// checked too, because all four triangles wind the same way and a swapped pair would turn one
// over.
TEST_F(DecalTest, TheCellDiagonalChoosesTheSplit) {
  struct Case {
    u32 attributes;
    i32 first[3][2];
    i32 second[3][2];
  };
  const Case cases[] = {
      {0x8000, {{10, 21}, {11, 20}, {10, 20}}, {{11, 21}, {11, 20}, {10, 21}}},  // c2, c1, c0 and c3, c1, c2
      {0x0000, {{11, 21}, {11, 20}, {10, 20}}, {{10, 21}, {11, 21}, {10, 20}}},  // c3, c1, c0 and c2, c3, c0
  };
  for (const Case& c : cases) {
    TerrainTriangleSet.Reset();
    cellMaps.tileChoice[CellIndex(10, 20)] = c.attributes;
    CTerrainX::DrawDecal(nullptr, 10, 20, 11, 21, 10.0f, 20.0f, 0, 0.0f, 0.0f, 1.0f, 1.0f, 255.0f);
    const std::vector<OverlayVertex> v = Queued();
    // This has to be an ASSERT: the loop below indexes six vertices and would read past the end of
    // a shorter list.
    ASSERT_EQ(v.size(), 6u);
    for (i32 i = 0; i < 3; ++i) {
      EXPECT_EQ(v[i].x, float(c.first[i][0])) << c.attributes << " vertex " << i;
      EXPECT_EQ(v[i].y, float(c.first[i][1])) << c.attributes << " vertex " << i;
      EXPECT_EQ(v[3 + i].x, float(c.second[i][0])) << c.attributes << " vertex " << 3 + i;
      EXPECT_EQ(v[3 + i].y, float(c.second[i][1])) << c.attributes << " vertex " << 3 + i;
    }
  }
}

TEST_F(DecalTest, DrawnAtOnceEachCellIsOneIndexedDrawOfTwoTrianglesWithClampedAddressing) {
  testing_support::NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  // With the switch off the decal goes straight to the device, which is why no batch may be in use
  // afterwards.
  DecalSwitches.overlayRedraw = 0;
  device.Names();
  EXPECT_EQ(CTerrainX::DrawDecal(nullptr, -2, 20, 2, 22, 1.0f, 21.0f, 0, 0.0f, 0.0f, 4.0f, 2.0f, 255.0f), -1);
  // The log is copied before Names() empties it, because the arguments are needed as well as the
  // names.
  const platform::gfx::GfxCallLog log = device.log;
  const std::vector<std::string> names = device.Names();
  std::vector<u32> addressing;
  for (const platform::gfx::GfxCall& call : log) {
    // The arguments are stage, state and value, so args[1] picks the state and args[2] holds what
    // it was set to.
    if (std::string(call.name) == "SetTextureStageState" && call.args[1] == platform::gfx::kTssAddressU) {
      addressing.push_back(call.args[2]);
    }
  }
  // Clamping is set once for the whole decal, not once per cell, and wrapping is put back at the
  // end for whatever is drawn next.
  EXPECT_EQ(addressing, (std::vector<u32>{platform::gfx::kAddressClamp, platform::gfx::kAddressWrap}));
  // The range from -2 to 2 is cut to start at column 0, leaving 2 columns x 2 rows = 4 cells, each
  // with its own draw and its own shader constant upload.
  EXPECT_EQ(std::count(names.begin(), names.end(), "DrawIndexedPrimitiveUP"), 4);  // columns 0 and 1, two rows
  EXPECT_EQ(std::count(names.begin(), names.end(), "SetVertexShaderConstant"), 4);
  EXPECT_EQ(TerrainTriangleSet.InUse(), 0u);
  CTerrainX::DrawUnlitDecal(nullptr, 0, 0, 1, 1, 0.5f, 0.5f, 0, 0.0f, 0.0f, 1.0f, 1.0f);
  const std::vector<std::vector<u32>> draws = device.Calls("DrawIndexedPrimitiveUP");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0], (std::vector<u32>{platform::gfx::kPrimitiveTriangleList, 4, 2}));  // 4 vertices, 2 triangles
}

// Texture coordinates are divided by the rectangle's width and height, so a zero in either has to
// end the draw early. The first call has left = right = 3, the second top = bottom = 5. Overlay
// mode is still on, so both the batches and the device log are checked for being empty.
TEST_F(DecalTest, APlacementWithoutWidthOrHeightDrawsNothing) {
  testing_support::NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  device.Names();
  EXPECT_EQ(CTerrainX::DrawDecal(nullptr, 10, 20, 12, 22, 11.0f, 21.0f, 0, 3.0f, 0.0f, 3.0f, 2.0f, 255.0f), -1);
  EXPECT_EQ(CTerrainX::DrawUnlitDecal(nullptr, 10, 20, 12, 22, 11.0f, 21.0f, 0, 0.0f, 5.0f, 4.0f, 5.0f), -1);
  EXPECT_EQ(TerrainTriangleSet.InUse(), 0u);
  EXPECT_TRUE(device.Names().empty());
}

}  // namespace
