// Screen-space triangles, sprites, lit quads and small meshes on the null device, read back as
// the vertex records the device received.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "render/engine_setup.h"
#include "render/render_state_slots.h"
#include "render/screen_drawing.h"
#include "render/screen_triangles.h"
#include "support/null_render_device.h"

namespace {

using testing_support::NullRenderDevice;

class ScreenDrawTest : public ::testing::Test {
 protected:
  // The fixture's output pointers must be set before the device is created. The two triangle
  // counters are zeroed after the frame has begun, so the tests count from their own first draw.
  void SetUp() override {
    device.fixture.drawnVertices = &vertices;
    device.fixture.drawnIndices = &indices;
    ASSERT_EQ(device.Create(1024, 768), 1u);
    savedMetrics = screenMetrics;
    screenMetrics.widthF = 1024.0f;
    const CColor black;
    ASSERT_EQ(RenderBeginFrame(&black, 0), 1u);
    TrianglesSubmitted = TrianglesDrawn = 0;
  }
  // Metrics and lights are globals, so they are put back here. A light left on would change the
  // quad colours in a later test.
  void TearDown() override {
    screenMetrics = savedMetrics;
    for (ScreenLight& light : screenLights) light = ScreenLight();
  }
  // The records of the last draw, and forgets them.
  std::vector<ScreenVertex> Drawn() {
    // The device hands over raw bytes, so the record count is the byte count divided by the record
    // size. The copy is skipped when nothing was drawn, because an empty vector's data pointer may
    // be null. The index list isn't cleared here.
    std::vector<ScreenVertex> records(vertices.size() / sizeof(ScreenVertex));
    if (!records.empty()) std::memcpy(records.data(), vertices.data(), vertices.size());
    vertices.clear();
    return records;
  }
  void Triangle(const float (&p)[3][3]) {
    const float rgb[3] = {255.9f, 128.0f, 1.0f};
    RenderDrawTriangle(p[0], rgb, 0, 0, p[1], rgb, 1, 0, p[2], rgb, 0, 1);
  }

  NullRenderDevice device;
  std::vector<u8> vertices;
  std::vector<u16> indices;
  CScreenMetrics savedMetrics;
};

TEST_F(ScreenDrawTest, BoundsAreInclusiveAndDropTheWholeTriangle) {
  // Each limit is touched exactly by some corner: x at 1224 and -2000, y at 2000 and -2000, z at 1
  // and 0. The upper x limit is 200 more than the width set in SetUp.
  const float inside[3][3] = {{1224.0f, 2000.0f, 1.0f}, {-2000.0f, -2000.0f, 0.0f}, {0.0f, 1500.0f, 0.5f}};
  Triangle(inside);
  EXPECT_EQ(Drawn().size(), 3u);
  const struct {
    int vertex, axis;
    float value;
  } beyond[] = {{0, 0, 1224.1f}, {1, 1, 2000.5f}, {2, 2, 1.0001f}, {1, 0, -2000.5f}, {2, 2, -0.0001f}};
  // Each round starts from the accepted triangle and moves a single coordinate just past its
  // limit, so that coordinate alone explains why nothing was drawn.
  for (const auto& b : beyond) {
    float p[3][3];
    std::memcpy(p, inside, sizeof p);
    p[b.vertex][b.axis] = b.value;
    Triangle(p);
    EXPECT_TRUE(Drawn().empty()) << b.vertex << " " << b.axis;
  }
  // One accepted and five dropped triangles: dropping happens after the submitted counter goes up
  // and before the drawn one does.
  EXPECT_EQ(TrianglesSubmitted, 6u);
  EXPECT_EQ(TrianglesDrawn, 1u);
  // A NaN compares false and is drawn, at 0 after truncation.
  float nan[3][3];
  std::memcpy(nan, inside, sizeof nan);
  // This holds only while the limits are written as tests for being outside. Turned round into
  // tests for being inside, they would drop the triangle.
  nan[0][0] = std::numeric_limits<float>::quiet_NaN();
  Triangle(nan);
  const std::vector<ScreenVertex> drawn = Drawn();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].x, 0.0f);
}

