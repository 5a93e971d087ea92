// The effect text parser: what a file declares, in order and with its values, and the refusals
// of broken text, each with the line and column of the fault.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gfx_device.h"
#include "platform/gfx_effect_text.h"

namespace {

using namespace platform::gfx;

// Two tests drive ParseEffectText from opposite sides. One parses a single long text and checks
// the parameters, shaders, techniques and pass states that land in EffectSource; the other feeds
// it short broken texts and checks the message and the emptied result. States refer to parameters
// and shaders by their index in the source's own lists, so the expected numbers follow from the
// order of the declarations. Float states hold raw 32-bit patterns, which BitsOf copies out so
// that expected words can be written from float literals.
u32 BitsOf(float value) {
  u32 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

constexpr const char* kDeclarations = R"(/* parameters first */
VECTOR vColour = {0.5, -1, 2.5e1, .25f};
dword dwMask = 0x80000001;
float fScale = -3;
matrix mBones = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
texture tBase;
vertexshader vsOne =
  decl { stream 0; float v0[3]; d3dcolor v5; short v9[4]; }
  asm {
  vs.1.1 // a } in a comment does not close the block
  mov oPos, v0 ; nor here }
};
technique First {
  pass Only {
    vertexshader = <VSONE>;
    cullmode = none;
    ColorWriteEnable = Red | Green | 8;
    FogStart = 0.5;
    ColorArg1[1] = Texture | Complement;
    TextureStageState[2][13] = 3;
    BumpEnvMat01[1] = -0.25;
    RenderState[22] = 2;
    VertexShaderConstant[4] = <vColour>;
    VertexShaderConstant4[8] = <mBones>;
    PixelShaderConstant[7] = {1, 2};
    Texture[3] = <tBase>;
    PixelShader = 0;
  }
}
technique Second { pass A { VertexShader = 0x142; } pass B { } }
)";

