// Wave files are read from a memory image, little-endian, every offset in 64 bits.
#include "audio/wave_file.h"

#include <cstring>

#include "audio/file_bytes.h"

namespace {

// The RIFF header is "RIFF", a 32-bit size that the reader does not check, and "WAVE".
constexpr u64 kRiffHeaderBytes = 12;
constexpr u64 kChunkHeaderBytes = 8;
constexpr u32 kFormatBytes = 16;

bool IdAt(const u8* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

}  // namespace

const char* DescribeWaveResult(WaveReadResult result) {
  switch (result) {
    case WaveReadResult::kOk: return "ok";
    case WaveReadResult::kShort: return "the file ends inside its header";
    case WaveReadResult::kNotRiff: return "no RIFF header";
    case WaveReadResult::kNotWave: return "not a WAVE file";
    case WaveReadResult::kFormatNotFirst: return "the first chunk is not \"fmt \"";
    case WaveReadResult::kFormatSize: return "the format chunk is not 16 bytes";
    case WaveReadResult::kNotPcm: return "the samples are not integer PCM";
    case WaveReadResult::kNoData: return "no \"data\" chunk";
    case WaveReadResult::kDataPastEnd: return "the data chunk runs past the end of the file";
  }
  return "unknown";
}

// Walks the image with at, which never passes size, so size - at cannot wrap below zero. The
// smallest accepted file has 12 + 8 + 16 + 8 = 44 bytes: the data chunk's header sits at 36 and
// dataOffset becomes 44, with no samples. The format fields are stored as soon as they are read,
// so header may be partly filled when the result is not kOk.
WaveReadResult ReadWaveHeader(const u8* bytes, u64 size, WaveHeader& header) {
  if (size < kRiffHeaderBytes) return WaveReadResult::kShort;
  if (!IdAt(bytes, "RIFF")) return WaveReadResult::kNotRiff;
  if (!IdAt(bytes + 8, "WAVE")) return WaveReadResult::kNotWave;
  u64 at = kRiffHeaderBytes;
  if (size - at < kChunkHeaderBytes) return WaveReadResult::kShort;
  if (!IdAt(bytes + at, "fmt ")) return WaveReadResult::kFormatNotFirst;
  if (FileU32At(bytes + at + 4) != kFormatBytes) return WaveReadResult::kFormatSize;
  at += kChunkHeaderBytes;
  if (size - at < kFormatBytes) return WaveReadResult::kShort;
  if (FileU16At(bytes + at) != 1) return WaveReadResult::kNotPcm;
  header.channels = FileU16At(bytes + at + 2);
  header.sampleRate = FileU32At(bytes + at + 4);
  header.bitsPerSample = FileU16At(bytes + at + 14);
  at += kFormatBytes;
  while (size - at >= kChunkHeaderBytes) {
    const u64 chunkBytes = FileU32At(bytes + at + 4);
    if (IdAt(bytes + at, "data")) {
      at += kChunkHeaderBytes;
      // The stated size is compared with what is left after the chunk header, so dataOffset +
      // dataBytes stays within size.
      if (chunkBytes > size - at) return WaveReadResult::kDataPastEnd;
      header.dataOffset = at;
      header.dataBytes = chunkBytes;
      return WaveReadResult::kOk;
    }
    at += kChunkHeaderBytes;
    // A chunk that claims more than the rest ends the search; adding its size unchecked would move
    // at past size and make the loop condition wrap.
    if (chunkBytes > size - at) return WaveReadResult::kNoData;
    at += chunkBytes;
  }
  return WaveReadResult::kNoData;
}
