// The bitmap file's fields in their table's order.
#include "support/bitmap_file_writer.h"

#include "support/le_bytes.h"

namespace testing_support {

std::vector<u8> BuildBitmapFile(i32 width, i32 height, const std::vector<u32>& pixels) {
  const u32 rowSize = (u32(width) * 3 + 3) / 4 * 4;
  std::vector<u8> out;
  PutU16(out, 0x4D42);                                 // "BM"
  PutU32(out, 54 + rowSize * u32(height));             // file size
  PutU16(out, 0);                                      // reserved
  PutU16(out, 0);                                      // reserved
  PutU32(out, 54);                                     // offset of the pixel data
  PutU32(out, 40);                                     // info header size
  PutU32(out, u32(width));                             // width
  PutU32(out, u32(height));                            // height, rows bottom-up
  PutU16(out, 1);                                      // planes
  PutU16(out, 24);                                     // bits per pixel
  PutU32(out, 0);                                      // compression
  PutU32(out, 0);                                      // image size
  PutU32(out, 100);                                    // horizontal pixels per metre
  PutU32(out, 100);                                    // vertical pixels per metre
  PutU32(out, 0);                                      // colours used
  PutU32(out, 0);                                      // important colours
  for (i32 row = height - 1; row >= 0; --row) {
    for (i32 x = 0; x < width; ++x) {
      const u32 pixel = pixels[size_t(row) * size_t(width) + size_t(x)];
      out.push_back(u8(pixel >> 16));
      out.push_back(u8(pixel >> 8));
      out.push_back(u8(pixel));
    }
    for (u32 pad = u32(width) * 3; pad < rowSize; ++pad) out.push_back(0);
  }
  return out;
}

}  // namespace testing_support
