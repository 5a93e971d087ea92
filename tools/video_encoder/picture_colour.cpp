// Pictures for the encoder: filled ones and ones converted from RGB.
#include <cmath>

#include "video_encoder/video_encoder.h"

namespace {

// Builds 4:2:0 pictures for the encoder. VideoPictureFromRgb lets MakeVideoPicture size the
// planes, writes luma per pixel, and gathers chroma in per-cell sums that become means in a second
// pass. ToByte clamps before it rounds, so each result fits a byte.
u8 ToByte(double value) { return u8(std::lround(value < 0 ? 0 : value > 255 ? 255 : value)); }

}  // namespace

VideoPicture MakeVideoPicture(u32 width, u32 height, u8 y, u8 cb, u8 cr) {
  VideoPicture picture;
  picture.width = width;
  picture.height = height;
  const std::size_t chroma = std::size_t((width + 1) / 2) * ((height + 1) / 2);
  picture.y.assign(std::size_t(width) * height, y);
  picture.cb.assign(chroma, cb);
  picture.cr.assign(chroma, cr);
  return picture;
}

VideoPicture VideoPictureFromRgb(const u8* rgb, u32 width, u32 height) {
  VideoPicture picture = MakeVideoPicture(width, height, 16, 128, 128);
  const u32 chromaWidth = (width + 1) / 2;
  std::vector<double> cbSum(picture.cb.size(), 0.0);
  std::vector<double> crSum(picture.cr.size(), 0.0);
  std::vector<int> count(picture.cb.size(), 0);
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) {
      const u8* p = rgb + (std::size_t(y) * width + x) * 3;
      const double r = p[0];
      const double g = p[1];
      const double b = p[2];
      // White gives 16 + 219 = 235 and black 16.
      picture.y[std::size_t(y) * width + x] = ToByte(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255);
      const std::size_t c = std::size_t(y / 2) * chromaWidth + x / 2;
      cbSum[c] += 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255;
      crSum[c] += 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255;
      ++count[c];
    }
  // Chroma is rounded once, after averaging. At an odd edge a cell holds 2 samples or 1, never 0,
  // because the chroma size is rounded up from the same width and height.
  for (std::size_t c = 0; c < count.size(); ++c) {
    picture.cb[c] = ToByte(cbSum[c] / count[c]);
    picture.cr[c] = ToByte(crSum[c] / count[c]);
  }
  return picture;
}