TEST(GfxEffectText, DeclarationsKeepTheirOrderValuesAndOrigins) {
  EffectSource source;
  std::string error;
  ASSERT_TRUE(ParseEffectText(kDeclarations, &source, &error)) << error;

  ASSERT_EQ(source.parameters.size(), 5u);
  const EffectParameter& colour = source.parameters[0];
  EXPECT_EQ(colour.name, "vColour");
  EXPECT_EQ(colour.type, EffectParameterType::Vector);
  EXPECT_FLOAT_EQ(colour.value[0], 0.5f);
  EXPECT_FLOAT_EQ(colour.value[1], -1.0f);
  EXPECT_FLOAT_EQ(colour.value[2], 25.0f);
  EXPECT_FLOAT_EQ(colour.value[3], 0.25f);
  // A dword parameter keeps its bits in the float slot, not a converted number. The bits are
  // compared because 0x80000001 read as a float is a tiny negative denormal, which EXPECT_FLOAT_EQ
  // would accept as equal to zero.
  EXPECT_EQ(BitsOf(source.parameters[1].value[0]), 0x80000001u);
  EXPECT_FLOAT_EQ(source.parameters[2].value[0], -3.0f);
  // Nested rows are flattened one after another: element 4 is the first value of the second row,
  // 5, and element 15 the last of the fourth, 16.
  EXPECT_FLOAT_EQ(source.parameters[3].value[15], 16.0f);
  EXPECT_FLOAT_EQ(source.parameters[3].value[4], 5.0f);
  EXPECT_EQ(source.parameters[4].type, EffectParameterType::Texture);

  ASSERT_EQ(source.shaders.size(), 1u);
  const EffectShaderSource& shader = source.shaders[0];
  EXPECT_EQ(shader.name, "vsOne");
  EXPECT_FALSE(shader.pixel);
  const std::vector<u32> declaration = {DeclStream(0), DeclRegister(0, kDeclFloat3), DeclRegister(5, kDeclColor),
                                        DeclRegister(9, kDeclShort4), kDeclEnd};
  EXPECT_EQ(shader.declaration, declaration);
  // The recorded origin is the character just after the brace that opens the asm block: in "  asm
  // {" the brace is column 7, so the assembly starts at column 8.
  EXPECT_EQ(shader.line, 9u);
  EXPECT_EQ(shader.column, 8u);
  // This instruction comes after a '}' inside a comment, so finding it shows that the block was
  // not cut short there.
  EXPECT_NE(shader.assembly.find("mov oPos, v0"), std::string::npos);

  ASSERT_EQ(source.techniques.size(), 2u);
  EXPECT_EQ(source.techniques[0].name, "First");
  ASSERT_EQ(source.techniques[0].passes.size(), 1u);
  EXPECT_EQ(source.techniques[0].passes[0].name, "Only");
  // Pass B has no states but still counts as a pass.
  EXPECT_EQ(source.techniques[1].passes.size(), 2u);
  // A number given for a shader is kept as it is in value, with no lookup among the declared
  // shaders.
  EXPECT_EQ(source.techniques[1].passes[0].states[0].value, 0x142u);

  struct Expected {
    EffectStateKind kind;
    // The meaning of index depends on the kind: the render state itself, the texture stage, or the
    // first constant register. Only stage states use state as well. The fields parameter and
    // shader are positions in the source's lists, or kEffectNone when the text gives a literal;
    // registers is how many constants are filled, 4 for a matrix.
    u32 index, state, value, parameter, shader, registers;
  };
  // One row for each line of pass Only, in text order. Red | Green | 8 gives 1 | 2 | 8 = 0xB. The
  // numbered forms must come out like the named ones: RenderState[22] = 2 is the cull mode again,
  // and TextureStageState[2][13] = 3 is AddressU set to clamp on stage 2. <mBones> is the fourth
  // parameter, hence 3.
  const Expected expected[] = {
      {EffectStateKind::VertexShader, 0, 0, 0, kEffectNone, 0, 1},
      {EffectStateKind::Render, kRsCullMode, 0, kCullNone, kEffectNone, kEffectNone, 1},
      {EffectStateKind::Render, kRsColorWriteEnable, 0, 0xB, kEffectNone, kEffectNone, 1},
      {EffectStateKind::Render, kRsFogStart, 0, BitsOf(0.5f), kEffectNone, kEffectNone, 1},
      {EffectStateKind::Stage, 1, kTssColorArg1, kTaTexture | kTaComplement, kEffectNone, kEffectNone, 1},
      {EffectStateKind::Stage, 2, kTssAddressU, kAddressClamp, kEffectNone, kEffectNone, 1},
      {EffectStateKind::Stage, 1, kTssBumpEnvMat01, BitsOf(-0.25f), kEffectNone, kEffectNone, 1},
      {EffectStateKind::Render, kRsCullMode, 0, kCullClockwise, kEffectNone, kEffectNone, 1},
      {EffectStateKind::VertexConstant, 4, 0, 0, 0, kEffectNone, 1},
      {EffectStateKind::VertexConstant, 8, 0, 0, 3, kEffectNone, 4},
      {EffectStateKind::PixelConstant, 7, 0, 0, kEffectNone, kEffectNone, 1},
      {EffectStateKind::Texture, 3, 0, 0, 4, kEffectNone, 1},
      {EffectStateKind::PixelShader, 0, 0, 0, kEffectNone, kEffectNone, 1},
  };
  const std::vector<EffectState>& states = source.techniques[0].passes[0].states;
  // An assert, because the loop below indexes expected by the number of parsed states.
  ASSERT_EQ(states.size(), std::size(expected));
  for (size_t i = 0; i < states.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(states[i].kind, expected[i].kind);
    EXPECT_EQ(states[i].index, expected[i].index);
    EXPECT_EQ(states[i].state, expected[i].state);
    EXPECT_EQ(states[i].value, expected[i].value);
    EXPECT_EQ(states[i].parameter, expected[i].parameter);
    EXPECT_EQ(states[i].shader, expected[i].shader);
    EXPECT_EQ(states[i].registers, expected[i].registers);
  }
  // State 10 is PixelShaderConstant[7] = {1, 2}: its numbers go to literal, which is why its row
  // above has 0 for value.
  EXPECT_FLOAT_EQ(states[10].literal[1], 2.0f);
  EXPECT_EQ(states[1].line, 16u);
  EXPECT_EQ(states[1].column, 5u);
}

