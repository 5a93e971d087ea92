// Fuzz target for effect text: any text must parse, assemble and translate to GLSL or be
// refused with "line:column: reason", without touching memory outside what it owns.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gfx_effect_glsl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  platform::gfx::EffectGlsl effect;
  std::string error;
  const bool ok = platform::gfx::TranslateEffectText(
      std::string_view(reinterpret_cast<const char*>(data), size), &effect, &error);
  if (ok != error.empty()) __builtin_trap();
  if (ok && effect.shaders.size() != effect.source.shaders.size()) __builtin_trap();
  if (!ok && (error.find(':') == std::string::npos || !effect.source.techniques.empty())) __builtin_trap();
  return 0;
}
