// Fuzz target for the shader assembler and the GLSL translator. The first byte picks the input's
// kind: 'v', 'p' or anything else but 't' for shader text expected to be a vertex shader, a pixel
// shader or either; 't' for a raw token stream handed straight to the translator. What the
// assembler accepts must translate; what it refuses says where.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/shader_asm.h"
#include "platform/shader_glsl.h"

namespace {

using namespace platform::gfx;

bool StartsWithPlace(const std::string& error) {
  size_t i = 0;
  for (int part = 0; part < 2; ++part) {
    const size_t digits = i;
    while (i < error.size() && error[i] >= '0' && error[i] <= '9') ++i;
    if (i == digits || i >= error.size() || error[i] != ':') return false;
    ++i;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 17)) return 0;
  const char kind = char(data[0]);
  ShaderGlsl glsl;
  if (kind == 't') {
    std::vector<u32> words((size - 1) / 4);
    if (!words.empty()) std::memcpy(words.data(), data + 1, words.size() * 4);
    const ShaderGlslResult result = TranslateShaderToGlsl(words.data(), words.size(), glsl);
    if (result.Ok() == glsl.source.empty()) __builtin_trap();
    return 0;
  }
  const ShaderStage stage = kind == 'v' ? ShaderStage::kVertex : kind == 'p' ? ShaderStage::kPixel : ShaderStage::kAny;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<u32> tokens;
  const ShaderAsmResult assembled = AssembleShader(text, {3, 7}, stage, tokens);
  if (!assembled.Ok()) {
    if (!tokens.empty() || !StartsWithPlace(assembled.error)) __builtin_trap();
    return 0;
  }
  if (tokens.size() > kShaderMaxWords || ShaderTokenLength(tokens.data(), tokens.size()) != tokens.size()) __builtin_trap();
  const ShaderGlslResult translated = TranslateShaderToGlsl(tokens.data(), tokens.size(), glsl);
  if (!translated.Ok() || glsl.source.empty()) __builtin_trap();
  return 0;
}
