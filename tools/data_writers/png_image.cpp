// PNG files of 8-bit RGB images: one IDAT of rows with filter 0 on writing; every filter on
// reading, so a golden rewritten by another tool still loads.
#include "data_writers/png_image.h"

#include <algorithm>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testing_support {

// Crops and builds RGB images and converts them to and from PNG bytes and files. EncodePng
// deflates the rows as one zlib stream and wraps it in chunks; DecodePng walks the chunks, checks
// their CRCs, inflates the joined data and undoes the row filters from the top down. WritePngFile
// and ReadPngFile add only the file access around those two.
RgbImage CropImage(const RgbImage& image, u32 left, u32 top, u32 width, u32 height) {
  RgbImage part;
  if (left >= image.width || top >= image.height) return part;
  // Left and top are inside the image by now, so these subtractions can't wrap. A crop of width 20
  // at left 90 of a 100-wide image keeps 10 columns.
  part.width = std::min(width, image.width - left);
  part.height = std::min(height, image.height - top);
  part.rgb.reserve(size_t(part.width) * part.height * 3);
  for (u32 y = 0; y < part.height; ++y) {
    const u8* row = image.At(left, top + y);
    part.rgb.insert(part.rgb.end(), row, row + size_t(part.width) * 3);
  }
  return part;
}

// The caller must pass width * height pixels, top row first. 0xFF332211 becomes the bytes 11, 22,
// 33 in hex; the high byte is dropped.
RgbImage ImageOfPixels(const std::vector<u32>& pixels, u32 width, u32 height) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.rgb.reserve(pixels.size() * 3);
  for (u32 pixel : pixels) {
    image.rgb.push_back(u8(pixel));
    image.rgb.push_back(u8(pixel >> 8));
    image.rgb.push_back(u8(pixel >> 16));
  }
  return image;
}

namespace {

constexpr u8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG stores its integers big-endian, so the highest byte goes first.
void PutU32(std::vector<u8>& out, u32 value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<u8>(value >> shift));
}

u32 GetU32(const u8* bytes) {
  return (u32{bytes[0]} << 24) | (u32{bytes[1]} << 16) | (u32{bytes[2]} << 8) | bytes[3];
}

void PutChunk(std::vector<u8>& out, const char* type, const std::vector<u8>& data) {
  PutU32(out, static_cast<u32>(data.size()));
  // The CRC covers the type and the data but not the length, so its range starts here.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutU32(out, static_cast<u32>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// Returns whichever of left a, above b and upper-left c lies nearest to a + b - c. Ties go to a,
// then b; the PNG format fixes that order, and another would decode wrong bytes. With a = 10, b =
// 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and b wins.
u8 Paeth(u8 a, u8 b, u8 c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

std::vector<u8> EncodePng(const RgbImage& image) {
  std::vector<u8> raw;
  const size_t row = static_cast<size_t>(image.width) * 3;
  for (u32 y = 0; y < image.height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), image.rgb.begin() + y * row, image.rgb.begin() + (y + 1) * row);
  }
  // The worst-case size goes in as the buffer's capacity; compress2 replaces it with the real
  // length, which trims the buffer below.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<u8> packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);

  std::vector<u8> out(kSignature, kSignature + 8);
  std::vector<u8> header;
  PutU32(header, image.width);
  PutU32(header, image.height);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter set 0, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

bool DecodePng(const std::vector<u8>& bytes, RgbImage* image) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return false;
  size_t at = 8;
  std::vector<u8> packed;
  u32 width = 0, height = 0;
  bool header = false, end = false;
  while (!end && at + 12 <= bytes.size()) {
    const u32 length = GetU32(&bytes[at]);
    // The loop condition guarantees 12 bytes for length, type and CRC, so the subtraction can't
    // wrap. Past this test the data and its CRC both lie inside the buffer.
    if (length > bytes.size() - at - 12) return false;
    const u8* type = &bytes[at + 4];
    const u8* data = &bytes[at + 8];
    if (static_cast<u32>(crc32(0, type, length + 4)) != GetU32(data + length)) return false;
    if (std::memcmp(type, "IHDR", 4) == 0) {
      // The length is tested first, so the bytes up to data[12] belong to this chunk when they are
      // read.
      if (length != 13 || data[8] != 8 || data[9] != 2 || data[10] != 0 || data[11] != 0 || data[12] != 0) return false;
      width = GetU32(data);
      height = GetU32(data + 4);
      // The cap bounds the buffer allocated below: at most (16384 * 3 + 1) * 16384 bytes, about
      // 805 million, which fits in 32 bits.
      header = width > 0 && height > 0 && width <= 16384 && height <= 16384;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // One zlib stream may be split over several IDAT chunks, so they are joined before
      // inflating.
      packed.insert(packed.end(), data, data + length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      end = true;
    }
    at += 12 + length;
  }
  if (!header || !end) return false;
  const size_t row = static_cast<size_t>(width) * 3;
  std::vector<u8> raw((row + 1) * height);
  uLongf rawSize = static_cast<uLongf>(raw.size());
  // rawSize goes in as the capacity and comes back as the length produced, so a stream that
  // inflates to too few bytes is refused too.
  if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || rawSize != raw.size()) {
    return false;
  }
  // Failures up to here leave the caller's image untouched; an unknown filter below returns false
  // with it already resized and partly filled.
  image->width = width;
  image->height = height;
  image->rgb.assign(row * height, 0);
  for (u32 y = 0; y < height; ++y) {
    const u8 filter = raw[y * (row + 1)];
    const u8* in = &raw[y * (row + 1) + 1];
    u8* out = &image->rgb[y * row];
    const u8* up = y > 0 ? out - row : nullptr;
    for (size_t i = 0; i < row; ++i) {
      // Neighbours are taken from the decoded output, not the filtered input. Three bytes back is
      // the same channel of the pixel to the left; beyond the left or top edge they count as 0.
      const u8 a = i >= 3 ? out[i - 3] : 0, b = up != nullptr ? up[i] : 0, c = i >= 3 && up != nullptr ? up[i - 3] : 0;
      switch (filter) {
        case 0: out[i] = in[i]; break;
        case 1: out[i] = static_cast<u8>(in[i] + a); break;
        case 2: out[i] = static_cast<u8>(in[i] + b); break;
        // The sum is an int, so 200 and 100 average to 150 rather than wrapping first.
        case 3: out[i] = static_cast<u8>(in[i] + (a + b) / 2); break;
        case 4: out[i] = static_cast<u8>(in[i] + Paeth(a, b, c)); break;
        default: return false;
      }
    }
  }
  return true;
}

bool WritePngFile(const std::string& path, const RgbImage& image) {
  const std::vector<u8> bytes = EncodePng(image);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing comes first so that it happens even after a short write, and a failed final flush also
  // counts as failure.
  return std::fclose(file) == 0 && written;
}

bool ReadPngFile(const std::string& path, RgbImage* image) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::vector<u8> bytes;
  u8 chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  return DecodePng(bytes, image);
}

}  // namespace testing_support
