/*
 * Each writer appends 32-bit words and raw bytes to a vector in the order a texture file holds
 * them. WriteTexFile puts the file header and the announced counts first, then hands every image
 * body to PutBody, which lets a flag word decide which optional fields appear. The other functions
 * supply input for it: a small JPEG stream, a patterned image and a minimal file.
 */
#include "data_writers/tex_file_writer.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "data_writers/le_bytes.h"

namespace testing_support {
namespace {

constexpr u32 kMagic = 0x00584554;

void PutBody(std::vector<u8>& out, u32 flags, const TexImageParts& image) {
  PutU32(out, image.format);
  if (flags & 0x01000000) PutU32(out, image.width);
  if (flags & 0x02000000) PutU32(out, image.height);
  if (flags & 0x4) PutU32(out, image.levels);
  // Bits 16 to 20 announce the five values one by one: flags 0x00050000 write values[0] and
  // values[2] only.
  for (u32 k = 0; k < 5; ++k)
    if (flags & (0x10000u << k)) PutU32(out, image.values[k]);
  if (image.format == 0x20000888) PutU32(out, u32(image.data.size()));
  PutBytes(out, image.data);
}

}  // namespace

std::vector<u8> WriteTexFile(const TexFileParts& file) {
  std::vector<u8> out;
  PutU32(out, kMagic);
  PutU32(out, file.version);
  PutU32(out, file.flags);
  if (file.flags & 0x80000000) PutU32(out, file.countA);
  if (file.flags & 0x40000000) PutU32(out, file.countC);
  if (file.flags & 0x20000000) PutU32(out, file.countD);
  if (file.flags & 0x10000000) PutU32(out, file.countB);
  if (file.images.size() == 1) {
    PutBody(out, file.flags, file.images[0]);
    return out;
  }
  for (const TexImageParts& image : file.images) {
    PutU32(out, kMagic);
    PutU32(out, image.version);
    PutU32(out, image.flags);
    if (image.flags & 0x08000000)
      PutU32(out, image.repeatOf);
    else
      PutBody(out, image.flags, image);
  }
  return out;
}

std::vector<u8> SolidJpeg(u32 width, u32 height, u8 red, u8 green, u8 blue) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // This has to follow jpeg_set_defaults, which would otherwise leave RGB input to be converted to
  // YCbCr.
  jpeg_set_colorspace(&info, JCS_RGB);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<u8> row(std::size_t(width) * 3);
  for (u32 x = 0; x < width; ++x) {
    row[3 * x] = red;
    row[3 * x + 1] = green;
    row[3 * x + 2] = blue;
  }
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // Copied after jpeg_finish_compress, which flushes the stream and sets buffer and size; libjpeg
  // allocated the buffer, so it is freed by hand below.
  std::vector<u8> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

std::vector<u8> SmallTexFile() {
  TexFileParts file;
  file.images.push_back(RgbaImage(1, 1, 1));
  return WriteTexFile(file);
}

TexImageParts RgbaImage(u32 width, u32 height, u32 levels) {
  TexImageParts image;
  image.flags = 0x03000006;
  image.width = width;
  image.height = height;
  image.levels = levels;
  u32 pixels = 0;
  // Each level has a quarter of the pixels before it: 4 x 4 with 3 levels gives 16 + 4 + 1 = 21
  // pixels, so 84 bytes.
  for (u32 t = width * height, level = 0; level < levels; ++level, t /= 4) pixels += t;
  for (u32 i = 0; i < pixels * 4; ++i) image.data.push_back(u8(i + 1));
  return image;
}

}  // namespace testing_support
