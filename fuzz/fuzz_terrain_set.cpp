// Fuzz target for terrain-set files: any bytes as "Terrains\Fuzz.dat" are loaded as the
// current terrain set by the GUID their own stream header gives (its tag chooses the form),
// tile transitions and surface masks included; the set is cleared again.
#include <cstddef>
#include <cstdint>

#include "core/file_system.h"
#include "fuzz_installation.h"
#include "gamedata/terrain_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  fuzz_support::ReadAsGameFile("Terrains\\Fuzz.dat", data, size, [] {
    CFileEntry entry;
    if (!FileSystem().Lookup("Terrains\\Fuzz.dat", &entry) || !entry.hasGuid) return;
    ClearTerrainSetId();
    const i32 loaded = LoadTerrainSet(entry.guid);
    if (loaded != 0 && loaded != 1) __builtin_trap();
    if (loaded == 1 && !(terrainSet.id == entry.guid)) __builtin_trap();
  });
  ClearTerrainSetId();
  return 0;
}
