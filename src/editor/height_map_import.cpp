// The height-map import: the argument, the file read whole, the checked header, the two
// passes over the pixels and the margins that continue the image to the level's edges.
#include "editor/height_map_import.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/strings.h"
#include "core/trace_log.h"
#include "editor/editor_interface.h"
#include "editor/height_brushes.h"
#include "gamedata/level.h"
#include "gamedata/level_console.h"
#include "gamedata/worlds.h"
#include "platform/files.h"

namespace {

constexpr i32 kMaxNameLength = 259;
constexpr i32 kDefaultScale = 16;
constexpr i32 kFlatHeight = 2048;
// The last header field read is the 4 bytes at offset 30, so 34 bytes cover every header read
// below.
constexpr i32 kHeaderBytes = 34;
// Far beyond any image a 256-cell level can use: a larger file is refused before it is read.
constexpr i64 kMaxFileSize = 64 << 20;

// Put together byte by byte, low byte first, so neither the buffer's alignment nor the host's byte
// order matters.
u32 ReadU32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
u16 ReadU16(const u8* p) { return u16(p[0] | p[1] << 8); }

// At scale 16 a pixel 190 above the darkest gives 190 * 16 + 2048 = 5088; at scale 32 it would be
// 8128 and is cut to 6719.
u16 ClampHeight(i64 value) { return u16(std::clamp<i64>(value, kLowestEditorAltitude, kHighestEditorAltitude)); }

}  // namespace

const char* HeightMapResultText(HeightMapResult result) {
  switch (result) {
    case kHeightMapOk: return "imported";
    case kHeightMapNoName: return "no file name given";
    case kHeightMapNameTooLong: return "the file name is too long";
    case kHeightMapUnreadable: return "the file cannot be read";
    case kHeightMapTooLarge: return "the file is too large";
    case kHeightMapNotBitmap: return "not a bitmap";
    case kHeightMapNotEightBits: return "not 8 bits per pixel";
    case kHeightMapCompressed: return "compressed";
    case kHeightMapNoImage: return "the image is empty";
    case kHeightMapOutsideFile: return "the header points beyond the file";
  }
  return "refused";
}

HeightMapResult DecodeHeightMap(const u8* bytes, size_t size, const CCellRect& r, i32 scale, u16* altitudes) {
  // The size is tested first, so an empty or short buffer is refused before any byte is read.
  if (size < size_t(kHeaderBytes) || ReadU16(bytes) != 0x4D42) return kHeightMapNotBitmap;
  if (ReadU16(bytes + 28) != 8) return kHeightMapNotEightBits;
  if (ReadU32(bytes + 30) != 0) return kHeightMapCompressed;
  // Held in 64 bits so that the offset and row sums below cannot wrap for large header values.
  const u64 offset = ReadU32(bytes + 10), width = ReadU32(bytes + 18), height = ReadU32(bytes + 22);
  // A negative height (rows top-down) reads as a huge one: refused with the empty images.
  if (width == 0 || height == 0 || height > 0x7FFFFFFFu || r.IsEmpty()) return kHeightMapNoImage;
  const i32 levelWidth = r.x1 - r.x0, levelHeight = r.y1 - r.y0;
  const i32 xEnd = r.x0 + i32(std::min<u64>(width, u64(levelWidth)));
  const i32 yEnd = r.y0 + i32(std::min<u64>(height, u64(levelHeight)));
  // One pixel fewer than the columns covered, because column x0 stays flat: a 300-pixel row on a
  // 256-cell level uses 255 pixels, and a 1-pixel row uses none.
  const i32 usedPixels = xEnd - r.x0 - 1, usedRows = yEnd - r.y0;
  // Rows are padded to a multiple of 4 bytes: a width of 5 takes 8.
  const u64 stride = (width + 3) & ~u64(3);
  // The last used pixel of the last used row must lie inside the file.
  if (offset + u64(usedRows - 1) * stride + u64(std::max(usedPixels, 0)) > size) return kHeightMapOutsideFile;
  auto pixel = [&](i32 row, i32 i) { return bytes[offset + u64(row) * stride + u64(i)]; };
  // Any start above 255 gives way to the first pixel; the darkest used pixel then maps to height
  // 2048.
  i32 lowest = 1000;
  for (i32 row = 0; row < usedRows; ++row)
    for (i32 i = 0; i < usedPixels; ++i) lowest = std::min<i32>(lowest, pixel(row, i));
  auto at = [&](i32 x, i32 y) -> u16& { return altitudes[(y - r.y0) * levelWidth + (x - r.x0)]; };
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) at(x, y) = kFlatHeight;
  for (i32 row = 0; row < usedRows; ++row) {
    // File rows run bottom to top, so row 0 lands on yEnd - 1; of an image taller than the level
    // only the lowest rows are used.
    const i32 y = yEnd - 1 - row;
    for (i32 i = 0; i < usedPixels; ++i) at(r.x0 + 1 + i, y) = ClampHeight(i64(pixel(row, i) - lowest) * scale + kFlatHeight);
    for (i32 x = xEnd; x < r.x1; ++x) at(x, y) = at(xEnd - 1, y);
  }
  // Runs after the right margin is filled, because it copies row yEnd - 1 out to the level's edge.
  for (i32 y = yEnd; y < r.y1; ++y)
    for (i32 x = r.x0 + 1; x < r.x1; ++x) at(x, y) = at(x, yEnd - 1);
  return kHeightMapOk;
}

