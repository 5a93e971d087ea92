// libjpeg's compressor into memory; its errors return through a jump out of the library.
#include "demo_data/jpeg_coding.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace demo_data {

namespace {

struct CErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
  CErrorJump* error = reinterpret_cast<CErrorJump*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

}  // namespace

bool EncodeJpeg(const std::vector<u32>& rgb, u32 width, u32 height, std::vector<u8>& out,
                std::string& why) {
  if (rgb.size() != size_t(width) * height || width == 0 || height == 0) {
    why = "the picture's size does not match its pixels";
    return false;
  }
  std::vector<u8> row(size_t(width) * 3);
  jpeg_compress_struct info{};
  CErrorJump error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    why = std::string("JPEG coding failed: ") + error.message;
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      const u32 colour = rgb[size_t(y) * width + x];
      // The game decodes these streams in blue, green, red order into pixels whose low byte
      // holds red, so red travels in the stream's blue component and blue in its red one.
      row[3 * x] = u8(colour);
      row[3 * x + 1] = u8(colour >> 8);
      row[3 * x + 2] = u8(colour >> 16);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  out.assign(buffer, buffer + size);
  std::free(buffer);
  return true;
}

}  // namespace demo_data
