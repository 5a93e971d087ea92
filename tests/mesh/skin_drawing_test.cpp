// The skinned batches drawn on the null device: the blended batch's fixed-function light,
// material, blend matrices and shader part, the shader batch's texture ranges, palette and
// parameters, the bone limits of both and their bone matrices from the node walk.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "mesh/blend_skin_batch.h"
#include "mesh/drawing_state.h"
#include "mesh/mesh_object.h"
#include "mesh/shader_skin_batch.h"
#include "mesh/skin_bones.h"
#include "mesh/terrain_lights.h"
#include "render/render_state.h"
#include "render/screen_vertex.h"
#include "render/shader_effects.h"
#include "support/skin_meshes.h"
#include "support/null_render_device.h"
#include "support/scoped_service.h"
#include "support/texture_files.h"

namespace skin_drawing_test {

using namespace platform::gfx;
using fixture::BoneWeights;
using fixture::FillSkinMesh;
using testing_support::NullRenderDevice;

// Registers the shader skin's parameters land in, above a palette of a few bones; c66 marks
// the slot.
enum SkinRegister : u32 { kDirection = 60, kAmbient, kLocal, kDiffuse, kFog, kSpecular, kMarker };

// Declares the six parameters by name and binds them in one pass to c60 to c65, in the order of
// the SkinRegister names; reordering one list without the other would make the register checks
// read the wrong parameter. The slot number goes to c66, so a test can tell from the constants
// which effect ran.
std::string SkinEffectText(u32 slot) {
  std::string text;
  const char* names[] = {"vDiffuseDirection", "vAmbientLightColor", "vLocalAmbientAndFogFactor",
                         "vDiffuseLightColor", "vFogColor", "vSpecularColorAndPower"};
  for (const char* name : names) text += std::string("vector ") + name + ";\n";
  text += "technique T {\n pass P0 {\n";
  for (u32 i = 0; i < 6; ++i)
    text += "  VertexShaderConstant[" + std::to_string(kDirection + i) + "] = <" + names[i] + ">;\n";
  text += "  VertexShaderConstant[66] = {" + std::to_string(slot) + ".0, 0.0, 0.0, 0.0};\n";
  return text + " }\n}\n";
}

// Answers only for the point (5, 7) in units of 1/256, which is where BuildShader places the first
// bone. At other coordinates light stays as passed in, so a draw that asks for the wrong place
// shows up as a wrong kLocal register.
class FixedCellLight : public ITerrainLights {
 public:
  void CellLocalLight(i32 x8, i32 y8, float light[4]) override {
    if (x8 != 5 * 256 || y8 != 7 * 256) return;
    light[0] = 0.3f, light[1] = 0.4f, light[2] = 0.5f, light[3] = 0.25f;
  }
};

CMatrix Translation(float x, float y, float z) {
  CMatrix m = CMatrix::Identity();
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

GfxMatrix AsGfx(const CMatrix& m) {
  GfxMatrix out;
  std::memcpy(out.m, m.m, sizeof out.m);
  return out;
}

bool Same(const GfxMatrix& a, const GfxMatrix& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

// Vertex v < 6 follows bone v alone, vertices 6-8 no bone; the first triangle has three bones.
void FillSectionedMesh(CMeshObject& mesh, bool withThreeBones, u32 extraBones = 0) {
  std::vector<BoneWeights> bones;
  // Bones past the sixth serve to raise the bone count: each weighs vertex 0, whose only triangle
  // {0, 1, 2} already has too many bones for a section of two.
  for (u32 b = 0; b < 6 + extraBones; ++b) bones.push_back({{b < 6 ? b : 0, 1.0f}});  // more bones on vertex 0
  std::vector<fixture::SkinTriangle> triangles = {{1, 4, 4}, {4, 1, 1}, {3, 6, 7}, {3, 5, 6}, {6, 7, 8}};
  if (withThreeBones) triangles.insert(triangles.begin(), {0, 1, 2});
  FillSkinMesh(mesh, 9, triangles, bones);
}

// Draws go to a null device that writes constants, transforms, lights and material into the
// fixture's members and keeps a call log. SetUp enters a scene and clears the log, the build
// helpers clear it again, and a test then reads back what the draw alone left.
class SkinDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildMathTables();
    files.Put(std::string("shaders\\") + ShaderEffectFileName(kEffectSkinDiffusePerVertex),
              Text(SkinEffectText(4)));
    files.Put(std::string("shaders\\") + ShaderEffectFileName(kEffectSkinSpecularPerVertex),
              Text(SkinEffectText(5)));
    device.fixture.vertexConstants = &constants;
    device.fixture.transforms = &transforms;
    device.fixture.lights = &lights;
    device.fixture.material = &material;
    // Set before Create, so the blended batches built later sort their triangles for two blend
    // matrices unless a test calls CheckHardwareBones with another count.
    device.fixture.caps.maxVertexBlendMatrices = 2;
    ASSERT_EQ(device.Create(), 1u);
    plain = CTexture::Create(1, 1, 2, 0, "plain", -1);
    shiny = CTexture::Create(1, 1, 2, 0, "shiny", -1);
    shiny->renderFlags |= 0x02;
    shiny->images[0]->values[4] = 51;  // specular level 0.2
    cameraMatrices = CCameraMatrices();
    cameraMatrices.view = GfxMatrix();
    // The view moves the world by -50 along z, which puts the camera at z = 50; the checks of c90
    // and c2 rest on this.
    cameraMatrices.view.m[3][2] = -50;
    cameraMatrices.projection = GfxMatrix();
    sceneLight = CSceneLight();
    sceneLight.ambient[0] = 0.5f, sceneLight.ambient[1] = 0.25f, sceneLight.ambient[2] = 1.0f;
    sceneLight.diffuse[0] = 0.75f, sceneLight.diffuse[1] = 0.5f, sceneLight.diffuse[2] = 0.25f;
    sceneLight.direction[0] = 0.6f, sceneLight.direction[1] = 0.0f, sceneLight.direction[2] = 0.8f;
    environmentState = CEnvironmentState();
    environmentState.specularColor[0] = 1.0f, environmentState.specularColor[1] = 0.5f;
    environmentState.fogColor[2] = 0.9f;
    TrianglesDrawn = 0;
    renderDevice->BeginScene();
    device.log.clear();
  }
  void TearDown() override {
    renderDevice->EndScene();
    RenderPassFlags = kPassFlagsOutsideFrame;
    TrianglesDrawn = 0;
    // The effects are held in globals that outlive the fixture. Releasing them here happens while
    // the device member still exists, and makes the next test load them on its own device.
    for (CRefPtr<CShaderEffect>& slot : ShaderEffects) slot.Release();
    CurrentShaderEffect.Release();
    CurrentShaderEffectIndex = kNoShaderEffect;
    cameraMatrices = CCameraMatrices();
    sceneLight = CSceneLight();
    environmentState = CEnvironmentState();
    plain->Release();
    shiny->Release();
  }
  static fixture::Bytes Text(const std::string& text) { return fixture::Bytes(text.begin(), text.end()); }
  std::vector<float> Register(u32 index) const {
    return {constants[4 * index], constants[4 * index + 1], constants[4 * index + 2], constants[4 * index + 3]};
  }
  std::vector<std::vector<u32>> Logged(const char* name) const {
    std::vector<std::vector<u32>> calls;
    for (const GfxCall& call : device.log)
      if (std::string(call.name) == name) calls.push_back({call.args[0], call.args[1], call.args[2], call.args[3]});
    return calls;
  }
  // The value the last SetRenderState of that state gave, or -1.
  i64 RenderState(u32 state) const {
    i64 value = -1;
    for (const auto& call : Logged("SetRenderState"))
      if (call[0] == state) value = call[1];
    return value;
  }
  // The blended batch of the sectioned mesh with bone b translated by (b, 0, 0).
  void BuildBlended(CBlendSkinBatch& batch, CMeshObject& mesh, CTexture* texture, bool withThreeBones = true,
                    u32 extraBones = 0) {
    FillSectionedMesh(mesh, withThreeBones, extraBones);
    // The mesh gets a reference of its own, since the fixture releases the one from
    // CTexture::Create in TearDown.
    texture->AddRef();
    mesh.rootNode.SetTexture(texture);
    batch.Build(mesh);
    // Bone b is shifted by b along x in place of a node walk, so the offset in a world matrix or
    // palette row names its bone. This must follow Build, which sets the size of boneMatrices.
    for (i32 b = 0; b < batch.boneMatrices.GetSize(); ++b) batch.boneMatrices[b] = Translation(float(b), 0, 0);
    device.log.clear();
  }

  fixture::TextureFiles files;
  std::vector<float> constants;
  std::map<u32, GfxMatrix> transforms;
  std::map<u32, GfxLight> lights;
  GfxMaterial material;
  NullRenderDevice device;
  CTexture* plain = nullptr;
  CTexture* shiny = nullptr;
};

TEST_F(SkinDrawingTest, BlendedSectionsDrawWithTheirBonesAsWorldMatricesAndZeroForTheRest) {
  CMeshObject mesh;
  CBlendSkinBatch batch;
  BuildBlended(batch, mesh, plain);
  batch.Draw(mesh);  // the view for the sections drawn alone below
  const GfxMatrix zero;
  // The vertex figure is the section's base plus its count, since the indices are absolute: set 2
  // starts at record 5, adds 1 and draws with 6. Set 1 has one bone, so its second world matrix is
  // expected to be the default-constructed GfxMatrix.
  const struct {
    i32 set;
    i32 first, second;  // bones, -1 for the zero matrix
    u32 vertices, start, triangles;
  } cases[] = {{0, 1, 4, 2, 0, 2}, {1, 3, -1, 5, 6, 1}, {2, 3, 5, 6, 9, 1}, {3, -1, -1, 7, 12, 1}};
  for (const auto& c : cases) {
    transforms.clear();
    device.log.clear();
    TrianglesDrawn = 0;
    batch.DrawBoneSet(c.set);
    // Both matrix slots are written even for a section with one bone or none; a slot left alone
    // would keep a bone of the section drawn before.
    ASSERT_EQ(transforms.size(), 2u) << c.set;
    EXPECT_TRUE(Same(transforms[WorldMatrix(0)], c.first < 0 ? zero : AsGfx(Translation(float(c.first), 0, 0))));
    EXPECT_TRUE(Same(transforms[WorldMatrix(1)], c.second < 0 ? zero : AsGfx(Translation(float(c.second), 0, 0))));
    EXPECT_EQ(Logged("SetVertexShader"), (std::vector<std::vector<u32>>{{0x1D6, 0, 0, 0}}));
    EXPECT_EQ(Logged("SetStreamSource")[0][2], 44u);
    const auto draws = Logged("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], (std::vector<u32>{kPrimitiveTriangleList, c.vertices, c.start, c.triangles})) << c.set;
    EXPECT_EQ(TrianglesDrawn, c.triangles);
  }
}

TEST_F(SkinDrawingTest, BlendedDrawLightsTheSectionsAndDrawsTheRestWithTheSkinEffect) {
  for (CTexture* texture : {plain, shiny}) {
    SCOPED_TRACE(texture == shiny ? "shiny" : "plain");
    CMeshObject mesh;
    CBlendSkinBatch batch;
    BuildBlended(batch, mesh, texture);
    TrianglesDrawn = 0;
    batch.Draw(mesh);
    EXPECT_EQ(TrianglesDrawn, 6u);  // five in sections, one in the shader part
    EXPECT_EQ(RenderState(kRsNormalizeNormals), 1);
    EXPECT_EQ(RenderState(kRsLighting), 1);
    EXPECT_EQ(RenderState(kRsFogEnable), 0);
    // The ambient channels are scaled by 255 and cut off, not rounded: 0.5 gives 127 (7F), 0.25
    // gives 63 (3F) and 1 gives 255 (FF).
    EXPECT_EQ(RenderState(kRsAmbient), 0xFF7F3FFF);
    std::vector<u32> blends;
    for (const auto& call : Logged("SetRenderState"))
      if (call[0] == kRsVertexBlend) blends.push_back(call[1]);
    EXPECT_EQ(blends, (std::vector<u32>{1, 0}));
    const GfxLight& light = lights[0];
    EXPECT_EQ(light.type, u32(kLightDirectional));
    EXPECT_EQ(light.diffuse.r, 0.75f);
    EXPECT_EQ(light.diffuse.a, 0.0f);
    EXPECT_EQ(light.specular.g, 1.0f);
    // The fixed-function light gets the scene direction negated, while c92 below carries it with
    // its sign unchanged.
    EXPECT_EQ(light.direction.x, -0.6f);
    EXPECT_EQ(light.direction.z, -0.8f);
    EXPECT_EQ(Logged("LightEnable"), (std::vector<std::vector<u32>>{{0, 1, 0, 0}}));
    const bool specular = texture == shiny;
    EXPECT_EQ(RenderState(kRsSpecularEnable), specular ? 1 : 0);
    EXPECT_EQ(material.power, specular ? 64.0f : 0.0f);
    EXPECT_EQ(material.specular.r, specular ? 1.0f : 0.0f);
    EXPECT_EQ(material.diffuse.a, 1.0f);
    EXPECT_EQ(material.ambient.b, 1.0f);

    // The shader part: effect 4 whatever the texture, its constants in this order.
    EXPECT_EQ(CurrentShaderEffectIndex, kEffectSkinDiffusePerVertex);
    std::vector<std::vector<u32>> uploads;
    // Uploads to c60 to c66 come from the effect's pass and are left out, so the list shows what
    // is sent besides them. The final 18 registers are the palette, six bones of three rows from
    // c4 on.
    for (const auto& call : Logged("SetVertexShaderConstant"))
      if (call[0] < kDirection || call[0] > kMarker) uploads.push_back({call[0], call[1]});  // the effect's own
    const std::vector<std::vector<u32>> order = {{0, 4},  {89, 1}, {90, 1}, {91, 1}, {92, 1},
                                                 {93, 1}, {94, 1}, {95, 1}, {0, 4},  {4, 18}};
    EXPECT_EQ(uploads, order);
    EXPECT_EQ(Register(89), (std::vector<float>{64, 0, 0, 0}));
    EXPECT_EQ(Register(90), (std::vector<float>{0, 0, 50, 0}));
    EXPECT_EQ(Register(91), (std::vector<float>{0, 1, 0, 0}));
    EXPECT_EQ(Register(92), (std::vector<float>{0.6f, 0, 0.8f, 0}));
    EXPECT_EQ(Register(93), (std::vector<float>{0.75f, 0.5f, 0.25f, 1}));
    EXPECT_EQ(Register(94), (std::vector<float>{0.5f, 0.25f, 1, 1}));
    // No local light, the lit colour at full strength: the skin effect multiplies by the fourth.
    EXPECT_EQ(Register(95), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(Register(4 + 3 * 2), (std::vector<float>{1, 0, 0, 2}));  // bone 2's first palette row
    const auto draws = Logged("DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[4], (std::vector<u32>{kPrimitiveTriangleList, 3, 0, 1}));
  }
}

TEST_F(SkinDrawingTest, BlendedShaderPartOnlyWhenTrianglesAreLeftAndBonesFitThePalette) {
  // The palette starts at c4 with three registers a bone: 28 bones end at c87, while 29 would run
  // to c90 and overlap c89 and c90, which the shader part sets for its parameters. Above the limit
  // that part is left out and the sections still draw.
  const struct {
    u32 matrices;
    bool threeBones;
    u32 extraBones;
    u32 sectionDraws, shaderDraws;
  } cases[] = {
      {2, false, 0, 4, 0},   // every triangle found a section
      {0, true, 0, 0, 1},    // no blending: the sections are skipped, the rest is one draw
      {2, true, 22, 4, 1},   // 28 bones
      {2, true, 23, 4, 0},   // 29 bones: the sections only
  };
  for (const auto& c : cases) {
    // Cleared first so that the count from the case before, or from SetUp's device, does not carry
    // over. The batch has to be built after the new count is set, because Build sorts the
    // triangles by it.
    HardwareBlend = CHardwareBlend();
    CheckHardwareBones(c.matrices);
    CMeshObject mesh;
    CBlendSkinBatch batch;
    BuildBlended(batch, mesh, plain, c.threeBones, c.extraBones);
    batch.Draw(mesh);
    // Sections draw from the 44-byte buffer, the shader part from the 52-byte one.
    u32 sections = 0, shader = 0, stride = 0;
    for (const GfxCall& call : device.log) {
      if (std::string(call.name) == "SetStreamSource") stride = call.args[2];
      if (std::string(call.name) == "DrawIndexedPrimitive") ++(stride == 44 ? sections : shader);
    }
    EXPECT_EQ(sections, c.sectionDraws) << c.matrices << " " << c.extraBones;
    EXPECT_EQ(shader, c.shaderDraws) << c.matrices << " " << c.extraBones;
  }
}

// Three materials: two faces of texture 0 (one double-sided), one of texture 1, none of texture 2.
class ShaderSkinDrawingTest : public SkinDrawingTest {
 protected:
  void BuildShader(CShaderSkinBatch& batch, CMeshObject& mesh, u32 bones, CTexture* first) {
    // Each bone starts with a weight on vertex 0 so that it counts as a bone at all. Bones 0 and 1
    // then share that vertex half each, which fills its two influences, and further bones only
    // raise the count.
    std::vector<BoneWeights> weights(bones, BoneWeights{{0, 1.0f}});
    weights[0] = {{0, 0.5f}, {1, 1.0f}, {2, 1.0f}, {3, 1.0f}};
    if (bones > 1) weights[1] = {{0, 0.5f}};
    FillSkinMesh(mesh, 4, {{0, 1, 2}, {0, 2, 3}, {0, 3, 2}, {1, 2, 3}}, weights);
    // The triangle list above spells the double-sided face out both ways, {0, 2, 3} and {0, 3, 2},
    // while the faces array holds it once with flag 0x8000; so three faces stand for four
    // triangles.
    const i32 materials[] = {0, 0, 1}, flags[] = {0, 0x8000, 0};
    for (i32 k = 0; k < 3; ++k) {
      CMeshFace face;
      face.material = materials[k], face.flags = flags[k];
      mesh.faces.Add(face);
    }
    mesh.SetMaterialCount(3);
    CTexture* textures[] = {first, plain, plain};
    for (i32 i = 0; i < 3; ++i) textures[i]->AddRef(), mesh.materials[i] = textures[i];
    batch.Build(mesh);
    for (i32 k = 0; k < batch.parts.GetSize(); ++k) batch.parts[k].transform = Translation(5.0f + k, 7.0f, 0);
    device.log.clear();
  }
};

TEST_F(ShaderSkinDrawingTest, EachTextureDrawsItsRangeAndCountsTheWholeSkin) {
  CMeshObject mesh;
  CShaderSkinBatch batch;
  BuildShader(batch, mesh, 2, plain);
  // A range packs its start triangle into the upper 16 bits and its triangle count into the lower.
  // Texture 0 has 1 + 2 = 3 because the double-sided face counts twice, and a texture without
  // faces has start 0xFFFF and count 0.
  EXPECT_EQ(std::vector<u32>(batch.textureRanges.begin(), batch.textureRanges.end()),
            (std::vector<u32>{0 << 16 | 3, 2 << 16 | 1, 0xFFFFu << 16 | 0}));
  ASSERT_EQ(batch.parts.GetSize(), 2);
  EXPECT_EQ(batch.parts[0].indexCount, 12u);
  EXPECT_EQ(batch.parts[0].vertexCount, 4u);
  EXPECT_EQ(batch.parts[1].indexCount, 0u);
  const SkinVertex first = batch.buffer->vertices[0].As<SkinVertex>();
  EXPECT_EQ(first.bones[0], 4);
  EXPECT_EQ(first.bones[1], 7);
  TrianglesDrawn = 0;
  batch.Draw(mesh);
  const auto draws = Logged("DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0], (std::vector<u32>{kPrimitiveTriangleList, 4, 0, 3}));
  EXPECT_EQ(draws[1], (std::vector<u32>{kPrimitiveTriangleList, 4, 6, 1}));
  // Each of the two draws adds all four triangles of the skin, giving 8, though the ranges
  // themselves hold 3 and 1.
  EXPECT_EQ(TrianglesDrawn, 8u);
  EXPECT_EQ(Logged("SetStreamSource")[0][2], 52u);
  EXPECT_EQ(Logged("SetTexture").size(), 3u);  // the empty range still binds its texture
}

TEST_F(ShaderSkinDrawingTest, ThePaletteAndTheParametersOfADiffuseAndASpecularTexture) {
  FixedCellLight cellLight;
  testing_support::ScopedService<ITerrainLights> cellLights(terrainLights, cellLight);
  for (CTexture* texture : {plain, shiny}) {
    SCOPED_TRACE(texture == shiny ? "shiny" : "plain");
    CMeshObject mesh;
    CShaderSkinBatch batch;
    BuildShader(batch, mesh, 2, texture);
    // An off-diagonal value makes a missed transpose visible: c8, the second row of bone 1, must
    // read the matrix's second column, 2, 1, 0, 7.
    batch.parts[1].transform.m[0][1] = 2.0f;
    constants.assign(constants.size(), 0.0f);
    batch.Draw(mesh);
    const bool specular = texture == shiny;
    // The last range drawn is texture 1's, the plain one.
    EXPECT_EQ(Register(kMarker)[0], 4.0f);
    EXPECT_EQ(Register(4), (std::vector<float>{1, 0, 0, 5}));
    EXPECT_EQ(Register(7), (std::vector<float>{1, 0, 0, 6}));
    EXPECT_EQ(Register(8), (std::vector<float>{2, 1, 0, 7}));
    EXPECT_EQ(Register(10), (std::vector<float>{0, 0, 0, 0}));  // a third bone's registers stay unwritten
    EXPECT_EQ(Register(kDirection), (std::vector<float>{0.6f, 0, 0.8f, 1}));
    EXPECT_EQ(Register(kAmbient), (std::vector<float>{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(Register(kDiffuse), (std::vector<float>{0.75f, 0.5f, 0.25f, 1}));
    EXPECT_EQ(Register(kFog), (std::vector<float>{0, 0, 0.9f, 1}));
    EXPECT_EQ(Register(kLocal), (std::vector<float>{0.3f, 0.4f, 0.5f, 0.25f}));
    EXPECT_EQ(Register(2), (std::vector<float>{0, 0, 1, -50}));  // transpose(view x projection)
    std::vector<u32> slots;
    for (const auto& call : Logged("SetVertexShaderConstant"))
      if (call[0] == kPaletteRegister) slots.push_back(call[1]);
    EXPECT_EQ(slots, (std::vector<u32>{6, 6}));
    if (specular) {
      batch.DrawRange(batch.textureRanges[0], mesh, true);  // with the gloss of the shiny texture
      EXPECT_EQ(Register(kMarker)[0], 5.0f);
      // Specular level 0.2 times the environment colour 1.0 and 0.5 gives 0.2 and 0.1, with a
      // tolerance because 51 / 255 is not exact in binary.
      EXPECT_NEAR(Register(kSpecular)[0], 0.2f, 1e-6f);
      EXPECT_NEAR(Register(kSpecular)[1], 0.1f, 1e-6f);
      EXPECT_EQ(Register(kSpecular)[3], 32.0f);
    }
  }
  // With this pass flag the fourth component becomes 1 instead of the cell light's 0.25. The
  // colour still comes from that light, whose service stays in place to the end of the test.
  RenderPassFlags = kPassNoFog;
  CMeshObject mesh;
  CShaderSkinBatch batch;
  BuildShader(batch, mesh, 2, plain);
  batch.Draw(mesh);
  EXPECT_EQ(Register(kLocal), (std::vector<float>{0.3f, 0.4f, 0.5f, 1.0f}));
}

TEST_F(ShaderSkinDrawingTest, ASpecularTextureDrawsWithTheSpecularSkinEffect) {
  CMeshObject mesh;
  CShaderSkinBatch batch;
  BuildShader(batch, mesh, 2, shiny);
  std::vector<u32> selected;
  // The same shiny range is drawn twice, so only the last argument differs: true picks the
  // specular effect, false the diffuse one.
  batch.DrawRange(batch.textureRanges[0], mesh, true);
  selected.push_back(CurrentShaderEffectIndex);
  batch.DrawRange(batch.textureRanges[0], mesh, false);
  selected.push_back(CurrentShaderEffectIndex);
  EXPECT_EQ(selected, (std::vector<u32>{kEffectSkinSpecularPerVertex, kEffectSkinDiffusePerVertex}));
  // A range that starts past the last triangle is skipped.
  device.log.clear();
  // The skin has triangles 0 to 3, so 4 is the first start past the end. 0xFFFF is the start an
  // empty range carries, here paired with a count of 1 so that only the start can stop the draw.
  batch.DrawRange(4u << 16 | 1, mesh, false);
  batch.DrawRange(0xFFFFu << 16 | 1, mesh, false);
  EXPECT_TRUE(Logged("DrawIndexedPrimitive").empty());
}

TEST_F(ShaderSkinDrawingTest, TwentyEightBonesDrawAndMoreDoNot) {
  for (const u32 bones : {28u, 29u, 30u, 31u}) {
    CMeshObject mesh;
    CShaderSkinBatch batch;
    BuildShader(batch, mesh, bones, plain);
    batch.Animate(mesh, 0);
    batch.Draw(mesh);
    EXPECT_EQ(Logged("DrawIndexedPrimitive").size(), bones <= 28 ? 2u : 0u) << bones;
  }
}

TEST_F(SkinDrawingTest, BoneMatricesAreTheBindMatrixTimesTheNodesTransform) {
  CMeshObject shaderMesh, blendMesh;
  for (CMeshObject* mesh : {&shaderMesh, &blendMesh}) {
    // The middle node has no weights, so each batch is to hold two bones, and the third node's
    // matrix becomes number 1.
    FillSkinMesh(*mesh, 3, {{0, 1, 2}}, {{{0, 1.0f}}, {}, {{1, 1.0f}}});
    mesh->rootNode.next->bindMatrix = Translation(0, 0, -1);
    mesh->rootNode.next->bindMatrix.m[0][0] = 2.0f;
  }
  CShaderSkinBatch shader;
  shader.Build(shaderMesh);
  CBlendSkinBatch blended;
  blended.Build(blendMesh);
  ClearMatrixStack();
  CurrentWorldMatrix = Translation(10, 20, 0);
  shader.Animate(shaderMesh, 0);
  // Set again so that both walks start from the same world matrix, whatever the first one left
  // there.
  CurrentWorldMatrix = Translation(10, 20, 0);
  blended.Animate(blendMesh, 0);
  // Bind matrix first, world second: the offset becomes (0, 0, -1) + (10, 20, 0). In the other
  // order the x scale of 2 would also double the 10 and give 20.
  CMatrix expected = Translation(10, 20, -1);
  expected.m[0][0] = 2.0f;
  ASSERT_EQ(shader.parts.GetSize(), 2);
  ASSERT_EQ(blended.boneMatrices.GetSize(), 2);
  EXPECT_TRUE(Same(AsGfx(shader.parts[0].transform), AsGfx(expected)));
  EXPECT_TRUE(Same(AsGfx(blended.boneMatrices[0]), AsGfx(expected)));
  EXPECT_TRUE(Same(AsGfx(shader.parts[1].transform), AsGfx(Translation(10, 20, 0))));
  ClearMatrixStack();
}

}  // namespace skin_drawing_test
