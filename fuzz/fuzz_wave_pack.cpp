// Fuzz target for wave pack files: any bytes are read as a ".wpk"; a pack that is accepted
// holds exactly the entries its two group counts give.
#include <cstddef>
#include <cstdint>

#include "audio/wave_pack_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WavePackFile pack;
  if (ReadWavePackFile(data, size, pack) != WavePackReadResult::kOk) return 0;
  if (pack.entries.size() != u64(pack.groupCounts[0]) + pack.groupCounts[1]) __builtin_trap();
  if (pack.version > 1) __builtin_trap();
  for (const WavePackEntryFields& entry : pack.entries)
    if (entry.name.size() >= size) __builtin_trap();
  return 0;
}
