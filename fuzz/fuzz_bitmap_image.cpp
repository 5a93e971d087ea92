// Fuzz target for the bitmap reader: the input is the file. A refused file must leave no pixels
// behind; an accepted one holds exactly its sides' pixels, each opaque.
#include <cstddef>
#include <cstdint>

#include "platform/bitmap_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::gfx;
  BitmapImage image;
  const BitmapResult result = ReadBitmapImage(data, size, &image);
  if (result != BitmapResult::kOk) {
    if (image.width != 0 || !image.pixels.empty()) __builtin_trap();
    return 0;
  }
  if (image.width == 0 || image.height == 0 || image.width > kBitmapMaxSide || image.height > kBitmapMaxSide) __builtin_trap();
  if (image.pixels.size() != size_t(image.width) * image.height) __builtin_trap();
  for (u32 pixel : image.pixels) {
    if ((pixel >> 24) != 0xFF) __builtin_trap();
  }
  return 0;
}
