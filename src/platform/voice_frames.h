// What travels on the peer's voice channel: a client's question for the session's codec, the
// server's answer, and numbered audio frames. Every frame is read here and checked first.
#pragma once

#include <vector>

#include "platform/types.h"
#include "platform/voice.h"
#include "platform/voice_codec.h"

namespace platform::voice {

enum class FrameKind : u8 { kCodecQuery = 1, kCodecAnswer = 2, kAudio = 3 };

enum class FrameCheck : u8 { kOk, kEmpty, kBadKind, kBadSize, kBadCodec };
const char* FrameCheckText(FrameCheck check);

struct VoiceFrame {
  FrameKind kind = FrameKind::kAudio;
  CodecId codec = CodecId::kGsm;  // kCodecAnswer, kAudio
  u16 sequence = 0;               // kAudio
  const u8* payload = nullptr;    // kAudio: CodedFrameBytes(codec) bytes inside the frame read
};

inline constexpr u32 kAudioHeaderBytes = 4;  // kind, codec, u16 sequence

FrameCheck ReadVoiceFrame(const u8* data, u32 size, VoiceFrame* out);
std::vector<u8> WriteCodecQuery();
std::vector<u8> WriteCodecAnswer(const VoiceGuid& codec);
std::vector<u8> WriteAudioFrame(CodecId codec, u16 sequence, const u8* payload);

}  // namespace platform::voice
