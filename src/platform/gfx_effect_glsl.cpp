// Effect text to shader code: parse, assemble each shader at its origin, translate.
#include "platform/gfx_effect_glsl.h"

#include "platform/shader_asm.h"
#include "platform/shader_glsl.h"

namespace platform::gfx {

// Turns effect text into token streams and, on request, into GLSL. CompileEffectText parses, then
// assembles and translates each shader in source order, stopping at the first failure with the
// shader list and GLSL emptied. TranslateEffectText builds on it and pairs each shader's name and
// kind with its range in the one shared GLSL text.
bool CompileEffectText(std::string_view text, EffectSource* source, std::vector<EffectShaderCode>* shaders,
                       std::string* glsl, std::string* error) {
  shaders->clear();
  if (glsl != nullptr) glsl->clear();
  if (!ParseEffectText(text, source, error)) return false;
  shaders->resize(source->shaders.size());
  // A little more than the generated effects' GLSL takes for their text (5.1 times); the one
  // text grows past it when it must.
  if (glsl != nullptr) glsl->reserve(text.size() * 6);
  // Receives the translation when the caller wants no GLSL; translating still finds shaders that
  // must be refused.
  ShaderGlsl dropped;
  for (size_t i = 0; i < source->shaders.size(); ++i) {
    const EffectShaderSource& shader = source->shaders[i];
    EffectShaderCode& code = (*shaders)[i];
    const ShaderAsmResult assembled = AssembleShader(shader.assembly, {shader.line, shader.column},
                                                     shader.pixel ? ShaderStage::kPixel : ShaderStage::kVertex,
                                                     code.function);
    // Where this shader's GLSL starts: if the first shader appends 100 bytes, the second begins at
    // 100.
    const size_t glslBegin = glsl != nullptr ? glsl->size() : 0;
    ShaderGlslResult result;
    if (assembled.Ok() && glsl != nullptr) result = AppendShaderGlsl(code.function.data(), code.function.size(), *glsl);
    if (assembled.Ok() && glsl == nullptr) result = TranslateShaderToGlsl(code.function.data(), code.function.size(), dropped);
    if (!assembled.Ok() || !result.Ok()) {
      *error = !assembled.Ok() ? assembled.error
                               : std::to_string(shader.line) + ":" + std::to_string(shader.column) + ": " + result.error;
      shaders->clear();
      if (glsl != nullptr) glsl->clear();
      return false;
    }
    code.glslBegin = static_cast<u32>(glslBegin);
    code.glslSize = glsl != nullptr ? static_cast<u32>(glsl->size() - glslBegin) : 0;
  }
  return true;
}

bool TranslateEffectText(std::string_view text, EffectGlsl* out, std::string* error) {
  std::vector<EffectShaderCode> code;
  out->shaders.clear();
  // On failure the whole result is reset, so no half-parsed source remains in it.
  if (!CompileEffectText(text, &out->source, &code, &out->glsl, error)) {
    *out = EffectGlsl();
    return false;
  }
  out->shaders.reserve(code.size());
  for (size_t i = 0; i < code.size(); ++i) {
    const EffectShaderSource& shader = out->source.shaders[i];
    out->shaders.push_back({shader.name, shader.pixel, shader.line, code[i].glslBegin, code[i].glslSize});
  }
  return true;
}

}  // namespace platform::gfx
