// Fuzz target for sound packs: the records of any parameter file give their packs, each slot
// naming a wave pack (no pack file is here, so a slot stays empty), and the cache empties again.
#include <cstddef>
#include <cstdint>

#include "audio/sound_pack.h"
#include "parameter_bytes_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  fuzz_support::CParameterBytesSource source;
  source.Load(data, size);
  for (i32 id = 0; id < 4096; ++id) {
    if (!GetRecordEntry(id)) continue;
    CSoundPack* pack = CSoundPack::Get(id);
    CSoundPack* again = CSoundPack::Get(id);
    if (pack != again || pack->GetRecordId() != id) __builtin_trap();
    for (i32 k = 0; k < pack->GetSlotCount(); ++k) pack->GetSlot(k);
    again->Release();
    pack->Release();
  }
  if (SoundPackCacheSize() != 0) __builtin_trap();
  source.Unload();
  return 0;
}
