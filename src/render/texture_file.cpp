// The texture file reader.
#include "render/texture_file.h"

#include <vector>

#include "core/virtual_file.h"

// Puts the value together from single bytes, lowest first, so neither alignment nor the machine's
// byte order matters. With fewer than 4 bytes left, value and position stay as they were.
bool TextureBytes::ReadU32(u32& value) {
  if (Left() < 4) return false;
  value = u32(data[at]) | u32(data[at + 1]) << 8 | u32(data[at + 2]) << 16 |
          u32(data[at + 3]) << 24;
  at += 4;
  return true;
}

namespace {

// Serves the file's own header and the one before each image of a grid. The flag word is handed
// out even when magic or version is then refused, so callers must look at the result first.
bool ReadHeader(TextureBytes& bytes, u32& flags) {
  u32 magic = 0;
  u32 version = 0;
  return bytes.ReadU32(magic) && bytes.ReadU32(version) && bytes.ReadU32(flags) &&
         magic == kTextureFileMagic && version <= kTextureFileLastVersion;
}

// An absent count takes no bytes and keeps its default of 1; false means only that an announced
// one could not be read.
bool ReadCountIf(TextureBytes& bytes, u32 flags, u32 bit, u32& count) {
  return (flags & bit) == 0 || bytes.ReadU32(count);
}

// Pixels over all levels, each a quarter of the one before, the level count taken as the file
// gives it: 0 counts its levels - 1 as 2^32 - 1, which ends once a level has no pixels left,
// and an empty image has none. False when the levels hold too many to count in 32 bits.
bool PixelCountOf(u32 width, u32 height, u32 levels, u64& total) {
  // Two 32-bit factors cannot overflow 64 bits, so the limit is tested on the true product.
  u64 texels = u64(width) * u64(height);
  if (texels >= kMaxTexturePixels) return false;
  total = texels;
  for (u32 more = levels - 1; more != 0 && texels != 0; --more) {
    // Whole division lets small levels vanish: 4 x 1 with 3 levels gives 4 + 1 + 0 = 5 pixels.
    texels /= 4;
    total += texels;
  }
  return total < kMaxTexturePixels;
}

bool ReadRawPixels(CTextureImage& image, u64 count, TextureBytes& bytes) {
  const u64 size = count * image.BytesPerPixel();
  // Compared before anything is allocated, so a large announced size cannot claim more memory than
  // the file has bytes.
  if (size > bytes.Left()) return false;
  image.pixels.assign(bytes.data + bytes.at, bytes.data + bytes.at + size);
  bytes.at += std::size_t(size);
  return true;
}

bool ReadJpegPixels(CTextureImage& image, TextureBytes& bytes) {
  u32 length = 0;
  if (!bytes.ReadU32(length) || length > bytes.Left()) return false;
  const u8* stream = bytes.data + bytes.at;
  // The position moves past the whole stream before decoding, so the next header is found by the
  // stored length and not by what the decoder consumed.
  bytes.at += length;
  return DecodeTextureJpeg(image, stream, length);
}

}  // namespace

// The fields follow one another without gaps: format, width, height, levels, then the extra
// values. Apart from the format, only those whose flag is set are present, so the order of these
// reads must match the file; absent sizes stay 1.
bool ReadTextureImageBody(CTextureImage& image, u32 flags, TextureBytes& bytes) {
  if ((flags & kImageHasData) == 0) return false;
  image.flags = flags;
  image.width = 1;
  image.height = 1;
  image.levels = 1;
  if (!bytes.ReadU32(image.format)) return false;
  if ((flags & kImageHasWidth) && !bytes.ReadU32(image.width)) return false;
  if ((flags & kImageHasHeight) && !bytes.ReadU32(image.height)) return false;
  if ((flags & kImageHasLevels) && !bytes.ReadU32(image.levels)) return false;
  for (u32 k = 0; k < 5; ++k)
    if ((flags & (kImageFirstValue << k)) && !bytes.ReadU32(image.values[k])) return false;
  u64 count = 0;
  if (!PixelCountOf(image.width, image.height, image.levels, count)) return false;
  // The cast loses nothing, as PixelCountOf accepts only totals below 2^32.
  image.pixelCount = u32(count);
  switch (image.format) {
    case kImageFormatBytes:
    case kImageFormatRgba:
      return ReadRawPixels(image, count, bytes);
    case kImageFormatJpeg:
      return ReadJpegPixels(image, bytes);
    default:
      return false;
  }
}

