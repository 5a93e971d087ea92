/*
 * Makes or refills the device texture of a texture image. PlanLevels decides how many of the
 * largest levels to leave out and DriverFormatFor picks the device format; RenderCreateTexture
 * then locks each remaining level, has it filled by the image's own function or by FillLevel, and
 * unlocks it. The texture and its quality are kept in the image, where the next call looks to
 * decide between a new texture and the held one. LastRenderResult carries the result of the latest
 * device call.
 */
#include "render/driver_texture.h"

#include <cstring>

#include "render/render_device.h"
#include "render/texture_formats.h"

using namespace platform::gfx;

namespace {

// Inlined into the per-format fill loops, where the format is a constant.
inline u32 ConvertPixel(u32 format, u32 s) {
  // Source pixels have red in the low byte, while these formats have blue lowest, so each case
  // moves red up and blue down and keeps the top bits of each colour.
  switch (format) {
    case kFormatR8G8B8:
      return ((s << 16) & 0xFF0000) | (s & 0xFF00) | ((s >> 16) & 0xFF);
    case kFormatA8R8G8B8:
    case kFormatX8R8G8B8:
      return ((s << 16) & 0xFF0000) | (s & 0xFF00) | ((s >> 16) & 0xFF) | (s & 0xFF000000);
    case kFormatR5G6B5:
      // Red 0xFF, green 0x80 and blue 0x40 arrive as 0x4080FF in the low 24 bits and give 0xF800 |
      // 0x400 | 0x8 = 0xFC08.
      return ((s << 8) & 0xF800) | ((s >> 5) & 0x7E0) | ((s >> 19) & 0x1F);
    case kFormatX1R5G5B5:
    case kFormatA1R5G5B5:
      // Only the top bit of alpha survives: 128 and above give 1, anything lower 0.
      return ((s << 7) & 0x7C00) | ((s >> 6) & 0x3E0) | ((s >> 19) & 0x1F) | ((s >> 16) & 0x8000);
    case kFormatA4R4G4B4:
    case kFormatX4R4G4B4:
      return ((s << 4) & 0xF00) | ((s >> 8) & 0xF0) | ((s >> 20) & 0xF) | ((s >> 16) & 0xF000);
    case kFormatA8R3G3B2:
      return (s & 0xE0) | ((s >> 11) & 0x1C) | ((s >> 22) & 0x3) | ((s >> 16) & 0xFF00);
    case kFormatR3G3B2:
      return (s & 0xE0) | ((s >> 11) & 0x1C) | ((s >> 22) & 0x3);
    default:
      return 0;
  }
}

}  // namespace

u32 ConvertSourcePixel(u32 format, u32 s) { return ConvertPixel(format, s); }

u32 PixelKindOf(u32 format) {
  switch (format) {
    case kFormatR8G8B8:
    case kFormatA8R8G8B8:
    case kFormatX8R8G8B8:
      return 1;
    case kFormatR5G6B5:
      return 3;
    case kFormatX1R5G5B5:
    case kFormatA1R5G5B5:
      return 2;
    case kFormatA4R4G4B4:
    case kFormatX4R4G4B4:
      return 4;
    default:
      return 0;
  }
}

u32 DriverFormatFor(u32 flags) {
  // The order decides when several flags are set: a callback image is opaque whatever its alpha
  // flags say, and smooth alpha wins over one-bit alpha. The comparison asks for all bits of the
  // callback mask, not just one of them.
  if ((flags & kImageFilledByCallback) == kImageFilledByCallback) return textureFormats.opaque;
  if (flags & 0x60) return textureFormats.smoothAlpha;
  if (flags & 0x10) return textureFormats.oneBitAlpha;
  return (flags & 0x8000) ? textureFormats.opaque16 : textureFormats.opaque;
}

