// Feed mode, every MPEG-1 rate offered as 16-bit stereo, nothing resampled or trimmed.
#include "support/reference_audio/mpg123_decoder.h"

#include <mpg123.h>

namespace reference_audio {

// Hands the whole stream to libmpg123 at once, then reads until nothing more comes, gathering
// interleaved left and right samples.
std::vector<i16> DecodeWithMpg123(const std::vector<u8>& stream) {
  std::vector<i16> out;
  mpg123_handle* handle = mpg123_new(nullptr, nullptr);
  if (!handle) return out;
  mpg123_param(handle, MPG123_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET, 0);
  mpg123_format_none(handle);
  for (const long rate : {32000L, 44100L, 48000L})
    mpg123_format(handle, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(handle) == MPG123_OK &&
      mpg123_feed(handle, stream.data(), stream.size()) == MPG123_OK) {
    unsigned char chunk[4608 * 4];
    for (;;) {
      size_t got = 0;
      const int result = mpg123_read(handle, chunk, sizeof(chunk), &got);
      const auto* samples = reinterpret_cast<const i16*>(chunk);
      // got counts bytes and a sample takes two, so 4608 bytes add 2304 values, or 1152 stereo
      // pairs.
      out.insert(out.end(), samples, samples + got / 2);
      // A new format is only an announcement, so reading goes on; a request for more input ends
      // the loop.
      if (result == MPG123_NEW_FORMAT || (result == MPG123_OK && got)) continue;
      break;
    }
  }
  mpg123_delete(handle);
  return out;
}

}  // namespace reference_audio
