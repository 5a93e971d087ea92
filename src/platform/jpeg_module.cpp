// JPEG decoding over libjpeg. A damaged stream must never end the process, so libjpeg's
// fatal errors jump back to the call that started the decode.
#include "platform/jpeg_module.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "platform/libraries.h"

namespace platform {
namespace {

// Decodes JPEG data from memory through libjpeg into a bitmap laid out by the caller, and offers
// this as a table of functions found by name. JpegInit must prepare the record first; JpegRead
// then either fills in the image's dimensions or also writes its pixels. Both modes run through
// Decode, which creates and destroys its own decompressor on each call, including when libjpeg's
// error callback jumps back into it.
struct JumpingErrors {
  jpeg_error_mgr base;
  std::jmp_buf back;
};

// The cast from libjpeg's error pointer holds only while base is the first member of
// JumpingErrors. libjpeg requires that error_exit not return, hence the jump.
void JumpBack(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JumpingErrors*>(info->err)->back, 1);
}

void Quiet(j_common_ptr, int) {}

// The X formats add a filler byte per pixel. Any colour other than kJpegColourRgb gives blue-first
// order.
J_COLOR_SPACE OutputSpace(i32 colour, i32 channels) {
  if (channels == 1) return JCS_GRAYSCALE;
  if (channels == 4) return colour == kJpegColourRgb ? JCS_EXT_RGBX : JCS_EXT_BGRX;
  return colour == kJpegColourRgb ? JCS_RGB : JCS_EXT_BGR;
}

// The last condition ties one-channel output to a grey source or a request for grey: a grey JPEG
// into three channels is refused, and so is a colour one into one channel unless dibColour is
// kJpegColourGrey.
bool OutputFits(const JpegProperties& p, const jpeg_decompress_struct& info) {
  return p.dibBytes != nullptr && p.dibWidth == i32(info.image_width) &&
         p.dibHeight == i32(info.image_height) && p.dibPadBytes >= 0 &&
         (p.dibChannels == 1 || p.dibChannels == 3 || p.dibChannels == 4) &&
         (p.dibChannels == 1) == (info.num_components == 1 || p.dibColour == kJpegColourGrey);
}

// Kept apart from the entry point: nothing with a destructor may live across the jump.
i32 Decode(JpegProperties* p, bool wholeImage) {
  jpeg_decompress_struct info;
  JumpingErrors errors;
  // Fills in the default handlers, so the two replacements must come after it.
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JumpBack;
  errors.base.emit_message = Quiet;
  // Must be armed before the first libjpeg call that can fail. It answers 0 now and 1 when
  // JumpBack returns here.
  if (setjmp(errors.back)) {
    jpeg_destroy_decompress(&info);
    return kJpegDecodeFailed;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, p->jpegBytes, p->jpegSize);
  jpeg_read_header(&info, TRUE);
  // Stored before the output is checked, so a refused whole-image read still reports the
  // dimensions.
  p->jpegWidth = i32(info.image_width);
  p->jpegHeight = i32(info.image_height);
  p->jpegChannels = info.num_components;
  if (!wholeImage) {
    jpeg_destroy_decompress(&info);
    return kJpegOk;
  }
  if (!OutputFits(*p, info)) {
    jpeg_destroy_decompress(&info);
    return kJpegBadArgument;
  }
  info.out_color_space = OutputSpace(p->dibColour, p->dibChannels);
  jpeg_start_decompress(&info);
  // Widened before multiplying, so the product is not computed in 32 bits. Five pixels of 3 bytes
  // with 1 byte of padding give 16.
  const std::size_t stride = std::size_t(p->dibWidth) * std::size_t(p->dibChannels) +
                             std::size_t(p->dibPadBytes);
  // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
  // row, top row first.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = p->dibBytes + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return kJpegOk;
}

// Resets the whole record, so the stream and bitmap fields must be set after this call.
i32 JpegInit(JpegProperties* p) {
  if (p == nullptr) return kJpegBadArgument;
  *p = JpegProperties{};
  p->initialised = true;
  return kJpegOk;
}

// Has no memory to release; clearing the flag makes JpegRead refuse the record until the next
// JpegInit.
i32 JpegFree(JpegProperties* p) {
  if (p == nullptr || !p->initialised) return kJpegBadArgument;
  p->initialised = false;
  return kJpegOk;
}

i32 JpegRead(JpegProperties* p, i32 mode) {
  if (p == nullptr || !p->initialised || p->jpegBytes == nullptr || p->jpegSize == 0)
    return kJpegBadArgument;
  if (mode == kJpegReadParamsFromBuffer) return Decode(p, false);
  if (mode == kJpegReadImageFromBuffer) return Decode(p, true);
  return kJpegBadArgument;
}

// The null pair marks the end. Entries lose their signatures here, so a caller must cast back to
// JpegCall or JpegReadCall before calling.
const BuiltinFunction kJpegTable[] = {
    {"ijlInit", reinterpret_cast<ModuleFunction>(&JpegInit)},
    {"ijlFree", reinterpret_cast<ModuleFunction>(&JpegFree)},
    {"ijlRead", reinterpret_cast<ModuleFunction>(&JpegRead)},
    {nullptr, nullptr},
};

}  // namespace

void RegisterJpegModule() { RegisterBuiltinModule("ijl10.dll", kJpegTable); }

}  // namespace platform
