// Effects drawn for the objects that show them, from the calls they make: queued explosions,
// lit smoke, flat quads, decals and their images, beams and bolts, children, lights.
#include <gtest/gtest.h>

#include <vector>

#include "core/random.h"
#include "mesh/camera.h"
#include "mesh/drawing_state.h"
#include "mesh/effect_beams.h"
#include "mesh/effect_drawing.h"
#include "mesh/special_effect.h"
#include "mesh/terrain_effects.h"
#include "mesh/terrain_lights.h"
#include "objects/map_object.h"
#include "render/color_values.h"
#include "render/render_driver.h"
#include "render/render_state.h"
#include "render/texture_cache.h"
#include "support/scoped_service.h"
#include "effect_fixture.h"

namespace {

// An object whose answers the test sets directly. With 50 of 100 ticks left, an effect is drawn at
// its half-way point unless a test changes that; the frame, offset and colour numbers below rest
// on it.
class TShower : public CMapObject {
 public:
  i32 GetRemainingTicks() override { return timeLeft; }
  i32 GetTotalTicks() override { return lifetime; }
  i32 IsShown() override { return shown; }
  void GetLinkPoint(u16 out[3]) override {
    for (i32 c = 0; c < 3; ++c) out[c] = link[c];
  }
  i32 timeLeft = 50, lifetime = 100, shown = 1;
  u16 link[3] = {};
};

// Keeps what the tests compare: the three corners, the first corner's colour and the fog value per
// corner.
struct DrawnTriangle {
  float p[3][3];
  CColor colour;
  float fog[3];
};
// The render driver calls a plain function, which cannot carry a test object, so the triangles are
// gathered in a global that SetUp empties.
std::vector<DrawnTriangle> drawnTriangles;

void RecordWorldTriangle(const float* p0, const CColor* c0, float, float, float f0, const float* p1, const CColor*,
                    float, float, float f1, const float* p2, const CColor*, float, float, float f2) {
  DrawnTriangle t{};
  for (i32 c = 0; c < 3; ++c) t.p[0][c] = p0[c], t.p[1][c] = p1[c], t.p[2][c] = p2[c];
  t.colour = *c0;
  t.fog[0] = f0, t.fog[1] = f1, t.fog[2] = f2;
  drawnTriangles.push_back(t);
}

// Stands in for both terrain services and stores what effects send to them instead of drawing it.
// Its cell light is the same for every cell.
class TTerrain : public ITerrainEffects, public ITerrainLights {
 public:
  struct Light {
    i32 x, y, z;
    float rgb[3];
    bool line;
  };
  void QueueBatchQuad(CTexture*, u32, const CEffectQuad& quad) override { quads.push_back(quad); }
  void DrawDecal(const CEffectDecal& decal) override { decals.push_back(decal); }
  void CellLocalLight(i32, i32, float light[4]) override {
    for (i32 c = 0; c < 4; ++c) light[c] = cell[c];
  }
  void AddEffectLight(i32 x, i32 y, i32 z, float r, float g, float b) override {
    lights.push_back({x, y, z, {r, g, b}, false});
  }
  // Keeps the first end of the line and marks the entry as a line; the second end is dropped.
  void AddLineLight(i32 x0, i32 y0, i32, i32, float r, float g, float b) override {
    lights.push_back({x0, y0, 0, {r, g, b}, true});
  }
  std::vector<CEffectQuad> quads;
  std::vector<CEffectDecal> decals;
  std::vector<Light> lights;
  // Black light, with the fourth value at 1. That fourth value becomes the fog of lit effects,
  // scaled to 255.
  float cell[4] = {0, 0, 0, 1};
};

class EffectDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildMathTables();
    drawnTriangles.clear();
    RenderDriver.RenderDrawWorldTriangle = RecordWorldTriangle;
    CurrentView.right = 640;
    CurrentView.bottom = 480;
    CurrentView.centreX = 320;
    CurrentCamera.x = 10, CurrentCamera.y = 20, CurrentCamera.distance = 10.0f;
    CurrentCamera.yawByte = 0, CurrentCamera.pitchByte = 40;
    // The object stands in the middle of cell 10, 20; in 1/256 cell that is 2688, 5248.
    object.position = CMapPos{u16(10.5 * 256), u16(20.5 * 256), 0};
    PlaceWorldMatrix(object.position, 0, 0, 0);
  }
  // The driver, view, camera, matrix stack and sun are globals. Left alone, later tests would draw
  // into the recorder or start with this test's light.
  void TearDown() override {
    RenderDriver = CRenderDriver();
    CurrentView = CCameraView{};
    CurrentCamera = CCamera{};
    ClearMatrixStack();
    for (float& v : sceneLight.diffuse) v = 0.0f;
  }
  // An effect of one block.
  static std::string Block(const std::string& keys) { return EffectText(keys); }

  TShower object;
  TTerrain terrain;
  // The services refer to terrain, so they are declared after it: members are destroyed in reverse
  // order, and the services are unhooked while terrain still exists.
  testing_support::ScopedService<ITerrainEffects> effectsService{terrainEffects, terrain};
  testing_support::ScopedService<ITerrainLights> lightsService{terrainLights, terrain};
};

