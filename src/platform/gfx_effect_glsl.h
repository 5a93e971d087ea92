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
  std::string glsl;
};

struct EffectGlsl {
  EffectSource source;
  std::vector<EffectShaderGlsl> shaders;  // in the order of source.shaders
};

struct EffectShaderCode {
  std::vector<u32> function;  // the assembled token stream
  std::string glsl;           // empty unless asked for
};

// Parses the text, assembles every shader at its origin and translates it, so a shader the
// translator refuses fails the file as an assembly fault does. False with "line:column: reason";
// shaders then holds nothing. With keepGlsl false the GLSL is made and dropped.
bool CompileEffectText(std::string_view text, EffectSource* source, std::vector<EffectShaderCode>* shaders,
                       bool keepGlsl, std::string* error);

// False with "line:column: reason" (or the translator's reason) when the text is refused;
// out is then left empty.
bool TranslateEffectText(std::string_view text, EffectGlsl* out, std::string* error);

}  // namespace platform::gfx