HeightMapResult ImportHeightMapFile(const char* argument) {
  const char* p = argument ? argument : "";
  while (*p == ' ' || *p == '\t') ++p;
  const char* nameEnd = p;
  while (*nameEnd && *nameEnd != ' ' && *nameEnd != '\t') ++nameEnd;
  if (nameEnd == p) return kHeightMapNoName;
  CNarrowString name;
  name.Append(p, i32(nameEnd - p));
  i32 scale = kDefaultScale;
  char* scaleEnd = nullptr;
  // strtol leaves scaleEnd at nameEnd when no number follows, which keeps 16. A negative scale is
  // allowed and turns the relief over: the darkest pixel stays at 2048 and brighter ones sink.
  const long given = std::strtol(nameEnd, &scaleEnd, 10);
  if (scaleEnd != nameEnd) scale = i32(std::clamp<long>(given, -65535, 65535));
  if (!std::strstr(name.Text(), ".bmp")) name += ".bmp";
  // The added suffix counts too: 255 characters plus ".bmp" just pass.
  if (name.Length() > kMaxNameLength) return kHeightMapNameTooLong;
  CLevel* level = currentWorld;
  if (!level) return kHeightMapUnreadable;
  std::vector<u8> bytes;
  {
    platform::File file;
    i64 size = 0;
    if (!file.Open(name.Text(), platform::FileAccess::Read, &size) || size < 0) return kHeightMapUnreadable;
    if (size > kMaxFileSize) return kHeightMapTooLarge;
    bytes.resize(size_t(size));
    u32 moved = 0;
    // A short read counts as a failure, so the decoder sees only completely read files.
    if (size > 0 && (!file.Read(bytes.data(), u32(size), &moved) || moved != u32(size))) return kHeightMapUnreadable;
  }
  const CCellRect r = ClampToMap(level->rect);
  std::vector<u16> altitudes(size_t(std::max(r.x1 - r.x0, 0)) * size_t(std::max(r.y1 - r.y0, 0)));
  // Decoded into a buffer of its own, so a refusal returns before any cell of the level changes.
  const HeightMapResult decoded = DecodeHeightMap(bytes.data(), bytes.size(), r, scale, altitudes.data());
  if (decoded != kHeightMapOk) return decoded;
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) {
      const i32 cell = CellIndex(x, y);
      level->SetCellAltitude(kFlatHeight, x, y);
      cellMaps.floor[0][cell] = kFlatHeight;
      SetEditorAltitude(altitudes[size_t((y - r.y0) * (r.x1 - r.x0) + (x - r.x0))], x, y);
    }
  // Both run once, after the last cell has its new height.
  FlushEditorLighting();
  RebuildAllCellMaps(level, 0);
  return kHeightMapOk;
}

i32 ImportHeightMap(const char* argument) {
  const HeightMapResult result = ImportHeightMapFile(argument);
  if (result != kHeightMapOk) WriteTraceLog("ImportHeightMap %s: %s\n", argument ? argument : "", HeightMapResultText(result));
  return result == kHeightMapOk ? 1 : 0;
}
