// The instruction table and the shader models' limits.
#include "platform/shader_ops.h"

#include <string>

namespace platform::gfx {
namespace {

// Constant lookup data for shader instructions and versions, with nothing here that changes at run
// time. An instruction's numeric value is its row index, so one function goes from value to row
// and another scans the rows to turn a source name back into a value. Limits and printable names
// are worked out from the version word alone. Unknown input gives neutral answers, namely an empty
// row, kOpCount or all-zero limits, which callers have to check for.
constexpr u8 kVs = kOpInVertex;
constexpr u8 kPs = kOpInPixel;
constexpr u8 kBoth = kOpInVertex | kOpInPixel;
constexpr u8 kPsTex = kOpInPixel | kOpTextureAddress;

// Rows must stand in the order of ShaderOp, because the value is used directly as the index. The
// last two numbers bound the ps 1.x minors: cmp with 2, 4 exists in 1.2 to 1.4, bem with 4, 4 in
// 1.4 alone; rows without them keep 0 to 4.
const ShaderOpInfo kOps[kOpCount] = {
    {"nop", 0, false, kBoth},
    {"mov", 1, true, kBoth},
    {"add", 2, true, kBoth},
    {"sub", 2, true, kBoth},
    {"mad", 3, true, kBoth},
    {"mul", 2, true, kBoth},
    {"dp3", 2, true, kBoth},
    {"dp4", 2, true, kBoth, 2, 4},
    {"lrp", 3, true, kPs},
    {"def", 0, true, kBoth},
    {"rcp", 1, true, kVs},
    {"rsq", 1, true, kVs},
    {"min", 2, true, kVs},
    {"max", 2, true, kVs},
    {"slt", 2, true, kVs},
    {"sge", 2, true, kVs},
    {"exp", 1, true, kVs},
    {"log", 1, true, kVs},
    {"expp", 1, true, kVs},
    {"logp", 1, true, kVs},
    {"lit", 1, true, kVs},
    {"dst", 2, true, kVs},
    {"frc", 1, true, kVs},
    {"m4x4", 2, true, kVs},
    {"m4x3", 2, true, kVs},
    {"m3x4", 2, true, kVs},
    {"m3x3", 2, true, kVs},
    {"m3x2", 2, true, kVs},
    {"cnd", 3, true, kPs},
    {"cmp", 3, true, kPs, 2, 4},
    {"bem", 2, true, kPs, 4, 4},
    {"tex", 0, true, kPsTex, 0, 3},
    {"texcoord", 0, true, kPsTex, 0, 3},
    {"texkill", 0, true, kPsTex},
    {"texbem", 1, true, kPsTex, 0, 3},
    {"texbeml", 1, true, kPsTex, 0, 3},
    {"texreg2ar", 1, true, kPsTex, 0, 3},
    {"texreg2gb", 1, true, kPsTex, 0, 3},
    {"texm3x2pad", 1, true, kPsTex, 0, 3},
    {"texm3x2tex", 1, true, kPsTex, 0, 3},
    {"texm3x3pad", 1, true, kPsTex, 0, 3},
    {"texm3x3tex", 1, true, kPsTex, 0, 3},
    {"texm3x3spec", 2, true, kPsTex, 0, 3},
    {"texm3x3vspec", 1, true, kPsTex, 0, 3},
    {"texdp3", 1, true, kPsTex, 2, 3},
    {"texdp3tex", 1, true, kPsTex, 2, 3},
    {"texm3x3", 1, true, kPsTex, 2, 3},
    {"texdepth", 0, true, kPsTex, 4, 4},
    {"texld", 1, true, kPsTex, 4, 4},
    {"texcrd", 1, true, kPsTex, 4, 4},
    {"phase", 0, false, kPs, 4, 4},
};

}  // namespace

const ShaderOpInfo& ShaderOpInfoOf(ShaderOp op) {
  // Static, so the returned reference stays valid; its zero flags place it in neither kind of
  // shader.
  static const ShaderOpInfo none{};
  return op < kOpCount ? kOps[op] : none;
}

ShaderOp FindShaderOp(std::string_view name) {
  // Must come first, since the loop reads name[0].
  if (name.empty()) return kOpCount;
  // The first letter filters the rows before a full comparison: "mul" is compared in full only
  // with mov, mad and mul.
  for (u32 op = 0; op < kOpCount; ++op)
    if (kOps[op].name[0] == name[0] && name == kOps[op].name) return ShaderOp(op);
  return kOpCount;
}

ShaderModelLimits ShaderLimitsOf(u32 version) {
  // Starts at zero, so each branch sets just what its model has.
  ShaderModelLimits limits;
  if (version == VertexShaderVersion(1, 0) || version == VertexShaderVersion(1, 1)) {
    limits.temps = 12;
    limits.inputs = 16;
    limits.consts = 96;
    limits.colorOuts = 2;
    limits.texCoordOuts = 8;
    limits.instructions = 128;
    limits.address = version == VertexShaderVersion(1, 1);
  } else if (version >= PixelShaderVersion(1, 0) && version <= PixelShaderVersion(1, 3)) {
    // The minor is the low byte of the version, so 1.0 to 1.3 are consecutive values and a range
    // test covers them.
    limits.temps = 2;
    limits.inputs = 2;
    limits.consts = 8;
    limits.textures = 4;
    limits.instructions = 8;
    limits.texInstructions = 4;
  } else if (version == PixelShaderVersion(1, 4)) {
    limits.temps = 6;
    limits.inputs = 2;
    limits.consts = 8;
    limits.textures = 6;
    limits.instructions = 8;
    limits.texInstructions = 6;
  }
  return limits;
}

std::string ShaderVersionName(u32 version) {
  // The low byte is the minor and the next one the major: a pixel version ending in 0x0104 gives
  // "ps.1.4".
  return std::string(IsVertexShaderVersion(version) ? "vs." : "ps.") + std::to_string((version >> 8) & 0xFF) + "." +
         std::to_string(version & 0xFF);
}

}  // namespace platform::gfx
