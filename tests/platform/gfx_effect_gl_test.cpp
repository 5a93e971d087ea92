// Effects drawn by the GL back end on llvmpipe: one pixel per case read back from the back
// buffer, the fixtures linking, the states End puts back as the device had them, and the lit,
// fogged, textured quad against its golden.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "effect_fixture.h"
#include "gfx_pattern/test_pattern.h"
#include "platform/gfx_effect.h"
#include "platform/gfx_math.h"
#include "support/gl_device_fixture.h"
#include "support/golden_image.h"
#include "support/source_tree.h"

namespace {

using namespace platform::gfx;
using testing_support::GlFixture;

using Rgba = std::array<float, 4>;

// A quad over the whole target in clip space, each corner with the same v1.
struct EffectCaseVertex {
  // Field order and sizes must follow the stream declaration in OnePassEffect: 12 bytes for v0,
  // then 16 for v1. The struct's 28 bytes are also the stride that Draw passes.
  float x, y, z;
  float data[4];
};

// One vertex shader register and the four floats for it. Draw writes these after Pass, so they win
// over a constant the pass sets in the same register.
struct ConstantValue {
  u32 reg;
  Rgba value;
};

// An effect with one pass of the given vertex and (when not empty) pixel shader, its stream
// v0 float3 position and v1 float4.
std::string OnePassEffect(const std::string& vertex, const std::string& pixel, const std::string& states = "") {
  // The instruction text goes between the asm braces unchanged, so a caller's vertex text has to
  // begin with its own vs.1.1 line and its pixel text with a ps line.
  std::string text = "vertexshader vsCase = decl { stream 0; float v0[3]; float v1[4]; } asm {\n" + vertex + "\n};\n";
  if (!pixel.empty()) text += "pixelshader psCase = asm {\n" + pixel + "\n};\n";
  text += "technique Case { pass P0 { VertexShader = <vsCase>; ";
  // With no pixel text the pass names a null pixel shader. The cases built that way expect the
  // vertex shader's oD0 to arrive on the target unchanged, apart from the fog case.
  text += pixel.empty() ? "PixelShader = null; " : "PixelShader = <psCase>; ";
  // The extra states land inside the pass block after both shader assignments, so each one needs
  // its own closing semicolon.
  return text + states + " } }\n";
}

struct EffectDraw {
  // The device fixture is declared first and is therefore destroyed last. The destructor body
  // releases the effect before any member goes, so the effect never outlives its device.
  GlFixture gl{4, 4};
  IGfxEffect* effect = nullptr;
  std::string errors;

