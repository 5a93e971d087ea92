// Fuzz target for ".kvq" videos: any bytes as a video, decoded and passed over picture by
// picture, each picture converted by every format code into a tile and its strip edges.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "video/mpeg_video_decoder.h"
#include "core/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  u8* buffer = new u8[size + 1];
  if (size) std::memcpy(buffer, data, size);
  u32 length = u32(size);
  CMpegVideoDecoder decoder;
  // The decoder owns the stream; the buffer outlives both.
  if (decoder.Open(new CMemoryStream(&buffer, &length, kModeRead)) == 1 &&
      u64(decoder.width) * decoder.height <= (1u << 20)) {
    std::vector<u32> tile(256 * 256);
    for (int i = 0; i < 32; ++i) {
      const i32 got = i % 4 == 3 ? decoder.ReadPictureHeader() : decoder.DecodePicture();
      if (got == 0) break;
      for (u32 code = 0; code <= 6; ++code) {
        decoder.ConvertYuvToRgb(code, tile.data(), 0, 0, 256, 1, 256);
        decoder.ConvertYuvToRgb(code, tile.data() + 256, 252, 0, 256, 255, 256);
        decoder.ConvertYuvToRgb(code, tile.data(), 504, 2, i32(decoder.width) - 504, 254, 256);
      }
    }
  }
  decoder.Close();
  delete[] buffer;
  return 0;
}
