// The shader assembler: the token stream it makes, and why it refuses what it refuses, with the
// place in the file.
#include "platform/shader_asm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/shader_token_writer.h"

namespace platform::gfx {
namespace {

using testing_support::ShaderTokenWriter;

// Feeds shader source to AssembleShader and compares either the words it makes or the refusal it
// gives. Expected words are built with ShaderTokenWriter, one call per instruction, so a mismatch
// points at the assembler's reading of the text. Refusals are tables of source, status and message
// part, and they also require the token vector to be left empty. This helper is for text that must
// assemble: it fails the running test with the error and the source, which lets the limit checks
// call it and ignore its result.
std::vector<u32> Assembled(const std::string& text, ShaderStage stage = ShaderStage::kAny) {
  std::vector<u32> tokens;
  const ShaderAsmResult result = AssembleShader(text, {}, stage, tokens);
  EXPECT_TRUE(result.Ok()) << result.error << "\n" << text;
  return tokens;
}

TEST(ShaderAsmTest, VertexShaderBecomesTheDocumentedWords) {
  // Mixes the accepted spellings: an upper-case version, three comment styles, numbers with an f
  // suffix, an exponent or no leading digit, and c[3] for c3. The block comment spans two lines
  // and an instruction follows it on the second.
  const std::string text =
      "VS.1.1 ; skinned\n"
      "def c90, 1.0, -0.5f, 2e1, .25\n"
      "  mov a0.x, v3.x\n"
      "m4x4 oPos, v0, c[a0.x + 9]  // a bone\n"
      "mad r1.xyw, -r2.yzwx, c5.x, v1\n"
      "/* block\n comment */ rcp oFog, r1.w\n"
      "mov oT7.xy, c[3]\n"
      "mov oD1, v15\n";
  // Masks add up x = 1, y = 2, z = 4 and w = 8, so .xyw is 0xB. A single source component is
  // repeated, .x becoming "xxxx", and a missing mask or swizzle means all four. The 9 of c[a0.x +
  // 9] is stored as the register number of a relative constant.
  const std::vector<u32> expected =
      ShaderTokenWriter()
          .Version(true, 1)
          .Def(90, 1.0f, -0.5f, 20.0f, 0.25f)
          .Op(kOpMov, {kRegAddress, 0, 0x1}, {{kRegInput, 3, "xxxx"}})
          .Op(kOpM4x4, {kRegPosition, 0}, {{kRegInput, 0}, {kRegConstRelative, 9}})
          .Op(kOpMad, {kRegTemp, 1, 0xB}, {{kRegTemp, 2, "yzwx", kModNegate}, {kRegConst, 5, "xxxx"}, {kRegInput, 1}})
          .Op(kOpRcp, {kRegFog, 0}, {{kRegTemp, 1, "wwww"}})
          .Op(kOpMov, {kRegTexCoordOut, 7, 0x3}, {{kRegConst, 3}})
          .Op(kOpMov, {kRegColorOut, 1}, {{kRegInput, 15}})
          .End()
          .Words();
  EXPECT_EQ(Assembled(text, ShaderStage::kVertex), expected);
}

TEST(ShaderAsmTest, PixelShaderModifiersCoIssueAndPhasesBecomeTheDocumentedWords) {
  const std::string text =
      "ps.1.1\n"
      "tex t0\n"
      "texbem t1, t0\n"
      "mul_x2_sat r0.rgb, t1_bx2, 1-v0\n"
      "+add_d2 r0.a, -t0_bias.a, c7\n";
  // The colour mask .rgb is 0x7 and .a is 0x8. The leading '+' becomes the last argument of Op,
  // the co-issue flag on the second instruction of the pair. Negation and _bias on one source
  // merge into a single modifier, kModBiasNegate.
  const std::vector<u32> expected =
      ShaderTokenWriter()
          .Version(false, 1)
          .Op(kOpTex, {kRegTexture, 0}, {})
          .Op(kOpTexBem, {kRegTexture, 1}, {{kRegTexture, 0}})
          .Op(kOpMul, {kRegTemp, 0, 0x7, true, kShiftX2}, {{kRegTexture, 1, "xyzw", kModSign}, {kRegInput, 0, "xyzw", kModComplement}})
          .Op(kOpAdd, {kRegTemp, 0, 0x8, false, kShiftD2}, {{kRegTexture, 0, "wwww", kModBiasNegate}, {kRegConst, 7}}, true)
          .End()
          .Words();
  EXPECT_EQ(Assembled(text, ShaderStage::kPixel), expected);

  // The three letters of .xyw fill four places by repeating the last, giving "xyww". The same kind
  // of suffix means different things by place: _x8 on the opcode is a result shift, _x2 on a
  // source is a source modifier.
  const std::vector<u32> phased = ShaderTokenWriter()
                                      .Version(false, 4)
                                      .Op(kOpTexCrd, {kRegTemp, 1, 0x7}, {{kRegTexture, 1, "xyww", kModDivW}})
                                      .Op(kOpMov, {kRegTemp, 1, 0xF, false, kShiftX8}, {{kRegTemp, 1, "xyzw", kModX2}})
                                      .OpWithoutDest(kOpPhase)
                                      .Op(kOpTexLd, {kRegTemp, 2}, {{kRegTemp, 1}})
                                      .Op(kOpCmp, {kRegTemp, 0}, {{kRegTemp, 2}, {kRegInput, 1}, {kRegConst, 0}})
                                      .End()
                                      .Words();
  EXPECT_EQ(Assembled("ps.1.4\ntexcrd r1.rgb, t1.xyw_dw\nmov_x8 r1, r1_x2\nphase\ntexld r2, r1\ncmp r0, r2, v1, c0\n"), phased);
}

// Builds programs long enough to reach or pass an instruction limit.
std::string Repeated(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

TEST(ShaderAsmTest, RefusalsSayWhereAndWhy) {
  const struct {
    const char* name;
    std::string text;
    ShaderAsmStatus status;
    // Line and column where the error must begin, counted in the file that holds the shader and
    // not in the shader's own text.
    const char* where;
    const char* why;
  } cases[] = {
      {"unknown opcode", "vs.1.1\n  frob r0, v0\n", ShaderAsmStatus::kUnknownOpcode, "11:3:", "unknown instruction 'frob'"},
      {"c96", "vs.1.1\nmov r0, c96\n", ShaderAsmStatus::kUnknownRegister, "11:9:", "c96 is past c95"},
      {"r12", "vs.1.1\nmov r12, v0\n", ShaderAsmStatus::kUnknownRegister, "11:5:", "r12 is past r11"},
      {"200 vs instructions", "vs.1.1\n" + Repeated("add r0, r0, v0\n", 200), ShaderAsmStatus::kLimitPassed, "139:1:",
       "more than 128 instructions"},
      {"matrix past c95", "vs.1.1\nm4x4 r0, v0, c93\n", ShaderAsmStatus::kUnknownRegister, "11:14:", "reaches past c95"},
      {"relative past c95", "vs.1.1\nmov r0, c[a0.x + 96]\n", ShaderAsmStatus::kUnknownRegister, "11:9:", "offset 96"},
      {"a0 in vs.1.0", "vs.1.0\nmov r0, c[a0.x]\n", ShaderAsmStatus::kUnknownRegister, "11:9:", "no register a0"},
      {"a0.y", "vs.1.1\nmov a0.y, v0\n", ShaderAsmStatus::kBadModifier, "11:5:", "a0.x"},
      {"texture register in vs", "vs.1.1\nmov r0, t0\n", ShaderAsmStatus::kUnknownRegister, "11:9:", "no register t"},
      {"unknown register", "vs.1.1\nmov r0, q4\n", ShaderAsmStatus::kUnknownRegister, "11:9:", "'q4'"},
      {"vs modifier", "vs.1.1\nmov_sat r0, v0\n", ShaderAsmStatus::kBadModifier, "11:4:", "'_sat'"},
      {"vs complement", "vs.1.1\nmov r0, 1-v0\n", ShaderAsmStatus::kBadModifier, "11:9:", "only '-'"},
      {"missing operand", "vs.1.1\nadd r0, v0\n", ShaderAsmStatus::kSyntax, "11:11:", "takes 3 operands, found 2"},
      {"missing comma", "vs.1.1\nmov r0, v0 v1\n", ShaderAsmStatus::kSyntax, "11:12:", "',' expected before 'v1'"},
      {"empty operand", "vs.1.1\nadd r0, , v0\n", ShaderAsmStatus::kSyntax, "11:9:", "missing"},
      {"extra operand", "vs.1.1\nmov r0, v0, v1\n", ShaderAsmStatus::kSyntax, "11:13:", "takes 2 operands"},
      {"bad swizzle", "vs.1.1\nmov r0, v0.xq\n", ShaderAsmStatus::kBadModifier, "11:11:", "swizzle"},
      {"bad mask", "vs.1.1\nmov r0.yx, v0\n", ShaderAsmStatus::kBadModifier, "11:7:", "write mask"},
      {"no version", "mov r0, v0\n", ShaderAsmStatus::kBadVersion, "10:5:", "expected a shader version"},
      {"empty text", " \n ; nothing\n", ShaderAsmStatus::kBadVersion, "10:5:", "no version"},
      {"wrong stage", "ps.1.1\n", ShaderAsmStatus::kBadVersion, "10:5:", "vertex shader was expected"},
      {"vs.2.0", "vs.2.0\n", ShaderAsmStatus::kBadVersion, "10:5:", "found 'vs.2.0'"},
      {"def twice", "vs.1.1\ndef c1, 0, 0, 0, 0\ndef c1, 1, 1, 1, 1\n", ShaderAsmStatus::kRuleBroken, "12:5:", "defined twice"},
      {"bad number", "vs.1.1\ndef c1, 0, 1x, 0, 0\n", ShaderAsmStatus::kSyntax, "11:12:", "bad number '1x'"},
      {"unclosed comment", "vs.1.1\nmov r0, v0 /* open\n", ShaderAsmStatus::kSyntax, "11:12:", "never closed"},
      {"ps instruction in vs", "vs.1.1\nlrp r0, v0, v1, v2\n", ShaderAsmStatus::kUnknownOpcode, "11:1:", "not an instruction of vs.1.1"},
      {"text too long", "vs.1.1\n" + Repeated(" ", 70000), ShaderAsmStatus::kLimitPassed, "10:5:", "size limit"},
  };
  for (const auto& c : cases) {
    // Filled beforehand to prove that a refusal clears old words, so a caller cannot go on with a
    // stale shader.
    std::vector<u32> tokens = {1, 2, 3};
    const ShaderAsmResult result = AssembleShader(c.text, {10, 5}, ShaderStage::kVertex, tokens);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(result.status, c.status) << result.error;
    // rfind with position 0 matches at the very start and nowhere else, so the place must open the
    // message.
    EXPECT_EQ(result.error.rfind(c.where, 0), 0u) << result.error;
    EXPECT_NE(result.error.find(c.why), std::string::npos) << result.error;
    EXPECT_TRUE(tokens.empty());
  }
}

TEST(ShaderAsmTest, PixelModelRulesAreKept) {
  // Limits and registers differ between pixel models, so each text names the model whose rule it
  // breaks. Nine arithmetic instructions pass the limit of 8, and a third instruction cannot join
  // a co-issued pair. A texm3x2pad or texm3x3pad opens a matrix that later rows must finish; if
  // the text ends first, the error points at the pad, as in "3:1:".
  const struct {
    const char* name;
    std::string text;
    ShaderAsmStatus status;
    const char* why;
  } cases[] = {
      {"r2 in ps.1.1", "ps.1.1\nmov r2, v0\n", ShaderAsmStatus::kUnknownRegister, "r2 is past r1"},
      {"c8", "ps.1.3\nmov r0, c8\n", ShaderAsmStatus::kUnknownRegister, "c8 is past c7"},
      {"t4 in ps.1.1", "ps.1.1\ntex t4\n", ShaderAsmStatus::kUnknownRegister, "t4 is past t3"},
      {"nine arithmetic", "ps.1.1\n" + Repeated("add r0, r0, v0\n", 9), ShaderAsmStatus::kLimitPassed,
       "more than 8 arithmetic instructions, the limit of ps.1.1"},
      {"five texture", "ps.1.1\n" + Repeated("texcoord t0\n", 5), ShaderAsmStatus::kLimitPassed, "more than 4 texture"},
      {"texture after arithmetic", "ps.1.1\nmov r0, v0\ntex t0\n", ShaderAsmStatus::kRuleBroken, "after arithmetic"},
      {"x8 before 1.4", "ps.1.1\nmul_x8 r0, v0, v1\n", ShaderAsmStatus::kBadModifier, "'_x8'"},
      {"unknown source modifier", "ps.1.1\nmov r0, v0_foo\n", ShaderAsmStatus::kBadModifier, "'_foo'"},
      {"dp4 in ps.1.1", "ps.1.1\ndp4 r0, v0, v1\n", ShaderAsmStatus::kUnknownOpcode, "not an instruction of ps.1.1"},
      {"co-issue first", "ps.1.1\n+mov r0.a, v0\n", ShaderAsmStatus::kRuleBroken, "co-issued"},
      {"co-issue three", "ps.1.1\nmov r0.rgb, v0\n+mov r0.a, v1\n+mov r1.a, v1\n", ShaderAsmStatus::kRuleBroken, "co-issued"},
      {"cnd not on r0.a", "ps.1.1\ncnd r0, r1.a, v0, v1\n", ShaderAsmStatus::kRuleBroken, "r0.a"},
      {"pad without its tex", "ps.1.1\ntex t0\ntexm3x2pad t1, t0\nmov r0, t1\n", ShaderAsmStatus::kRuleBroken, "without its last row"},
      {"pad as the last line", "ps.1.2\ntex t0\ntexm3x3pad t1, t0\n", ShaderAsmStatus::kRuleBroken, "3:1: a texture matrix is left"},
      {"tex without pads", "ps.1.1\ntex t0\ntexm3x3tex t3, t0\n", ShaderAsmStatus::kRuleBroken, "rows of its matrix"},
      {"two phases", "ps.1.4\nphase\nphase\n", ShaderAsmStatus::kLimitPassed, "second 'phase'"},
      {"v0 before phase", "ps.1.4\nmov r0, v0\nphase\n", ShaderAsmStatus::kRuleBroken, "only after 'phase'"},
      {"seven texld", "ps.1.4\n" + Repeated("texld r0, t0\n", 7), ShaderAsmStatus::kLimitPassed, "6 texture instructions, the limit of ps.1.4 per phase"},
      {"texld from r in phase 1", "ps.1.4\ntexld r0, r1\n", ShaderAsmStatus::kUnknownRegister, "cannot be read"},
      {"texcrd swizzle", "ps.1.4\ntexcrd r0, t0.yx\n", ShaderAsmStatus::kBadModifier, ".xyz or .xyw"},
      {"tex in 1.4", "ps.1.4\ntex t0\n", ShaderAsmStatus::kUnknownOpcode, "not an instruction of ps.1.4"},
      {"vertex output in ps", "ps.1.1\nmov oD0, v0\n", ShaderAsmStatus::kUnknownRegister, "no register oD"},
  };
  for (const auto& c : cases) {
    std::vector<u32> tokens;
    const ShaderAsmResult result = AssembleShader(c.text, {}, ShaderStage::kPixel, tokens);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(result.status, c.status) << result.error;
    EXPECT_NE(result.error.find(c.why), std::string::npos) << result.error;
    EXPECT_TRUE(tokens.empty());
  }
  // At the limits everything is taken: 8 co-issued pairs, 4 textures, a 1.4 phase of each.
  Assembled("ps.1.1\n" + Repeated("texcoord t0\n", 4) + Repeated("mov r0.rgb, v0\n+mov r0.a, v1\n", 8));
  // The counts start again after 'phase', so 6 texture and 8 arithmetic instructions fit twice.
  // The second phase may also use r0 as a texture coordinate and read v0, both refused in the
  // first.
  Assembled("ps.1.4\n" + Repeated("texld r0, t0\n", 6) + Repeated("mov r0, r0\n", 8) + "phase\n" +
            Repeated("texld r1, r0\n", 6) + Repeated("mov r0, v0\n", 8));
  // Exactly 128 is the last count taken; the refusal table covers the 129th.
  Assembled("vs.1.1\n" + Repeated("mov r0, v0\n", 128));
}

TEST(ShaderAsmTest, TokenLengthFindsTheEndOrRefuses) {
  const std::vector<u32> words = Assembled("vs.1.1\ndef c0, 1, 2, 3, 4\nmov oPos, v0\n");
  // The length is in words and includes both the version and the end token.
  EXPECT_EQ(ShaderTokenLength(words.data(), words.size()), words.size());
  EXPECT_EQ(ShaderTokenLength(words.data(), words.size() - 1), 0u);  // the end is cut off
  // A null pointer gives 0 whatever count comes with it.
  EXPECT_EQ(ShaderTokenLength(nullptr, 10), 0u);
  // A def value that looks like the end token is skipped as the operand it is.
  const std::vector<u32> tricky = ShaderTokenWriter().Version(true, 1).Def(0, 9.18340e-41f, 0, 0, 0).End().Words();
  // Words 0 to 2 are the version, the def and its destination, so the first value is word 3. This
  // check makes sure the float really has the bits of the end token; otherwise the next one would
  // prove nothing.
  EXPECT_EQ(tricky[3], kShaderEndToken);
  EXPECT_EQ(ShaderTokenLength(tricky.data(), tricky.size()), tricky.size());
}

}  // namespace
}  // namespace platform::gfx
