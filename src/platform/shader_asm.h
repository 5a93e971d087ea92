// The shader assembler: vs.1.0/1.1 and ps.1.0-1.4 assembly text, as effect files hold it, made
// into a token stream of our own that the GL back end translates (platform/shader_glsl.h) and
// the devices keep as a shader's function.
//
// Token stream (u32 words, in this order):
//   word 0          version: VertexShaderVersion(1, minor) or PixelShaderVersion(1, minor)
//   instructions    an instruction word, then its operand words
//   last word       kShaderEndToken
//
// Instruction word: bits 0-7 the ShaderOp, bits 8-11 the count of operand words that follow,
// bit 12 co-issued with the instruction before it (ps "+"), bits 13-31 zero.
// Operands: the destination first (when the op has one), then the sources in written order.
// `def` has its destination and then four f32 bit patterns; `phase` has none; `texkill` has one
// destination-shaped word (the register it tests).
//
// Register word (destination or source):
//   bits 0-7    register number (for kRegConstRelative: the offset added to a0.x)
//   bits 8-11   ShaderRegFile
//   destination bits 16-19 write mask (x 1, y 2, z 4, w 8), bit 20 _sat, bits 21-23 ShaderShift
//   source      bits 16-23 swizzle: 2 bits per result component (x in 16-17 ... w in 22-23),
//               each naming the component read; bits 24-27 ShaderSrcMod
//
// Limits the assembler enforces (a refusal names the one passed):
//   vs.1.x: 128 instructions; r0-r11, v0-v15, c0-c95 (c[a0.x + n] with n 0-95), a0 in vs.1.1,
//           oD0-oD1, oT0-oT7, oPos, oFog, oPts.
//   ps.1.0-1.3: 4 texture and 8 arithmetic instructions (a co-issued pair counts once);
//           r0-r1, c0-c7, t0-t3, v0-v1.
//   ps.1.4: per phase 6 texture and 8 arithmetic instructions, at most one `phase`;
//           r0-r5, c0-c7, t0-t5, v0-v1 (after `phase` when the shader has one).
//   Texture instructions come before arithmetic (in 1.4: within each phase), take no source
//   modifier but _bx2 (1.0-1.3) or _dz/_dw (1.4 texld, texcrd), and the rows of a 3x2 or 3x3
//   texture matrix come right before the instruction that closes it.
//   `def` does not count; text beyond kShaderTextLimit bytes is refused.
// Lenient only where harmless: case, blanks, comments (";", "//", "/* */").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx_device.h"
#include "platform/types.h"

namespace platform::gfx {

inline constexpr u32 kShaderEndToken = 0x0000FFFF;
inline constexpr size_t kShaderTextLimit = 64 * 1024;
inline constexpr u32 kShaderMaxWords = 4096;  // no accepted program is longer

enum ShaderOp : u8 {
  kOpNop = 0,
  // vertex and pixel arithmetic
  kOpMov, kOpAdd, kOpSub, kOpMad, kOpMul, kOpDp3, kOpDp4, kOpLrp, kOpDef,
  // vertex only
  kOpRcp, kOpRsq, kOpMin, kOpMax, kOpSlt, kOpSge, kOpExp, kOpLog, kOpExpp, kOpLogp, kOpLit,
  kOpDst, kOpFrc, kOpM4x4, kOpM4x3, kOpM3x4, kOpM3x3, kOpM3x2,
  // pixel arithmetic
  kOpCnd, kOpCmp, kOpBem,
  // pixel texture addressing
  kOpTex, kOpTexCoord, kOpTexKill, kOpTexBem, kOpTexBemL, kOpTexReg2Ar, kOpTexReg2Gb,
  kOpTexM3x2Pad, kOpTexM3x2Tex, kOpTexM3x3Pad, kOpTexM3x3Tex, kOpTexM3x3Spec, kOpTexM3x3VSpec,
  kOpTexDp3, kOpTexDp3Tex, kOpTexM3x3, kOpTexDepth, kOpTexLd, kOpTexCrd,
  kOpPhase,
  kOpCount
};

enum ShaderRegFile : u8 {
  kRegTemp = 0,           // r
  kRegInput = 1,          // v
  kRegConst = 2,          // c
  kRegConstRelative = 3,  // c[a0.x + n]
  kRegAddress = 4,        // a0 (vs)
  kRegTexture = 5,        // t (ps)
  kRegPosition = 6,       // oPos (number 0)
  kRegFog = 7,            // oFog
  kRegPointSize = 8,      // oPts
  kRegColorOut = 9,       // oD0, oD1
  kRegTexCoordOut = 10,   // oT0-oT7
};

enum ShaderShift : u8 { kShiftNone = 0, kShiftX2 = 1, kShiftX4 = 2, kShiftX8 = 3, kShiftD2 = 5, kShiftD4 = 6, kShiftD8 = 7 };

enum ShaderSrcMod : u8 {
  kModNone = 0,
  kModNegate,      // -r
  kModBias,        // r_bias: r - 0.5
  kModBiasNegate,  // -r_bias
  kModSign,        // r_bx2: 2(r - 0.5)
  kModSignNegate,  // -r_bx2
  kModComplement,  // 1-r
  kModX2,          // r_x2 (ps.1.4)
  kModX2Negate,    // -r_x2
  kModDivZ,        // r_dz / r_db (ps.1.4 texld, texcrd): xy / z
  kModDivW,        // r_dw / r_da: xy / w
};

inline constexpr u32 kSwizzleIdentity = 0xE4;  // x y z w

enum class ShaderStage : u8 { kAny, kVertex, kPixel };

// Where the text begins in its file, so refusals point into the file: line and column from 1.
struct ShaderTextOrigin {
  u32 line = 1;
  u32 column = 1;
};

enum class ShaderAsmStatus : u8 {
  kOk = 0,
  kSyntax,           // malformed operand, missing comma, bad number, text after the end
  kBadVersion,       // missing, unknown or not the stage asked for
  kUnknownOpcode,
  kUnknownRegister,  // no such register in this model, or its number is past the model's count
  kBadModifier,      // unknown or not allowed in this model or position
  kLimitPassed,      // instruction count, phase count or text size
  kRuleBroken,       // a rule of the model: read before written, texture op after arithmetic, ...
};

struct ShaderAsmResult {
  ShaderAsmStatus status = ShaderAsmStatus::kOk;
  std::string error;  // "line:column: reason" in the file's coordinates; empty on success
  bool Ok() const { return status == ShaderAsmStatus::kOk; }
};

// Assembles one shader. On success tokens holds the stream; on failure tokens is empty and the
// result says why. `expected` refuses a version of the other stage.
ShaderAsmResult AssembleShader(std::string_view text, ShaderTextOrigin origin, ShaderStage expected,
                               std::vector<u32>& tokens);

// Length in words of the stream at `tokens`, its end token included, reading at most maxWords;
// 0 when no end token comes first or an instruction word's operand count runs past it.
size_t ShaderTokenLength(const u32* tokens, size_t maxWords);

inline bool IsVertexShaderVersion(u32 version) { return (version & 0xFFFF0000) == 0xFFFE0000; }
inline bool IsPixelShaderVersion(u32 version) { return (version & 0xFFFF0000) == 0xFFFF0000; }

}  // namespace platform::gfx
