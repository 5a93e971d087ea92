// effect_dump: prints what effect files (".sha") hold and the GLSL their shaders become, or why
// a file is refused.
//   effect_dump [--summary] FILE...
// --summary prints one line per file. Exit status 0 when every file translates.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/gfx_effect_glsl.h"

namespace {

using namespace platform::gfx;

// PrintEffect uses a parameter type's numeric value as the index here, so the names have to keep
// the order of that enumeration, and a type added there needs its name added at the same place.
const char* kTypeNames[] = {"dword", "float", "vector", "matrix", "texture"};

void PrintEffect(const EffectGlsl& effect) {
  const EffectSource& source = effect.source;
  for (const EffectParameter& parameter : source.parameters) {
    std::printf("parameter %s %s\n", kTypeNames[static_cast<int>(parameter.type)], parameter.name.c_str());
  }
  for (const EffectTechnique& technique : source.techniques) {
    std::printf("technique %s: %zu pass%s\n", technique.name.c_str(), technique.passes.size(),
                technique.passes.size() == 1 ? "" : "es");
    for (const EffectPass& pass : technique.passes) {
      std::printf("  pass %s: %zu state%s\n", pass.name.c_str(), pass.states.size(), pass.states.size() == 1 ? "" : "s");
    }
  }
  for (const EffectShaderGlsl& shader : effect.shaders) {
    // The GLSL comes as a string_view, which carries a length and need not end in a zero byte. The
    // print below therefore gives the length through %.*s, which takes it as an int.
    const std::string_view glsl = effect.GlslOf(shader);
    std::printf("%s shader %s (line %u):\n%.*s\n", shader.pixel ? "pixel" : "vertex",
                shader.name.empty() ? "(in a pass)" : shader.name.c_str(), shader.line, static_cast<int>(glsl.size()),
                glsl.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool summary = false;
  int files = 0, refused = 0;
  for (int i = 1; i < argc; ++i) {
    // The switch takes effect from its place in the argument list: with "a.sha --summary b.sha"
    // the first file is printed in full and the second as one line.
    if (std::strcmp(argv[i], "--summary") == 0) {
      summary = true;
      continue;
    }
    ++files;
    std::ifstream file(argv[i], std::ios::binary);
    if (!file) {
      std::printf("%s: cannot be read\n", argv[i]);
      ++refused;
      continue;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EffectGlsl effect;
    std::string error;
    if (!TranslateEffectText(text, &effect, &error)) {
      std::printf("%s: refused: %s\n", argv[i], error.c_str());
      // A refused file is counted and the loop goes on, so one run reports on every file named and
      // the exit status tells afterwards whether one of them failed.
      ++refused;
      continue;
    }
    std::printf("%s: translates: %zu technique%s, %zu shader%s\n", argv[i], effect.source.techniques.size(),
                effect.source.techniques.size() == 1 ? "" : "s", effect.shaders.size(),
                effect.shaders.size() == 1 ? "" : "s");
    if (!summary) PrintEffect(effect);
  }
  // Only arguments other than --summary count as files, so --summary alone also ends here, with
  // status 2 to keep wrong usage apart from a refused file's 1.
  if (files == 0) {
    std::fprintf(stderr, "usage: effect_dump [--summary] FILE...\n");
    return 2;
  }
  return refused == 0 ? 0 : 1;
}
