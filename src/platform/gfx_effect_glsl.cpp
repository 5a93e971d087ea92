// Effect text to GLSL: parse, assemble each shader at its origin, translate.
#include "platform/gfx_effect_glsl.h"

#include "platform/shader_asm.h"
#include "platform/shader_glsl.h"

namespace platform::gfx {

bool TranslateEffectText(std::string_view text, EffectGlsl* out, std::string* error) {
  out->shaders.clear();
  if (!ParseEffectText(text, &out->source, error)) return false;
  std::vector<u32> tokens;
  for (const EffectShaderSource& shader : out->source.shaders) {
    const ShaderAsmResult assembled = AssembleShader(shader.assembly, {shader.line, shader.column},
                                                     shader.pixel ? ShaderStage::kPixel : ShaderStage::kVertex, tokens);
    if (!assembled.Ok()) {
      *error = assembled.error;
      *out = EffectGlsl();
      return false;
    }
    ShaderGlsl glsl;
    const ShaderGlslResult translated = TranslateShaderToGlsl(tokens.data(), tokens.size(), glsl);
    if (!translated.Ok()) {
      *error = std::to_string(shader.line) + ":" + std::to_string(shader.column) + ": " + translated.error;
      *out = EffectGlsl();
      return false;
    }
    out->shaders.push_back({shader.name, shader.pixel, shader.line, std::move(glsl.source)});
  }
  return true;
}

}  // namespace platform::gfx
