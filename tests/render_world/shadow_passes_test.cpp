// The shadow passes over the scene's objects, their decals recorded: which shadow kind draws
// what in which pass, the switches that silence them, the quadrant silhouette's quarter
// directions, the blob's frame code, the lowered and raised silhouettes, the water lift, the
// hull's four triangle lists, and a soldier's blob on a bridge deck.
#include "render_world/shadow_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "gamedata/class_ids.h"
#include "gamedata/terrain_queries.h"
#include "mesh/drawn_object.h"
#include "mesh/mesh_silhouettes.h"
#include "objects/shadow_heights.h"
#include "object_scene.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "render/texcoord_scale.h"
#include "render_world/engine_resources.h"
#include "render_world/engine_switches.h"
#include "support/null_render_device.h"
#include "driver_recorder.h"
#include "terrain/terrain_decals.h"

namespace {

struct DecalCall {
  bool unlit = false;
  CTexture* texture = nullptr;
  i32 cells[4] = {};
  float origin[2] = {};
  i32 angle = 0;
  float extents[4] = {};
  float worldZ = 0.0f;  // of CurrentWorldMatrix when laid
  i32 flatMode = 0;
  float flatHeight = 0.0f;
  u32 addressU = 0;  // stage 0's texture addressing, with a device
};

std::vector<DecalCall>& Decals() {
  static std::vector<DecalCall> calls;
  return calls;
}

// The null device's call log, while a test has one: the addressing last set on stage 0.
const platform::gfx::GfxCallLog* deviceLog = nullptr;
u32 LastAddressU() {
  if (!deviceLog) return 0;
  for (auto call = deviceLog->rbegin(); call != deviceLog->rend(); ++call)
    if (std::string(call->name) == "SetTextureStageState" && call->args[0] == 0 &&
        call->args[1] == platform::gfx::kTssAddressU)
      return call->args[2];
  return 0;
}

DecalCall Record(bool unlit, CTexture* texture, i32 x0, i32 y0, i32 x1, i32 y1, float cx, float cy, i32 angle,
                 float rx0, float ry0, float rx1, float ry1) {
  DecalCall call;
  call.unlit = unlit;
  call.texture = texture;
  const i32 cells[4] = {x0, y0, x1, y1};
  const float extents[4] = {rx0, ry0, rx1, ry1};
  for (i32 k = 0; k < 4; ++k) call.cells[k] = cells[k], call.extents[k] = extents[k];
  call.origin[0] = cx, call.origin[1] = cy, call.angle = angle;
  call.worldZ = CurrentWorldMatrix.m[3][2];
  call.flatMode = DecalSwitches.flatMode;
  call.flatHeight = DecalSwitches.flatHeight;
  call.addressU = LastAddressU();
  Decals().push_back(call);
  return call;
}

class Decks : public IBridgeDecks {
 public:
  i32 DeckHeight(i32 x, i32) override { return x == 20 ? 700 : -1; }
};

class ShadowPassesTest : public scene::ObjectSceneTest {
 protected:
  void SetUp() override {
    ObjectSceneTest::SetUp();
    Decals().clear();
    saved = ShadowDecalCalls;
    ShadowDecalCalls.drawDecal = [](CTexture* t, i32 x0, i32 y0, i32 x1, i32 y1, float cx, float cy, i32 a, float r0,
                                    float r1, float r2, float r3, float) {
      Record(false, t, x0, y0, x1, y1, cx, cy, a, r0, r1, r2, r3);
      return -1;
    };
    ShadowDecalCalls.drawUnlitDecal = [](CTexture* t, i32 x0, i32 y0, i32 x1, i32 y1, float cx, float cy, i32 a,
                                         float r0, float r1, float r2, float r3) {
      Record(true, t, x0, y0, x1, y1, cx, cy, a, r0, r1, r2, r3);
      return -1;
    };
    // Four blob frames by sixteen damage levels, as the demo's blob texture holds them.
    blobs = CTexture::Create(1, 1, 64, kTextureAlphaBlended, nullptr, -1);
    blobs->SetDimensions(4, 1, 16, 1);
    TreeShadowTexture.Attach(blobs);
    savedLight = sceneLight;
    sceneLight.direction[0] = sceneLight.direction[1] = 0.0f;
    sceneLight.direction[2] = 1.0f;
    environmentState.sunDirection = 0;
    environmentState.shadowLength = 1.0f;
    environmentState.sunShadowKey = 3;
    MeshShadows = 1;
    DrawSilhouetteShadows = 1;
    CTerrainX::cellLights.SetSize(kMapCells);
    CTerrainX::cellLights[CellIndex(30, 30)].brightness = 0.5f;
  }
  void TearDown() override {
    ShadowDecalCalls = saved;
    TreeShadowTexture.Reset(nullptr);
    sceneLight = savedLight;
    environmentState = CEnvironmentState{};
    DrawSilhouetteShadows = 1;
    RaisedShadowHeight = 0.25f;
    DecalSwitches = CDecalSwitches{};
    for (u32& word : cellMaps.cellWords) word = 0;
    CTerrainX::cellLights.SetSize(0);
    ObjectSceneTest::TearDown();
  }
  // An object of a shadow kind facing direction, listed as the object pass would list it; its
  // mesh a square of 2 x 2 cells around it on the static level.
  scene::TSceneObject* Cast(i32 kind, u8 direction = 0, u16 x = Cell(30), u16 y = Cell(30)) {
    scene::TSceneObject* object = NewObject(x, y);
    object->shadowKind = kind;
    object->angles.values[0] = direction;
    AddSquare(*static_cast<CMeshObject*>(DrawnMeshOf(*object)));
    VisibleObjects.Add(object);
    return object;
  }
  static CMesh* DrawnMeshOf(scene::TSceneObject& object) { return DrawnMesh(object, 0); }
  static void AddSquare(CMeshObject& mesh) {
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
      CMeshVertex vertex;
      vertex.position = {c[0], c[1], 0.0f};
      mesh.rootNode.Add(vertex);
    }
    mesh.rootNode.vertexCount = 4;
    mesh.rootNode.triangles.Add(CMeshTriangle{{0, 1, 2}, 0});
    mesh.rootNode.triangles.Add(CMeshTriangle{{0, 2, 3}, 0});
  }
  static void BothPasses() {
    DrawGroundShadows();
    DrawScreenShadows();
  }

