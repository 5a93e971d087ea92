// Effect text to shader code: parse, assemble each shader at its origin, translate.
#include "platform/gfx_effect_glsl.h"

#include "platform/shader_asm.h"
#include "platform/shader_glsl.h"

namespace platform::gfx {

bool CompileEffectText(std::string_view text, EffectSource* source, std::vector<EffectShaderCode>* shaders,
                       bool keepGlsl, std::string* error) {
  shaders->clear();
  if (!ParseEffectText(text, source, error)) return false;
  shaders->resize(source->shaders.size());
  ShaderGlsl glsl;
  for (size_t i = 0; i < source->shaders.size(); ++i) {
    const EffectShaderSource& shader = source->shaders[i];
    EffectShaderCode& code = (*shaders)[i];
    const ShaderAsmResult assembled = AssembleShader(shader.assembly, {shader.line, shader.column},
                                                     shader.pixel ? ShaderStage::kPixel : ShaderStage::kVertex,
                                                     code.function);
    const ShaderGlslResult translated = assembled.Ok()
                                            ? TranslateShaderToGlsl(code.function.data(), code.function.size(), glsl)
                                            : ShaderGlslResult();
    if (!assembled.Ok() || !translated.Ok()) {
      *error = !assembled.Ok() ? assembled.error
                               : std::to_string(shader.line) + ":" + std::to_string(shader.column) + ": " + translated.error;
      shaders->clear();
      return false;
    }
    if (keepGlsl) code.glsl = std::move(glsl.source);
  }
  return true;
}

bool TranslateEffectText(std::string_view text, EffectGlsl* out, std::string* error) {
  std::vector<EffectShaderCode> code;
  out->shaders.clear();
  if (!CompileEffectText(text, &out->source, &code, true, error)) {
    *out = EffectGlsl();
    return false;
  }
  out->shaders.reserve(code.size());
  for (size_t i = 0; i < code.size(); ++i) {
    const EffectShaderSource& shader = out->source.shaders[i];
    out->shaders.push_back({shader.name, shader.pixel, shader.line, std::move(code[i].glsl)});
  }
  return true;
}

}  // namespace platform::gfx
