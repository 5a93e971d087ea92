// Feeds arbitrary bytes to the stream-header reader and to the stream readers (plain and
// through inflate, sequential and seekable), which must never overrun or crash.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory_stream.h"
#include "core/stream_header.h"

// Reads a header from the input, then runs up to 64 mixed reads and seeks on a memory stream over
// a copy of the same bytes, stopping once the stream is no longer good. The first byte picks mode
// and starting operation, yet stays part of the data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  StreamHeaderInfo info;
  ReadMemoryStreamHeader(data, u32(size), &info);

  std::vector<u8> copy(data, data + size);
  u8* pointer = copy.empty() ? nullptr : copy.data();
  u32 length = u32(size);
  const u32 selector = size > 0 ? data[0] : 0;
  const u32 modes[] = {kModeRead, kModeRead | kModeSeekable, kModeRead | kModeDeflate6,
                       kModeRead | kModeSeekable | kModeDeflate6};
  CMemoryStream stream(&pointer, &length, modes[selector & 3]);
  char line[64];
  char16_t wide[32];
  u32 value = 0;
  for (int i = 0; i < 64 && stream.IsGood(); ++i) {
    // With a first byte of 0x0D, modes[1] is used and the cycle starts at case 3, whose value then
    // steers the seek in case 4.
    switch (((selector >> 2) + u32(i)) & 7) {
      // The size runs from 1 to 63, within line's 64 bytes.
      case 0: stream.ReadLine(line, 1 + i % 63); break;
      case 1: stream.ReadLineWide(wide, 1 + i % 31); break;
      case 2: stream.ReadTextToken(line, 1 + i % 63, u32(i) & 15); break;
      case 3: stream.ReadU32(value); break;
      case 4: stream.Seek(i32(value % 4096), i32(value >> 30)); break;
      case 5: stream.RestartCompression(); break;
      case 6: stream.Seek(0, 0); break;
      default: stream.Read(line, value % 64); break;
    }
  }
  return 0;
}