// The fog value tells the two kinds of drawing apart: 1 for a plain explosion in pass 0, and 255
// for pass 1 or an additive one. Neither kind draws a triangle at once; a quad goes to the
// terrain's batch instead.
TEST_F(EffectDrawingTest, ExplosionsAreQueuedWithTheirFogValue) {
  const struct {
    const char* additive;
    i32 pass;
    float fog;
  } cases[] = {{"0", 0, 1.0f}, {"0", 1, 255.0f}, {"1", 0, 255.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.additive << " " << c.pass);
    // The frames run from 0 to 15 on a sheet of 4 by 4. Frame 8 is column 0 of row 2, so its top
    // is 2 / 4 = 0.5.
    ParsedEffect fx(Block(std::string("Type Explosion\nFrames 0,15,0,4,4\nAdditive ") + c.additive + "\n"));
    ASSERT_TRUE(fx.ok) << fx.message.Text();
    terrain.quads.clear();
    fx.effect.Render(&fx.effect, &object, 0, c.pass, 1);
    ASSERT_EQ(terrain.quads.size(), 1u);
    EXPECT_FLOAT_EQ(terrain.quads[0].fog, c.fog);
    EXPECT_FLOAT_EQ(terrain.quads[0].red, 255.0f);
    // Half-way: frame 8, the first cell of the third row.
    EXPECT_FLOAT_EQ(terrain.quads[0].left, 0.0f);
    EXPECT_FLOAT_EQ(terrain.quads[0].top, 0.5f);
    EXPECT_TRUE(drawnTriangles.empty());
  }
}

// The sun and the cell's light are added per channel: 0.5 + 0.2 gives red 0.7, scaled to 255. The
// cell's fourth value does not take part in the colour; it becomes the fog, 0.5 * 255 = 127.5.
TEST_F(EffectDrawingTest, SmokeIsLitByTheSunAndItsCell) {
  for (float& v : sceneLight.diffuse) v = 0.5f;
  const float cell[4] = {0.2f, 0.3f, 0.4f, 0.5f};
  for (i32 c = 0; c < 4; ++c) terrain.cell[c] = cell[c];
  ParsedEffect smoke(Block("Type Smoke\n"));
  ASSERT_TRUE(smoke.ok);
  smoke.effect.Render(&smoke.effect, &object, 0, 0, 1);
  ASSERT_EQ(drawnTriangles.size(), 2u);
  EXPECT_FLOAT_EQ(drawnTriangles[0].colour.red, 0.7f * 255.0f);
  EXPECT_FLOAT_EQ(drawnTriangles[0].colour.green, 0.8f * 255.0f);
  EXPECT_FLOAT_EQ(drawnTriangles[0].colour.blue, 0.9f * 255.0f);
  EXPECT_FLOAT_EQ(drawnTriangles[0].fog[0], 127.5f);
  drawnTriangles.clear();
  // The sum of 2.5 is held at 1, so red stays at 255 and cannot run past the range of a colour
  // byte.
  terrain.cell[0] = 2.0f;  // a channel above 1
  smoke.effect.Render(&smoke.effect, &object, 0, 0, 1);
  ASSERT_EQ(drawnTriangles.size(), 2u);
  EXPECT_FLOAT_EQ(drawnTriangles[0].colour.red, 255.0f);
}

