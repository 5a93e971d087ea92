// The decoder's colour converters: the newest picture's YCbCr samples into packed RGB texture
// pixels, in the fixed-point steps of a four-lane machine (16-bit saturating sums).
#include <cstring>

#include "video/mpeg_video_decoder.h"
#include "video/saturating16.h"

namespace {

using namespace saturating16;

// Turns a rectangle of the decoder's current picture into packed RGB. Each public converter binds
// one pixel type and packer to ConvertRectangle, which clips the rectangle, finds the luma and
// chroma samples of each pixel and has ConvertSample do the arithmetic before packing.
// ConvertYuvToRgb picks the converter from a format code. The decoder itself is only read, so a
// picture can be converted repeatedly and in pieces.
struct Rgb {
  u32 r = 0;
  u32 g = 0;
  u32 b = 0;
};

// The packers shift without masking, so a component above 255 would spill into its neighbour.
u32 Clamp255(i16 value) { return value < 0 ? 0 : value > 255 ? 255 : u32(value); }

Rgb ConvertSample(u8 y, u8 cb, u8 cr) {
  // Hi keeps the upper 16 bits of the product, so 8 x 9538 / 65536 scales y - 16 by about 1.164.
  // For y = 235, 1752 x 9538 >> 16 gives 254; y = 16 gives 0.
  const i16 luma = Hi(i16(8 * i32(y) - 128), 9538);
  const i16 blue = i16(8 * (i32(cb) - 128));
  const i16 red = i16(8 * (i32(cr) - 128));
  Rgb out;
  out.r = Clamp255(Add(luma, Hi(red, 13074)));
  out.g = Clamp255(Add(luma, Sub(Hi(red, -6659), Hi(blue, 3209))));
  out.b = Clamp255(Add(luma, Hi(blue, 16525)));
  return out;
}

template <class Pixel, Pixel (*kPack)(Rgb)>
void ConvertRectangle(const CMpegVideoDecoder& decoder, void* dest, i32 x0, i32 y0, i32 width,
                      i32 rows, i32 pitch) {
  const VideoFrameStore& store = decoder.current;
  if (store.y.samples == nullptr || dest == nullptr || x0 < 0 || y0 < 0 || width <= 0 ||
      rows <= 0 || pitch < 0)
    return;
  // Groups of 8 pixels, but never a sample outside the coded picture.
  const i32 end = x0 + ((width + 7) & ~7);
  // A width of 5 from x0 = 4 ends at 12, so up to 7 pixels more than asked are written in each row
  // and dest needs room for them.
  const i32 lastX = end < i32(decoder.codedWidth) ? end : i32(decoder.codedWidth);
  const i32 lastRow = y0 + rows < i32(decoder.codedHeight) ? y0 + rows : i32(decoder.codedHeight);
  for (i32 y = y0; y < lastRow; ++y) {
    const u8* luma = store.y.samples + std::size_t(y) * store.y.stride;
    const u8* cb = store.cb.samples + std::size_t(y / 2) * store.cb.stride;
    const u8* cr = store.cr.samples + std::size_t(y / 2) * store.cr.stride;
    // pitch counts pixels, not bytes.
    Pixel* out = static_cast<Pixel*>(dest) + std::size_t(y - y0) * std::size_t(pitch);
    // Each 2 x 2 group of pixels shares one chroma pair.
    for (i32 x = x0; x < lastX; ++x) out[x - x0] = kPack(ConvertSample(luma[x], cb[x / 2], cr[x / 2]));
  }
}

u32 PackXrgb8888(Rgb c) { return (c.r << 16) | (c.g << 8) | c.b; }
u16 PackRgb555(Rgb c) { return u16(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3)); }
// Green keeps six bits: (255, 128, 0) packs to 0xFC00.
u16 PackRgb565(Rgb c) { return u16(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)); }
u16 PackRgb444(Rgb c) { return u16(((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4)); }
u32 PackXbgr8888(Rgb c) { return (c.b << 16) | (c.g << 8) | c.r; }

}  // namespace

void CMpegVideoDecoder::ConvertToXrgb8888(void* dest, i32 x0, i32 y0, i32 w, i32 rows, i32 pitch) const {
  ConvertRectangle<u32, PackXrgb8888>(*this, dest, x0, y0, w, rows, pitch);
}
void CMpegVideoDecoder::ConvertToRgb555(void* dest, i32 x0, i32 y0, i32 w, i32 rows, i32 pitch) const {
  ConvertRectangle<u16, PackRgb555>(*this, dest, x0, y0, w, rows, pitch);
}
void CMpegVideoDecoder::ConvertToRgb565(void* dest, i32 x0, i32 y0, i32 w, i32 rows, i32 pitch) const {
  ConvertRectangle<u16, PackRgb565>(*this, dest, x0, y0, w, rows, pitch);
}
void CMpegVideoDecoder::ConvertToRgb444(void* dest, i32 x0, i32 y0, i32 w, i32 rows, i32 pitch) const {
  ConvertRectangle<u16, PackRgb444>(*this, dest, x0, y0, w, rows, pitch);
}
void CMpegVideoDecoder::ConvertToXbgr8888(void* dest, i32 x0, i32 y0, i32 w, i32 rows, i32 pitch) const {
  ConvertRectangle<u32, PackXbgr8888>(*this, dest, x0, y0, w, rows, pitch);
}

// An unknown code leaves dest untouched and tells the caller nothing.
void CMpegVideoDecoder::ConvertYuvToRgb(u32 formatCode, void* dest, i32 x0, i32 y0, i32 w,
                                        i32 rows, i32 pitch) const {
  switch (formatCode) {
    case 1: return ConvertToXrgb8888(dest, x0, y0, w, rows, pitch);
    case 2: return ConvertToRgb555(dest, x0, y0, w, rows, pitch);
    case 3: return ConvertToRgb565(dest, x0, y0, w, rows, pitch);
    case 4: return ConvertToRgb444(dest, x0, y0, w, rows, pitch);
    case 5: return ConvertToXbgr8888(dest, x0, y0, w, rows, pitch);
    default: return;
  }
}
