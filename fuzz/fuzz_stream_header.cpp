// Fuzz target for the stream header reader (through inflate first, then plainly) and the
// GUID text parser.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/stream_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  StreamHeaderInfo info;
  if (ReadMemoryStreamHeader(data, u32(size), &info) && info.present &&
      info.headerLength > size) {
    __builtin_trap();
  }
  const std::string text(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
  u8 guid[16];
  if (ParseGuid(guid, text.c_str())) {
    char formatted[kGuidTextLength + 1];
    FormatGuid(formatted, guid);
    u8 again[16];
    if (!ParseGuid(again, formatted) || std::memcmp(guid, again, 16) != 0) __builtin_trap();
  }
  return 0;
}
