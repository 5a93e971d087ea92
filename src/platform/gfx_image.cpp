// The DDS cube reader: the header, the faces' level chains and the block decoders.
#include "platform/gfx_image.h"

#include <cstring>

namespace platform::gfx {
namespace {

constexpr u32 kHeaderBytes = 128;  // the magic and the 124-byte header
constexpr u32 kFlagMipCount = 0x20000;
constexpr u32 kPixelAlpha = 0x1, kPixelFourCc = 0x4, kPixelRgb = 0x40;
constexpr u32 kCaps2Cube = 0x200;
constexpr u32 kCaps2AllFaces = 0xFC00;  // +X, -X, +Y, -Y, +Z, -Z from bit 10

// How pixels are stored in the file. Whatever the source, DecodeLevel turns them into 32-bit ARGB.
enum class Source : u8 { kArgb, kXrgb, kDxt1, kDxt3, kDxt5 };

// Built byte by byte, so it needs no alignment and reads little-endian on any host: 7C 00 00 00 is
// 124.
u32 ReadU32(const u8* at) {
  return u32(at[0]) | u32(at[1]) << 8 | u32(at[2]) << 16 | u32(at[3]) << 24;
}
// Packs in the order ReadU32 reads, so a code in the file compares as one number. The u8 casts
// keep a negative char from spreading its sign bits.
constexpr u32 FourCc(char a, char b, char c, char d) {
  return u32(u8(a)) | u32(u8(b)) << 8 | u32(u8(c)) << 16 | u32(u8(d)) << 24;
}

// The pointer is to the start of the file, so the offsets include the four bytes of the magic.
bool SourceOf(const u8* header, Source* source) {
  const u32 flags = ReadU32(header + 80), fourCc = ReadU32(header + 84), bits = ReadU32(header + 88);
  const u32 red = ReadU32(header + 92), green = ReadU32(header + 96), blue = ReadU32(header + 100);
  const u32 alpha = ReadU32(header + 104);
  if ((flags & kPixelFourCc) != 0) {
    if (fourCc == FourCc('D', 'X', 'T', '1')) *source = Source::kDxt1;
    else if (fourCc == FourCc('D', 'X', 'T', '3')) *source = Source::kDxt3;
    else if (fourCc == FourCc('D', 'X', 'T', '5')) *source = Source::kDxt5;
    else return false;
    return true;
  }
  // Only 32-bit pixels with red, green and blue in ARGB places pass. A missing alpha flag or
  // another alpha mask isn't refused; such pixels count as XRGB.
  if ((flags & kPixelRgb) == 0 || bits != 32 || red != 0x00FF0000 || green != 0x0000FF00 || blue != 0x000000FF) {
    return false;
  }
  *source = (flags & kPixelAlpha) != 0 && alpha == 0xFF000000 ? Source::kArgb : Source::kXrgb;
  return true;
}

// ReadDdsCube uses this both to check the size and to step through the data, so it must match what
// DecodeLevel reads. Blocks cover 4 x 4 pixels and round up: side 10 takes 3 x 3 blocks, 72 bytes
// in DXT1, and side 1 still takes a whole block.
u64 LevelBytes(Source source, u32 side) {
  if (source == Source::kArgb || source == Source::kXrgb) return u64(side) * side * 4;
  const u64 blocks = (side + 3) / 4;
  return blocks * blocks * (source == Source::kDxt1 ? 8 : 16);
}

u32 Expand565(u16 colour) {
  const u32 r = colour >> 11 & 0x1F, g = colour >> 5 & 0x3F, b = colour & 0x1F;
  // The top bits are repeated below, so the full range is reached: 31 becomes 248 | 7 = 255 and 0
  // stays 0. Alpha is left at zero for the caller to set.
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// The weights must add up to the divisor, or a channel could spill into the next. Division rounds
// down, and alpha is left out: 255 and 0 at 2 : 1 over 3 give 170.
u32 Mix(u32 a, u32 b, u32 weightA, u32 weightB, u32 divisor) {
  u32 mixed = 0;
  for (u32 shift = 0; shift < 24; shift += 8) {
    const u32 channel = ((a >> shift & 0xFF) * weightA + (b >> shift & 0xFF) * weightB) / divisor;
    mixed |= channel << shift;
  }
  return mixed;
}

// The 16 colours of a colour block; four-colour mode unless a DXT1 block orders its ends so.
void ColourBlock(const u8* block, bool dxt1, u32 out[16]) {
  const u16 first = u16(block[0] | block[1] << 8), second = u16(block[2] | block[3] << 8);
  u32 palette[4] = {Expand565(first) | 0xFF000000, Expand565(second) | 0xFF000000, 0, 0};
  // The packed 16-bit values are compared, not the expanded colours. Equal ends in a DXT1 block
  // therefore take the three-colour branch.
  if (!dxt1 || first > second) {
    palette[2] = Mix(palette[0], palette[1], 2, 1, 3) | 0xFF000000;
    palette[3] = Mix(palette[0], palette[1], 1, 2, 3) | 0xFF000000;
  } else {
    palette[2] = Mix(palette[0], palette[1], 1, 1, 2) | 0xFF000000;
    palette[3] = 0;  // transparent black
  }
  const u32 indices = ReadU32(block + 4);
  // Two bits per pixel, row by row from the lowest: a first byte of 0xE4 gives pixels 0 to 3 the
  // entries 0, 1, 2, 3.
  for (u32 i = 0; i < 16; ++i) out[i] = palette[indices >> (2 * i) & 3];
}

// Replaces the alpha ColourBlock wrote, so it has to run after it. Anything but DXT3 is read as
// DXT5, so a DXT1 block must not come here.
void AlphaBlock(const u8* block, Source source, u32 colours[16]) {
  u8 alpha[16] = {};
  if (source == Source::kDxt3) {
    for (u32 i = 0; i < 16; ++i) {
      // The even pixel has the low nibble. Doubling the nibble stretches it to eight bits, so 0xA
      // becomes 0xAA and 0xF becomes 255.
      const u32 nibble = block[i / 2] >> (4 * (i % 2)) & 0xF;
      alpha[i] = u8(nibble << 4 | nibble);
    }
  } else {
    const u32 a0 = block[0], a1 = block[1];
    u32 palette[8] = {a0, a1};
    for (u32 k = 2; k < 8; ++k) {
      // When a0 > a1, six steps lie between the ends: 210 and 0 give 180 at k = 2. Otherwise there
      // are four, then fixed 0 and 255: 0 and 100 give 20 at k = 2.
      palette[k] = a0 > a1 ? ((8 - k) * a0 + (k - 1) * a1) / 7 : k < 6 ? ((6 - k) * a0 + (k - 1) * a1) / 5 : (k == 6 ? 0 : 255);
    }
    u64 bits = 0;
    // The 16 three-bit indices fill 48 bits and cross byte borders, so they are gathered into one
    // number first.
    for (u32 i = 0; i < 6; ++i) bits |= u64(block[2 + i]) << (8 * i);
    for (u32 i = 0; i < 16; ++i) alpha[i] = u8(palette[bits >> (3 * i) & 7]);
  }
  for (u32 i = 0; i < 16; ++i) colours[i] = (colours[i] & 0xFFFFFF) | u32(alpha[i]) << 24;
}

// Does no bounds check of its own: at must have LevelBytes(source, side) bytes behind it, which
// ReadDdsCube makes sure of beforehand.
void DecodeLevel(const u8* at, Source source, u32 side, std::vector<u32>* pixels) {
  pixels->assign(size_t(side) * side, 0);
  if (source == Source::kArgb || source == Source::kXrgb) {
    for (size_t i = 0; i < pixels->size(); ++i) {
      const u32 pixel = ReadU32(at + 4 * i);
      (*pixels)[i] = source == Source::kXrgb ? (pixel | 0xFF000000) : pixel;
    }
    return;
  }
  const u32 blocks = (side + 3) / 4;
  const u32 blockBytes = source == Source::kDxt1 ? 8 : 16;
  for (u32 by = 0; by < blocks; ++by) {
    for (u32 bx = 0; bx < blocks; ++bx) {
      const u8* block = at + (size_t(by) * blocks + bx) * blockBytes;
      u32 colours[16];
      // A 16-byte block holds its alpha in the first half and its colours in the second; a DXT1
      // block is colours alone.
      ColourBlock(source == Source::kDxt1 ? block : block + 8, source == Source::kDxt1, colours);
      if (source != Source::kDxt1) AlphaBlock(block, source, colours);
      for (u32 i = 0; i < 16; ++i) {
        const u32 x = bx * 4 + i % 4, y = by * 4 + i / 4;
        // Blocks may reach past the edge of the level. At side 2 only 4 of the 16 pixels are kept.
        if (x < side && y < side) (*pixels)[size_t(y) * side + x] = colours[i];
      }
    }
  }
}

}  // namespace

const char* DdsResultName(DdsResult result) {
  switch (result) {
    case DdsResult::kOk: return "ok";
    case DdsResult::kTooShort: return "too short";
    case DdsResult::kBadMagic: return "not a DDS file";
    case DdsResult::kBadHeader: return "bad header";
    case DdsResult::kNotCube: return "not a whole cube map";
    case DdsResult::kBadFormat: return "unsupported pixel format";
    case DdsResult::kDeviceRefused: return "refused by the device";
  }
  return "?";
}

// Fills cube only after the last check, so any failure leaves it empty. It must not be null.
DdsResult ReadDdsCube(const u8* bytes, size_t size, DdsCube* cube) {
  *cube = DdsCube();
  if (bytes == nullptr || size < kHeaderBytes) return DdsResult::kTooShort;
  if (std::memcmp(bytes, "DDS ", 4) != 0) return DdsResult::kBadMagic;
  const u32 headerSize = ReadU32(bytes + 4), flags = ReadU32(bytes + 8);
  const u32 height = ReadU32(bytes + 12), width = ReadU32(bytes + 16);
  if (headerSize != 124 || ReadU32(bytes + 76) != 32 || width != height || width == 0 || width > kDdsMaxEdge) {
    return DdsResult::kBadHeader;
  }
  const u32 caps2 = ReadU32(bytes + 112);
  if ((caps2 & kCaps2Cube) == 0 || (caps2 & kCaps2AllFaces) != kCaps2AllFaces) return DdsResult::kNotCube;
  Source source = Source::kArgb;
  if (!SourceOf(bytes, &source)) return DdsResult::kBadFormat;
  // Counts the levels down to a side of 1: width 8 gives 8, 4, 2, 1, so 4.
  u32 chain = 1;
  while ((width >> chain) > 0) ++chain;
  u32 levels = (flags & kFlagMipCount) != 0 ? ReadU32(bytes + 28) : 1;
  if (levels == 0) levels = 1;
  // A level beyond the chain would have side 0.
  if (levels > chain) return DdsResult::kBadHeader;
  u64 faceBytes = 0;
  for (u32 level = 0; level < levels; ++level) faceBytes += LevelBytes(source, width >> level);
  // The subtraction can't wrap, since size was checked against the header at the top. Extra bytes
  // at the end are accepted.
  if (faceBytes * kCubeFaceCount > size - kHeaderBytes) return DdsResult::kTooShort;

  cube->edge = width;
  cube->levels = levels;
  cube->format = source == Source::kXrgb ? kFormatX8R8G8B8 : kFormatA8R8G8B8;
  const u8* at = bytes + kHeaderBytes;
  // Each face stores its whole chain before the next begins. For a DXT1 cube of edge 4 with 3
  // levels, a face takes 3 x 8 = 24 bytes, so the second starts at 128 + 24 = 152.
  for (u32 face = 0; face < kCubeFaceCount; ++face) {
    cube->faces[face].resize(levels);
    for (u32 level = 0; level < levels; ++level) {
      const u32 side = width >> level;
      DecodeLevel(at, source, side, &cube->faces[face][level]);
      at += LevelBytes(source, side);
    }
  }
  return DdsResult::kOk;
}

// Goes row by row because pitch may be wider than the pixels: at width 3 and pitch 16, 12 bytes
// are copied and the next row starts 4 bytes further on.
void CopyPixelRows(const GfxLockedRect& locked, const u32* pixels, u32 width, u32 height) {
  for (u32 y = 0; y < height; ++y) {
    std::memcpy(static_cast<u8*>(locked.bits) + size_t(y) * locked.pitch, pixels + size_t(y) * width, size_t(width) * 4);
  }
}

// On success the caller holds the texture and must release it; on failure a non-null texture
// argument is left pointing to null.
DdsResult CreateCubeTextureFromDds(IGfxDevice* device, const u8* bytes, size_t size, IGfxCubeTexture** texture) {
  if (texture == nullptr) return DdsResult::kDeviceRefused;
  *texture = nullptr;
  DdsCube cube;
  const DdsResult read = ReadDdsCube(bytes, size, &cube);
  if (read != DdsResult::kOk) return read;
  IGfxCubeTexture* made = nullptr;
  if (device == nullptr || device->CreateCubeTexture(cube.edge, cube.levels, 0, cube.format, kPoolManaged, &made) != kGfxOk) {
    return DdsResult::kDeviceRefused;
  }
  for (u32 face = 0; face < kCubeFaceCount; ++face) {
    for (u32 level = 0; level < cube.levels; ++level) {
      const u32 side = cube.edge >> level;
      GfxLockedRect locked;
      if (made->LockRect(face, level, &locked, nullptr, 0) != kGfxOk) {
        // Levels may already be filled by now, but a partly loaded cube is dropped rather than
        // returned.
        made->Release();
        return DdsResult::kDeviceRefused;
      }
      CopyPixelRows(locked, cube.faces[face][level].data(), side, side);
      made->UnlockRect(face, level);
    }
  }
  *texture = made;
  return DdsResult::kOk;
}

}  // namespace platform::gfx
