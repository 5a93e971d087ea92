// Shader token streams as GLSL (interface in shader_glsl.h).
#include "platform/shader_glsl.h"

namespace platform::gfx {

ShaderGlslResult TranslateShaderToGlsl(const u32*, size_t, ShaderGlsl& out) {
  out = {};
  return {ShaderGlslStatus::kUnsupported, "word 0: the translator is not built yet"};
}

}  // namespace platform::gfx
