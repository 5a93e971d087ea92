// The rigid batch drawn on the null device through fixture effects that put each parameter in
// a register of its own: the effect and parameters of each part by texture kind and pass, the
// triangle count, the hand-off of transparent parts to the queue, failed effects and the
// console entries.
#include "mesh/rigid_mesh_batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "core/console.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/rigid_batch_console.h"
#include "mesh/terrain_lights.h"
#include "render/render_state.h"
#include "render/screen_vertex.h"
#include "render/shader_effects.h"
#include "render/transparency_queue.h"
#include "support/null_render_device.h"
#include "support/scoped_service.h"
#include "support/texture_files.h"

namespace {

using namespace platform::gfx;
using testing_support::NullRenderDevice;

// Registers the parameters land in: c4 viewer, c5 light direction, c6 fog, c7 ambient, c8
// local light, c9 diffuse, c10 specular; c11 = (slot, pass, 0, 0).
enum DrawnRegister : u32 { kViewer = 4, kDirection, kFog, kAmbient, kLocal, kDiffuse, kSpecular, kMarker };

std::string DrawnEffectText(u32 slot, u32 passes, u32 techniques = 1) {
  std::string text;
  for (const char* name : {"vViewerPosition", "vDiffuseDirection", "vFogColor", "vAmbientLightColor",
                           "vLocalAmbientAndFogFactor", "vDiffuseLightColor", "vSpecularColorAndPower"})
    text += std::string("vector ") + name + ";\n";
  for (u32 t = 0; t < techniques; ++t) {
    text += "technique T" + std::to_string(t) + " {\n";
    for (u32 p = 0; p < passes; ++p) {
      text += " pass P" + std::to_string(p) + " {\n";
      text += "  VertexShaderConstant[4] = <vViewerPosition>;\n  VertexShaderConstant[5] = <vDiffuseDirection>;\n";
      text += "  VertexShaderConstant[6] = <vFogColor>;\n  VertexShaderConstant[7] = <vAmbientLightColor>;\n";
      text += "  VertexShaderConstant[8] = <vLocalAmbientAndFogFactor>;\n";
      text += "  VertexShaderConstant[9] = <vDiffuseLightColor>;\n  VertexShaderConstant[10] = <vSpecularColorAndPower>;\n";
      text += "  VertexShaderConstant[11] = {" + std::to_string(slot) + ".0, " + std::to_string(p) + ".0, 0.0, 0.0};\n";
      text += " }\n";
    }
    text += "}\n";
  }
  return text;
}

// Leaves the light of cells with a negative x alone, as the terrain does off the map.
class FixedCellLight : public ITerrainLights {
 public:
  void CellLocalLight(i32 x8, i32, float light[4]) override {
    if (x8 < 0) return;
    light[0] = 0.3f, light[1] = 0.4f, light[2] = 0.5f, light[3] = 0.25f;
  }
};

enum PartKind { kPlain, kBump, kShiny, kShinyBump, kSeeThrough, kPartKinds };

// A node of four vertices at x = 0..3 and the given number of drawn triangles.
void FillDrawnNode(CMeshNode& node, u16 triangles, CTexture* texture) {
  for (u16 i = 0; i < 4; ++i) {
    CMeshVertex vertex;
    vertex.position = {float(i), 0.0f, 1.0f};
    vertex.normal = {0.0f, 0.0f, 1.0f};
    vertex.texcoord = {0.5f, 0.25f, 0.0f};
    vertex.firstOfPosition = i;
    node.Add(vertex);
  }
  node.vertexCount = 4;
  for (u16 t = 0; t < triangles; ++t) {
    CMeshTriangle triangle;
    triangle.corner[0] = 0, triangle.corner[1] = u16(1 + t), triangle.corner[2] = u16(2 + t);
    triangle.flags = kTriangleEmitted;
    node.triangles.Add(triangle);
  }
  texture->AddRef();
  node.SetTexture(texture);
}

class RigidMeshDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const u32 passes[] = {2, 2, 1, 1, 0, 0, 1, 0, 0, 1};
    for (u32 slot : {0u, 1u, 2u, 3u, 6u, 9u})
      PutDrawnEffect(slot, DrawnEffectText(slot, passes[slot], slot == 3 ? 2 : 1));
    device.fixture.vertexConstants = &constants;
    ASSERT_EQ(device.Create(), 1u);
    for (i32 k = 0; k < kPartKinds; ++k) {
      textures[k] = CTexture::Create(1, 1, 2, 0, ("kind" + std::to_string(k)).c_str(), -1);
      if (k == kBump || k == kShinyBump) textures[k]->SetDimensions(1, 1, 1, 2);
      if (k == kShiny || k == kShinyBump) textures[k]->renderFlags |= 0x02;
      if (k == kSeeThrough) textures[k]->renderFlags |= kTextureAlphaBlended;
      textures[k]->images[0]->values[4] = 51;  // specular level 0.2
    }
    CMeshNode* node = &mesh.rootNode;
    for (i32 k = 0; k < kPartKinds; ++k) {
      if (k > 0) node = node->AppendNode();
      FillDrawnNode(*node, k == kPlain || k == kSeeThrough ? 2 : 1, textures[k]);
    }
    batch.Build(mesh);
    for (i32 k = 0; k < kPartKinds; ++k) {
      CMatrix& m = batch.parts[k].transform;
      m = CMatrix::Identity();
      m.m[3][0] = 10, m.m[3][1] = 20;
    }
    cameraMatrices = CCameraMatrices();
    sceneLight = CSceneLight();
    environmentState = CEnvironmentState();
    // The eye at (10, 20, 50) looking along the axes; no projection.
    cameraMatrices.view = GfxMatrix();
    cameraMatrices.view.m[3][0] = -10, cameraMatrices.view.m[3][1] = -20, cameraMatrices.view.m[3][2] = -50;
    cameraMatrices.projection = GfxMatrix();
    sceneLight.direction[0] = 0.707f, sceneLight.direction[1] = 0.707f, sceneLight.direction[2] = 1.7f;
    environmentState.specularColor[0] = 1.0f, environmentState.specularColor[1] = 0.5f;
    environmentState.specularColor[2] = 0.25f;
    environmentState.treeColor[0] = 0.6f;
    environmentState.skyColor[0] = 0.8f;
    environmentState.fogColor[2] = 0.9f;
    TransparencyQueue.Clear();
    TrianglesDrawn = 0;
    renderDevice->BeginScene();
    device.log.clear();
  }
  void TearDown() override {
    renderDevice->EndScene();
    TransparencyQueue.Clear();
    TransparencySwitch = 1;
    RenderPassFlags = kPassFlagsOutsideFrame;
    ObjectFrameCode = 0;
    TrianglesDrawn = 0;
    for (CRefPtr<CShaderEffect>& slot : ShaderEffects) slot.Release();
    CurrentShaderEffect.Release();
    CurrentShaderEffectIndex = kNoShaderEffect;
    cameraMatrices = CCameraMatrices();
    sceneLight = CSceneLight();
    environmentState = CEnvironmentState();
    for (CTexture* texture : textures) texture->Release();
  }
  void PutDrawnEffect(u32 slot, const std::string& text) {
    files.Put(std::string("shaders\\") + ShaderEffectFileName(slot), fixture::Bytes(text.begin(), text.end()));
  }
  // The register's four floats as the device holds them.
  std::vector<float> Register(u32 index) const {
    return {constants[4 * index], constants[4 * index + 1], constants[4 * index + 2], constants[4 * index + 3]};
  }
  // The arguments of the calls of that name since the last look; the log is kept.
  std::vector<std::vector<u32>> Logged(const char* name) const {
    std::vector<std::vector<u32>> calls;
    for (const GfxCall& call : device.log)
      if (std::string(call.name) == name) calls.push_back({call.args[0], call.args[1], call.args[2], call.args[3]});
    return calls;
  }
  // Draws one part with the camera of the fixture; the triangles it counted.
  u32 DrawOne(i32 kind) {
    device.log.clear();
    const u32 before = TrianglesDrawn;
    batch.Draw(mesh);  // takes the view, then draws every part: drawn again below alone
    device.log.clear();
    TransparencyQueue.Clear();
    TrianglesDrawn = before;
    batch.DrawPart(kind);
    return TrianglesDrawn - before;
  }

  fixture::TextureFiles files;
  std::vector<float> constants;
  NullRenderDevice device;
  CTexture* textures[kPartKinds] = {};
  CMeshObject mesh;
  CRigidMeshBatch batch;
};

