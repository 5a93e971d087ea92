// The bitmap file's headers and rows, the resampling to another size, and the back buffer's
// capture into a file.
#include "render/bitmap_file.h"

#include <algorithm>
#include <vector>

#include "core/file_stream.h"
#include "core/stream.h"
#include "core/virtual_file.h"
#include "render/render_device.h"
#include "render/render_driver.h"

namespace {

// The 14-byte file header plus the 40-byte info header.
constexpr u32 kHeadersBytes = 54;
constexpr u32 kInfoHeaderBytes = 40;
constexpr u32 kPixelsPerMetre = 100;

// The upper bound also keeps the 32-bit sizes from overflowing: 16384 x 16384 pixels take
// 805306368 bytes plus headers.
bool SideInRange(i32 side) { return side >= 1 && side <= kLargestBitmapSide; }

// Rounds up to a multiple of four: 5 pixels are 15 bytes and take 16.
u32 RowBytes(i32 width) { return (u32(width) * 3 + 3) & ~3u; }

// Fields go out one by one, so no structure padding gets into the file. The positive height is
// what marks the rows as bottom-up.
void WriteHeaders(CStream& out, i32 width, i32 height) {
  out.WriteU16(0x4D42);
  out.WriteU32(kHeadersBytes + RowBytes(width) * u32(height));
  out.WriteU16(0);
  out.WriteU16(0);
  out.WriteU32(kHeadersBytes);
  out.WriteU32(kInfoHeaderBytes);
  out.WriteI32(width);
  out.WriteI32(height);
  out.WriteU16(1);
  out.WriteU16(24);
  out.WriteU32(0);
  out.WriteU32(0);
  out.WriteU32(kPixelsPerMetre);
  out.WriteU32(kPixelsPerMetre);
  out.WriteU32(0);
  out.WriteU32(0);
}

// Source pixel (sx, sy) weighted 5, the rest of its 3 x 3 window (cut at the edges) 1 each.
u32 Resampled(const u32* pixels, i32 width, i32 height, i32 sx, i32 sy) {
  // The weights add up to 13 inside the picture, 10 along an edge and 8 in a corner when both
  // sides are at least 2. Dividing by the actual sum keeps the borders from darkening.
  u32 sums[3] = {}, weights = 0;
  for (i32 y = std::max(sy - 1, 0); y <= std::min(sy + 1, height - 1); ++y) {
    for (i32 x = std::max(sx - 1, 0); x <= std::min(sx + 1, width - 1); ++x) {
      const u32 weight = x == sx && y == sy ? 5 : 1;
      const u32 pixel = pixels[size_t(y) * size_t(width) + size_t(x)];
      for (i32 c = 0; c < 3; ++c) sums[c] += weight * ((pixel >> (8 * c)) & 0xFF);
      weights += weight;
    }
  }
  return sums[0] / weights | (sums[1] / weights) << 8 | (sums[2] / weights) << 16;
}

}  // namespace

bool WriteBitmap(CStream& out, const u32* pixels, i32 width, i32 height, i32 outWidth, i32 outHeight) {
  if (pixels == nullptr || !SideInRange(width) || !SideInRange(height) || !SideInRange(outWidth) ||
      !SideInRange(outHeight)) {
    return false;
  }
  const bool sameSize = outWidth == width && outHeight == height;
  // Zero-filled, so the padding bytes after each row are 0.
  std::vector<u8> rows(size_t(RowBytes(outWidth)) * size_t(outHeight), 0);
  for (i32 oy = 0; oy < outHeight; ++oy) {
    // The top source row goes last in the file: with 480 rows, oy 0 lands in row 479.
    u8* row = &rows[size_t(outHeight - 1 - oy) * RowBytes(outWidth)];
    for (i32 ox = 0; ox < outWidth; ++ox) {
      u32 pixel;
      if (sameSize) {
        pixel = pixels[size_t(oy) * size_t(width) + size_t(ox)];
      } else {
        // Scales down to a source column that stays below width: from 640 to 320, ox 319 reads
        // column 638.
        const i32 sx = i32(u32(width) * u32(ox) / u32(outWidth));
        const i32 sy = i32(u32(height) * u32(oy) / u32(outHeight));
        pixel = Resampled(pixels, width, height, sx, sy);
      }
      // Red is in the low byte of the source, while the file wants blue first.
      row[3 * ox] = u8(pixel >> 16);
      row[3 * ox + 1] = u8(pixel >> 8);
      row[3 * ox + 2] = u8(pixel);
    }
  }
  WriteHeaders(out, outWidth, outHeight);
  out.Write(rows.data(), u32(rows.size()));
  return true;
}

namespace {

bool CanCaptureBackBuffer(i32 outWidth, i32 outHeight) {
  return RenderDriver.RenderCaptureBackBuffer != nullptr && SideInRange(i32(deviceScreen.width)) &&
         SideInRange(i32(deviceScreen.height)) && SideInRange(outWidth) && SideInRange(outHeight);
}

// The result of WriteBitmap can be ignored because CanCaptureBackBuffer has already checked every
// size; success is what Close reports.
i32 WriteBackBufferInto(CFileStream& file, i32 outWidth, i32 outHeight) {
  if (!file.IsOpen() || file.GetState() != kStreamGood) {
    file.Close();
    return 0;
  }
  const i32 screenWidth = i32(deviceScreen.width), screenHeight = i32(deviceScreen.height);
  // Starts out black, so pixels the capture does not fill still have a defined value.
  std::vector<u32> pixels(size_t(screenWidth) * size_t(screenHeight), 0);
  RenderDriver.RenderCaptureBackBuffer(0, 0, screenWidth - 1, screenHeight - 1, pixels.data());
  WriteBitmap(file, pixels.data(), screenWidth, screenHeight, outWidth, outHeight);
  return file.Close() ? 1 : 0;
}

// Only negative values mean the screen's side; 0 passes through and is refused by the range check.
i32 OutSide(i32 wanted, u32 screen) { return wanted < 0 ? i32(screen) : wanted; }

}  // namespace

i32 WriteBackBufferBitmap(const char* name, i32 width, i32 height) {
  const i32 outWidth = OutSide(width, deviceScreen.width), outHeight = OutSide(height, deviceScreen.height);
  // Checked before the file is opened for writing, so a refused request does not touch an existing
  // file.
  if (!CanCaptureBackBuffer(outWidth, outHeight)) return 0;
  CVirtualFile file(name, kModeWrite);
  return WriteBackBufferInto(file, outWidth, outHeight);
}

// Differs from WriteBackBufferBitmap only in opening a plain CFileStream on the path it is given.
i32 WriteBackBufferBitmapAt(const char* gamePath, i32 width, i32 height) {
  const i32 outWidth = OutSide(width, deviceScreen.width), outHeight = OutSide(height, deviceScreen.height);
  if (!CanCaptureBackBuffer(outWidth, outHeight)) return 0;
  CFileStream file(gamePath, kModeWrite);
  return WriteBackBufferInto(file, outWidth, outHeight);
}