// The size reaches one cell to both sides of 10.5, 20.5, so the decal spans 9.5..11.5 by
// 19.5..21.5. The cell range is widened to whole cells, 9 to 12 and 19 to 22, while the anchor
// keeps the exact corner.
TEST_F(EffectDrawingTest, MappedExplosionsAndTracksLayTheSameDecal) {
  for (const char* type : {"MappedExplosion", "Track"}) {
    SCOPED_TRACE(type);
    terrain.decals.clear();
    ParsedEffect fx(Block(std::string("Type ") + type + "\nSize -1,1,1,-1,0\n"));
    ASSERT_TRUE(fx.ok);
    // The matrix is placed afresh for both types, so the second does not depend on what the first
    // one's drawing left behind.
    PlaceWorldMatrix(object.position, 0, 0, 0);
    fx.effect.Render(&fx.effect, &object, 0, 0, 1);
    ASSERT_EQ(terrain.decals.size(), 1u);
    const CEffectDecal& d = terrain.decals[0];
    EXPECT_EQ(d.x0, 9);
    EXPECT_EQ(d.x1, 12);
    EXPECT_EQ(d.y0, 19);
    EXPECT_EQ(d.y1, 22);
    EXPECT_FLOAT_EQ(d.anchorX, 9.5f);
    EXPECT_FLOAT_EQ(d.anchorY, 19.5f);
    EXPECT_EQ(d.angle, 64);
    EXPECT_FLOAT_EQ(d.alpha, 255.0f);
  }
}

TEST_F(EffectDrawingTest, EveryObjectKeepsTheBloodImageItFirstGot) {
  ParsedEffect blood(Block("Type Blood\n"));
  ASSERT_TRUE(blood.ok);
  blood.effect.texture = CTexture::Create(4, 4, 3, 0, "Blood3", -1);
  // Splits the texture into three images side by side, so a valid choice is 0, 1 or 2.
  blood.effect.texture->SetDimensions(3, 1, 1, 1);
  TShower others[8];
  for (TShower& other : others) {
    other.position = object.position;
    blood.effect.Render(&blood.effect, &other, 0, 0, 1);
    EXPECT_GE(other.imageChoice, 0);
    EXPECT_LE(other.imageChoice, 2);
  }
  // The second round starts after all eight objects have been drawn. The one effect is shared, so
  // a choice kept in the effect instead of the object would have been overwritten by now.
  for (TShower& other : others) {
    const i32 first = other.imageChoice;
    blood.effect.Render(&blood.effect, &other, 0, 0, 1);
    EXPECT_EQ(other.imageChoice, first);
  }
}

TEST_F(EffectDrawingTest, AFlatExplosionLiesAtItsDepthOffsetPulledTowardsTheViewer) {
  ParsedEffect flat(Block("Type FlatExplosion\nSize -1,1,1,-1,0.5\n"));
  ASSERT_TRUE(flat.ok);
  PlaceWorldMatrix(object.position, 0, 0, 0);
  // Saved before drawing and put back for the expected corner, since the expectation must use the
  // matrix the effect started from, not the one current after Render.
  const CMatrix placed = CurrentWorldMatrix;
  flat.effect.Render(&flat.effect, &object, 0, 0, 1);
  ASSERT_EQ(drawnTriangles.size(), 2u);
  UseWorldMatrix(placed);
  float corner[3] = {-1.0f, -1.0f, 0.5f};  // P0 = (a, d) at the offset's height
  ProjectEffectPoint(corner);
  EXPECT_NEAR(drawnTriangles[0].p[0][0], corner[0], 1e-3f);
  EXPECT_NEAR(drawnTriangles[0].p[0][1], corner[1], 1e-3f);
  // The depth is 0.01 smaller than the projected corner, which puts the quad in front of a surface
  // it lies on. Its x and y are not shifted.
  EXPECT_NEAR(drawnTriangles[0].p[0][2], corner[2] - 0.01f, 1e-5f);
  EXPECT_FLOAT_EQ(drawnTriangles[0].fog[0], 1.0f);
}

