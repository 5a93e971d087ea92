// Fuzz target for language files: any bytes load or are refused, every key they hold
// translates, and the table empties again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory_stream.h"
#include "core/translation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  std::vector<u8> bytes(data, data + size);
  u8* buffer = bytes.data();
  u32 length = u32(size);
  {
    CMemoryStream stream(&buffer, &length, kModeRead);
    LoadLanguageFile(stream);
  }
  // Keys as short prefixes of the input, which the seeds make hit.
  for (size_t at = 0; at + 1 < size && at < 256; at += 17) {
    char key[32] = {};
    std::memcpy(key, data + at, size - at < 31 ? size - at : 31);
    CWideString text;
    GetTranslation(text, key);
    Translate(key);
  }
  ClearTranslationTable();
  return 0;
}
