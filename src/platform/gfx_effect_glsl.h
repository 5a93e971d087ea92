// An effect text as the token streams and GLSL its shaders become, without a device: what the
// effect object is made from, the effect dump tool prints, the fuzzing target drives and the
// benchmark times.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx_effect_text.h"

namespace platform::gfx {

struct EffectShaderGlsl {
  std::string name;  // empty for a pass's own shader
  bool pixel = false;
  u32 line = 0;      // where its assembly starts
  u32 glslBegin = 0;  // its GLSL in EffectGlsl::glsl
  u32 glslSize = 0;
};

// Every shader's GLSL stands in one text, one after another: one buffer for the whole effect.
struct EffectGlsl {
  EffectSource source;
  std::string glsl;
  std::vector<EffectShaderGlsl> shaders;  // in the order of source.shaders
  std::string_view GlslOf(const EffectShaderGlsl& shader) const {
    return std::string_view(glsl).substr(shader.glslBegin, shader.glslSize);
  }
};

struct EffectShaderCode {
  std::vector<u32> function;  // the assembled token stream
  u32 glslBegin = 0;          // where its GLSL stands in the text asked for
  u32 glslSize = 0;
};

// Parses the text, assembles every shader at its origin and translates it, so a shader the
// translator refuses fails the file as an assembly fault does. False with "line:column: reason";
// shaders then holds nothing. The GLSL of every shader goes into glsl, one after another; with
// glsl null it is made and dropped.
bool CompileEffectText(std::string_view text, EffectSource* source, std::vector<EffectShaderCode>* shaders,
                       std::string* glsl, std::string* error);

// False with "line:column: reason" (or the translator's reason) when the text is refused;
// out is then left empty.
bool TranslateEffectText(std::string_view text, EffectGlsl* out, std::string* error);

}  // namespace platform::gfx
