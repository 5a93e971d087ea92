// Translated shaders on llvmpipe: every fixture compiles and links with the other side (a
// translated shader or the fixed-function programs of the GL back end), and one pixel per
// instruction reads back what the assembly documents.
#if ORVANTA_HAVE_GL
#include "support/shader_gl_runner.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx_gl_programs.h"
#include "platform/gfx_math.h"
#include "platform/shader_asm.h"
#include "platform/shader_glsl.h"

namespace platform::gfx {
namespace {

using testing_support::ShaderGlRunner;
using Rgba = std::array<float, 4>;

// Takes shader text the whole way: assembly to tokens, tokens to GLSL, linking with a partner
// stage, uniforms and attributes, one draw, one pixel read back. The fixture owns the GL runner
// and the linked programs, and its tests are skipped where there is no context. Inputs are chosen
// so that a wrong rule changes the colour by more than the comparison allows. Colours hold 0 to 1,
// so larger or negative results are scaled or compared inside the shader first. Values are set
// after linking, as uniforms belong to a program.
std::string TranslatedGlsl(const std::string& text) {
  std::vector<u32> tokens;
  const ShaderAsmResult assembled = AssembleShader(text, {}, ShaderStage::kAny, tokens);
  EXPECT_TRUE(assembled.Ok()) << assembled.error << "\n" << text;
  ShaderGlsl glsl;
  const ShaderGlslResult translated = TranslateShaderToGlsl(tokens.data(), tokens.size(), glsl);
  EXPECT_TRUE(translated.Ok()) << translated.error << "\n" << text;
  return glsl.source;
}

// Attributes: v0 position, v1 diffuse, v2 specular, v3, v4 and v6 texture coordinates 0-2,
// v5.x fog.
const char* const kPassThroughVertex =
    "vs.1.1\nmov oPos, v0\nmov oD0, v1\nmov oD1, v2\nmov oT0, v3\nmov oT1, v4\nmov oT2, v6\nmov oFog, v5.x\n";

class ShaderGlTest : public testing::Test {
 protected:
  void SetUp() override {
    if (runner_.Ready()) return;
    const char* ci = std::getenv("CI");
    // A machine without GL skips these tests, but in CI a skip would hide that nothing was tested,
    // so there it is a failure. Either way the test body does not run.
    if (ci != nullptr && std::strcmp(ci, "true") == 0) FAIL() << "no GL context in CI: " << runner_.Reason();
    GTEST_SKIP() << "no GL context: " << runner_.Reason();
  }
  GLuint Linked(const std::string& vertex, const std::string& fragment) {
    std::string log;
    const GLuint program = runner_.Link(vertex, fragment, &log);
    EXPECT_NE(program, 0u) << log;
    // A failed link is recorded as 0 and the test goes on, so one run shows each broken pair;
    // TearDown passes over the zeros.
    programs_.push_back(program);
    return program;
  }
  // Runs before the fixture's members are destroyed, so runner_ is still there when the programs
  // are deleted.
  void TearDown() override {
    for (GLuint program : programs_)
      if (program != 0) glDeleteProgram(program);
  }
  void ExpectPixel(GLuint program, const Rgba& expected, const Rgba& clear = {0, 0, 0, 0}) {
    const std::array<unsigned char, 4> pixel = runner_.Draw(program, clear);
    // The pixel has 8 bits per component, so one step of 255 is allowed for rounding. An expected
    // 0.5 is 127.5 and accepts 127 or 128.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(pixel[i], expected[i] * 255.0f, 1.0f) << "component " << i;
  }
  ShaderGlRunner runner_;
  std::vector<GLuint> programs_;
};

// Describes a fixed-function fragment program. With a texture, stage 0 multiplies by the diffuse
// colour; without one, the stage keeps the key's defaults.
GlProgramKey FixedFunctionKey(bool fog, bool texture) {
  GlProgramKey key;
  if (texture) {
    key.stages[0].colorOp = kTopModulate;
    key.stages[0].colorArg2 = kTaDiffuse;
  }
  key.fog = fog ? 1 : 0;
  return key;
}

// Shaders that need only compile and link, so their results have no meaning. Together they touch
// many instructions and outputs, with relative matrix reads among them.
const char* const kVertexFixtures[] = {
    kPassThroughVertex,
    "vs.1.0\ndp4 oPos.x, v0, c0\ndp4 oPos.y, v0, c1\ndp4 oPos.z, v0, c2\ndp4 oPos.w, v0, c3\nmov oD0, v5\n",
    "vs.1.1\ndef c95, 1, 0.5, 0.25, 0\nmov a0.x, v2.x\nm4x4 r0, v0, c[a0.x + 9]\nm4x3 r1.xyz, v1, c[a0.x + 9]\n"
    "m3x3 r2.xyz, v1, c4\nm3x4 r3, v1, c4\nm3x2 r4.xy, v1, c4\nmov oPos, r0\nmov oD0, c[a0.x]\nmov oD1, c95\n",
    "vs.1.1\nmov oPos, v0\nrcp r0.x, v1.x\nrsq r0.y, v1.y\nexp r1, v1.z\nlog r2, v1.w\nexpp r3, v1.x\nlogp r4, v1.y\n"
    "lit r5, v2\ndst r6, v1, v2\nfrc r7, v3\nslt r8, v1, v2\nsge r9, v1, v2\nmin r10, r8, r9\nmax r11, r10, -r0\n"
    "mad oT0, r1, r2, r3\nadd oT1, r4, r5\nsub oT7.xy, r6, r7\nmul oD0, r11, c0\nmov oFog, r0.x\nmov oPts, r0.y\n",
};

// One or more shaders for each pixel model from ps.1.0 to ps.1.4, with the texture matrix forms
// spread over several, since each form uses up the texture stages.
const char* const kPixelFixtures[] = {
    "ps.1.0\ntex t0\ntex t1\nmul r0, t0, t1\n",
    "ps.1.1\ntex t0\ntexbem t1, t0\ntexbeml t2, t0\ntexcoord t3\nmul_x2_sat r0.rgb, t1_bx2, 1-v0\n+add_d2 r0.a, -t0_bias.a, c7\n"
    "lrp r1, c0, t2, t3\ncnd r0, r0.a, r1, -r0\n",
    "ps.1.1\ntex t0\ntexm3x2pad t1, t0_bx2\ntexm3x2tex t2, t0_bx2\nmov r0, t2\n",
    "ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3vspec t3, t0\nmov r0, t3\n",
    "ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3spec t3, t0, c0\nmov r0, t3\n",
    "ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3tex t3, t0\nmov r0, t3\n",
    "ps.1.1\ntex t0\ntexreg2ar t1, t0\ntexreg2gb t2, t0\ntexkill t3\nadd r0, t1, t2\n",
    "ps.1.2\ntex t0\ntexdp3 t1, t0\ntexdp3tex t2, t0\ncmp r0, t0, t1, t2\ndp4 r1, t0, c1\n",
    "ps.1.3\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3 t3, t0\nmov r0, t3\n",
    "ps.1.4\ndef c0, 0.5, 0.5, 0.5, 1\ntexld r0, t0\ntexcrd r1.rgb, t1_dz\ntexld r2, t2.xyw_dw\nbem r3.rg, r1, r0\n"
    "mul_x8 r4, r0, c0\nphase\ntexld r1, r3\ntexkill r4\ntexdepth r5\nmad_d8 r0, r1_x2, v0, -v1\ncnd r0, r0, c0, c1\n",
};

TEST_F(ShaderGlTest, EveryFixtureLinksWithTheOtherSide) {
  const std::string passThrough = TranslatedGlsl(kPassThroughVertex);
  const std::string plainPixel = TranslatedGlsl("ps.1.1\nmov r0, v0\n");
  for (const char* vertex : kVertexFixtures) {
    SCOPED_TRACE(vertex);
    const std::string glsl = TranslatedGlsl(vertex);
    Linked(glsl, plainPixel);
    // With the plain pixel shader, each vertex fixture links five times: fog and texture on or off
    // give four fixed-function partners.
    for (bool fog : {false, true})
      for (bool texture : {false, true}) Linked(glsl, FixedFunctionFragmentSource(FixedFunctionKey(fog, texture)));
  }
  for (const char* pixel : kPixelFixtures) {
    SCOPED_TRACE(pixel);
    const std::string glsl = TranslatedGlsl(pixel);
    // Some pixel fixtures read coordinates the pass-through shader does not write, such as t3.
    // That must not stop the link.
    Linked(passThrough, glsl);
    Linked(FixedFunctionVertexSource(), glsl);
  }
}

// A row-vector matrix whose columns the shader reads as c0-c3.
void LoadTransposed(ShaderGlRunner& runner, GLuint program, const GfxMatrix& m, float* constants) {
  GfxMatrix transposed;
  MatrixTranspose(&transposed, &m);
  std::memcpy(constants, transposed.m, sizeof transposed.m);
  runner.Vec4s(program, "c", constants, 96);
}

TEST_F(ShaderGlTest, VertexInstructionsGiveTheirDocumentedResults) {
  GfxMatrix m;
  const float rows[4][4] = {{0.1f, 0.2f, 0.0f, 0.3f}, {0.2f, 0.1f, 0.4f, 0.0f}, {0.0f, 0.3f, 0.1f, 0.2f}, {0.3f, 0.1f, 0.2f, 0.1f}};
  std::memcpy(m.m, rows, sizeof rows);
  // Gives about (0.55, 0.525, 0.675, 0.4): x is 0.5 * 0.1 + 1 * 0.2 + 0.75 * 0 + 1 * 0.3. All four
  // lie inside 0 to 1, so the clamp on oD0 cannot hide a difference.
  const GfxVector4 p{0.5f, 1.0f, 0.75f, 1.0f};
  GfxVector4 product;
  Vec4Transform(&product, &p, &m);
  const Rgba transformed = {product.x, product.y, product.z, product.w};

  // Results that would leave 0 to 1 are scaled back by a constant. For expp of 1.5, x is 2 and y
  // is 0.5, and x times 0.25 gives 0.5; logp of 6 gives exponent 2 and mantissa 1.5, scaled to 0.5
  // and 0.75. Infinity cannot be read from a pixel, so sge compares it with 3e38 and yields 1. lit
  // raises 0.25 to the power 2, giving 0.0625.
  const struct {
    const char* name;
    const char* body;  // after "mov oPos, v0"; writes oD0
    bool transposedMatrix;
    std::vector<float> constants;  // from c4 on
    GfxVector4 v1;
    Rgba expected;
  } cases[] = {
      {"dp4 over transposed c0-c3 is p x M", "dp4 oD0.x, v1, c0\ndp4 oD0.y, v1, c1\ndp4 oD0.z, v1, c2\ndp4 oD0.w, v1, c3\n", true, {}, p, transformed},
      {"m4x4 is the same product", "m4x4 oD0, v1, c0\n", true, {}, p, transformed},
      {"mad", "mad oD0, v1, c4, c5\n", false, {0.5f, 0.5f, 0.5f, 0.5f, 0.1f, 0.2f, 0.3f, 0.4f}, {0.2f, 0.4f, 0.6f, 0.8f}, {0.2f, 0.4f, 0.6f, 0.8f}},
      {"min and max", "min r0, v1, c4\nmax oD0, r0, c5\n", false, {0.5f, 0.5f, 0.5f, 0.5f, 0.3f, 0.3f, 0.3f, 0.3f}, {0.2f, 0.4f, 0.6f, 0.8f}, {0.3f, 0.4f, 0.5f, 0.5f}},
      {"slt and sge at the edge", "slt r0, v1, c4\nsge r1, v1, c4\nmov oD0.xy, r0\nmov oD0.zw, r1\n", false, {0.5f, 0.5f, 0.5f, 0.5f}, {0.2f, 0.6f, 0.4f, 0.5f}, {1, 0, 0, 1}},
      {"rcp and rsq of 0 are infinite", "rcp r0.x, c4.x\nrsq r0.y, c4.x\nsge oD0.x, r0.x, c5.x\nsge oD0.y, r0.y, c5.x\nrcp oD0.z, c4.y\nrsq oD0.w, c4.y\n", false,
       {0, 4, 0, 0, 3e38f, 0, 0, 0}, {}, {1, 1, 0.25f, 0.5f}},
      {"exp, log, frc", "exp oD0.x, c4.x\nlog r0, c4.y\nmul oD0.y, r0.y, c5.x\nfrc oD0.zw, c4.zzzw\n", false,
       {-1, 4, 3.25f, -0.25f, 0.25f, 0, 0, 0}, {}, {0.5f, 0.5f, 0.25f, 0.75f}},
      {"lit", "lit oD0, c4\n", false, {0.5f, 0.25f, 0, 2}, {}, {1, 0.5f, 0.0625f, 1}},
      {"lit facing away", "lit oD0, c4\n", false, {-0.5f, 0.25f, 0, 2}, {}, {1, 0, 0, 1}},
      {"oD0 is clamped", "mov oD0, c4\n", false, {2, -1, 0.5f, 1}, {}, {1, 0, 0.5f, 1}},
      {"dst", "dst oD0, c4, c5\n", false, {9, 0.5f, 0.25f, 9, 9, 0.5f, 9, 0.75f}, {}, {1, 0.25f, 0.25f, 0.75f}},
      {"expp and logp", "expp r0, c4.x\nlogp r1, c4.y\nmov oD0.x, r0.y\nmul oD0.y, r0.x, c5.x\nmul oD0.z, r1.x, c5.x\nmul oD0.w, r1.y, c5.y\n",
       false, {1.5f, 6, 0, 0, 0.25f, 0.5f, 0, 0}, {}, {0.5f, 0.5f, 0.5f, 0.75f}},
      {"m3x3 and m3x2 leave w out", "m3x3 r0.xyz, v1, c4\nm3x2 r1.xy, v1, c4\nmov oD0.xyz, r0\nmov oD0.w, r1.y\n", false,
       {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1, 0}, {0.8f, 0.8f, 0.4f, 9}, {0.4f, 0.2f, 0.4f, 0.2f}},
      {"a relative read of a defined constant", "def c50, 0.25, 0.5, 0.75, 1\nmov a0.x, c4.x\nmov oD0, c[a0.x + 10]\n", false, {40}, {},
       {0.25f, 0.5f, 0.75f, 1}},
  };
  // Without fog or texture, this partner lets the pixel show oD0.
  const std::string fixedFragment = FixedFunctionFragmentSource(FixedFunctionKey(false, false));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GLuint program = Linked(TranslatedGlsl(std::string("vs.1.1\nmov oPos, v0\n") + c.body), fixedFragment);
    float constants[96 * 4] = {};
    if (c.transposedMatrix) LoadTransposed(runner_, program, m, constants);
    // Float 16 is c4.x, as c0-c3 take four floats each. The matrix stays in place below it.
    for (size_t i = 0; i < c.constants.size(); ++i) constants[16 + i] = c.constants[i];
    // Uploads again because the case's own constants were added after LoadTransposed sent the
    // array.
    runner_.Vec4s(program, "c", constants, 96);
    runner_.Attribute(1, c.v1.x, c.v1.y, c.v1.z, c.v1.w);
    ExpectPixel(program, c.expected);
  }
}

TEST_F(ShaderGlTest, PaletteReadsStayWithinTheConstants) {
  // 28 bones of 3 rows from c9; c[i] holds (i / 100, 0, 0, 1).
  const GLuint program = Linked(TranslatedGlsl("vs.1.1\nmov oPos, v0\nmov a0.x, v1.x\nmov oD0, c[a0.x + 9]\n"),
                                FixedFunctionFragmentSource(FixedFunctionKey(false, false)));
  float constants[96 * 4] = {};
  for (int i = 0; i < 96; ++i) {
    // Neighbouring registers differ by 0.01, about 2.5 steps of 255, so the pixel tells which one
    // was read.
    constants[i * 4] = float(i) / 100.0f;
    constants[i * 4 + 3] = 1;
  }
  runner_.Vec4s(program, "c", constants, 96);
  const struct {
    float index;
    int reads;
  } cases[] = {{81, 90}, {3.7f, 12}, {120, 95}, {-20, 0}};
  // The index is rounded down and the sum is held to 0-95. 81 is the first row of the last bone
  // and reads 81 + 9 = 90; 3.7 becomes 3 and reads 12, where rounding to nearest would read 13.
  // 120 would reach 129 and reads c95; -20 would reach -11 and reads c0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    runner_.Attribute(1, c.index, 0, 0, 0);
    ExpectPixel(program, {float(c.reads) / 100.0f, 0, 0, 1});
  }
}

