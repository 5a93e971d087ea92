// The voice codecs: one 20 ms frame of 8 kHz mono samples to its coded bytes and back. GSM
// 06.10 is libgsm's; PCM is the samples little-endian. A coder keeps the state of one stream.
#pragma once

#include <memory>

#include "platform/types.h"
#include "platform/voice.h"

namespace platform::voice {

inline constexpr u32 kVoiceSampleRate = 8000;
inline constexpr u32 kFrameSamples = 160;  // 20 ms
inline constexpr u32 kFrameMs = 20;

enum class CodecId : u8 { kGsm = 1, kPcm = 2 };
inline constexpr u32 kGsmFrameBytes = 33;
inline constexpr u32 kPcmFrameBytes = kFrameSamples * 2;

// The offered codecs, the lowest rate first.
inline constexpr u32 kOfferedCodecs = 2;
const VoiceCompressionInfo& OfferedCodec(u32 index);
// False for a GUID the layer does not offer.
bool CodecOfGuid(const VoiceGuid& guid, CodecId* id);
u32 CodedFrameBytes(CodecId id);

class FrameCoder {
 public:
  virtual ~FrameCoder() = default;
  // out holds CodedFrameBytes.
  virtual void Encode(const i16* samples, u8* out) = 0;
  // False for bytes the codec refuses; out is then silence.
  virtual bool Decode(const u8* coded, i16* samples) = 0;
};
std::unique_ptr<FrameCoder> MakeFrameCoder(CodecId id);

}  // namespace platform::voice
