// The encoder's whole output, flushed, so a stream ends with its last full frame.
#include "layer2_encoder/layer2_encoder.h"

#include <twolame.h>

namespace layer2_encoder {

std::vector<u8> Encode(const std::vector<i16>& samples, const Settings& settings) {
  const bool single = settings.mode == Mode::kSingleChannel;
  const int channels = single ? 1 : 2;
  twolame_options* options = twolame_init();
  if (!options) return {};
  twolame_set_num_channels(options, channels);
  // Input and output rates are the same, so libtwolame does not resample.
  twolame_set_in_samplerate(options, int(settings.rate));
  twolame_set_out_samplerate(options, int(settings.rate));
  twolame_set_version(options, TWOLAME_MPEG1);
  twolame_set_bitrate(options, int(settings.kbps));
  // The cast works because the values of Mode, 0 to 3, are also those of libtwolame's own mode
  // enumeration; they must stay equal.
  twolame_set_mode(options, TWOLAME_MPEG_mode(u32(settings.mode)));
  twolame_set_error_protection(options, settings.crc ? 1 : 0);
  twolame_set_padding(options, settings.padAll ? TWOLAME_PAD_ALL : TWOLAME_PAD_NO);
  twolame_set_verbosity(options, 0);
  std::vector<u8> out;
  // This call checks and applies the settings, so it has to follow all the setters and precede the
  // encoding.
  if (twolame_init_params(options) != 0) {
    twolame_close(&options);
    return out;
  }
  // A frame here is one sample for each channel: 2,304 stereo values make 1,152.
  const int frames = int(samples.size() / size_t(channels));
  // Two bytes a frame are ample: even 384 kbit/s at 32,000 Hz needs 1.5. The constant leaves room
  // for the flushed end.
  out.resize(size_t(frames) * 2 + 16384);
  int written = 0;
  if (frames > 0) {
    // libtwolame takes its mono input through the same interleaved call.
    written = twolame_encode_buffer_interleaved(options, samples.data(), frames, out.data(),
                                                int(out.size()));
  }
  if (written < 0) written = 0;
  const int tail = twolame_encode_flush(options, out.data() + written, int(out.size()) - written);
  if (tail > 0) written += tail;
  twolame_close(&options);
  out.resize(size_t(written));
  return out;
}

}  // namespace layer2_encoder