// A mesh loaded by the logic thread (an object placed by a command, a unit a script makes)
// builds its batch there; only the main thread may make the device buffers, and its first
// draw does, so the mesh shows as one loaded by the main thread.
TEST_F(RigidMeshDrawingTest, ABatchBuiltOffTheMainThreadDrawsOnceTheMainThreadDrawsIt) {
  CRigidMeshBatch built;
  device.log.clear();
  std::thread logic([&] { built.Build(mesh); });
  logic.join();
  EXPECT_TRUE(device.log.empty()) << "no device call from another thread, not even a refused one";
  EXPECT_FALSE(built.plainBuffer->CanDraw());
  for (i32 k = 0; k < kPartKinds; ++k) built.parts[k].transform = batch.parts[k].transform;
  device.log.clear();
  built.Draw(mesh);
  EXPECT_TRUE(built.plainBuffer->CanDraw());
  EXPECT_TRUE(built.bumpBuffer->CanDraw());
  EXPECT_EQ(Logged("CreateVertexBuffer").size(), 2u);
  EXPECT_FALSE(Logged("DrawIndexedPrimitive").empty());
}

TEST_F(RigidMeshDrawingTest, OpaquePartsDrawThroughTheEffectOfTheirTextureKind) {
  const struct {
    PartKind kind;
    u32 slot, draws, triangles, stride;
    std::vector<u32> textureStages;
    float specularX, power;
  } cases[] = {
      {kPlain, 0, 2, 4, 40, {0}, 0.0f, 0.0f},               // two passes count twice
      {kBump, 1, 2, 1, 52, {0, 1}, 0.0f, 0.0f},             // two passes count once
      {kShiny, 2, 1, 1, 40, {0}, 0.2f, 32.0f},
      {kShinyBump, 3, 1, 1, 52, {0, 1}, 0.2f, 16.0f},
      {kSeeThrough, 0, 0, 0, 40, {0}, 0.0f, 0.0f},          // queued instead
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    constants.assign(constants.size(), 0.0f);
    EXPECT_EQ(DrawOne(c.kind), c.triangles);
    EXPECT_EQ(Logged("DrawIndexedPrimitive").size(), c.draws);
    for (const GfxCall& call : device.log) {  // the part's range from its base vertex, as the device checks it
      if (std::string(call.name) == "DrawIndexedPrimitive") {
        EXPECT_EQ(call.result, kGfxOk);
      }
    }
    std::vector<u32> stages;
    for (const auto& call : Logged("SetTexture")) stages.push_back(call[0]);
    EXPECT_EQ(stages, c.textureStages);
    ASSERT_EQ(Logged("SetStreamSource").size(), 1u);
    EXPECT_EQ(Logged("SetStreamSource")[0][2], c.stride);
    if (c.draws == 0) continue;
    EXPECT_EQ(CurrentShaderEffectIndex, c.slot);
    EXPECT_EQ(Register(kMarker)[0], float(c.slot));
    const std::vector<std::vector<u32>> wrap = {{0, kTssAddressU, kAddressWrap, 0}, {0, kTssAddressV, kAddressWrap, 0},
                                                {1, kTssAddressU, kAddressWrap, 0}, {1, kTssAddressV, kAddressWrap, 0}};
    EXPECT_EQ(Logged("SetTextureStageState"), wrap);
    // transpose(M x view x projection): the part sits 50 below the eye.
    EXPECT_EQ(Register(2), (std::vector<float>{0, 0, 1, -50}));
    EXPECT_EQ(Register(kViewer), (std::vector<float>{0, 0, 50, 1}));
    // The scene light's direction wherever the part stands (it is at 10, 20, unturned).
    const float d[3] = {0.707f, 0.707f, 1.7f};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Register(kDirection)[i], d[i] / length, 1e-6f) << i;
    EXPECT_EQ(Register(kFog)[2], 0.9f);
    EXPECT_NEAR(Register(kSpecular)[0], c.specularX, 1e-6f);
    EXPECT_NEAR(Register(kSpecular)[1], c.specularX / 2, 1e-6f);
    EXPECT_EQ(Register(kSpecular)[3], c.power);
  }
}