TEST(GfxEffectText, BrokenTextIsRefusedWithWhereAndWhy) {
  struct Case {
    const char* what;
    // A std::string, since one case holds a NUL byte in the middle and another is built by
    // repetition.
    std::string text;
    const char* error;  // the whole "line:column: reason" or its start
  };
  // Positions point at the offending token. An unclosed block or comment is reported where it
  // opens, a missing ';' at the token found instead. In the nesting case the braces start at
  // column 12, so the fifth is at 16. A register out of range is reported at its number (column
  // 45), but a matrix at 93, which would need c93 to c96, at the state's name (column 24). The NUL
  // case passes its length, 20, because the string would otherwise end after "vec".
  const Case cases[] = {
      {"unclosed asm", "pixelshader p = asm {\n ps.1.1\n mov r0, v0\n", "1:21: the asm block is not closed"},
      {"missing ';'", "vector a = {1, 2}\nvector b;", "2:1: expected ';' after parameter 'a'"},
      {"decl register twice", "vertexshader v = decl { float v0[3];\n float v0[2]; } asm { vs.1.1 };",
       "2:8: register v0 is declared twice"},
      {"deep nesting", "matrix m = {{{{{1}}}}};", "1:16: initialiser nested deeper than 4"},
      {"unknown state", "technique t { pass p { CullModes = None; } }", "1:24: unknown state 'CullModes'"},
      {"unknown value", "technique t { pass p {\n  CullMode = Sideways; } }",
       "2:14: unknown value 'Sideways' for state CullMode"},
      {"unknown declaration", "shader s;", "1:1: unknown declaration 'shader'"},
      {"constant past c95", "vector v;\ntechnique t { pass p { VertexShaderConstant[96] = <v>; } }",
       "2:45: register 96 is out of range (0-95)"},
      {"matrix past c95", "matrix m;\ntechnique t { pass p { VertexShaderConstant[93] = <m>; } }",
       "2:24: constants c93-c96 pass c95"},
      {"pixel constant past c7", "technique t { pass p { PixelShaderConstant[8] = {1}; } }",
       "1:44: register 8 is out of range (0-7)"},
      {"input past v15", "vertexshader v = decl { float v16[3]; } asm { vs.1.1 };",
       "1:31: register v16 is out of range (v0-v15)"},
      {"unknown parameter", "technique t { pass p { Texture[0] = <tMissing>; } }", "1:38: unknown parameter 'tMissing'"},
      {"unknown shader", "technique t { pass p { PixelShader = <psMissing>; } }", "1:39: unknown shader 'psMissing'"},
      {"shader of the other stage", "pixelshader p = asm { ps.1.1 };\ntechnique t { pass p { VertexShader = <p>; } }",
       "2:40: 'p' is a pixel shader"},
      {"stage past 7", "technique t { pass p { ColorOp[8] = Disable; } }", "1:32: stage 8 is out of range (0-7)"},
      {"name twice", "vector a;\nfloat A;", "2:7: 'A' is declared twice"},
      {"too many values", "vector v = {1, 2, 3, 4, 5};", "1:25: more than 4 values for this parameter"},
      {"unclosed comment", "vector v;\n/* never closed", "2:1: the comment is not closed"},
      {"odd character", "vector v = {1, 2} @", "1:19: expected ';'"},
      {"NUL byte", std::string("vector v;\nvec\0tor w;", 20), "2:4: a NUL byte in the effect text"},
      {"text past the cap", std::string(kMaxEffectTextBytes + 1, ' '), "1:1: the effect text has 1048577 bytes"},
      {"technique without brace", "technique t pass p {}", "1:13: expected '{' after the technique name"},
      {"float for a dword", "dword d = 1.5;", "1:11: a dword takes an integer, found '1.5'"},
      {"number past a float", "vector v = {1e39};", "1:13: number '1e39' is out of range"},
      {"hex past 32 bits", "dword d = 0x100000000;", "1:11: number '0x100000000' is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EffectSource source;
    // Starts with a leftover parameter, so that the emptiness check below proves a refusal clears
    // the output and not merely that nothing was added.
    source.parameters.resize(1);
    std::string error;
    EXPECT_FALSE(ParseEffectText(c.text, &source, &error));
    // Compares only as many characters as the case lists, so an expected text may stop before the
    // end of the message; the full message is printed on a mismatch.
    EXPECT_EQ(error.substr(0, std::strlen(c.error)), c.error) << error;
    EXPECT_TRUE(source.parameters.empty() && source.shaders.empty() && source.techniques.empty());
  }
}

}  // namespace
