// The voice channel's frames, byte by byte.
#include "platform/voice_frames.h"

#include <cstring>

namespace platform::voice {

// Converts the voice channel's three frame kinds to bytes and back. The first byte is the kind: a
// query is that byte alone, an answer adds a 16-byte GUID, and audio has a four-byte header and
// one coded frame. Reader and writers spell out the same layout separately, so change them
// together.
const char* FrameCheckText(FrameCheck check) {
  switch (check) {
    case FrameCheck::kOk: return "ok";
    case FrameCheck::kEmpty: return "empty";
    case FrameCheck::kBadKind: return "unknown kind";
    case FrameCheck::kBadSize: return "wrong size";
    case FrameCheck::kBadCodec: return "codec not offered";
  }
  return "unknown";
}

// The payload is not copied: it points into data and lasts only as long as that buffer. out is
// written on kOk alone.
FrameCheck ReadVoiceFrame(const u8* data, u32 size, VoiceFrame* out) {
  if (!data || size == 0) return FrameCheck::kEmpty;
  VoiceFrame frame;
  switch (FrameKind(data[0])) {
    case FrameKind::kCodecQuery:
      if (size != 1) return FrameCheck::kBadSize;
      frame.kind = FrameKind::kCodecQuery;
      break;
    case FrameKind::kCodecAnswer: {
      if (size != 17) return FrameCheck::kBadSize;
      VoiceGuid guid;
      std::memcpy(guid.bytes, data + 1, 16);
      if (!CodecOfGuid(guid, &frame.codec)) return FrameCheck::kBadCodec;
      frame.kind = FrameKind::kCodecAnswer;
      break;
    }
    case FrameKind::kAudio: {
      // This guards the read of data[1]. The exact length depends on the codec, so it is checked
      // once that is known.
      if (size < kAudioHeaderBytes) return FrameCheck::kBadSize;
      const u8 codec = data[1];
      if (codec != u8(CodecId::kGsm) && codec != u8(CodecId::kPcm)) return FrameCheck::kBadCodec;
      frame.kind = FrameKind::kAudio;
      frame.codec = CodecId(codec);
      if (size != kAudioHeaderBytes + CodedFrameBytes(frame.codec)) return FrameCheck::kBadSize;
      // Low byte first: 0x34 0x12 reads as 0x1234.
      frame.sequence = u16(data[2] | data[3] << 8);
      frame.payload = data + kAudioHeaderBytes;
      break;
    }
    default:
      return FrameCheck::kBadKind;
  }
  *out = frame;
  return FrameCheck::kOk;
}

std::vector<u8> WriteCodecQuery() { return {u8(FrameKind::kCodecQuery)}; }

std::vector<u8> WriteCodecAnswer(const VoiceGuid& codec) {
  std::vector<u8> bytes(17);
  bytes[0] = u8(FrameKind::kCodecAnswer);
  std::memcpy(bytes.data() + 1, codec.bytes, 16);
  return bytes;
}

// payload must hold CodedFrameBytes(codec) bytes; no length is passed to check it against.
std::vector<u8> WriteAudioFrame(CodecId codec, u16 sequence, const u8* payload) {
  const u32 coded = CodedFrameBytes(codec);
  std::vector<u8> bytes(kAudioHeaderBytes + coded);
  bytes[0] = u8(FrameKind::kAudio);
  bytes[1] = u8(codec);
  bytes[2] = u8(sequence);
  bytes[3] = u8(sequence >> 8);
  std::memcpy(bytes.data() + kAudioHeaderBytes, payload, coded);
  return bytes;
}

}  // namespace platform::voice
