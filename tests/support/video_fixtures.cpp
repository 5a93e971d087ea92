// Video fixtures of the tests.
#include "support/video_fixtures.h"

#include <cmath>
#include <cstring>

namespace testing_support {

// Supplies a read stream over a private copy of bytes, and an encoded clip of a computed scene. A
// picture depends only on its size and index, so equal settings and counts feed the encoder equal
// pictures.
COwnedBytesStream::COwnedBytesStream(const std::vector<u8>& bytes) : size(u32(bytes.size())) {
  data = new u8[bytes.size() + 1];
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  Open(&data, &size, kModeRead);
}

COwnedBytesStream::~COwnedBytesStream() {
  // The base destructor runs after this body, so the stream is closed while its buffer still
  // exists.
  Close();
  delete[] data;
}

VideoPicture MovingScenePicture(u32 width, u32 height, u32 index) {
  std::vector<u8> rgb(std::size_t(width) * height * 3);
  const double dx = 5.5 * index;
  const double dy = 2.5 * index;
  // Starts beyond the left edge: at width 320, index 16 gives 368 % 352 - 32 = -16, so only the
  // right half shows.
  const i32 squareX = i32((index * 23) % (width + 32)) - 32;
  const i32 squareY = i32(height / 3);
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) {
      const double u = x + dx;
      const double v = y + dy;
      // The waves keep r within 38 to 218, g within 48 to 208 and b within 40 to 160, so no
      // clamping is needed.
      double r = 128 + 90 * std::sin(u / 9.0) * std::cos(v / 13.0);
      double g = 128 + 80 * std::sin((u + v) / 17.0);
      double b = 100 + 60 * std::cos(u / 23.0 - v / 7.0);
      if (i32(x) >= squareX && i32(x) < squareX + 32 && i32(y) >= squareY && i32(y) < squareY + 24) {
        r = 250;
        g = 240;
        b = 40;
      }
      u8* p = &rgb[(std::size_t(y) * width + x) * 3];
      p[0] = u8(std::lround(r));
      p[1] = u8(std::lround(g));
      p[2] = u8(std::lround(b));
    }
  return VideoPictureFromRgb(rgb.data(), width, height);
}

EncodedVideo EncodeMovingScene(const VideoEncoderSettings& settings, u32 count) {
  CVideoEncoder encoder(settings);
  for (u32 i = 0; i < count; ++i) encoder.AddPicture(MovingScenePicture(settings.width, settings.height, i));
  return encoder.Finish();
}

}  // namespace testing_support
