// Fuzz target for parameter files: any bytes, loaded as the one file of a parameter set with
// its records resolved, load or are refused, and every record they made can be looked up.
#include <cstddef>
#include <cstdint>

#include "parameter_bytes_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  fuzz_support::CParameterBytesSource source;
  source.Load(data, size);
  for (i32 id = 0; id < 4096; ++id) {
    const CRecordEntry* entry = GetRecordEntry(id);
    if (!entry) continue;
    for (i32 k = 0; k < entry->GetFieldCount(); ++k) entry->GetString(k);
    if (entry->GetName()) GetRecordIdByName(entry->GetName());
  }
  source.Unload();
  return 0;
}
