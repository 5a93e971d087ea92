// One picture of a texture: its pixels, kept in memory for the image's whole life, and the
// driver texture made from them on demand.
#pragma once

#include <vector>

#include "platform/gfx_device.h"
#include "platform/types.h"

// Any of these flags turns alpha blending on when the image is bound.
inline constexpr u32 kTextureImageAlphaFlags = 0x70;

inline constexpr u32 kImageHasData = 0x2;
inline constexpr u32 kImageHasLevels = 0x4;
inline constexpr u32 kImageConverts = 0x2000;
inline constexpr u32 kImageRefreshEveryBind = 0x4000;
inline constexpr u32 kImageHasWidth = 0x01000000;
inline constexpr u32 kImageHasHeight = 0x02000000;
inline constexpr u32 kImageRepeats = 0x08000000;
// An image whose pixels its fill callback writes straight into the driver texture, whenever
// the texture system makes or refreshes it (so at every bind after a new picture): its
// driver texture is an opaque one of the device's usual format.
inline constexpr u32 kImageFilledByCallback = 0xE000;
// value1 .. value5 present: 0x10000 << k.
inline constexpr u32 kImageFirstValue = 0x10000;

inline constexpr u32 kImageFormatBytes = 8;
inline constexpr u32 kImageFormatRgba = 0x8888;
inline constexpr u32 kImageFormatJpeg = 0x20000888;

inline constexpr u32 kFullTextureQuality = 4096;

struct CTextureImage;
using TexturePixelConverter = void (*)(const u32* pixels, u32 width, u32 height, u32 targetKind,
                                       void* destination);
// Fills level 0 of the image's driver texture: formatCode 1 for 8-bit channels with red above
// blue, 2 for 1-5-5-5, 3 for 5-6-5, 4 for 4-4-4-4, 0 for any other layout (fill nothing);
// pitch in bytes. The image's user pair says what to fill it with.
using TextureImageFill = void (*)(CTextureImage* image, u32 formatCode, void* pixels, i32 pitch);

struct CTextureImage {
  CTextureImage() = default;
  ~CTextureImage();
  CTextureImage(const CTextureImage&) = delete;
  CTextureImage& operator=(const CTextureImage&) = delete;

  u32 AddRef() { return ++refCount; }
  // At 0 the driver texture goes and the image is freed; returns the new count.
  u32 Release();

  // 4 bytes a pixel for the 32-bit formats, 1 for format 8.
  u32 BytesPerPixel() const { return format == kImageFormatBytes ? 1 : 4; }
  u32* Pixels32() { return reinterpret_cast<u32*>(pixels.data()); }

  u32 refCount = 1;
  u32 lastFrame = 0;
  u32 flags = 0;
  u32 format = 0;
  u32 width = 0;
  u32 height = 0;
  u32 levels = 0;
  u32 values[5] = {};
  u32 pixelCount = 0;
  std::vector<u8> pixels;
  u32 requestedQuality = 0;
  u32 residentQuality = 0;                               // 0: no driver texture
  u32 refreshPending = 0;  // pixels changed off the main thread: the next bind uploads them
  platform::gfx::IGfxTexture* deviceTexture = nullptr;   // one reference held
  TexturePixelConverter convert = nullptr;
  // With kImageFilledByCallback.
  TextureImageFill fill = nullptr;
  void* userObject = nullptr;
  u32 userValue = 0;
};

// Counted references to images; a slot may be null.
class CTextureImageArray {
 public:
  CTextureImageArray() = default;
  ~CTextureImageArray() { Resize(0); }
  CTextureImageArray(const CTextureImageArray&) = delete;
  CTextureImageArray& operator=(const CTextureImageArray&) = delete;

  i32 GetSize() const { return i32(slots.size()); }
  CTextureImage* operator[](i32 index) const { return slots[std::size_t(index)]; }
  // Surplus images are released; new slots are null.
  void Resize(i32 size);
  // Takes over the caller's reference; the slot's previous image is released.
  void Put(i32 index, CTextureImage* image);
  void Swap(CTextureImageArray& other) { slots.swap(other.slots); }

 private:
  std::vector<CTextureImage*> slots;
};

// Gives images exactly count new blank images of format 0x8888 and one level; pixelArg -1
// allocates width x height pixels, a positive number that many, 0 none.
void CreateBlankTextureImages(CTextureImageArray& images, i32 count, u32 width, u32 height,
                              u32 flags, i32 pixelArg);