bool ReadTextureFileBytes(CTextureImageArray& images, TextureBytes& bytes, TextureCounts& counts) {
  u32 flags = 0;
  if (!ReadHeader(bytes, flags)) return false;
  // Counts and images are gathered in locals and handed over only at the end, so a failure halfway
  // leaves the caller's untouched.
  TextureCounts read;
  // The file stores the counts in the order a, c, d, b, not by letter.
  if (!ReadCountIf(bytes, flags, kTextureHasCountA, read.a) ||
      !ReadCountIf(bytes, flags, kTextureHasCountC, read.c) ||
      !ReadCountIf(bytes, flags, kTextureHasCountD, read.d) ||
      !ReadCountIf(bytes, flags, kTextureHasCountB, read.b))
    return false;
  u64 total = 0;
  // Each product of two 32-bit counts fits in 64 bits; only multiplying the two products can
  // overflow.
  if (__builtin_mul_overflow(u64(read.a) * read.b, u64(read.c) * read.d, &total)) return false;
  CTextureImageArray fresh;
  // A single image has no header of its own: its body follows the file header and uses the same
  // flag word. A count of 0 also lands here.
  if (total <= 1) {
    fresh.Resize(1);
    fresh.Put(0, new CTextureImage);
    if (!ReadTextureImageBody(*fresh[0], flags, bytes)) return false;
  } else {
    // Every image starts with a 12-byte header, so the bytes left bound the count.
    if (total > bytes.Left() / 12) return false;
    fresh.Resize(i32(total));
    for (i32 i = 0; i < i32(total); ++i) {
      u32 imageFlags = 0;
      if (!ReadHeader(bytes, imageFlags)) return false;
      if (imageFlags & kImageRepeats) {
        u32 earlier = 0;
        // Only images already read may be repeated: image 3 can name 0, 1 or 2. This keeps the
        // slot used below from being empty.
        if (!bytes.ReadU32(earlier) || earlier >= u32(i)) return false;
        // Two slots now share one image object, so the second needs its own reference.
        fresh[i32(earlier)]->AddRef();
        fresh.Put(i, fresh[i32(earlier)]);
        continue;
      }
      fresh.Put(i, new CTextureImage);
      if (!ReadTextureImageBody(*fresh[i], imageFlags, bytes)) return false;
    }
  }
  images.Swap(fresh);
  counts = read;
  return true;
}

bool ReadTextureFile(CTextureImageArray& images, const char* name, TextureCounts& counts) {
  CVirtualFile file;
  if (name == nullptr || !file.Open(name, kModeRead) || !file.IsGood()) return false;
  // Read to the end: an archive entry's stored size need not be the size it reads as.
  std::vector<u8> content;
  constexpr u32 kChunk = 64 * 1024;
  for (;;) {
    const std::size_t at = content.size();
    content.resize(at + kChunk);
    u32 got = 0;
    file.ReadCounted(content.data() + at, kChunk, &got);
    content.resize(at + got);
    // A short chunk marks the end. A file of 100,000 bytes takes reads of 65,536 and 34,464; one
    // of exactly 65,536 needs a second read that gets nothing.
    if (got < kChunk) break;
  }
  file.Close();
  // Points into content without copying, so content must live until the parsing is done.
  TextureBytes bytes{content.data(), content.size(), 0};
  return ReadTextureFileBytes(images, bytes, counts);
}
