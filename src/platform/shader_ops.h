// What the shader assembler and the GLSL translator share: the instruction table, each shader
// model's limits and the fields of a register word (layout documented in shader_asm.h).
#pragma once

#include <string_view>

#include "platform/shader_asm.h"

namespace platform::gfx {

enum ShaderOpFlag : u8 {
  kOpInVertex = 1,
  kOpInPixel = 2,
  kOpTextureAddress = 4,  // a pixel texture instruction: counted apart, before arithmetic in 1.0-1.3
};

struct ShaderOpInfo {
  const char* name = "";
  u8 sources = 0;
  bool dest = false;
  u8 flags = 0;
  u8 psFirstMinor = 0;  // the ps 1.x minors that have it
  u8 psLastMinor = 4;
};

const ShaderOpInfo& ShaderOpInfoOf(ShaderOp op);
// kOpCount when the lower-case name is no instruction.
ShaderOp FindShaderOp(std::string_view name);

struct ShaderModelLimits {
  u32 temps = 0, inputs = 0, consts = 0, textures = 0, colorOuts = 0, texCoordOuts = 0;
  u32 instructions = 0;     // vs: all; ps: arithmetic (per phase in 1.4)
  u32 texInstructions = 0;  // ps texture instructions (per phase in 1.4)
  bool address = false;     // a0
};
// Zero limits for a version this system does not take.
ShaderModelLimits ShaderLimitsOf(u32 version);
// "vs.1.1" and the like.
std::string ShaderVersionName(u32 version);

inline constexpr u32 kShaderOpMask = 0xFF;
inline constexpr u32 kShaderCoIssueBit = 1u << 12;
inline u32 InstructionWord(ShaderOp op, u32 operands, bool coIssue) {
  return op | (operands << 8) | (coIssue ? kShaderCoIssueBit : 0);
}
inline u32 OperandCountOf(u32 word) { return (word >> 8) & 0xF; }

inline u32 RegWord(ShaderRegFile file, u32 number) { return (number & 0xFF) | (u32(file) << 8); }
inline u32 RegNumberOf(u32 word) { return word & 0xFF; }
inline ShaderRegFile RegFileOf(u32 word) { return ShaderRegFile((word >> 8) & 0xF); }
inline u32 DestMaskOf(u32 word) { return (word >> 16) & 0xF; }
inline bool DestSaturateOf(u32 word) { return ((word >> 20) & 1) != 0; }
inline ShaderShift DestShiftOf(u32 word) { return ShaderShift((word >> 21) & 7); }
inline u32 SwizzleOf(u32 word) { return (word >> 16) & 0xFF; }
inline ShaderSrcMod SrcModOf(u32 word) { return ShaderSrcMod((word >> 24) & 0xF); }
inline constexpr u32 kDestFieldsMask = 0x00FF0000;

}  // namespace platform::gfx