TEST_F(ScreenDrawTest, RecordsGoInOrderZeroTwoOneTruncatedAndDepthMapped) {
  // This gives a scale of 0.4 and an offset of 0.2, so a z of 0.5 becomes 0.5 x 0.4 + 0.2 = 0.4.
  // The range isn't exact in binary, hence the tolerant comparison of z below.
  RenderSetDepthRange(0.2f, 0.6f);
  const float p0[3] = {10.7f, -3.7f, 0.5f}, p1[3] = {20.0f, 5.0f, 0.0f}, p2[3] = {30.0f, 6.0f, 1.0f};
  const float rgb[3] = {255.9f, 128.0f, 1.0f};
  RenderDrawTriangle(p0, rgb, 0.25f, 0.5f, p1, rgb, 1, 0, p2, rgb, 0, 1);
  std::vector<ScreenVertex> drawn = Drawn();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].x, 10.0f);
  // Truncation goes towards zero: -3.7 becomes -3, where rounding down would give -4.
  EXPECT_EQ(drawn[0].y, -3.0f);
  EXPECT_FLOAT_EQ(drawn[0].z, 0.4f);
  EXPECT_EQ(drawn[0].rhw, 1.0f);
  EXPECT_EQ(drawn[0].u, 0.25f);
  EXPECT_EQ(drawn[0].diffuse, 0xFFFF8001u);
  // A variant that takes no fog value puts 255 in the top byte of the specular colour.
  EXPECT_EQ(drawn[0].specular, 0xFF000000u);
  // The second record is p2 and the third is p1, which reverses the winding the caller passed.
  EXPECT_EQ(drawn[1].x, 30.0f);
  EXPECT_EQ(drawn[2].x, 20.0f);
  const CColor colour{1, 2, 3, 4};
  // The world variant skips both truncation and depth mapping, so x stays 10.7 and z stays 0.5
  // although the range above is still set. Its fog goes into the specular top byte, 7.9 as 07.
  // With the order zero, two, one, p2's 255 is in record 1 and p1's 0 in record 2.
  RenderDrawWorldTriangle(p0, &colour, 0, 0, 7.9f, p1, &colour, 0, 0, 0, p2, &colour, 0, 0, 255);
  drawn = Drawn();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].x, 10.7f);
  EXPECT_EQ(drawn[0].z, 0.5f);
  EXPECT_EQ(drawn[0].diffuse, 0x04010203u);
  EXPECT_EQ(drawn[0].specular, 0x07000000u);
  EXPECT_EQ(drawn[1].specular, 0xFF000000u);
  EXPECT_EQ(drawn[2].specular, 0u);
}

TEST_F(ScreenDrawTest, VariantsPackTheirColoursAndTheCulledOnesTestTheWinding) {
  const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
  const float rgb[3] = {16, 32, 64};
  const float specularRgb[3] = {1, 2, 3};
  const CColor colour{16, 32, 64, 128};
  // A single alpha serves all three corners: 100.5 is cut to 100, or 0x64, above the colour bytes
  // 10, 20 and 40.
  RenderDrawTriangleFogAlpha(a, rgb, 0, 0, 9, b, rgb, 0, 0, 9, c, rgb, 0, 0, 9, 100.5f);
  std::vector<ScreenVertex> drawn = Drawn();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].diffuse, 0x64102040u);
  EXPECT_EQ(drawn[0].specular, 0x09000000u);
  RenderDrawTriangleSpecular(a, &colour, specularRgb, 0, 0, 200, b, &colour, specularRgb, 0, 0, 200, c, &colour,
                             specularRgb, 0, 0, 200);
  drawn = Drawn();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].diffuse, 0x80102040u);
  // The fog of 200 is C8 in the top byte, and the specular colour fills the lower three.
  EXPECT_EQ(drawn[0].specular, 0xC8010203u);
  // (p1.x - p0.x)(p2.y - p1.y) - (p1.y - p0.y)(p2.x - p1.x): a, b, c gives 100 and is dropped;
  // a, c, b gives -100 and is drawn; a degenerate one is drawn.
  struct Case {
    const float *p0, *p1, *p2;
    bool drawn;
  };
  // This point lies on the line through a and b, so the winding product is 10 x 0 - 0 x 10 = 0.
  // Only a positive product drops a triangle.
  const float d[3] = {20, 0, 0};
  for (const Case& k : {Case{a, b, c, false}, Case{a, c, b, true}, Case{a, b, d, true}}) {
    RenderDrawTriangleFogCulled(k.p0, rgb, 0, 0, 0, k.p1, rgb, 0, 0, 0, k.p2, rgb, 0, 0, 0);
    EXPECT_EQ(!Drawn().empty(), k.drawn);
    RenderDrawTriangleRgbaFogCulled(k.p0, &colour, 0, 0, 0, k.p1, &colour, 0, 0, 0, k.p2, &colour, 0, 0, 0);
    EXPECT_EQ(!Drawn().empty(), k.drawn);
  }
}