// Off the map a part has no light of its own and full brightness, so it draws as in the open.
TEST_F(RigidMeshDrawingTest, TheFogFactorIsOneWithoutFogAndTheTreePassAlwaysGetsTheCellsOwn) {
  FixedCellLight cellLight;
  testing_support::ScopedService<ITerrainLights> lights(terrainLights, cellLight);
  const std::vector<float> offTheMap{0.0f, 0.0f, 0.0f, 1.0f};
  const struct {
    float x;
    u32 passFlags;
    std::vector<float> sent;
  } cases[] = {{10, kPassFlagsOutsideFrame, {0.3f, 0.4f, 0.5f, 0.25f}},
               {10, kPassFlagsOutsideFrame | kPassNoFog, {0.3f, 0.4f, 0.5f, 1.0f}},
               {10, kPassTrees, {0.3f, 0.4f, 0.5f, 0.25f}},
               {10, kPassTrees | kPassNoFog, {0.3f, 0.4f, 0.5f, 0.25f}},
               {-10, kPassFlagsOutsideFrame, offTheMap},
               {-10, kPassTrees, offTheMap}};
  for (const auto& c : cases) {
    RenderPassFlags = c.passFlags;
    batch.parts[kPlain].transform.m[3][0] = c.x;
    DrawOne(kPlain);
    EXPECT_EQ(Register(kLocal), c.sent) << c.x << " " << c.passFlags;
  }
}