  ~EffectDraw() {
    if (effect != nullptr) effect->Release();
  }
  bool Load(const std::string& text) {
    return CreateEffect(gl.device, text.data(), static_cast<u32>(text.size()), &effect, &errors) == kGfxOk;
  }
  // Begin, Pass 0, the caller's constants, one quad, End: the pixel at the centre.
  Rgba Draw(const Rgba& data, const std::vector<ConstantValue>& constants) {
    IGfxDevice* device = gl.device;
    device->BeginScene();
    device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    // Culling and the depth test are switched off so that neither the winding of the strip nor the
    // 0.5 depth can reject the quad. The black clear would then be what is read back if nothing
    // was drawn.
    device->SetRenderState(kRsCullMode, kCullNone);
    device->SetRenderState(kRsZEnable, kZFalse);
    u32 passes = 0;
    effect->Begin(&passes, 0);
    effect->Pass(0);
    // The order matters: a pass writes its own constants when it is applied, so values set before
    // Pass could be overwritten by it.
    for (const ConstantValue& constant : constants) device->SetVertexShaderConstant(constant.reg, constant.value.data(), 1);
    // Strip order is bottom left, bottom right, top left, top right, giving two triangles over the
    // target. As the four corners carry the same data, interpolation cannot change it and any
    // covered pixel gives the same answer.
    const EffectCaseVertex quad[4] = {{-1, -1, 0.5f, {data[0], data[1], data[2], data[3]}},
                                      {1, -1, 0.5f, {data[0], data[1], data[2], data[3]}},
                                      {-1, 1, 0.5f, {data[0], data[1], data[2], data[3]}},
                                      {1, 1, 0.5f, {data[0], data[1], data[2], data[3]}}};
    const GfxResult drawn = device->DrawPrimitiveUP(kPrimitiveTriangleStrip, 2, quad, sizeof(EffectCaseVertex));
    EXPECT_EQ(drawn, kGfxOk);
    effect->End();
    device->EndScene();
    // Row 2, column 2 of the 4 pixel wide target, which is index 10.
    const u32 pixel = gl.Pixels()[2 * 4 + 2];
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The alpha byte is not read;
    // a fixed 1 stands in its place.
    return {((pixel >> 16) & 0xFF) / 255.0f, ((pixel >> 8) & 0xFF) / 255.0f, (pixel & 0xFF) / 255.0f, 1.0f};
  }
};

void ExpectRgb(const Rgba& actual, const Rgba& expected) {
  // The tolerance is one step of an 8-bit channel plus a little float slack. A result of 0.5 may
  // be stored as 127 or 128, which read back as 0.498 and 0.502, and both pass. Alpha is not
  // compared.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1.0f / 255.0f + 1e-4f) << "component " << i;
}

TEST(GfxEffectGl, OnePixelPerInstructionAndModifierThroughTheDevice) {
  // p x M through dp4 against c0-c3 holding the transpose of M.
  GfxMatrix m;
  const float rows[4][4] = {{0.1f, 0.2f, 0.0f, 0.0f}, {0.3f, 0.1f, 0.2f, 0.0f}, {0.0f, 0.4f, 0.1f, 0.0f},
                            {0.2f, 0.1f, 0.3f, 1.0f}};
  std::memcpy(m.m, rows, sizeof rows);
  GfxMatrix transposed;
  // Each dp4 multiplies the vertex by one register, so that register must hold a column of M.
  // Transposing turns the columns into rows, which can be uploaded as c0 to c3.
  MatrixTranspose(&transposed, &m);
  const Rgba p = {0.5f, 0.25f, 1.0f, 1.0f};
  Rgba pm = {};
  // The expected product is worked out on the CPU from the untransposed matrix. Column 0 is
  // 0.5*0.1 + 0.25*0.3 + 1*0 + 1*0.2 = 0.325; the other two come to 0.625 and 0.45. All lie
  // between 0 and 1, so the colour output does not clamp them.
  for (int column = 0; column < 3; ++column) {
    for (int k = 0; k < 4; ++k) pm[column] += p[k] * m.m[k][column];
  }
  std::vector<ConstantValue> matrixRows;
  for (u32 r = 0; r < 4; ++r) {
    matrixRows.push_back({r, {transposed.m[r][0], transposed.m[r][1], transposed.m[r][2], transposed.m[r][3]}});
  }

  // The 28-bone palette: bone b's first register is 4 + 3b; c95 holds what an index past it reads.
  std::vector<ConstantValue> palette;
  // Red encodes the bone, so reading a neighbour's entry shows up. Bone 27 starts at 4 + 81 = c85
  // and holds 27/32 = 0.84375.
  for (u32 bone = 0; bone < 28; ++bone) palette.push_back({4 + 3 * bone, {bone / 32.0f, 0.5f, 0.25f, 1.0f}});
  palette.push_back({95, {0.0f, 1.0f, 1.0f, 1.0f}});

  // Every case starts with this: the version line, then the position copied straight through,
  // since the quad is already in clip space.
  const std::string head = "vs.1.1\nmov oPos, v0\n";
  struct Case {
    const char* what;
    // The vertex and pixel text and the pass states are handed to OnePassEffect; an empty pixel
    // string selects the null pixel shader.
    std::string vertex, pixel, states;
    // Goes into v1 at all four corners. The palette cases use its x as a register index, so it
    // need not be a colour.
    Rgba data;
    std::vector<ConstantValue> constants;
    // The fourth component is for completeness, as ExpectRgb compares the first three.
    Rgba expected;
  };
  // Some results traced. For mad, 0.5*0.5 + 0.25 = 0.5. For slt and sge against 0.5, the inputs
  // 0.25, 0.75, 0.5 give r0 = 1, 0, 0 and r1 = 0, 1, 1, so equality counts for sge. The reciprocal
  // of 0 must be large enough that a thousandth of it still saturates to 1. _bx2 maps 0.75 to
  // 2*(0.75 - 0.5) = 0.5. _sat cuts 1.25 to 1 and -0.25 to 0. lrp on green is 0.25*0 + 0.75*1 =
  // 0.75. Fog at 0.25 keeps a quarter of the red and adds three quarters of the blue.
  const Case cases[] = {
      {"dp4 over the transposed matrix", head + "dp4 oD0.x, v1, c0\ndp4 oD0.y, v1, c1\ndp4 oD0.z, v1, c2\nmov oD0.w, v1.w",
       "", "", p, matrixRows, {pm[0], pm[1], pm[2], 1}},
      {"mad", head + "mad oD0, v1, c4, c5", "", "", {0.5f, 0.25f, 1.0f, 1}, {{4, {0.5f, 2, 0.25f, 1}}, {5, {0.25f, 0, 0.5f, 0}}},
       {0.5f, 0.5f, 0.75f, 1}},
      {"min and max", head + "min r0, v1, c4\nmax oD0, r0, c5", "", "", {0.25f, 0.75f, 0.5f, 1},
       {{4, {0.5f, 0.5f, 0.5f, 1}}, {5, {0.0f, 0.0f, 0.75f, 0}}}, {0.25f, 0.5f, 0.75f, 1}},
      {"slt and sge", head + "slt r0, v1, c4\nsge r1, v1, c4\nmad oD0, r1, c5, r0", "", "", {0.25f, 0.75f, 0.5f, 1},
       {{4, {0.5f, 0.5f, 0.5f, 0.5f}}, {5, {0.5f, 0.5f, 0.5f, 0.5f}}}, {1.0f, 0.5f, 0.5f, 1}},
      {"rcp of 0 and of 4", head + "rcp r0.x, c4.x\nrcp r0.y, c4.y\nmul oD0.xyz, r0.xyyy, c5\nmov oD0.w, c5.w", "", "",
       {}, {{4, {0.0f, 4.0f, 0, 0}}, {5, {0.001f, 1, 0, 1}}}, {1.0f, 0.25f, 0.0f, 1}},
      {"palette entry 27", head + "mov a0.x, v1.x\nmov oD0, c[a0.x + 0]", "", "", {85, 0, 0, 0}, palette,
       {27 / 32.0f, 0.5f, 0.25f, 1}},
      {"palette index past c95 clamps", head + "mov a0.x, v1.x\nmov oD0, c[a0.x + 0]", "", "", {200, 0, 0, 0}, palette,
       {0.0f, 1.0f, 1.0f, 1}},
      {"_bx2", head + "mov oD0, v1", "ps.1.1\nmov r0, v0_bx2", "", {0.75f, 0.5f, 1.0f, 1}, {}, {0.5f, 0.0f, 1.0f, 1}},
      {"_sat", head + "mov oD0, v1", "ps.1.1\nadd_sat r0, v0, c0", "PixelShaderConstant[0] = {0.75, -0.5, 0.25, 0};",
       {0.5f, 0.25f, 0.5f, 1}, {}, {1.0f, 0.0f, 0.75f, 1}},
      {"lrp", head + "mov oD0, v1", "ps.1.1\nlrp r0, v0, c0, c1",
       "PixelShaderConstant[0] = {1, 0, 1, 1}; PixelShaderConstant[1] = {0, 1, 0, 1};", {0.25f, 0.25f, 0.5f, 1}, {},
       {0.25f, 0.75f, 0.5f, 1}},
      {"cnd", head + "mov oD0, v1", "ps.1.1\nmov r0, v0\ncnd r0, r0.a, c0, c1",
       "PixelShaderConstant[0] = {1, 0, 0, 1}; PixelShaderConstant[1] = {0, 0, 1, 1};", {0, 0, 0, 0.75f}, {},
       {1.0f, 0.0f, 0.0f, 1}},
      {"cnd below one half", head + "mov oD0, v1", "ps.1.1\nmov r0, v0\ncnd r0, r0.a, c0, c1",
       "PixelShaderConstant[0] = {1, 0, 0, 1}; PixelShaderConstant[1] = {0, 0, 1, 1};", {0, 0, 0, 0.25f}, {},
       {0.0f, 0.0f, 1.0f, 1}},
      {"a ps.1.4 phase", head + "mov oD0, v1",
       "ps.1.4\ndef c0, 0.25, 0.5, 0.125, 1\nadd r2, c0, c0\nphase\nadd r0, r2, v0", "", {0.25f, 0, 0.5f, 1}, {},
       {0.75f, 1.0f, 0.75f, 1}},
      {"oFog mixes in the device's fog colour", head + "mov oD0, c4\nmov oFog.x, v1.x", "",
       "FogEnable = True; FogColor = 0x000000FF;", {0.25f, 0, 0, 0}, {{4, {1, 0, 0, 1}}}, {0.25f, 0.0f, 0.75f, 1}},
      {"c92 set after Pass", head + "mov oD0, c92", "", "VertexShaderConstant[4] = {1, 1, 1, 1};", {},
       {{92, {0.25f, 0.5f, 0.75f, 1}}}, {0.25f, 0.5f, 0.75f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new device and effect per case, so no register or state left by one case can help another
    // to pass.
    EffectDraw draw;
    REQUIRE_GL(draw.gl);
    ASSERT_TRUE(draw.Load(OnePassEffect(c.vertex, c.pixel, c.states))) << draw.errors;
    GfxTechniqueDesc valid;
    // Validating first makes a shader pair the device refuses fail here, before a wrong pixel
    // would have to be explained.
    ASSERT_EQ(draw.effect->FindNextValidTechnique(0, &valid), kGfxOk);
    ExpectRgb(draw.Draw(c.data, c.constants), c.expected);
  }
}

// A colour, four bytes and two shorts in one stream: each declared type reads as documented.
TEST(GfxEffectGl, StreamDeclarationTypesReachTheirInputRegisters) {
  // The fields follow the decl block below without padding: 12 bytes of position, then three
  // groups of 4, for a stride of 24.
  struct PackedVertex {
    float x, y, z;
    u32 colour;
    u8 bytes[4];
    i16 shorts[2];
  };
  // The colour is 0xAARRGGBB, so red is 0xFF, green 0x40 (64/255, about 0.25) and blue 0. The
  // second short is negative so that reading it as unsigned would give a wrong result.
  const PackedVertex corner = {0, 0, 0.5f, 0x80FF4000, {51, 102, 204, 255}, {64, -32}};
  PackedVertex quad[4] = {corner, corner, corner, corner};
  const float xy[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  // Only the positions differ between corners; the packed fields stay equal, so the centre pixel
  // holds them without interpolation.
  for (int i = 0; i < 4; ++i) {
    quad[i].x = xy[i][0];
    quad[i].y = xy[i][1];
  }
  struct Case {
    const char* what;
    const char* read;  // what oD0 becomes
    Rgba expected;
  };
  const Case cases[] = {
      {"d3dcolor reads as red, green, blue, alpha", "mov oD0, v5", {1.0f, 0.25f, 0.0f, 1}},
      {"ubyte4 reads as whole numbers", "mul oD0, v2, c4", {0.2f, 0.4f, 0.8f, 1}},
      {"short2 reads as whole numbers", "mad oD0, v9.xyyy, c5, c6", {0.5f, 0.25f, 0.25f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GlFixture gl(4, 4);
    REQUIRE_GL(gl);
    // One declaration serves all three cases. Its registers are neither consecutive nor in rising
    // order, so data has to reach them by number. The constants bring whole numbers into colour
    // range: c4 is 1/255, turning 51 into 0.2, and c5 is 1/128 with the sign flipped for y, so 64
    // gives 0.5 and -32 gives 0.25. c6 adds 0.25 to blue, which c5 has zeroed.
    const std::string text =
        "vertexshader vs = decl { float v0[3]; d3dcolor v5; ubyte4 v2; short v9[2]; } asm {\n vs.1.1\n"
        " mov oPos, v0\n " + std::string(c.read) + "\n};\n"
        "technique t { pass p { VertexShader = <vs>; VertexShaderConstant[4] = {0.00392157, 0.00392157, 0.00392157, 0};"
        " VertexShaderConstant[5] = {0.0078125, -0.0078125, 0, 0}; VertexShaderConstant[6] = {0, 0, 0.25, 0}; } }\n";
    IGfxEffect* effect = nullptr;
    std::string errors;
    ASSERT_EQ(CreateEffect(gl.device, text.data(), static_cast<u32>(text.size()), &effect, &errors), kGfxOk) << errors;
    gl.device->BeginScene();
    gl.device->SetRenderState(kRsCullMode, kCullNone);
    gl.device->SetRenderState(kRsZEnable, kZFalse);
    u32 passes = 0;
    effect->Begin(&passes, 0);
    effect->Pass(0);
    EXPECT_EQ(gl.device->DrawPrimitiveUP(kPrimitiveTriangleStrip, 2, quad, sizeof(PackedVertex)), kGfxOk);
    effect->End();
    gl.device->EndScene();
    const u32 pixel = gl.Pixels()[2 * 4 + 2];
    ExpectRgb({((pixel >> 16) & 0xFF) / 255.0f, ((pixel >> 8) & 0xFF) / 255.0f, (pixel & 0xFF) / 255.0f, 1}, c.expected);
    // Released while this iteration's device still exists; gl is destroyed at the closing brace.
    effect->Release();
  }
}

TEST(GfxEffectGl, AnEffectReleasedBeforeResetAndRebuiltFromItsTextDraws) {
  EffectDraw draw;
  REQUIRE_GL(draw.gl);
  const std::string text = OnePassEffect("vs.1.1\nmov oPos, v0\nmov oD0, v1", "ps.1.1\nmov r0, v0");
  const Rgba colour = {0.25f, 0.5f, 0.75f, 1.0f};
  ASSERT_TRUE(draw.Load(text)) << draw.errors;
  ExpectRgb(draw.Draw(colour, {}), colour);
  draw.effect->Release();
  // Cleared so that the destructor does not release the old effect a second time if the Reset
  // assertion leaves the test early.
  draw.effect = nullptr;
  // Reset takes a pointer it may write through, so it gets a copy and the fixture's own parameters
  // stay as they were.
  GfxPresentParameters parameters = draw.gl.parameters;
  ASSERT_EQ(draw.gl.device->Reset(&parameters), kGfxOk);
  ASSERT_TRUE(draw.Load(text)) << draw.errors;
  ExpectRgb(draw.Draw(colour, {}), colour);
}

TEST(GfxEffectGl, EveryFixtureLinksAndEndPutsBackWhatTheDeviceHad) {
  GlFixture gl(4, 4);
  REQUIRE_GL(gl);
  for (const char* name : {"lit_quad.sha", "water.sha", "states.sha"}) {
    SCOPED_TRACE(name);
    const std::string text = EffectFixtureText(name);
    IGfxEffect* effect = nullptr;
    std::string errors;
    ASSERT_EQ(CreateEffect(gl.device, text.data(), static_cast<u32>(text.size()), &effect, &errors), kGfxOk) << errors;
    GfxTechniqueDesc valid;
    ASSERT_EQ(effect->FindNextValidTechnique(0, &valid), kGfxOk);
    // Index 0 means that the first technique itself passed validation and the search did not move
    // on to a later one.
    EXPECT_EQ(valid.index, 0u);
    effect->Release();
  }
  // The water shaders link in every pairing the simulation uses.
  const std::string water = EffectFixtureText("water.sha");
  IGfxEffect* effect = nullptr;
  ASSERT_EQ(CreateEffect(gl.device, water.data(), static_cast<u32>(water.size()), &effect, nullptr), kGfxOk);
  u32 vertex = 0;
  ASSERT_EQ(effect->GetVertexShader("vsWaterGenShader", &vertex), kGfxOk);
  for (const char* name : {"psWaterGenShader_F1", "psWaterGenShader_F2", "psWaterGenShader_AF",
                           "psWaterGenShader_AV", "psEqAvg", "psGenNormal"}) {
    u32 pixel = 0;
    ASSERT_EQ(effect->GetPixelShader(name, &pixel), kGfxOk) << name;
    // One vertex shader is checked against each of the six pixel shaders in turn, without a draw.
    // The name is printed because the handles say nothing about which pair failed.
    EXPECT_EQ(gl.device->ValidateShaders(vertex, pixel), kGfxOk) << name;
  }
  effect->Release();

  // States as the caller left them come back at End, not the device's start values.
  const std::string states = EffectFixtureText("states.sha");
  ASSERT_EQ(CreateEffect(gl.device, states.data(), static_cast<u32>(states.size()), &effect, nullptr), kGfxOk);
  // These three values are chosen to differ from what the passes set and from the start values. An
  // End that reset to defaults, or did nothing, would fail the comparisons below.
  gl.device->SetRenderState(kRsCullMode, kCullClockwise);
  gl.device->SetRenderState(kRsSrcBlend, kBlendDestColor);
  gl.device->SetTextureStageState(0, kTssAddressU, kAddressMirror);
  u32 passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), kGfxOk);
  for (u32 pass = 0; pass < passes; ++pass) ASSERT_EQ(effect->Pass(pass), kGfxOk);
  u32 value = 0;
  gl.device->GetRenderState(kRsCullMode, &value);
  // Proof that the passes really changed the cull mode; without it, an effect that set nothing
  // would pass the checks after End.
  EXPECT_EQ(value, static_cast<u32>(kCullNone));
  ASSERT_EQ(effect->End(), kGfxOk);
  struct Expected {
    u32 state, value;
  };
  // The first two pairs are what the caller set above. The other four were never touched by the
  // caller, so for them the values to come back are the start values.
  for (const Expected& e : {Expected{kRsCullMode, kCullClockwise}, Expected{kRsSrcBlend, kBlendDestColor},
                            Expected{kRsAlphaBlendEnable, 0}, Expected{kRsZWriteEnable, 1},
                            Expected{kRsDestBlend, kBlendZero}, Expected{kRsAlphaRef, 0}}) {
    gl.device->GetRenderState(e.state, &value);
    EXPECT_EQ(value, e.value) << "render state " << e.state;
  }
  gl.device->GetTextureStageState(0, kTssAddressU, &value);
  EXPECT_EQ(value, static_cast<u32>(kAddressMirror));
  gl.device->GetTextureStageState(1, kTssColorOp, &value);
  EXPECT_EQ(value, static_cast<u32>(kTopDisable));
  effect->Release();
}

// The lit quad: a normal facing the light, a 2x2 checker texture, half fog towards blue.
TEST(GfxEffectGl, LitFoggedTexturedQuadMatchesItsGolden) {
  GlFixture gl(32, 32);
  REQUIRE_GL(gl);
  const std::string text = EffectFixtureText("lit_quad.sha");
  IGfxEffect* effect = nullptr;
  std::string errors;
  ASSERT_EQ(CreateEffect(gl.device, text.data(), static_cast<u32>(text.size()), &effect, &errors), kGfxOk) << errors;
  GfxTechniqueDesc technique;
  ASSERT_EQ(effect->FindNextValidTechnique(0, &technique), kGfxOk);
  // The file also holds a fixed-function technique. Checking the name makes sure the golden is
  // compared with the shader's picture.
  ASSERT_EQ(technique.name, "LitShader");
  ASSERT_EQ(effect->SetTechnique(technique.index), kGfxOk);

  // White and green on opposite diagonals, as 0xAARRGGBB texels.
  const u32 texels[4] = {0xFFFFFFFF, 0xFF40C040, 0xFF40C040, 0xFFFFFFFF};
  IGfxTexture* texture = gl.Texture2x2(texels);
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(effect->SetTexture("tDiffuse", texture), kGfxOk);

  // A quad whose top leans towards the eye, in perspective; the light falls along +z onto normals -z.
  GfxMatrix view, projection, viewProjection, constants;
  const GfxVector eye{0, 0, -3}, at{0, 0, 0}, up{0, 1, 0};
  MatrixLookAtRH(&view, &eye, &at, &up);
  MatrixPerspectiveFovRH(&projection, 0.9f, 1.0f, 0.5f, 10.0f);
  MatrixMultiply(&viewProjection, &view, &projection);
  // Transposed for the same reason as in the first test: c0 to c3 then hold the columns for the
  // vertex shader's dot products.
  MatrixTranspose(&constants, &viewProjection);
  struct LitVertex {
    float x, y, z, nx, ny, nz, u, v;
  };
  // The top edge is at z -0.5 and the bottom at 0.5, so with the eye at z -3 the distances along z
  // are 2.5 and 3.5. The v coordinate runs from 0 at the top to 1 at the bottom.
  const LitVertex quad[4] = {{-1, -1, 0.5f, 0, 0, -1, 0, 1}, {1, -1, 0.5f, 0, 0, -1, 1, 1},
                             {-1, 1, -0.5f, 0, 0, -1, 0, 0}, {1, 1, -0.5f, 0, 0, -1, 1, 0}};
  const GfxVector4 diffuse{0.75f, 0.5f, 0.5f, 1.0f};
  ASSERT_EQ(effect->SetVector("vDiffuseLightColor", &diffuse), kGfxOk);

  ASSERT_EQ(gl.device->BeginScene(), kGfxOk);
  gl.device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF202020, 1.0f, 0);
  gl.device->SetRenderState(kRsCullMode, kCullNone);
  // Point sampling keeps the border between texels hard when the 2x2 texture is magnified.
  gl.device->SetTextureStageState(0, kTssMagFilter, kFilterPoint);
  u32 passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), kGfxOk);
  // Four registers are taken from sixteen consecutive floats. Setting them before Pass works here
  // because the pass does not write c0 to c3.
  gl.device->SetVertexShaderConstant(0, &constants.m[0][0], 4);
  for (u32 pass = 0; pass < passes; ++pass) {
    ASSERT_EQ(effect->Pass(pass), kGfxOk);
    ASSERT_EQ(gl.device->DrawPrimitiveUP(kPrimitiveTriangleStrip, 2, quad, sizeof(LitVertex)), kGfxOk);
  }
  ASSERT_EQ(effect->End(), kGfxOk);
  ASSERT_EQ(gl.device->EndScene(), kGfxOk);

  testing_support::RgbImage image;
  ASSERT_TRUE(gfx_pattern::CaptureRgb(gl.device, &image.rgb, &image.width, &image.height));
  // An EXPECT, so a mismatch still lets the two releases below run.
  EXPECT_TRUE(testing_support::MatchesGolden(testing_support::SourceTreePath("tests/platform/goldens/lit_quad.png"), image));
  effect->Release();
  texture->Release();
}

}  // namespace
