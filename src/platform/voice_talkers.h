// The receiving side of voice: a jitter buffer per talker that holds 60 ms beyond the frame it
// plays (it starts once it holds four frames, or after four mixes with fewer),
// and puts frames back in their numbered order, skips what never came, and the mix of every talker
// into one 20 ms stream. Frames a talker sends too late or too far ahead are refused; so are
// talkers beyond the session's player count.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/types.h"
#include "platform/voice_codec.h"
#include "platform/voice_frames.h"

namespace platform::voice {

inline constexpr u32 kJitterFrames = 16;
inline constexpr u32 kPlayoutDelayFrames = 3;  // 60 ms
inline constexpr u32 kTalkerIdleFrames = 10;   // a talk spurt ends after 200 ms without frames
inline constexpr u32 kMaxTalkers = 8;
// A talker holding more than this many frames (a burst after a stall) is brought back to the
// playout delay by leaving its oldest frames out; jitter below it plays every frame.
inline constexpr u32 kBacklogFrames = kJitterFrames / 2;

class TalkerMix {
 public:
  // Audio frames of a codec: another codec's frames are refused.
  explicit TalkerMix(CodecId codec) : codec_(codec) {}
  bool Take(u32 sender, const VoiceFrame& frame);
  // The next 20 ms of every talker, summed and clipped.
  void Mix(i16* out);
  // Forgets a talker (it left the session).
  void Drop(u32 sender);
  u32 TalkerCount() const { return u32(talkers_.size()); }
  u32 RefusedCount() const { return refused_; }

 private:
  struct Slot {
    bool full = false;
    u16 sequence = 0;
    u8 bytes[kPcmFrameBytes] = {};
  };
  struct Talker {
    u32 id = 0;
    bool playing = false;
    u16 next = 0;       // playing: the number the next mix plays; waiting: the first held
    u32 held = 0;
    u32 waited = 0;     // mixes since the first held frame while waiting
    u32 idle = 0;
    std::array<Slot, kJitterFrames> slots;
    std::unique_ptr<FrameCoder> decoder;
  };
  Talker* Find(u32 sender);
  static void Restart(Talker& talker);
  static void SkipBacklog(Talker& talker);

  CodecId codec_;
  std::vector<std::unique_ptr<Talker>> talkers_;
  u32 refused_ = 0;
};

}  // namespace platform::voice
