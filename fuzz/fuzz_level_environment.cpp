// Fuzz target for a terrain set's environment file: any bytes as "Terrains\Fuzz.col" are read
// as the level environment (settings lines and keyed lists), then read again as a reload does,
// and the lists are evaluated across the day.
#include <cstddef>
#include <cstdint>

#include "fuzz_installation.h"
#include "gamedata/terrain_set.h"
#include "render_world/day_cycle.h"
#include "render_world/level_environment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  fuzz_support::ReadAsGameFile("Terrains\\Fuzz.col", data, size, [] {
    if (ReadLevelEnvironment("Terrains\\Fuzz.tex") != 1) __builtin_trap();
    terrainSet.environmentPath.Assign("Terrains\\Fuzz.tex");
    if (ReloadLevelEnvironment() != 1) __builtin_trap();
    for (u32 tick : {0u, 3000u, 20000u, 60000u, 0xFFFFFFFFu}) UpdateEnvironmentAt(tick, tick / 7);
  });
  terrainSet.environmentPath.Assign("");
  ResetLevelEnvironment();
  return 0;
}
