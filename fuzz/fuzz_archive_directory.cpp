// Fuzz target for the archive directory reader. The first input byte chooses plain or
// deflated reading; the rest is read once as a directory region and once as the tail of an
// archive whose last u32 locates the directory.
#include <cstddef>
#include <cstdint>

#include "core/archive_directory.h"
#include "core/memory_stream.h"
#include "core/stream.h"

namespace {

constexpr size_t kMaxInput = 1 << 20;

void ParseRegion(const u8* bytes, u32 size, bool compressed, u32 dataEnd) {
  u8* data = const_cast<u8*>(bytes);  // read streams never write through it
  u32 length = size;
  CMemoryStream stream(&data, &length, compressed ? (kModeRead | kModeDeflate6) : kModeRead);
  CArchiveDirectory directory;
  if (ReadArchiveDirectory(stream, dataEnd, directory)) {
    for (const CArchiveEntry& entry : directory.entries) {
      if (!(entry.flags & 0x40) && (entry.offset > dataEnd || entry.size > dataEnd - entry.offset))
        __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const bool compressed = (data[0] & 1) != 0;
  const u8* archive = data + 1;
  const u32 archiveSize = u32(size - 1);
  ParseRegion(archive, archiveSize, compressed, archiveSize);
  if (archiveSize < 4) return 0;
  const u32 length = u32(archive[archiveSize - 4]) | u32(archive[archiveSize - 3]) << 8 |
                     u32(archive[archiveSize - 2]) << 16 | u32(archive[archiveSize - 1]) << 24;
  u32 start = 0;
  if (LocateArchiveDirectory(archiveSize, 0, length, &start))
    ParseRegion(archive + start, length, compressed, start);
  return 0;
}
