// The bitmap file's fields in their table's order.
#include "data_writers/bitmap_file_writer.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

// Both overloads build a whole bitmap file in memory: the fixed 54 bytes of headers, then the
// pixel rows, with the sizes worked out beforehand so that the header can state them. This one
// writes 24-bit rows bottom-up and indexes pixels directly, so the vector must hold width x height
// entries. The other follows a layout's depth, palette and row order, and puts zeros where the
// layout supplies too few pixels.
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
      // Red sits in the low byte of the pixel, so taking the high byte first gives the file's
      // blue, green, red order.
      out.push_back(u8(pixel >> 16));
      out.push_back(u8(pixel >> 8));
      out.push_back(u8(pixel));
    }
    // A width of 5 has 15 bytes of colour in a 16-byte row, so one zero is added.
    for (u32 pad = u32(width) * 3; pad < rowSize; ++pad) out.push_back(0);
  }
  return out;
}

std::vector<u8> BuildBitmapFile(const BitmapLayout& layout) {
  const u32 width = u32(layout.width > 0 ? layout.width : 0);
  // Widened before negating, because the lowest i32 has no positive counterpart in 32 bits.
  const u32 rows = u32(layout.height < 0 ? -i64(layout.height) : layout.height);
  // Rounds the row's bits up to whole 32-bit words: 5 pixels of 8 bits are 40 bits, giving 8
  // bytes.
  const u32 rowSize = (width * layout.bits + 31) / 32 * 4;
  const u32 paletteBytes = u32(layout.palette.size()) * 4;
  const u32 offset = 54 + paletteBytes;
  std::vector<u8> out;
  PutU16(out, 0x4D42);
  PutU32(out, offset + rowSize * rows);
  PutU16(out, 0);
  PutU16(out, 0);
  PutU32(out, offset);
  PutU32(out, 40);
  // The signed size goes out as given, so a negative width or height reaches the header unchanged
  // although the row arithmetic uses 0 or the magnitude.
  PutU32(out, u32(layout.width));
  PutU32(out, u32(layout.height));
  PutU16(out, 1);
  PutU16(out, layout.bits);
  PutU32(out, layout.compression);
  PutU32(out, 0);
  PutU32(out, 100);
  PutU32(out, 100);
  PutU32(out, u32(layout.palette.size()));
  PutU32(out, 0);
  for (u32 colour : layout.palette) PutU32(out, colour & 0xFFFFFF);
  for (u32 i = 0; i < rows && rowSize > 0; ++i) {
    const u32 row = layout.height < 0 ? i : rows - 1 - i;
    const size_t start = out.size();
    for (u32 x = 0; x < width; ++x) {
      const size_t at = size_t(row) * width + x;
      if (layout.bits == 8) {
        out.push_back(at < layout.indices.size() ? layout.indices[at] : 0);
        continue;
      }
      const u32 pixel = at < layout.pixels.size() ? layout.pixels[at] : 0;
      out.push_back(u8(pixel));
      out.push_back(u8(pixel >> 8));
      out.push_back(u8(pixel >> 16));
      if (layout.bits == 32) out.push_back(0x7F);
    }
    // Pads a short row with zeros and cuts one that ran over, as at depths below 24 other than 8,
    // where three bytes a pixel were pushed. Each row thus matches the file size in the header.
    out.resize(start + rowSize, 0);
  }
  return out;
}

}  // namespace testing_support