  CShadowDecalCalls saved{};
  CSceneLight savedLight;
  CTexture* blobs = nullptr;
};

TEST_F(ShadowPassesTest, EachKindDrawsInItsPassAndTheSwitchesSilenceThem) {
  const struct {
    i32 kind;
    i32 decals;        // lit decals of the ground pass
    i32 unlitDecals;   // quadrant silhouettes
    i32 triangles;     // screen hulls
    bool silhouette;   // silenced by DrawSilhouetteShadows
  } kinds[] = {{1, 0, 1, 0, false}, {2, 1, 0, 0, false},  {3, 1, 0, 0, false}, {4, 1, 0, 0, false},
               {5, 1, 0, 0, false}, {6, 0, 0, 4, true},   {7, 1, 0, 0, true},  {8, 0, 0, 0, false},
               {9, 0, 1, 0, false}, {10, 0, 0, 0, false}, {11, 0, 0, 4, true}, {12, 1, 0, 0, true},
               {13, 1, 0, 0, true}, {14, 0, 0, 0, false}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    EmptyVisibleObjectLists();
    Cast(k.kind);
    for (const i32 silhouettes : {1, 0}) {
      for (const i32 shadows : {0, 1}) {
        MeshShadows = shadows;
        DrawSilhouetteShadows = silhouettes;
        Decals().clear();
        render_world_test::DriverRecorder recorder;
        BothPasses();
        const bool drawn = shadows && (silhouettes || !k.silhouette);
        i32 lit = 0, unlit = 0;
        for (const DecalCall& call : Decals()) (call.unlit ? unlit : lit)++;
        EXPECT_EQ(lit, drawn ? k.decals : 0) << "shadows " << shadows << " silhouettes " << silhouettes;
        EXPECT_EQ(unlit, drawn ? k.unlitDecals : 0) << "shadows " << shadows << " silhouettes " << silhouettes;
        EXPECT_EQ(i32(recorder.shapes.size()), drawn ? k.triangles : 0)
            << "shadows " << shadows << " silhouettes " << silhouettes;
      }
    }
  }
}