TEST_F(ShaderGlTest, FogOfTheVertexShaderReachesBothFragmentPaths) {
  const std::string vertex = TranslatedGlsl("vs.1.1\nmov oPos, v0\nmov oD0, v1\nmov oFog, c0.x\n");
  // A fog factor of 0.25 keeps a quarter of the colour and takes three quarters of the fog colour.
  // Green 0.8 becomes 0.2, blue 0.4 becomes 0.1, and red 0 becomes 0.75 from the red fog.
  const float constants[4] = {0.25f, 0, 0, 0};
  const float fogColor[3] = {1, 0, 0};
  const GLuint fixed = Linked(vertex, FixedFunctionFragmentSource(FixedFunctionKey(true, false)));
  const GLuint pixel = Linked(vertex, TranslatedGlsl("ps.1.1\nmov r0, v0\n"));
  runner_.Attribute(1, 0, 0.8f, 0.4f, 1);
  for (GLuint program : {fixed, pixel}) {
    runner_.Vec4s(program, "c", constants, 1);
    // glUniform calls act on the program in use, so it has to be made current before the colour is
    // set.
    glUseProgram(program);
    glUniform3fv(glGetUniformLocation(program, "uFogColor"), 1, fogColor);
    runner_.Int(program, "uFog", 1);
    ExpectPixel(program, {0.75f, 0.2f, 0.1f, 1});
  }
}

