// The height-map import: the altitudes of the level being edited taken from the grey values
// (raw 8-bit indices) of an uncompressed 8-bit bitmap read from the disk. The bitmap is
// outside input: every header field is checked against the file before a pixel is read, and
// a refused file leaves the level's heights as they were.
#pragma once

#include <cstddef>

#include "gamedata/cell_maps.h"
#include "platform/types.h"

// Why an import was refused (kHeightMapOk when it was not).
enum HeightMapResult : i32 {
  kHeightMapOk = 0,
  kHeightMapNoName,
  kHeightMapNameTooLong,
  kHeightMapUnreadable,
  kHeightMapTooLarge,
  kHeightMapNotBitmap,
  kHeightMapNotEightBits,
  kHeightMapCompressed,
  kHeightMapNoImage,
  kHeightMapOutsideFile,
};
const char* HeightMapResultText(HeightMapResult result);

// The altitude of every cell of r, row by row from (r.x0, r.y0), as the image gives them at
// that scale: column x0 2048, the image from column x0 + 1 with its top row at y0, the last
// column and row continued to the level's edges, every value within 768..6719.
HeightMapResult DecodeHeightMap(const u8* bytes, size_t size, const CCellRect& r, i32 scale, u16* altitudes);

// The console command's argument "name [scale]" (".bmp" appended when the name holds none;
// scale 16 when none is given) on the current world; 1 when the heights were replaced.
i32 ImportHeightMap(const char* argument);
// The same with the reason of a refusal.
HeightMapResult ImportHeightMapFile(const char* argument);
