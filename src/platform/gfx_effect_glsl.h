// An effect text as the GLSL its shaders become, without a device: what the effect dump tool
// prints, the fuzzing target drives and the benchmark times.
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
  std::string glsl;
};

struct EffectGlsl {
  EffectSource source;
  std::vector<EffectShaderGlsl> shaders;  // in the order of source.shaders
};

// False with "line:column: reason" (or the translator's reason) when the text is refused;
// out is then left empty.
bool TranslateEffectText(std::string_view text, EffectGlsl* out, std::string* error);

}  // namespace platform::gfx
