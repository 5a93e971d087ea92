// 8-bit RGB images and the PNG files that hold them, written and read over zlib, for the
// viewers' pictures and the golden images of the graphics tests.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace testing_support {

struct RgbImage {
  u32 width = 0, height = 0;
  std::vector<u8> rgb;  // rows top first, three bytes a pixel
  u8* At(u32 x, u32 y) { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
  const u8* At(u32 x, u32 y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// The image of back-buffer pixels as the device reads them back (red in the low byte).
RgbImage ImageOfPixels(const std::vector<u32>& pixels, u32 width, u32 height);
// The part of an image inside the rectangle, clipped to the image.
RgbImage CropImage(const RgbImage& image, u32 left, u32 top, u32 width, u32 height);

std::vector<u8> EncodePng(const RgbImage& image);
// False for anything but an 8-bit RGB PNG without interlacing, or a damaged one.
bool DecodePng(const std::vector<u8>& bytes, RgbImage* image);
bool WritePngFile(const std::string& path, const RgbImage& image);
bool ReadPngFile(const std::string& path, RgbImage* image);

}  // namespace testing_support