namespace {

struct LevelPlan {
  u32 width = 0;
  u32 height = 0;
  u32 levels = 0;
  u64 firstPixel = 0;
};

LevelPlan PlanLevels(const CTextureImage& image) {
  LevelPlan plan{image.width, image.height, image.levels, 0};
  // Each quality step below full drops one level while the width is above 32 and another level
  // remains. A 256 x 256 image with 9 levels, two steps down, starts at 64 x 64 with 7 levels,
  // 65536 + 16384 = 81920 pixels in. The requested quality must not exceed the full one, as the
  // difference is unsigned.
  for (u32 drop = kFullTextureQuality - image.requestedQuality;
       drop != 0 && plan.width > 32 && plan.levels > 1; --drop) {
    plan.firstPixel += u64(plan.width) * plan.height;
    plan.width /= 2;
    plan.height /= 2;
    --plan.levels;
  }
  return plan;
}

// With the format and pixel size as template constants, the format switch and the store are
// settled at compile time instead of for every pixel.
template <u32 kFormat, u32 kBytes>
void FillLevelAs(const GfxLockedRect& locked, const u32* source, u32 width, u32 height) {
  for (u32 y = 0; y < height; ++y) {
    // Device rows are pitch bytes apart, which can be more than the pixels need; source rows
    // follow each other without a gap.
    u8* out = static_cast<u8*>(locked.bits) + std::size_t(y) * std::size_t(locked.pitch);
    const u32* in = source + std::size_t(y) * width;
    for (u32 x = 0; x < width; ++x, out += kBytes) {
      const u32 value = ConvertPixel(kFormat, in[x]);
      if constexpr (kBytes == 2) {
        const u16 narrow = u16(value);
        std::memcpy(out, &narrow, 2);
      } else if constexpr (kBytes == 3) {
        // Low byte first, so the bytes in memory run blue, green, red.
        out[0] = u8(value);
        out[1] = u8(value >> 8);
        out[2] = u8(value >> 16);
      } else {
        std::memcpy(out, &value, 4);
      }
    }
  }
}

// 8-bit levels stay as the device gave them.
void FillLevel(const GfxLockedRect& locked, const u32* source, u32 width, u32 height, u32 format) {
  switch (format) {
    case kFormatR8G8B8: return FillLevelAs<kFormatR8G8B8, 3>(locked, source, width, height);
    case kFormatA8R8G8B8: return FillLevelAs<kFormatA8R8G8B8, 4>(locked, source, width, height);
    case kFormatX8R8G8B8: return FillLevelAs<kFormatX8R8G8B8, 4>(locked, source, width, height);
    case kFormatR5G6B5: return FillLevelAs<kFormatR5G6B5, 2>(locked, source, width, height);
    case kFormatX1R5G5B5: return FillLevelAs<kFormatX1R5G5B5, 2>(locked, source, width, height);
    case kFormatA1R5G5B5: return FillLevelAs<kFormatA1R5G5B5, 2>(locked, source, width, height);
    case kFormatA4R4G4B4: return FillLevelAs<kFormatA4R4G4B4, 2>(locked, source, width, height);
    case kFormatX4R4G4B4: return FillLevelAs<kFormatX4R4G4B4, 2>(locked, source, width, height);
    case kFormatA8R3G3B2: return FillLevelAs<kFormatA8R3G3B2, 2>(locked, source, width, height);
    default: return;
  }
}

}  // namespace

u32 RenderCreateTexture(CTextureImage* image) {
  if (renderDevice == nullptr || image->format == kImageFormatBytes) return 0;
  const LevelPlan plan = PlanLevels(*image);
  const u32 format = DriverFormatFor(image->flags);
  // Reset because the path that keeps the held texture makes no create call, yet the check below
  // reads this value.
  LastRenderResult = kGfxOk;
  IGfxTexture* texture = nullptr;
  const bool fresh = image->residentQuality < image->requestedQuality || image->deviceTexture == nullptr;
  if (fresh) {
    LastRenderResult = renderDevice->CreateTexture(plan.width, plan.height, plan.levels, 0, format,
                                                   kPoolManaged, &texture);
  } else {
    texture = static_cast<IGfxTexture*>(image->deviceTexture);
    // The extra reference lets both paths end alike: a failure releases the local pointer, and the
    // image's own reference stays.
    texture->AddRef();
  }
  if (LastRenderResult != kGfxOk || texture == nullptr) {
    if (texture) texture->Release();
    return 0;
  }
  // A damaged image must not be read past its pixels.
  const u64 available = image->pixels.size() / 4;
  u64 at = plan.firstPixel;
  u64 count = u64(plan.width) * plan.height;
  u32 width = plan.width;
  u32 height = plan.height;
  for (u32 level = 0; level < plan.levels; ++level, width = width > 1 ? width / 2 : 1,
           height = height > 1 ? height / 2 : 1) {
    GfxLockedRect locked;
    LastRenderResult = texture->LockRect(level, &locked, nullptr, 0);
    if (LastRenderResult != kGfxOk) {
      texture->Release();
      return 0;
    }
    if ((image->flags & kImageFilledByCallback) == kImageFilledByCallback && image->fill) {
      // The callback is called for level 0 only; it gets the pitch to step through the rows
      // itself.
      if (level == 0) image->fill(image, PixelKindOf(format), locked.bits, locked.pitch);
    } else if ((image->flags & kImageConverts) && image->convert) {
      image->convert(image->Pixels32(), plan.width, plan.height, PixelKindOf(format), locked.bits);
    } else if (at + u64(width) * height <= available) {
      FillLevel(locked, image->Pixels32() + at, width, height, format);
    }
    at += count;
    count /= 4;
    LastRenderResult = texture->UnlockRect(level);
    if (LastRenderResult != kGfxOk) break;
  }
  // A new texture replaces the old one, which is released, and the local reference passes to the
  // image. For the held texture only the extra reference is given back.
  if (texture != image->deviceTexture) {
    if (image->deviceTexture) image->deviceTexture->Release();
    image->deviceTexture = texture;
  } else {
    texture->Release();
  }
  // Compared with the requested quality on the next call: a higher request then makes a new
  // texture.
  image->residentQuality = image->requestedQuality;
  return 1;
}
