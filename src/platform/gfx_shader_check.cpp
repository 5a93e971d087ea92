// Shader checks and start states shared by the back ends.
#include "platform/gfx_shader_check.h"

#include "platform/shader_asm.h"

namespace platform::gfx {

// Decides whether shader input is acceptable and supplies what a device begins with.
// ReadDeclaration turns a declaration into elements with byte offsets, and DefaultDeclaration goes
// the other way, building one from the input registers a function reads. CheckShaderFunction tests
// length, kind and version before translating, and gives a reason when it fails. The two
// start-state functions are plain lookups that give 0 for states they do not list.
bool ReadDeclaration(const u32* declaration, std::vector<GfxVertexElement>* elements, u32* stride) {
  // Cleared up front, but a false return can leave the elements read before the bad word, so the
  // outputs count only when the result is true.
  elements->clear();
  *stride = 0;
  if (declaration == nullptr) return false;
  u32 seen = 0;
  // The limit keeps a declaration without an end word from being read on and on; running out of it
  // is a failure.
  for (u32 i = 0; i < 64; ++i) {
    const u32 word = declaration[i];
    if (word == kDeclEnd) return true;
    if (IsDeclStream(word)) {
      // Nothing but stream 0 is accepted: any bit set below the top three fails.
      if ((word & 0x1FFFFFFF) != 0) return false;
    } else if (IsDeclRegister(word)) {
      const u32 reg = DeclRegisterOf(word), type = DeclTypeOf(word);
      // The range test comes first so that the shift stays within 32 bits. A register named twice,
      // a type of no size or a stray bit also fails.
      if (reg >= kGlslVertexInputs || (seen & (1u << reg)) != 0 || DeclTypeBytes(type) == 0 ||
          (word & 0x1F000000) != 0) {
        return false;
      }
      seen |= 1u << reg;
      // The stride so far is the element's offset: a float3 followed by a colour gives offsets 0
      // and 12 and a stride of 16.
      elements->push_back({reg, type, *stride});
      *stride += DeclTypeBytes(type);
    } else {
      return false;
    }
  }
  return false;
}

bool CheckShaderFunction(const u32* function, bool vertex, u32 highestVersion, bool software, ShaderGlsl* glsl,
                         std::string* reason) {
  const size_t words = ShaderTokenLength(function, kShaderMaxWords);
  // Must precede the read of function[0], as a length of 0 means there are no usable words.
  if (words == 0) {
    *reason = "the shader function has no end";
    return false;
  }
  const u32 version = function[0];
  if (vertex ? !IsVertexShaderVersion(version) : !IsPixelShaderVersion(version)) {
    *reason = vertex ? "not a vertex shader" : "not a pixel shader";
    return false;
  }
  // Software vertex processing lets any vertex shader of major version 1 through, whatever the
  // device's limit; pixel shaders get no such exception.
  const bool fits = version <= highestVersion || (vertex && software && ((version >> 8) & 0xFF) == 1);
  if (!fits) {
    *reason = "shader version " + std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF) +
              " is above the device's";
    return false;
  }
  const ShaderGlslResult result = TranslateShaderToGlsl(function, words, *glsl);
  if (!result.Ok()) {
    *reason = result.error;
    return false;
  }
  return true;
}

std::vector<u32> DefaultDeclaration(const std::vector<u32>& function) {
  u32 read = 0;
  // Starts at 1 because word 0 is the version and not an instruction.
  size_t i = 1;
  while (i < function.size() && function[i] != kShaderEndToken) {
    const u32 instruction = function[i];
    const u32 operands = (instruction >> 8) & 0xF;
    // def's operands after the destination are float bits, not registers.
    const u32 registers = (instruction & 0xFF) == kOpDef ? 1 : operands;
    // The second test guards against a function cut off in the middle of an instruction.
    for (u32 k = 0; k < registers && i + 1 + k < function.size(); ++k) {
      const u32 word = function[i + 1 + k];
      if (((word >> 8) & 0xF) == kRegInput && (word & 0xFF) < kGlslVertexInputs) read |= 1u << (word & 0xFF);
    }
    // Steps over the instruction and its operands; one without operands still moves on by a word,
    // so the loop ends.
    i += 1 + operands;
  }
  static constexpr u32 kTypes[kGlslVertexInputs] = {
      kDeclFloat3, kDeclFloat4, kDeclUByte4, kDeclFloat3, kDeclFloat1, kDeclColor,  kDeclColor,  kDeclFloat2,
      kDeclFloat2, kDeclFloat2, kDeclFloat2, kDeclFloat2, kDeclFloat2, kDeclFloat2, kDeclFloat2, kDeclFloat4};
  std::vector<u32> declaration{DeclStream(0)};
  for (u32 reg = 0; reg < kGlslVertexInputs; ++reg) {
    // Goes by register number, not by the order of reading. Reading registers 5 and 0 sets read to
    // 0x21 and declares 0 as float3, then 5 as a colour.
    if ((read & (1u << reg)) != 0) declaration.push_back(DeclRegister(reg, kTypes[reg]));
  }
  declaration.push_back(kDeclEnd);
  return declaration;
}

u32 StartRenderState(u32 state, bool autoDepthStencil) {
  switch (state) {
    case kRsZEnable: return autoDepthStencil ? kZTrue : kZFalse;
    case kRsFillMode: return 3;
    case kRsShadeMode: return 2;
    case kRsZWriteEnable: case kRsLastPixel: case kRsClipping: case kRsLighting: case kRsColorVertex:
    case kRsLocalViewer: case kRsDiffuseMaterialSource:
      return 1;
    case kRsSrcBlend: return kBlendOne;
    case kRsDestBlend: return kBlendZero;
    case kRsCullMode: return kCullCounterClockwise;
    case kRsZFunc: return kCmpLessEqual;
    case kRsAlphaFunc: return kCmpAlways;
    case kRsFogDensity: case kRsFogEnd: case kRsPointSize: return 0x3F800000;  // 1.0f
    case kRsTextureFactor: return 0xFFFFFFFF;
    case kRsSpecularMaterialSource: return 2;
    case kRsColorWriteEnable: return 0xF;
    case kRsBlendOp: return kBlendOpAdd;
    default: return 0;
  }
}

u32 StartStageState(u32 stage, u32 type) {
  switch (type) {
    // Later stages start disabled, so stage 0 is the one that takes part until a caller changes
    // them.
    case kTssColorOp: return stage == 0 ? kTopModulate : kTopDisable;
    case kTssAlphaOp: return stage == 0 ? kTopSelectArg1 : kTopDisable;
    case kTssColorArg1: case kTssAlphaArg1: return kTaTexture;
    case kTssColorArg2: case kTssAlphaArg2: return kTaCurrent;
    // Each stage starts on the coordinate set of its own number, so stage 2 uses set 2.
    case kTssTexCoordIndex: return stage;
    case kTssAddressU: case kTssAddressV: case kTssAddressW: return kAddressWrap;
    case kTssMagFilter: case kTssMinFilter: return kFilterPoint;
    case kTssMaxAnisotropy: return 1;
    default: return 0;
  }
}

}  // namespace platform::gfx
