// The shader assembler (interface in shader_asm.h).
#include "platform/shader_asm.h"

namespace platform::gfx {

ShaderAsmResult AssembleShader(std::string_view, ShaderTextOrigin origin, ShaderStage, std::vector<u32>& tokens) {
  tokens.clear();
  return {ShaderAsmStatus::kUnknownOpcode,
          std::to_string(origin.line) + ":" + std::to_string(origin.column) + ": the assembler is not built yet"};
}

size_t ShaderTokenLength(const u32* tokens, size_t maxWords) {
  if (tokens == nullptr || maxWords == 0) return 0;
  for (size_t i = 1; i < maxWords;) {
    if (tokens[i] == kShaderEndToken) return i + 1;
    i += 1 + ((tokens[i] >> 8) & 0xF);
  }
  return 0;
}

}  // namespace platform::gfx
