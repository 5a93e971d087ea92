// libmpeg2 driven over a whole stream in memory.
#include "support/reference_video/libmpeg2_decoder.h"

#include <cstdint>
#include <cstring>

extern "C" {
#include <mpeg2.h>
}

namespace {

// Steps libmpeg2's parser over one in-memory stream and copies out each picture it offers for
// display as three separate planes. The copy is made at once because the decoder owns the frame
// buffers and reuses them for later pictures.
void KeepPicture(const mpeg2_info_t* info, std::vector<ReferencePicture>& out) {
  if (info->display_fbuf == nullptr || info->sequence == nullptr) return;
  const mpeg2_sequence_t* sequence = info->sequence;
  ReferencePicture picture;
  picture.width = sequence->width;
  picture.height = sequence->height;
  // With 4:2:0 chroma, a 352 by 240 picture has 84480 luma bytes and 176 * 120 = 21120 bytes in
  // each chroma plane.
  const std::size_t luma = std::size_t(sequence->width) * sequence->height;
  const std::size_t chroma = std::size_t(sequence->chroma_width) * sequence->chroma_height;
  picture.y.assign(info->display_fbuf->buf[0], info->display_fbuf->buf[0] + luma);
  picture.cb.assign(info->display_fbuf->buf[1], info->display_fbuf->buf[1] + chroma);
  picture.cr.assign(info->display_fbuf->buf[2], info->display_fbuf->buf[2] + chroma);
  out.push_back(std::move(picture));
}

}  // namespace

std::vector<ReferencePicture> DecodeWithLibmpeg2(const std::vector<u8>& stream) {
  std::vector<ReferencePicture> pictures;
  mpeg2_accel(0);
  mpeg2dec_t* decoder = mpeg2_init();
  if (decoder == nullptr) return pictures;
  const mpeg2_info_t* info = mpeg2_info(decoder);
  // The decoder takes non-const pointers and reads the buffer in place, so this copy must outlive
  // the loop.
  std::vector<u8> data = stream;
  bool fed = false;
  for (;;) {
    const mpeg2_state_t state = mpeg2_parse(decoder);
    if (state == STATE_BUFFER) {
      // A second request for data means the stream is used up.
      if (fed) break;
      mpeg2_buffer(decoder, data.data(), data.data() + data.size());
      fed = true;
    } else if (state == STATE_SLICE || state == STATE_END || state == STATE_INVALID_END) {
      KeepPicture(info, pictures);
      if (state != STATE_SLICE) break;
    } else if (state == STATE_INVALID) {
      break;
    }
  }
  mpeg2_close(decoder);
  return pictures;
}