void ExpectBandPoint(const float* actual, float x, float y, float z) {
  EXPECT_FLOAT_EQ(actual[0], x);
  EXPECT_FLOAT_EQ(actual[1], y);
  EXPECT_FLOAT_EQ(actual[2], z);
}

TEST_F(EffectDrawingTest, LaserBandsRunFromTheObjectToItsLinkPoint) {
  for (const char* type : {"Laser", "LaserWall"}) {
    SCOPED_TRACE(type);
    ParsedEffect laser(Block(std::string("Type ") + type + "\n"));
    ASSERT_TRUE(laser.ok);
    object.position = CMapPos{10 * 256, 10 * 256, 256};
    object.link[0] = 10 * 256, object.link[1] = 6 * 256, object.link[2] = 256;
    object.angles.values[0] = 0;
    const CBeamRows rows = LaserRows(laser.effect, object);
    ASSERT_EQ(rows.rows, 2);
    ExpectBandPoint(rows.left[0], 10.25f, 10, 1);
    ExpectBandPoint(rows.right[0], 9.75f, 10, 1);
    ExpectBandPoint(rows.left[1], 10.25f, 6, 1);
    ExpectBandPoint(rows.right[1], 9.75f, 6, 1);
    // A quarter turn swings the width from x to y. The band itself runs along y, so it is now seen
    // edge-on and has no width in x.
    object.angles.values[0] = 64;
    const CBeamRows edgeOn = LaserRows(laser.effect, object);
    EXPECT_NEAR(edgeOn.left[0][0], 10.0f, 1e-6f);
    EXPECT_FLOAT_EQ(edgeOn.left[0][1], 10.25f);
    drawnTriangles.clear();
    laser.effect.Render(&laser.effect, &object, 0, 0, 1);
    // Two rows enclose one quad, hence two triangles. Lasers draw with fog 255.
    EXPECT_EQ(drawnTriangles.size(), 2u);
    EXPECT_FLOAT_EQ(drawnTriangles[0].fog[0], 255.0f);
  }
}

TEST_F(EffectDrawingTest, JaggedBandsHoldTheirShapeForATick) {
  ParsedEffect cannon(Block("Type ElectricalCannon\n"));
  ASSERT_TRUE(cannon.ok);
  object.position = CMapPos{10 * 256, 10 * 256, 0};
  // The number of rows grows with the length: a link a quarter of a cell away still gets 11, while
  // one 8 cells off in both x and y gets 31.
  object.link[0] = 10 * 256 + 64, object.link[1] = 10 * 256;
  EXPECT_EQ(CannonRows(cannon.effect, object, 7).rows, 11);
  object.link[0] = 10 * 256 + 2048, object.link[1] = 10 * 256 + 2048;
  // The last argument is the tick, from which the jitter is taken. Asking twice for tick 7 must
  // give the same band, so that several draws within one tick agree; tick 8 must give another.
  const CBeamRows a = CannonRows(cannon.effect, object, 7);
  EXPECT_EQ(a.rows, 31);
  ExpectBandPoint(a.left[30], 18.25f, 18, 0);  // the far end, without jitter
  const CBeamRows b = CannonRows(cannon.effect, object, 7);
  const CBeamRows c = CannonRows(cannon.effect, object, 8);
  // "same" needs every coordinate to match, while "other" needs just one difference, as a single
  // point may happen to agree between ticks.
  bool same = true, other = false;
  for (i32 r = 0; r < a.rows; ++r)
    for (i32 k = 0; k < 3; ++k) {
      same = same && a.left[r][k] == b.left[r][k];
      other = other || a.left[r][k] != c.left[r][k];
    }
  EXPECT_TRUE(same);
  EXPECT_TRUE(other);

  ParsedEffect bolt(Block("Type Lighting\n"));
  ASSERT_TRUE(bolt.ok);
  // The bolt falls onto the link point, not from the object. It starts 12 cells above the link's
  // height of 2, at 14, and 30 steps of 0.4 bring it down; the jitter leaves the height alone.
  object.link[0] = 20 * 256, object.link[1] = 30 * 256, object.link[2] = 2 * 256;
  const CBeamRows fall = BoltRows(bolt.effect, object, 7);
  ASSERT_EQ(fall.rows, 31);
  EXPECT_FLOAT_EQ(fall.left[0][2], 14.0f);
  EXPECT_FLOAT_EQ(fall.left[30][2], 2.0f);
  for (i32 r = 0; r < 30; ++r) EXPECT_NEAR(fall.left[r][2] - fall.left[r + 1][2], 0.4f, 1e-5f);
  EXPECT_FLOAT_EQ(fall.left[30][0], 20.25f);  // back on the link point at the foot
}