TEST_F(RigidMeshDrawingTest, TreeAndSkyPassesDrawEveryPartWithTheirOwnEffect) {
  const struct {
    u32 passFlags;
    u32 slot;
    u32 trianglesEach[kPartKinds];
    std::vector<float> ambient, diffuse;
  } cases[] = {{kPassTrees, 9, {2, 1, 1, 1, 2}, {0.6f, 0, 0, 1}, {0, 0, 0, 0}},
               {kPassSky, 6, {0, 0, 0, 0, 0}, {0, 0, 0, 0}, {0.8f, 0, 0, 1}}};
  for (const auto& c : cases) {
    RenderPassFlags = c.passFlags;
    for (i32 kind = 0; kind < kPartKinds; ++kind) {
      SCOPED_TRACE(kind);
      constants.assign(constants.size(), 0.0f);
      EXPECT_EQ(DrawOne(kind), c.trianglesEach[kind]);
      EXPECT_EQ(Logged("DrawIndexedPrimitive").size(), 1u);
      EXPECT_EQ(CurrentShaderEffectIndex, c.slot);
      EXPECT_TRUE(Logged("SetTextureStageState").empty());
      EXPECT_EQ(Register(kAmbient), c.ambient);
      EXPECT_EQ(Register(kDiffuse), c.diffuse);
      EXPECT_EQ(TransparencyQueue.QueuedTriangles(), 0u);
    }
  }
}

