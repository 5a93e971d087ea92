// Fuzz target for streamed tracks: any bytes as Layer II frames, opened and decoded block by
// block to the end, every block's samples read.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "audio/mpeg_audio_stream.h"
#include "audio/music_memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  CMpegAudioStream* stream =
      CMpegAudioStream::CreateFromStream(std::make_unique<CMusicMemoryStream>(data, u32(size)));
  if (stream->Load(1, 0) == 1) {
    u32 start = 0;
    u32 sum = 0;
    do {
      const u32 pairs = stream->GetSampleCount();
      if (pairs) sum += stream->GetSamples(pairs - 1)[0] + stream->GetSamples(0)[3];
      if (stream->GetSamples(pairs) != nullptr) __builtin_trap();
    } while (stream->NextBlock(start));
    (void)sum;
  }
  stream->Release();
  return 0;
}
