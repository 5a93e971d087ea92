// Fuzz target for interface light sets: any bytes as a ".ild" file are read into the light
// set tables and the screen lights.
#include <cstddef>
#include <cstdint>

#include "fuzz_installation.h"
#include "render_world/light_sets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  fuzz_support::ReadAsGameFile("Interface\\Fuzz.ild", data, size, [] {
    if (LoadEnvironmentLights("Interface\\Fuzz.ild") != 1) __builtin_trap();
  });
  return 0;
}