TEST_F(RigidMeshDrawingTest, ATransparentPartIsQueuedInWorldSpaceLitByItsCells) {
  FixedCellLight cellLight;
  testing_support::ScopedService<ITerrainLights> lights(terrainLights, cellLight);
  ObjectFrameCode = 0x1000;
  const u32 held = textures[kSeeThrough]->GetRefCount();
  const struct {
    float x;
    u32 diffuse, specular;
  } cases[] = {{10, 0x3F4C667F, 0x3F000000}, {-10, 0, 0}};  // on the map; off it
  for (const auto& c : cases) {
    batch.parts[kSeeThrough].transform.m[3][0] = c.x;
    EXPECT_EQ(DrawOne(kSeeThrough), 0u);
    EXPECT_TRUE(Logged("DrawIndexedPrimitive").empty());
    ASSERT_EQ(TransparencyQueue.UsedBuckets(), 1u);
    EXPECT_EQ(TransparencyQueue.QueuedTriangles(), 2u);
    EXPECT_EQ(TransparencyQueue.BucketFrameCode(0), 0u);
    EXPECT_EQ(TransparencyQueue.BucketTexture(0), textures[kSeeThrough]);
    const CRenderBuffer40& bucket = *TransparencyQueue.Bucket(0);
    const float xs[] = {0, 1, 2, 0, 2, 3};  // corners (0, 1, 2) and (0, 2, 3)
    for (i32 i = 0; i < 6; ++i) {
      const RigidVertex v = bucket.vertices[i].As<RigidVertex>();
      EXPECT_EQ(v.x, xs[i] + c.x) << i;
      EXPECT_EQ(v.y, 20.0f);
      EXPECT_EQ(v.z, 1.0f);
      EXPECT_EQ(v.nx, c.x);  // the translation is added to the normal
      EXPECT_EQ(v.nz, 1.0f);
      EXPECT_EQ(v.u, 0.5f);
      EXPECT_EQ(v.diffuse, c.diffuse) << std::hex << v.diffuse;
      EXPECT_EQ(v.specular, c.specular);
    }
    EXPECT_EQ(textures[kSeeThrough]->GetRefCount(), held + 1);
    TransparencyQueue.Clear();
    EXPECT_EQ(textures[kSeeThrough]->GetRefCount(), held);
  }
  TransparencySwitch = 0;
  EXPECT_EQ(DrawOne(kSeeThrough), 4u);
  EXPECT_EQ(Logged("DrawIndexedPrimitive").size(), 2u);
  EXPECT_EQ(CurrentShaderEffectIndex, 0u);
  EXPECT_EQ(TransparencyQueue.QueuedTriangles(), 0u);
}

TEST_F(RigidMeshDrawingTest, DrawHandsTheCameraToTheDeviceAndAFailedEffectDrawsNothing) {
  batch.Draw(mesh);
  std::vector<u32> transforms;
  for (const auto& call : Logged("SetTransform")) transforms.push_back(call[0]);
  EXPECT_EQ(transforms, (std::vector<u32>{kTransformView, kTransformProjection}));
  EXPECT_EQ(Logged("DrawIndexedPrimitive").size(), 2u + 2u + 1u + 1u);
  ReleaseAllShaderEffects();
  for (u32 passFlags : {kPassFlagsOutsideFrame, kPassTrees, kPassSky}) {
    RenderPassFlags = passFlags;
    for (i32 kind = 0; kind < kSeeThrough; ++kind) {
      EXPECT_EQ(DrawOne(kind), 0u) << passFlags << kind;
      EXPECT_TRUE(Logged("DrawIndexedPrimitive").empty()) << passFlags << kind;
    }
  }
}

TEST_F(RigidMeshDrawingTest, ConsoleEntriesSwitchTransparencyAndTechniques) {
  ResetConsole();
  EXPECT_EQ(RegisterRigidBatchConsoleEntries(), 8);
  EXPECT_EQ(RegisterRigidBatchConsoleEntries(), 0);
  ConsoleExecuteLine("TransparencySwitch 0", false);
  EXPECT_EQ(TransparencySwitch, 0);
  ConsoleExecuteLine("TransparencySwitch 2", false);
  EXPECT_EQ(TransparencySwitch, 0);
  const std::vector<u32> expected = {1, 0, 1};
  std::vector<u32> techniques;
  for (int i = 0; i < 3; ++i) {
    ConsoleExecuteLine("SelectNextTechnique3", false);
    techniques.push_back(ShaderEffects[3]->currentTechnique);
  }
  EXPECT_EQ(techniques, expected);
  EXPECT_EQ(CurrentShaderEffectIndex, 3u);
  ConsoleExecuteLine("SelectNextTechnique1", false);
  EXPECT_EQ(CurrentShaderEffectIndex, 1u);
  EXPECT_EQ(ShaderEffects[1]->currentTechnique, 0u);
  ResetConsole();
}

}  // namespace
