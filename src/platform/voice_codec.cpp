// GSM 06.10 through libgsm, and plain PCM.
#include "platform/voice_codec.h"

#include <gsm.h>

#include <cstring>

namespace platform::voice {

namespace {

// Codes 160-sample frames to bytes and back, through libgsm or as plain PCM, and describes the
// codecs on offer. A session's GUID becomes a CodecId in CodecOfGuid, and MakeFrameCoder turns
// that into a coder. GSM carries state from frame to frame, so each stream needs its own coder and
// its frames in order.
const VoiceCompressionInfo kOffered[kOfferedCodecs] = {
    {sizeof(VoiceCompressionInfo), kCodecGsm, u"GSM 06.10", u"GSM full rate, 13.2 kbit/s", 0, 13200},
    {sizeof(VoiceCompressionInfo), kCodecPcm, u"PCM", u"16-bit PCM at 8 kHz, 128 kbit/s", 0, 128000},
};

class GsmCoder final : public FrameCoder {
 public:
  GsmCoder() : gsm_(gsm_create()) {}
  ~GsmCoder() override {
    if (gsm_) gsm_destroy(gsm_);
  }
  void Encode(const i16* samples, u8* out) override {
    gsm_signal in[kFrameSamples];
    std::memcpy(in, samples, sizeof in);
    gsm_encode(gsm_, in, out);
  }
  bool Decode(const u8* coded, i16* samples) override {
    gsm_byte in[kGsmFrameBytes];
    // Copied because gsm_decode takes a pointer to non-const bytes.
    std::memcpy(in, coded, sizeof in);
    gsm_signal out[kFrameSamples];
    if (gsm_decode(gsm_, in, out) != 0) {
      std::memset(samples, 0, kFrameSamples * sizeof(i16));
      return false;
    }
    std::memcpy(samples, out, sizeof out);
    return true;
  }

 private:
  gsm gsm_;
};

class PcmCoder final : public FrameCoder {
 public:
  void Encode(const i16* samples, u8* out) override {
    for (u32 i = 0; i < kFrameSamples; ++i) {
      // Low byte first on any host: -2 is 0xFFFE and goes out as FE FF.
      out[2 * i] = u8(u16(samples[i]));
      out[2 * i + 1] = u8(u16(samples[i]) >> 8);
    }
  }
  bool Decode(const u8* coded, i16* samples) override {
    for (u32 i = 0; i < kFrameSamples; ++i) samples[i] = i16(u16(coded[2 * i] | coded[2 * i + 1] << 8));
    return true;
  }
};

}  // namespace

// An index past the end gives the first row, so the reference is valid for any value.
const VoiceCompressionInfo& OfferedCodec(u32 index) { return kOffered[index < kOfferedCodecs ? index : 0]; }

bool CodecOfGuid(const VoiceGuid& guid, CodecId* id) {
  // *id stays untouched when the GUID is unknown.
  if (guid == kCodecGsm) *id = CodecId::kGsm;
  else if (guid == kCodecPcm) *id = CodecId::kPcm;
  else return false;
  return true;
}

u32 CodedFrameBytes(CodecId id) { return id == CodecId::kGsm ? kGsmFrameBytes : kPcmFrameBytes; }

std::unique_ptr<FrameCoder> MakeFrameCoder(CodecId id) {
  if (id == CodecId::kGsm) return std::make_unique<GsmCoder>();
  return std::make_unique<PcmCoder>();
}

}  // namespace platform::voice
