// The GLSL translator as the device meets it: streams it refuses, and the names a translated
// shader binds by.
#include "platform/shader_glsl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shader_asm.h"
#include "support/shader_token_writer.h"

namespace platform::gfx {
namespace {

using testing_support::ShaderTokenWriter;

// Feeds token streams to the translator through both entry points, TranslateShaderToGlsl and
// AppendShaderGlsl, and inspects the result, the error text and the GLSL. The two stream builders
// start a writer with its version word already in place, and each test row chains its instructions
// and the end token onto it. One test walks a table of streams that must be refused, then checks a
// valid one as a control. The other assembles real shader text and searches the translated source
// for the declarations that outside code binds to.
ShaderTokenWriter VertexStream() { return std::move(ShaderTokenWriter().Version(true, 1)); }
// The minor version is a parameter because some ops depend on it: the phase row asks for 1.3,
// while the other pixel rows take the default 1.1.
ShaderTokenWriter PixelStream(u32 minor = 1) { return std::move(ShaderTokenWriter().Version(false, minor)); }

TEST(ShaderGlslTest, MalformedStreamsAreRefused) {
  // Five words: version, instruction, destination, source, end token. The four copies below each
  // spoil one spot in it, so a refusal can only come from that change.
  const std::vector<u32> good = VertexStream().Op(kOpMov, {kRegPosition, 0}, {{kRegInput, 0}}).End().Words();
  std::vector<u32> noEnd = good;
  noEnd.pop_back();
  std::vector<u32> trailing = good;
  trailing.push_back(0);
  // Word 1 is the mov instruction: the op sits in the low bits and the operand count starts at bit
  // 8, so bit 20 lies above both.
  std::vector<u32> highBits = good;
  highBits[1] |= 1u << 20;
  std::vector<u32> sourceFieldsOnDest = good;
  sourceFieldsOnDest[2] |= 1u << 24;
  // Rows with raw words hold what the writer is not asked to build, such as a mad that claims four
  // operands with one word left before the end token. Register rows sit just past a limit: a 4x4
  // matrix at c93 takes c93 to c96, one beyond c95.
  const struct {
    const char* name;
    std::vector<u32> words;
  } cases[] = {
      {"empty", {}},
      {"version only", {0xFFFE0101}},
      {"vs.2.0", {0xFFFE0200, kShaderEndToken}},
      {"no end token", noEnd},
      {"words after the end", trailing},
      {"bits beyond the instruction fields", highBits},
      {"source fields on a destination", sourceFieldsOnDest},
      {"unknown op", {0xFFFE0101, u32(kOpCount) | (1u << 8), 0, kShaderEndToken}},
      {"operand count", VertexStream().Op(kOpMov, {kRegTemp, 0}, {{kRegInput, 0}, {kRegInput, 1}}).End().Words()},
      {"operands past the end", {0xFFFE0101, u32(kOpMad) | (4u << 8), 0, kShaderEndToken}},
      {"writes a constant", VertexStream().Op(kOpMov, {kRegConst, 0}, {{kRegInput, 0}}).End().Words()},
      {"r12", VertexStream().Op(kOpMov, {kRegTemp, 12}, {{kRegInput, 0}}).End().Words()},
      {"c96", VertexStream().Op(kOpMov, {kRegTemp, 0}, {{kRegConst, 96}}).End().Words()},
      {"v16", VertexStream().Op(kOpMov, {kRegTemp, 0}, {{kRegInput, 16}}).End().Words()},
      {"oT8", VertexStream().Op(kOpMov, {kRegTexCoordOut, 8}, {{kRegInput, 0}}).End().Words()},
      {"register file 11", VertexStream().Op(kOpMov, {kRegTemp, 0}, {{11, 0}}).End().Words()},
      {"reads an output", VertexStream().Op(kOpMov, {kRegTemp, 0}, {{kRegColorOut, 0}}).End().Words()},
      {"a0 in vs.1.0", ShaderTokenWriter().Version(true, 0).Op(kOpMov, {kRegTemp, 0}, {{kRegConstRelative, 0}}).End().Words()},
      {"source modifier 15", VertexStream().Op(kOpMov, {kRegTemp, 0}, {{kRegInput, 0, "xyzw", 15}}).End().Words()},
      {"bias in a vertex shader", VertexStream().Op(kOpMov, {kRegTemp, 0}, {{kRegInput, 0, "xyzw", kModBias}}).End().Words()},
      {"saturate in a vertex shader", VertexStream().Op(kOpMov, {kRegTemp, 0, 0xF, true}, {{kRegInput, 0}}).End().Words()},
      {"empty write mask", VertexStream().Op(kOpMov, {kRegTemp, 0, 0}, {{kRegInput, 0}}).End().Words()},
      {"matrix past c95", VertexStream().Op(kOpM4x4, {kRegTemp, 0}, {{kRegInput, 0}, {kRegConst, 93}}).End().Words()},
      {"matrix of temporaries", VertexStream().Op(kOpM3x3, {kRegTemp, 0}, {{kRegInput, 0}, {kRegTemp, 1}}).End().Words()},
      {"pixel op in vs", VertexStream().Op(kOpLrp, {kRegTemp, 0}, {{kRegInput, 0}, {kRegInput, 0}, {kRegInput, 0}}).End().Words()},
      {"vertex op in ps", PixelStream().Op(kOpRcp, {kRegTemp, 0}, {{kRegInput, 0}}).End().Words()},
      {"oPos in ps", PixelStream().Op(kOpMov, {kRegPosition, 0}, {{kRegInput, 0}}).End().Words()},
      {"shift code 4", PixelStream().Op(kOpMov, {kRegTemp, 0, 0xF, false, 4}, {{kRegInput, 0}}).End().Words()},
      {"co-issue first", PixelStream().Op(kOpMov, {kRegTemp, 0}, {{kRegInput, 0}}, true).End().Words()},
      {"texture op from a constant", PixelStream().Op(kOpTexBem, {kRegTexture, 1}, {{kRegConst, 0}}).End().Words()},
      {"matrix row without its end", PixelStream().Op(kOpTexM3x2Pad, {kRegTexture, 1}, {{kRegTexture, 0}}).End().Words()},
      {"matrix end without its rows", PixelStream().Op(kOpTexM3x3Tex, {kRegTexture, 3}, {{kRegTexture, 0}}).End().Words()},
      {"phase before 1.4", PixelStream(3).OpWithoutDest(kOpPhase).End().Words()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShaderGlsl glsl;
    // Filled beforehand so that the empty check below proves a refusal clears old output.
    glsl.source = "left over";
    const ShaderGlslResult result = TranslateShaderToGlsl(c.words.data(), c.words.size(), glsl);
    EXPECT_FALSE(result.Ok());
    // A search limited to position 0 is a prefix test: any error that does not start with "word "
    // gives npos and fails, even for the empty stream.
    EXPECT_EQ(result.error.rfind("word ", 0), 0u) << result.error;
    EXPECT_TRUE(glsl.source.empty());
    // Written after other shaders' text, a refused stream leaves that text as it was.
    std::string text = "another shader";
    EXPECT_EQ(AppendShaderGlsl(c.words.data(), c.words.size(), text).error, result.error);
    EXPECT_EQ(text, "another shader");
  }
  ShaderGlsl glsl;
  // The control: without it, a translator that refused everything would pass the whole table.
  EXPECT_TRUE(TranslateShaderToGlsl(good.data(), good.size(), glsl).Ok());
  std::string text = "another shader";
  EXPECT_TRUE(AppendShaderGlsl(good.data(), good.size(), text).Ok());
  // Appending adds exactly the text the other call produces, with no separator and nothing of the
  // earlier text lost.
  EXPECT_EQ(text, "another shader" + glsl.source);
}

TEST(ShaderGlslTest, TranslatedShadersBindByTheDocumentedNames) {
  std::vector<u32> tokens;
  // Reads v0 and v3 but not v1, and indexes constants through a0, which is known only at run time;
  // hence the clamp to 0..95 looked for below.
  ASSERT_TRUE(AssembleShader("vs.1.1\nmov oPos, v0\nmul oD0, v3, c[a0.x + 2]\n", {}, ShaderStage::kVertex, tokens).Ok());
  ShaderGlsl vertex;
  ASSERT_TRUE(TranslateShaderToGlsl(tokens.data(), tokens.size(), vertex).Ok());
  EXPECT_TRUE(vertex.vertex);
  EXPECT_EQ(vertex.version, VertexShaderVersion(1, 1));
  // The shader writes only oPos and oD0, yet the list also wants vSpecular, vFog and the texture
  // outputs: they are declared whether written or not.
  for (const char* name : {"uniform vec4 c[96];", "layout(location = 0) in vec4 v0;", "layout(location = 3) in vec4 v3;",
                           "out vec4 vDiffuse;", "out vec4 vSpecular;", "out vec2 vTex0;", "out vec4 vColor1;",
                           "out float vFog;", "out vec4 vTexCoord7;", "clamp(i, 0, 95)"})
    EXPECT_NE(vertex.source.find(name), std::string::npos) << name;
  EXPECT_EQ(vertex.source.find("in vec4 v1;"), std::string::npos);  // only the inputs read

  // Here the sampler number follows the destination and the coordinate follows the source, so
  // texld r0, t2 needs uTexture0 with vTexCoord2. c7 is the last entry of pc[8].
  ASSERT_TRUE(AssembleShader("ps.1.4\ntexld r0, t2\nphase\nmul r0, r0, c7\n", {}, ShaderStage::kPixel, tokens).Ok());
  ShaderGlsl pixel;
  ASSERT_TRUE(TranslateShaderToGlsl(tokens.data(), tokens.size(), pixel).Ok());
  EXPECT_FALSE(pixel.vertex);
  for (const char* name : {"uniform vec4 pc[8];", "uniform sampler2D uTexture0;", "in vec4 vTexCoord2;", "uniform int uFog;",
                           "uniform vec3 uFogColor;", "uniform int uAlphaFunc;", "uniform float uAlphaRef;", "out vec4 outColor;"})
    EXPECT_NE(pixel.source.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace platform::gfx
