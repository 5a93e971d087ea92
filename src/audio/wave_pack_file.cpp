// Wave pack files are read field by field, little-endian, every offset checked in 64 bits.
#include "audio/wave_pack_file.h"

#include <cstring>

#include "audio/file_bytes.h"

namespace {


// The fixed part of an entry before its name: three u32, two bytes and a u32 make 18; version 1
// adds two more u32 and makes 26.
constexpr u32 kEntryFieldsV0 = 18;
constexpr u32 kEntryFieldsV1 = 26;

}  // namespace

const char* DescribeWavePackResult(WavePackReadResult result) {
  switch (result) {
    case WavePackReadResult::kOk: return "ok";
    case WavePackReadResult::kShort: return "the file ends inside the pack";
    case WavePackReadResult::kBadMagic: return "not a wave pack";
    case WavePackReadResult::kBadVersion: return "unknown wave pack version";
    case WavePackReadResult::kTooManyEntries: return "more entries than the entry block can hold";
    case WavePackReadResult::kEntryPastBlock: return "an entry runs past the end of the entry block";
  }
  return "unknown";
}

WavePackReadResult ReadWavePackFile(const u8* bytes, u64 size, WavePackFile& pack) {
  if (size < kWavePackHeaderBytes) return WavePackReadResult::kShort;
  if (FileU32At(bytes) != kWavePackMagic) return WavePackReadResult::kBadMagic;
  pack.version = FileU32At(bytes + 4);
  if (pack.version > 1) return WavePackReadResult::kBadVersion;
  pack.groupCounts[0] = FileU32At(bytes + 8);
  pack.groupCounts[1] = FileU32At(bytes + 12);
  const u64 blockBytes = FileU32At(bytes + 16);
  // Summed in 64 bits, since two 32-bit counts together can exceed 32 bits.
  const u64 total = u64(pack.groupCounts[0]) + pack.groupCounts[1];
  // Dividing by the shortest entry bounds the count before memory is reserved for it: a block of
  // 100 bytes admits at most 100 / 19 = 5 entries.
  if (total > blockBytes / kWavePackMinEntryBytes) return WavePackReadResult::kTooManyEntries;
  if (blockBytes > size - kWavePackHeaderBytes) return WavePackReadResult::kShort;
  const u8* block = bytes + kWavePackHeaderBytes;
  const u64 fieldBytes = pack.version == 0 ? kEntryFieldsV0 : kEntryFieldsV1;
  pack.entries.clear();
  pack.entries.reserve(size_t(total));
  u64 at = 0;
  for (u64 k = 0; k < total; ++k) {
    // The extra byte is for the name's terminator, so the search below has at least one byte to
    // look at. at never passes blockBytes, which keeps the subtraction from wrapping.
    if (blockBytes - at < fieldBytes + 1) return WavePackReadResult::kEntryPastBlock;
    const u8* p = block + at;
    WavePackEntryFields entry;
    entry.percentage = FileU32At(p);
    entry.minDistance = FileU32At(p + 4);
    entry.maxDistance = FileU32At(p + 8);
    entry.priority = p[12];
    entry.spare = p[13];
    entry.flags = FileU32At(p + 14);
    if (pack.version == 1) {
      entry.loadFlags = FileU32At(p + 18);
      entry.reserved = FileU32At(p + 22);
    }
    const u8* name = p + fieldBytes;
    const u64 room = blockBytes - at - fieldBytes;
    const void* end = std::memchr(name, 0, size_t(room));
    if (!end) return WavePackReadResult::kEntryPastBlock;
    const u64 nameBytes = u64(static_cast<const u8*>(end) - name);
    entry.name.assign(reinterpret_cast<const char*>(name), size_t(nameBytes));
    pack.entries.push_back(std::move(entry));
    // A version 0 entry named "AB" takes 18 + 2 + 1 = 21 bytes and the next begins right behind
    // it, without alignment, which is why the fields are read by byte offset.
    at += fieldBytes + nameBytes + 1;
  }
  return WavePackReadResult::kOk;
}
