// JPEG-coded texture images, decoded through the JPEG library bound by name.
#include <vector>

#include "core/runtime_libraries.h"
#include "platform/jpeg_module.h"
#include "render/texture_file.h"

namespace {

using platform::JpegProperties;

struct JpegCalls {
  platform::JpegCall init = nullptr;
  platform::JpegReadCall read = nullptr;
  platform::JpegCall free = nullptr;
};

// Fails unless the library is loaded and all three entry points were found, so the decoder can
// call them without further checks.
bool BoundJpegCalls(JpegCalls& calls) {
  if (!IsJpegLibraryLoaded()) return false;
  calls.init = reinterpret_cast<platform::JpegCall>(jpegLibrary.ijlInit);
  calls.read = reinterpret_cast<platform::JpegReadCall>(jpegLibrary.ijlRead);
  calls.free = reinterpret_cast<platform::JpegCall>(jpegLibrary.ijlFree);
  return calls.init && calls.read && calls.free;
}

// Three channels are taken as YCbCr and one as grey; any other count, such as 4, gets the code
// that is also set on the output side, so both sides agree.
i32 SourceColour(i32 channels) {
  if (channels == 3) return platform::kJpegColourYcbcr;
  if (channels == 1) return platform::kJpegColourGrey;
  return platform::kJpegColourOther;
}

}  // namespace

// Works in two reads, first the header and then the picture. The image is written only after the
// last call has succeeded, so a false return leaves its pixels as they were.
bool DecodeTextureJpeg(CTextureImage& image, const u8* data, u32 length) {
  JpegCalls calls;
  if (!BoundJpegCalls(calls)) return false;
  JpegProperties properties;
  if (calls.init(&properties) != 0) {
    calls.free(&properties);
    return false;
  }
  properties.jpegBytes = data;
  properties.jpegSize = length;
  // The header must agree with the size the image already states, and the pixel limit is checked
  // in 64 bits, before the decode buffer is allocated from these numbers.
  if (calls.read(&properties, platform::kJpegReadParamsFromBuffer) != 0 ||
      u32(properties.jpegWidth) != image.width || u32(properties.jpegHeight) != image.height ||
      u64(image.width) * image.height > kMaxJpegTexturePixels) {
    calls.free(&properties);
    return false;
  }
  const std::size_t texels = std::size_t(image.width) * image.height;
  std::vector<u8> decoded(texels * 3);
  properties.dibBytes = decoded.data();
  properties.dibWidth = properties.jpegWidth;
  properties.dibHeight = properties.jpegHeight;
  properties.dibChannels = 3;
  properties.dibPadBytes = 0;
  properties.dibColour = platform::kJpegColourBgr;
  properties.jpegColour = SourceColour(properties.jpegChannels);
  if (properties.jpegColour == platform::kJpegColourOther)
    properties.dibColour = platform::kJpegColourOther;
  if (calls.read(&properties, platform::kJpegReadImageFromBuffer) != 0) {
    calls.free(&properties);
    return false;
  }
  // A failed release also counts as a failed decode, although the picture has been read by then.
  if (calls.free(&properties) != 0) return false;
  image.pixels.assign(std::size_t(image.pixelCount) * 4, 0);
  u32* pixels = image.Pixels32();
  for (std::size_t i = 0; i < texels; ++i) {
    // Decoded bytes come blue, green, red: 0x10, 0x20, 0x30 become 0xFF302010, with alpha always
    // full.
    pixels[i] = 0xFF000000u | u32(decoded[3 * i + 2]) << 16 | u32(decoded[3 * i + 1]) << 8 |
                u32(decoded[3 * i]);
  }
  return true;
}