TEST_F(ShadowPassesTest, ABuildingCastsItsSunSilhouetteOnlyAtTheFourQuarterDirections) {
  const struct {
    u8 direction;
    bool drawn;
    i32 angle;  // a half turn past the object's own
  } cases[] = {{0, true, 192}, {1, false, 0}, {63, false, 0}, {64, true, 128}, {65, false, 0},
               {128, true, 64}, {192, true, 0}, {255, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(i32(c.direction));
    EmptyVisibleObjectLists();
    Decals().clear();
    scene::TSceneObject* building = Cast(1, c.direction);
    DrawGroundShadows();
    ASSERT_EQ(Decals().size(), c.drawn ? 1u : 0u);
    if (!c.drawn) continue;
    const DecalCall& call = Decals()[0];
    EXPECT_TRUE(call.unlit);
    EXPECT_EQ(call.angle, c.angle);
    auto* mesh = static_cast<CMeshObject*>(DrawnMeshOf(*building));
    EXPECT_EQ(call.texture, mesh->shadowSilhouettes[c.direction / 64]);
    // The silhouette of a square straight below the sun spans -1..1, widened by an eighth,
    // laid from its (x min, y min) corner towards its maxima.
    const float m = 1.125f;
    const float expected[4] = {-m, -m, m, m};
    for (i32 e = 0; e < 4; ++e) EXPECT_FLOAT_EQ(call.extents[e], expected[e]) << e;
    float corner[2];
    {
      SetObjectWorldMatrix(*building);
      const CMatrix& w = CurrentWorldMatrix;
      corner[0] = -m * w.m[0][0] - m * w.m[1][0] + w.m[3][0];
      corner[1] = -m * w.m[0][1] - m * w.m[1][1] + w.m[3][1];
    }
    EXPECT_FLOAT_EQ(call.origin[0], corner[0]);
    EXPECT_FLOAT_EQ(call.origin[1], corner[1]);
    EXPECT_EQ(call.cells[0], 28);
    EXPECT_EQ(call.cells[2], 32);
  }
}

// The decal laid as the terrain lays it (u = 1 + (dx cos a - dy sin a) / (e2 - e0), v =
// -(dx sin a + dy cos a) / (e3 - e1), clamped) must put each texel of the silhouette over
// the ground its raster cell came from, at every quarter: a building shaped as a triangle
// over its (x min, y min) half shows its shadow there and not over the other half.
TEST_F(ShadowPassesTest, AQuarterSilhouetteLiesOverTheGroundItWasCastFrom) {
  const struct {
    float x, y;  // in the mesh
    bool shaded;
  } points[] = {{-0.6f, -0.6f, true},  {0.4f, -0.8f, true},  {-0.8f, 0.4f, true},
                {0.6f, 0.6f, false},   {0.8f, -0.2f, false}, {-0.2f, 0.8f, false}};
  for (const u8 direction : {u8(0), u8(64), u8(128), u8(192)}) {
    SCOPED_TRACE(i32(direction));
    EmptyVisibleObjectLists();
    Decals().clear();
    scene::TSceneObject* building = NewObject(Cell(30), Cell(30));
    building->shadowKind = 1;
    building->angles.values[0] = direction;
    auto* mesh = static_cast<CMeshObject*>(DrawnMeshOf(*building));
    const float corners[3][2] = {{-1, -1}, {1, -1}, {-1, 1}};
    for (const auto& c : corners) {
      CMeshVertex vertex;
      vertex.position = {c[0], c[1], 0.0f};
      mesh->rootNode.Add(vertex);
    }
    mesh->rootNode.vertexCount = 3;
    mesh->rootNode.triangles.Add(CMeshTriangle{{0, 1, 2}, 0});
    VisibleObjects.Add(building);
    DrawGroundShadows();
    ASSERT_EQ(Decals().size(), 1u);
    const DecalCall& call = Decals()[0];
    const u32* image = mesh->shadowSilhouettes[direction / 64]->images[0]->Pixels32();
    SetObjectWorldMatrix(*building);
    const CMatrix& w = CurrentWorldMatrix;
    const float cosine = Cosine(u8(call.angle)), sine = Sine(u8(call.angle));
    for (const auto& p : points) {
      SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
      const float dx = p.x * w.m[0][0] + p.y * w.m[1][0] + w.m[3][0] - call.origin[0];
      const float dy = p.x * w.m[0][1] + p.y * w.m[1][1] + w.m[3][1] - call.origin[1];
      const float u = 1.0f + (cosine * dx - sine * dy) / (call.extents[2] - call.extents[0]);
      const float v = -(sine * dx + cosine * dy) / (call.extents[3] - call.extents[1]);
      const i32 column = std::clamp(i32(std::floor(u * 32.0f)), 0, 31);
      const i32 row = std::clamp(i32(std::floor(v * 32.0f)), 0, 31);
      EXPECT_EQ(image[row * 32 + column] != 0, p.shaded) << "texel " << column << ", " << row;
    }
  }
}

TEST_F(ShadowPassesTest, AVehicleBlobCarriesItsKindAndDamageInTheFrameCode) {
  const struct {
    i32 kind;
    u16 hitPoints, maxHitPoints;
    i32 image;  // frame (kind - 2) x 16 + damage level
  } cases[] = {{4, 0, 100, 2 * 16 + 15}, {2, 100, 100, 0}, {5, 50, 100, 3 * 16 + 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EmptyVisibleObjectLists();
    Decals().clear();
    scene::TSceneObject* tank = Cast(c.kind, 77);
    tank->hitPoints = c.hitPoints;
    tank->maxHitPoints = c.maxHitPoints;
    render_world_test::DriverRecorder recorder;
    DrawGroundShadows();
    ASSERT_EQ(recorder.binds.size(), 1u);
    EXPECT_EQ(recorder.binds[0], blobs->images[c.image]);
    ASSERT_EQ(Decals().size(), 1u);
    // At direction 0, 0.24 cell either way: the (xa, yb) corner turned a quarter from the
    // mesh's axes, as every object at direction 0 is.
    const DecalCall& call = Decals()[0];
    EXPECT_EQ(call.angle, 0);
    EXPECT_FLOAT_EQ(call.origin[0], 30.0f + 0.24f);
    EXPECT_FLOAT_EQ(call.origin[1], 30.0f + 0.24f);
    EXPECT_FLOAT_EQ(call.extents[0], -0.24f);
    EXPECT_FLOAT_EQ(call.extents[3], 0.24f);
  }
}

TEST_F(ShadowPassesTest, SunkObjectsAreLoweredAndRaisedOnesThrowTheirSilhouetteFurther) {
  // The sun at direction 0 throws shadows towards +y, one cell per cell of height.
  RaisedShadowHeight = 0.5f;
  const struct {
    i32 kind;
    float lowered;  // of the world matrix, in cells
    float shift;    // of the decal along y
  } cases[] = {{7, ShadowDropHeight / 256.0f, 0.25f}, {13, 0.25f, 0.25f}, {12, 0.0f, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EmptyVisibleObjectLists();
    Decals().clear();
    scene::TSceneObject* object = Cast(c.kind);
    object->position.z = 512;
    CMesh* mesh = DrawnMeshOf(*object);
    for (u16& e : mesh->extents) e = 256;
    DrawGroundShadows();
    ASSERT_EQ(Decals().size(), 1u);
    const DecalCall& call = Decals()[0];
    EXPECT_FALSE(call.unlit);
    EXPECT_FLOAT_EQ(call.worldZ, 2.0f - c.lowered);
    // The (-E3, -E0) corner at direction 0, moved by the sun.
    EXPECT_NEAR(call.origin[0], 29.0f, 1e-5);
    EXPECT_NEAR(call.origin[1], 31.0f + c.shift, 1e-5);
    EXPECT_EQ(call.angle, 64);
    EXPECT_EQ(call.texture, static_cast<CMeshObject*>(mesh)->topSilhouette);
    EXPECT_FLOAT_EQ(call.extents[0], 1.125f);
    EXPECT_FLOAT_EQ(call.extents[2], -1.125f);
  }
}

TEST_F(ShadowPassesTest, AFloatingShadowRidesAboveLayer0WaterOnly) {
  cellMaps.cellWords[CellIndex(30, 30)] = 9;
  const auto hullTop = [&](u16 z) {
    EmptyVisibleObjectLists();
    scene::TSceneObject* boat = Cast(11);
    boat->position.z = z;
    render_world_test::DriverRecorder recorder;
    DrawScreenShadows();
    EXPECT_EQ(recorder.shapes.size(), 4u);
    return recorder.shapes.empty() ? 0.0f : recorder.shapes[0].y[0];
  };
  const float onWater = hullTop(0);
  cellMaps.cellWords[CellIndex(30, 30)] = 0;
  const float onGround = hullTop(0);
  EXPECT_NE(onWater, onGround);  // raised by an eighth of a cell
  cellMaps.cellWords[CellIndex(30, 30)] = 9;
  const u16 layer1 = u16(1 << kLayerShift);
  const float layer1Water = hullTop(layer1);
  cellMaps.cellWords[CellIndex(30, 30)] = 0;
  EXPECT_EQ(layer1Water, hullTop(layer1));
}

TEST_F(ShadowPassesTest, TheHullsTriangleListFollowsTheSignsOfTheSunOffset) {
  const float t0 = TexCoordScale / 64.0f;
  const float t1 = TexCoordScale * 63.0f / 64.0f;
  // The (u, v) of each list's first triangle: B6 B5 B7; Q4 Q2 Q1; B6 B5 B8; Q1 Q3 Q2.
  const struct {
    u32 sun;
    float uv[3][2];
  } cases[] = {{224, {{t1, t1}, {t0, t1}, {t0, t0}}},   // d.x < 0, d.y < 0
               {32, {{t1, t0}, {t1, t1}, {t0, t1}}},    // d.x < 0, d.y > 0
               {160, {{t1, t1}, {t0, t1}, {t1, t0}}},   // d.x > 0, d.y < 0
               {96, {{t0, t1}, {t0, t0}, {t1, t1}}}};   // d.x > 0, d.y > 0
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sun);
    environmentState.sunDirection = c.sun;
    EmptyVisibleObjectLists();
    DrawnMeshOf(*Cast(6))->cellHeights[0] = 256;
    render_world_test::DriverRecorder recorder;
    DrawScreenShadows();
    ASSERT_EQ(recorder.shapes.size(), 4u);
    for (i32 k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(recorder.shapes[0].u[k], c.uv[k][0]) << k;
      EXPECT_FLOAT_EQ(recorder.shapes[0].v[k], c.uv[k][1]) << k;
    }
  }
}

TEST_F(ShadowPassesTest, ASoldierOnABridgeGetsHisBlobOnTheDeckAndTheSwitchGoesAfterEachMember) {
  Decks decks;
  testing_support::ScopedService<IBridgeDecks> deckService(bridgeDecks, decks);
  cellMaps.cellWords[CellIndex(20, 30)] = kCellKindBridge;  // a bridge with its deck
  cellMaps.cellWords[CellIndex(21, 30)] = kCellKindBridge;  // a bridge cell without one
  scene::TSceneObject* squad = NewObject(Cell(20.5f), Cell(30.5f));
  squad->classId = kClassHumanSquad;
  squad->shadowKind = 3;
  CMesh* mesh = DrawnMeshOf(*squad);
  static_cast<CMeshObject*>(mesh)->rootNode.flags |= (kNodeFirstSeat << 0) | (kNodeFirstSeat << 2);
  mesh->slots[4 + 0] = CMeshSlot{};
  mesh->slots[4 + 2] = CMeshSlot{};
  mesh->slots[4 + 2].x = 256;  // the third seat a cell east, on the cell without a deck
  scene::TSceneObject* first = NewObject(0, 0);
  scene::TSceneObject* third = NewObject(0, 0);
  third->squadOffsets[1] = 10;
  squad->crew[0] = first;
  squad->crew[2] = third;
  VisibleObjects.Add(squad);
  DrawGroundShadows();
  ASSERT_EQ(Decals().size(), 2u);
  EXPECT_EQ(Decals()[0].flatMode, 1);
  EXPECT_FLOAT_EQ(Decals()[0].flatHeight, 703.0f / 256.0f);
  EXPECT_FLOAT_EQ(Decals()[0].origin[0], 20.5f + 0.08f);
  EXPECT_EQ(Decals()[1].flatMode, 0);  // follows the ground
  EXPECT_FLOAT_EQ(Decals()[1].origin[0], 21.5f + 0.08f);
  EXPECT_FLOAT_EQ(Decals()[1].origin[1], 30.5f + 10.0f / 256.0f + 0.08f);
  EXPECT_EQ(DecalSwitches.flatMode, 0);
  squad->crew[0] = squad->crew[2] = nullptr;
}

// Both passes clamp stage 0's texture addressing while they lay their shadows, so that a
// silhouette's empty border never wraps onto the far edge, and wrap it again after.
TEST_F(ShadowPassesTest, TextureAddressingIsClampedDuringEachPassAndWrappedAfter) {
  testing_support::NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  deviceLog = &device.log;
  Cast(3);
  Cast(6, 0, Cell(32), Cell(30));
  for (void (*pass)() : {DrawGroundShadows, DrawScreenShadows}) {
    Decals().clear();
    device.log.clear();
    pass();
    EXPECT_EQ(LastAddressU(), u32(platform::gfx::kAddressWrap));
    EXPECT_EQ(Decals().size(), pass == DrawGroundShadows ? 1u : 0u);
    for (const DecalCall& call : Decals()) EXPECT_EQ(call.addressU, u32(platform::gfx::kAddressClamp));
  }
  deviceLog = nullptr;
}

TEST_F(ShadowPassesTest, TransparentVehiclesGetBlobsAndASilhouetteIsBuiltAtItsFirstShadow) {
  scene::TSceneObject* ghost = NewObject(Cell(10), Cell(10));
  ghost->shadowKind = 3;
  TransparentObjects.Add(ghost);
  scene::TSceneObject* tree = NewObject(Cell(12), Cell(12));
  tree->shadowKind = 12;  // listed transparent, a silhouette kind: no blob
  TransparentObjects.Add(tree);
  scene::TSceneObject* raised = Cast(12);
  auto* mesh = static_cast<CMeshObject*>(DrawnMeshOf(*raised));
  ASSERT_EQ(mesh->topSilhouette, nullptr);
  DrawGroundShadows();
  ASSERT_EQ(Decals().size(), 2u);
  EXPECT_NE(mesh->topSilhouette, nullptr);
  EXPECT_EQ(Decals()[0].texture, mesh->topSilhouette);
  EXPECT_EQ(mesh->topSilhouette->GetRefCount(), 1u);  // the call's own reference went
  EXPECT_EQ(Decals()[1].texture, blobs);
  EXPECT_FLOAT_EQ(Decals()[1].origin[0], 10.0f + 0.24f);
}

}  // namespace
