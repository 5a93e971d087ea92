// The bitmap file reader: the file and info headers, the palette and the padded rows.
#include "platform/bitmap_image.h"

#include <cstdint>

#include "platform/gfx_image.h"

namespace platform::gfx {
namespace {

constexpr u32 kFileHeaderBytes = 14;
constexpr u32 kInfoHeaderBytes = 40;
constexpr u32 kPaletteEntries = 256;
// ORed over the top byte of each pixel, so a file's fourth byte in palette entries or 32-bit
// pixels never reaches the image as alpha.
constexpr u32 kOpaque = 0xFF000000;

// Assembled byte by byte, so neither the address's alignment nor the host's byte order matters.
u32 ReadU32(const u8* at) { return u32(at[0]) | u32(at[1]) << 8 | u32(at[2]) << 16 | u32(at[3]) << 24; }
u16 ReadU16(const u8* at) { return u16(at[0] | at[1] << 8); }

// The info header sizes of the versions that keep the 40-byte layout at their start.
bool KnownInfoSize(u32 size) { return size == 40 || size == 52 || size == 56 || size == 108 || size == 124; }

}  // namespace

const char* BitmapResultName(BitmapResult result) {
  switch (result) {
    case BitmapResult::kOk: return "ok";
    case BitmapResult::kTooShort: return "the file ends before its data";
    case BitmapResult::kBadMagic: return "not a bitmap file";
    case BitmapResult::kBadHeader: return "an unknown or compressed header";
    case BitmapResult::kBadSize: return "a side of 0 or too large";
    case BitmapResult::kBadFormat: return "a pixel depth other than 8, 24 or 32 bits";
    case BitmapResult::kDeviceRefused: return "the device refused the texture";
  }
  return "unknown";
}

BitmapResult ReadBitmapImage(const u8* bytes, size_t size, BitmapImage* image, u32 maxSide) {
  if (image == nullptr) return BitmapResult::kBadHeader;
  *image = BitmapImage();
  // These 54 bytes cover every header field read below, the furthest being the colour count at
  // info + 32.
  if (bytes == nullptr || size < kFileHeaderBytes + kInfoHeaderBytes) return BitmapResult::kTooShort;
  if (bytes[0] != 'B' || bytes[1] != 'M') return BitmapResult::kBadMagic;
  const u32 dataOffset = ReadU32(bytes + 10);
  const u8* info = bytes + kFileHeaderBytes;
  const u32 infoSize = ReadU32(info);
  if (!KnownInfoSize(infoSize) || ReadU16(info + 12) != 1 || ReadU32(info + 16) != 0) return BitmapResult::kBadHeader;
  // Matters for the longer headers: a 124-byte one needs 138 bytes, more than the first check
  // promised.
  if (u64(kFileHeaderBytes) + infoSize > size) return BitmapResult::kTooShort;
  const i32 width = i32(ReadU32(info + 4));
  const i32 rawHeight = i32(ReadU32(info + 8));
  // -2^31 has no positive counterpart: refused before it is negated.
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return BitmapResult::kBadSize;
  const bool topDown = rawHeight < 0;
  const u32 height = u32(topDown ? -rawHeight : rawHeight);
  if (u32(width) > maxSide || height > maxSide) return BitmapResult::kBadSize;
  const u32 bits = ReadU16(info + 14);
  if (bits != 8 && bits != 24 && bits != 32) return BitmapResult::kBadFormat;

  // An index past the colours the file lists reads as opaque black.
  u32 palette[kPaletteEntries];
  for (u32& colour : palette) colour = kOpaque;
  if (bits == 8) {
    u32 used = ReadU32(info + 32);
    // A count of 0 means the full 256; capping larger counts also keeps the loop below inside the
    // palette array.
    if (used == 0 || used > kPaletteEntries) used = kPaletteEntries;
    const u64 at = u64(kFileHeaderBytes) + infoSize;
    if (at + u64(used) * 4 > size) return BitmapResult::kTooShort;
    // Entries are stored blue, green, red, spare, so the little-endian read already has red in
    // bits 16 to 23.
    for (u32 i = 0; i < used; ++i) palette[i] = (ReadU32(bytes + at + i * 4) & 0xFFFFFF) | kOpaque;
  }
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
  // bytes.
  const u64 stride = (u64(width) * bits + 31) / 32 * 4;
  // Done in 64 bits so that a huge offset cannot wrap past the check. It covers all rows at once,
  // which is why the copy loop tests no bounds.
  if (u64(dataOffset) + stride * height > size) return BitmapResult::kTooShort;

  image->width = u32(width);
  image->height = height;
  image->pixels.resize(size_t(width) * height);
  for (u32 row = 0; row < height; ++row) {
    // A positive height stores the bottom row first: with height 3, output row 0 comes from file
    // row 2.
    const u8* in = bytes + dataOffset + stride * (topDown ? row : height - 1 - row);
    u32* out = image->pixels.data() + size_t(row) * u32(width);
    for (i32 x = 0; x < width; ++x) {
      if (bits == 8) {
        out[x] = palette[in[x]];
      } else {
        const u8* p = in + size_t(x) * (bits / 8);
        out[x] = kOpaque | u32(p[2]) << 16 | u32(p[1]) << 8 | p[0];
      }
    }
  }
  return BitmapResult::kOk;
}

// The bytes are decoded before the device is touched, so a bad file is reported as such even when
// the device is null.
BitmapResult CreateTextureFromBitmap(IGfxDevice* device, const u8* bytes, size_t size, IGfxTexture** texture) {
  if (texture == nullptr) return BitmapResult::kDeviceRefused;
  *texture = nullptr;
  BitmapImage image;
  const BitmapResult read = ReadBitmapImage(bytes, size, &image);
  if (read != BitmapResult::kOk) return read;
  IGfxTexture* made = nullptr;
  if (device == nullptr ||
      device->CreateTexture(image.width, image.height, 1, 0, kFormatX8R8G8B8, kPoolManaged, &made) != kGfxOk) {
    return BitmapResult::kDeviceRefused;
  }
  GfxLockedRect locked;
  if (made->LockRect(0, &locked, nullptr, 0) != kGfxOk) {
    // The caller's pointer is still null here, so this reference has to be dropped or the texture
    // would leak.
    made->Release();
    return BitmapResult::kDeviceRefused;
  }
  CopyPixelRows(locked, image.pixels.data(), image.width, image.height);
  made->UnlockRect(0);
  *texture = made;
  return BitmapResult::kOk;
}

}  // namespace platform::gfx