TEST_F(ShaderGlTest, PixelInstructionsGiveTheirDocumentedResults) {
  const std::string vertex = TranslatedGlsl(kPassThroughVertex);
  // Stage 0: one texel; stages 1 and 2: red on the left half, green on the right.
  const unsigned char normal[4] = {255, 192, 64, 255};
  // With two texels across, u = 0.25 hits the middle of red and u = 0.75 the middle of green, so
  // the colour shows where a lookup went.
  const unsigned char halves[8] = {255, 0, 0, 255, 0, 255, 0, 255};
  // Several cases fail if one step is out of order. With results held to [-1, 1], 0.8 + 0.8 is cut
  // to 1 and less 0.8 gives 0.2; uncut it would give 0.8. The co-issued add reads the old blue,
  // 0.3 + 0.2 = 0.5, not the 0.9 written beside it. For texbem, u moves from 0.25 by 1 * 0.5 to
  // 0.75 and turns green. cnd needs more than one half, so exactly 0.5 picks the second source.
  const struct {
    const char* name;
    const char* text;
    std::vector<float> constants;
    GfxVector4 diffuse, specular, tex0, tex1;
    Rgba expected;
    // Colour of the target before the draw. The texkill cases use blue, so a dropped pixel shows
    // blue and not the shader's result.
    Rgba clear = {0, 0, 0, 0};
  } cases[] = {
      {"_bx2 in a dot product", "ps.1.1\ntex t0\ndp3_sat r0, t0_bx2, v0_bx2\n", {}, {0.75f, 0.5f, 0.5f, 1}, {}, {}, {},
       {0.5f, 0.5f, 0.5f, 0.5f}},
      {"_sat after _x4", "ps.1.1\nmul_x4_sat r0, v0, c0\n", {0.5f, 0.25f, 0.1f, 1}, {0.8f, 0.8f, 0.5f, 0.2f}, {}, {}, {}, {1, 0.8f, 0.2f, 0.8f}},
      {"results stay in [-1, 1]", "ps.1.1\nadd r1, c0, c0\nsub r0, r1, c1\n", {0.8f, 0.6f, 0.9f, 0.7f, 0.8f, 0.5f, 0.2f, 0.6f}, {}, {}, {}, {},
       {0.2f, 0.5f, 0.8f, 0.4f}},
      {"constants read clamped", "ps.1.1\nmov r0, c0\n", {2, -3, 0.5f, 1}, {}, {}, {}, {}, {1, 0, 0.5f, 1}},
      {"lrp", "ps.1.1\nlrp r0, c0, v0, v1\n", {0.25f, 0.5f, 1, 0}, {1, 1, 1, 1}, {0, 0.5f, 0, 0.6f}, {}, {}, {0.25f, 0.75f, 1, 0.6f}},
      {"cnd above one half", "ps.1.1\nmov r0, c0\ncnd r0, r0.a, v0, v1\n", {0, 0, 0, 0.6f}, {0.2f, 0.4f, 0.6f, 0.8f}, {0.9f, 0.7f, 0.5f, 0.3f}, {}, {},
       {0.2f, 0.4f, 0.6f, 0.8f}},
      {"cnd at one half", "ps.1.1\nmov r0, c0\ncnd r0, r0.a, v0, v1\n", {0, 0, 0, 0.5f}, {0.2f, 0.4f, 0.6f, 0.8f}, {0.9f, 0.7f, 0.5f, 0.3f}, {}, {},
       {0.9f, 0.7f, 0.5f, 0.3f}},
      {"cmp", "ps.1.2\ncmp r0, c0, v0, v1\n", {0.1f, -0.1f, 0, -1}, {0.2f, 0.4f, 0.6f, 0.8f}, {0.9f, 0.7f, 0.5f, 0.3f}, {}, {}, {0.2f, 0.7f, 0.6f, 0.3f}},
      {"co-issued pair reads before writing", "ps.1.1\nmov r0, c0\nmov r0.rgb, c1\n+add r0.a, r0.a, r0.b\n", {0.1f, 0.1f, 0.2f, 0.3f, 0.5f, 0.5f, 0.9f, 0},
       {}, {}, {}, {}, {0.5f, 0.5f, 0.9f, 0.5f}},
      {"source and result modifiers", "ps.1.1\nadd_d2 r0, 1-v0, v1_bias\nmul_x2 r1, -v0, c0\nadd r0.a, r1, c1\n", {-0.25f, 0, 0, -0.25f, 0, 0, 0, 0.1f},
       {0.2f, 0.4f, 0.6f, 0.8f}, {0.9f, 0.7f, 0.5f, 0.6f}, {}, {}, {0.6f, 0.4f, 0.2f, 0.5f}},
      {"texkill keeps the pixel", "ps.1.1\ntexkill t0\nmov r0, v0\n", {}, {0.2f, 0.4f, 0.6f, 0.8f}, {}, {0.1f, 0, 0.5f, 1}, {}, {0.2f, 0.4f, 0.6f, 0.8f},
       {0, 0, 1, 1}},
      {"texkill drops the pixel", "ps.1.1\ntexkill t0\nmov r0, v0\n", {}, {0.2f, 0.4f, 0.6f, 0.8f}, {}, {0.1f, -0.1f, 0.5f, 1}, {}, {0, 0, 1, 1},
       {0, 0, 1, 1}},
      {"texbem moves the lookup", "ps.1.1\ntex t0\ntexbem t1, t0\nmov r0, t1\n", {}, {}, {}, {0, 0, 0, 1}, {0.25f, 0.5f, 0, 1}, {0, 1, 0, 1}},
      {"a ps.1.4 phase feeds a dependent read", "ps.1.4\ntexcrd r1.rgb, t1\nadd r1.r, r1, c0\nphase\ntexld r1, r1\nmul r0, r1, v0\n",
       {0.5f, 0, 0, 0}, {1, 1, 1, 0.5f}, {}, {}, {0.25f, 0.5f, 0, 1}, {0, 1, 0, 0.5f}},
      {"texcoord is clamped", "ps.1.1\ntexcoord t0\nmov r0, t0\n", {}, {}, {}, {1.5f, -0.5f, 0.25f, 9}, {}, {1, 0, 0.25f, 1}},
      {"texreg2gb reads at green and blue", "ps.1.1\ntex t0\ntexreg2gb t1, t0\nmov r0, t1\n", {}, {}, {}, {}, {}, {0, 1, 0, 1}},
      {"texm3x2 rows", "ps.1.1\ntex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0\nmov r0, t2\n", {}, {}, {}, {}, {0.75f, 0, 0, 1}, {0, 1, 0, 1}},
      {"dp4 replicates", "ps.1.2\ndp4 r0, v0, c0\n", {0.2f, 0.2f, 0.2f, 0.4f}, {0.5f, 0.5f, 0.5f, 0.5f}, {}, {}, {}, {0.5f, 0.5f, 0.5f, 0.5f}},
      {"ps.1.4 cnd per component and _x2", "ps.1.4\ncnd r0, c0, v0, v1_x2\n", {0.6f, 0.5f, 0.7f, 0.4f}, {0.2f, 0.4f, 0.6f, 0.8f},
       {0.05f, 0.35f, 0.3f, 0.45f}, {}, {}, {0.2f, 0.7f, 0.6f, 0.9f}},
      {"bem moves a dependent read", "ps.1.4\ntexcrd r0.rgb, t1\nbem r1.rg, r0, c0\nphase\ntexld r1, r1\nmov r0, r1\n", {1, 0, 0, 0}, {}, {}, {},
       {0.25f, 0.5f, 0, 1}, {0, 1, 0, 1}},
      {"texcrd _dz", "ps.1.4\ntexcrd r0.rgb, t1_dz\nmov r0.a, c0.a\n", {0, 0, 0, 0.5f}, {}, {}, {}, {0.4f, 0.2f, 0.8f, 1}, {0.5f, 0.25f, 1, 0.5f}},
      {"ps.1.4 without its phase reads the left", "ps.1.4\ntexld r1, t1\nmul r0, r1, v0\n", {}, {1, 1, 1, 0.5f}, {}, {}, {0.25f, 0.5f, 0, 1},
       {1, 0, 0, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GLuint program = Linked(vertex, TranslatedGlsl(c.text));
    // Pixel constants are the eight registers c0-c7, uploaded as "pc"; those a case does not give
    // stay zero.
    float constants[8 * 4] = {};
    for (size_t i = 0; i < c.constants.size(); ++i) constants[i] = c.constants[i];
    runner_.Vec4s(program, "pc", constants, 8);
    runner_.Texture(0, normal, 1);
    runner_.Texture(1, halves, 2);
    runner_.Texture(2, halves, 2);
    runner_.Int(program, "uTexture0", 0);
    runner_.Int(program, "uTexture1", 1);
    runner_.Int(program, "uTexture2", 2);
    const float bump[4] = {0.5f, 0, 0, 0.5f};  // stage 1: du scaled by one half
    glUseProgram(program);
    // The matrix belongs to stage 1, the stage that texbem t1 and bem r1 use in the cases.
    glUniform4fv(glGetUniformLocation(program, "uBumpMatrix[1]"), 1, bump);
    // Attribute numbers follow the inputs of kPassThroughVertex: 1 and 2 are the colours, 3 and 4
    // the coordinates of stages 0 and 1, 5 the fog factor and 6 the coordinates of stage 2.
    runner_.Attribute(1, c.diffuse.x, c.diffuse.y, c.diffuse.z, c.diffuse.w);
    runner_.Attribute(2, c.specular.x, c.specular.y, c.specular.z, c.specular.w);
    runner_.Attribute(3, c.tex0.x, c.tex0.y, c.tex0.z, c.tex0.w);
    runner_.Attribute(4, c.tex1.x, c.tex1.y, c.tex1.z, c.tex1.w);
    runner_.Attribute(5, 1, 0, 0, 0);
    runner_.Attribute(6, 0, 0, 0, 1);
    ExpectPixel(program, c.expected, c.clear);
  }
}

}  // namespace
}  // namespace platform::gfx
#endif