// Object B sits inside A, so hiding the object must stop the child as well. Drawing the same
// effect again with the object shown proves that the empty lists came from IsShown: one quad from
// A's explosion, two triangles from B's smoke and one light.
TEST_F(EffectDrawingTest, AnObjectNotShownDrawsNothingNotEvenChildrenAndThrowsNoLight) {
  ParsedEffect fx("Dynamic\n{\n}\nObject A\n{\nType Explosion\nLight 1,1,1,1\nLightType Const\n"
                  "Object B\n{\nType Smoke\n}\n}\n");
  ASSERT_TRUE(fx.ok);
  object.shown = 0;
  fx.effect.Render(&fx.effect, &object, 0, 0, 1);
  // Lights are thrown by a call separate from drawing, so it has to check on its own whether the
  // object is shown.
  fx.effect.ProjectOmniLights(&object);
  EXPECT_TRUE(terrain.quads.empty());
  EXPECT_TRUE(drawnTriangles.empty());
  EXPECT_TRUE(terrain.lights.empty());
  object.shown = 1;
  fx.effect.Render(&fx.effect, &object, 0, 0, 1);
  fx.effect.ProjectOmniLights(&object);
  EXPECT_EQ(terrain.quads.size(), 1u);
  EXPECT_EQ(drawnTriangles.size(), 2u);
  ASSERT_EQ(terrain.lights.size(), 1u);
  EXPECT_EQ(terrain.lights[0].z, 256);  // one cell above the object
}

// Thirty smokes are nested, each inside the one before, and a level of children needs a place on
// the matrix stack. With 25 places, 26 smokes are drawn as 52 triangles, not 60, and the rest are
// left out instead of overrunning the stack.
TEST_F(EffectDrawingTest, ChildrenDeeperThanTheMatrixStackAreNotDrawn) {
  std::string text = "Dynamic\n{\n}\n";
  // The blocks are opened here and closed by the next loop, which is what nests them.
  for (i32 i = 0; i < 30; ++i) text += "Object L\n{\nType Smoke\n";
  for (i32 i = 0; i < 30; ++i) text += "}\n";
  ParsedEffect deep(text);
  ASSERT_TRUE(deep.ok) << deep.message.Text();
  const i32 levels = MatrixStack.Levels();
  deep.effect.Render(&deep.effect, &object, 0, 0, 1);
  EXPECT_EQ(drawnTriangles.size(), 2u * (kMatrixStackSize + 1));  // the root and 25 levels of children
  // Pushes and pops must balance even where the depth limit stopped the descent, or later drawing
  // would start from the wrong matrix.
  EXPECT_EQ(MatrixStack.Levels(), levels);
}

// The parent is a flat explosion, which draws triangles, so the single decal recorded is the
// child's.
TEST_F(EffectDrawingTest, ChildrenMoveFromTheirStartToTheirEndOffsetAlongTheParentsAxes) {
  ParsedEffect fx("Dynamic\n{\n}\nObject A\n{\nType FlatExplosion\n"
                  "Object B\n{\nType MappedExplosion\nPosition 0,0,0\nPosition2 4,0,0\n}\n}\n");
  ASSERT_TRUE(fx.ok);
  PlaceWorldMatrix(object.position, 0, 0, 0);  // direction 0: local x runs along -y
  fx.effect.Render(&fx.effect, &object, 0, 0, 1);
  ASSERT_EQ(terrain.decals.size(), 1u);
  // Half-way: 2 cells along local x.
  EXPECT_FLOAT_EQ(terrain.decals[0].anchorX, 10.25f);
  // Local x points along -y, so the 2 cells take y from 20.5 to 18.5 and leave x at 10.5. The
  // anchor is the decal's corner, a quarter of a cell less in both: 10.25 and 18.25.
  EXPECT_FLOAT_EQ(terrain.decals[0].anchorY, 18.25f);
}

}  // namespace