TEST_F(ScreenDrawTest, SpriteSwapsRedAndBlueAndDrawsTwoTriangles) {
  RenderDrawSprite(10, 20, 30, 40, 0, 1, 0, 1, 0x80FF0000, 0.5f);
  const std::vector<ScreenVertex> drawn = Drawn();
  ASSERT_EQ(drawn.size(), 4u);
  const float xs[4] = {10, 20, 10, 20}, ys[4] = {30, 30, 40, 40}, us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(drawn[i].x, xs[i]);
    EXPECT_EQ(drawn[i].y, ys[i]);
    EXPECT_EQ(drawn[i].z, 0.5f);
    EXPECT_EQ(drawn[i].u, us[i]);
    EXPECT_EQ(drawn[i].v, vs[i]);
    EXPECT_EQ(drawn[i].diffuse, 0x800000FFu);
    EXPECT_EQ(drawn[i].specular, 0xFF000000u);
  }
  // The corners run top left, top right, bottom left, bottom right. Both triangles share the edge
  // from 1 to 2 and wind the same way: the product used for culling gives -100 for each.
  EXPECT_EQ(indices, (std::vector<u16>{2, 1, 0, 3, 1, 2}));
  EXPECT_EQ(TrianglesDrawn, 2u);
  EXPECT_EQ(TrianglesSubmitted, 2u);
}

TEST_F(ScreenDrawTest, QuadCornersAreLitByTheScreenLights) {
  RenderDrawQuad(0, 512, 0, 384, 0, 1, 0, 1, 0x80402010, 0);
  for (const ScreenVertex& v : Drawn()) EXPECT_EQ(v.diffuse, 0x80000000u);  // no light: black, alpha kept
  // Opaque white comes through unchanged even with no light on, unlike the colour above, which
  // turned black.
  RenderDrawQuad(0, 512, 0, 384, 0, 1, 0, 1, 0xFFFFFFFF, 0);
  for (const ScreenVertex& v : Drawn()) EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
  for (ScreenLight& light : screenLights) light.colour[0] = light.colour[1] = light.colour[2] = 1.0f;
  RenderDrawQuad(0, 512, 0, 384, 0, 1, 0, 1, 0x80402010, 0);
  for (const ScreenVertex& v : Drawn()) EXPECT_EQ(v.diffuse, 0x80102040u);
  // One light at corner 3 (half the screen), radius 2^-7: r^2 / 0.0001 = 0.61 there.
  for (ScreenLight& light : screenLights) light = ScreenLight();
  // The quad's corner 3 is at 512 / 1024 and 384 / 768, exactly on the light. Corner 0 is so far
  // away for this radius that its share of 200 is cut to 0.
  screenLights[0] = {0.5f, 0.5f, 0.0078125f, {1.0f, 1.0f, 1.0f}};
  RenderDrawQuad(0, 512, 0, 384, 0, 1, 0, 1, 0x00C8C8C8, 0);
  const std::vector<ScreenVertex> drawn = Drawn();
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(drawn[3].diffuse, 0x007A7A7Au);  // trunc(0.61 x 200) = 122
  EXPECT_EQ(drawn[0].diffuse, 0x00000000u);
}

TEST_F(ScreenDrawTest, IndexedMeshesAreWhiteAndAtMost32Vertices) {
  // There is room for 33 pairs, one more than allowed, so the 33-vertex call below is refused for
  // its count and not for lack of data.
  std::vector<float> xy(66), uv(66);
  // Vertex n is at (2n, 2n + 1), so vertex 31 has x 62 and v 63.
  for (int i = 0; i < 66; ++i) xy[i] = uv[i] = float(i);
  const std::vector<u16> mesh = {0, 1, 31, 31, 1, 2};
  RenderDrawIndexedTriangles(xy.data(), uv.data(), 32, 2, mesh.data(), 0.25f);
  const std::vector<ScreenVertex> drawn = Drawn();
  ASSERT_EQ(drawn.size(), 32u);
  EXPECT_EQ(drawn[31].x, 62.0f);
  EXPECT_EQ(drawn[31].v, 63.0f);
  EXPECT_EQ(drawn[31].diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(drawn[31].z, 0.25f);
  EXPECT_EQ(indices, mesh);
  EXPECT_EQ(TrianglesDrawn, 2u);
  RenderDrawIndexedTriangles(xy.data(), uv.data(), 33, 2, mesh.data(), 0.25f);
  EXPECT_TRUE(Drawn().empty());
  // Index 5 points past the four vertices given, which drops the whole mesh. Neither refused mesh
  // adds to the drawn count, which stays at 2.
  const std::vector<u16> outside = {0, 1, 5};
  RenderDrawIndexedTriangles(xy.data(), uv.data(), 4, 1, outside.data(), 0.25f);
  EXPECT_TRUE(Drawn().empty());
  EXPECT_EQ(TrianglesDrawn, 2u);
}

}  // namespace
