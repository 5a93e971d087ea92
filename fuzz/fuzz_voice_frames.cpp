// Received voice frames: a stream of (talker, size, bytes) records goes through the frame
// reader into the talkers' jitter buffers and the mix, as a client's peer hands them over.
#include <cstddef>
#include <cstdint>

#include "platform/voice_frames.h"
#include "platform/voice_talkers.h"

using namespace platform::voice;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 16)) return 0;
  TalkerMix mix(data[0] & 1 ? CodecId::kPcm : CodecId::kGsm);
  i16 out[kFrameSamples];
  for (size_t at = 1; at + 3 <= size;) {
    const u32 sender = data[at] & 0x0F;
    const u32 length = u32(data[at + 1] | data[at + 2] << 8);
    at += 3;
    if (length > size - at) break;
    VoiceFrame frame;
    if (ReadVoiceFrame(data + at, length, &frame) == FrameCheck::kOk && frame.kind == FrameKind::kAudio)
      mix.Take(sender + 1, frame);
    if (mix.TalkerCount() > kMaxTalkers) __builtin_trap();
    if (sender & 1) mix.Mix(out);
    at += length;
  }
  for (u32 i = 0; i < kJitterFrames + kTalkerIdleFrames; ++i) mix.Mix(out);
  return 0;
}
