// Fuzz target for wave files: any bytes are read as a RIFF WAVE; a header that is accepted
// must describe samples inside the bytes it came from.
#include <cstddef>
#include <cstdint>

#include "audio/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WaveHeader header;
  if (ReadWaveHeader(data, size, header) != WaveReadResult::kOk) return 0;
  if (header.dataOffset > size || header.dataBytes > size - header.dataOffset) __builtin_trap();
  volatile u8 sink = 0;
  for (u64 i = 0; i < header.dataBytes; i += 97) sink = sink ^ data[header.dataOffset + i];
  return 0;
}
