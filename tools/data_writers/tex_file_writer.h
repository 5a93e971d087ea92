// Texture files (".tex") written field by field in file order, for the demo data, the reader's
// tests and the fuzz seeds.
#pragma once

#include <vector>

#include "platform/types.h"

namespace testing_support {

struct TexImageParts {
  u32 version = 0;
  u32 flags = 0x2;
  // An image header with bit 27 carries this index in place of a body.
  u32 repeatOf = 0;
  u32 format = 0x8888;
  u32 width = 1;
  u32 height = 1;
  u32 levels = 1;
  u32 values[5] = {};
  // Raw pixel bytes, or for format 0x20000888 the JPEG stream behind its byte count.
  std::vector<u8> data;
};

struct TexFileParts {
  u32 version = 0;
  u32 flags = 0x2;
  // Written when the flag word announces them, in the order A, C, D, B.
  u32 countA = 1;
  u32 countB = 1;
  u32 countC = 1;
  u32 countD = 1;
  // One image: its body follows the counts, read with the file's flag word (the image's own
  // flag word is ignored). More: each with its own header.
  std::vector<TexImageParts> images;
};

std::vector<u8> WriteTexFile(const TexFileParts& file);

// A baseline JPEG of width x height pixels, every pixel (red, green, blue), stored without
// colour transform at full quality so that it decodes to exactly those bytes.
std::vector<u8> SolidJpeg(u32 width, u32 height, u8 red, u8 green, u8 blue);

// A file of one 1 x 1 image of format 0x8888.
std::vector<u8> SmallTexFile();

// An image of format 0x8888 with width, height and levels given, pixels counting up from 1.
TexImageParts RgbaImage(u32 width, u32 height, u32 levels);

}  // namespace testing_support
