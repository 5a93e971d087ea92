// Jitter buffers and the mix of the talkers.
#include "platform/voice_talkers.h"

#include <algorithm>
#include <cstring>

namespace platform::voice {

namespace {

i32 SequenceDistance(u16 from, u16 to) { return i32(i16(u16(to - from))); }

}  // namespace

TalkerMix::Talker* TalkerMix::Find(u32 sender) {
  for (auto& talker : talkers_)
    if (talker->id == sender) return talker.get();
  return nullptr;
}

void TalkerMix::Restart(Talker& talker) {
  talker.playing = false;
  talker.held = 0;
  talker.waited = 0;
  talker.idle = 0;
  for (Slot& slot : talker.slots) slot.full = false;
}

// Played in full, a burst would keep its whole length as delay for the rest of the talk spurt.
void TalkerMix::SkipBacklog(Talker& talker) {
  while (talker.held > kPlayoutDelayFrames + 1) {
    Slot& oldest = talker.slots[talker.next % kJitterFrames];
    if (oldest.full && oldest.sequence == talker.next) {
      oldest.full = false;
      --talker.held;
    }
    ++talker.next;
  }
}

bool TalkerMix::Take(u32 sender, const VoiceFrame& frame) {
  if (frame.kind != FrameKind::kAudio || frame.codec != codec_ || !frame.payload) {
    ++refused_;
    return false;
  }
  Talker* talker = Find(sender);
  if (!talker) {
    // A talker that holds nothing and plays nothing gives its place up (players come and go).
    if (talkers_.size() >= kMaxTalkers)
      talkers_.erase(std::remove_if(talkers_.begin(), talkers_.end(),
                                    [](const auto& t) { return !t->playing && t->held == 0; }),
                     talkers_.end());
    if (talkers_.size() >= kMaxTalkers) {
      ++refused_;
      return false;
    }
    talkers_.push_back(std::make_unique<Talker>());
    talker = talkers_.back().get();
    talker->id = sender;
    talker->decoder = MakeFrameCoder(codec_);
  }
  if (talker->held == 0 && !talker->playing) talker->next = frame.sequence;
  i32 ahead = SequenceDistance(talker->next, frame.sequence);
  if (!talker->playing && ahead < 0 && ahead > -i32(kJitterFrames) &&
      SequenceDistance(frame.sequence, talker->next) + i32(talker->held) <= i32(kJitterFrames)) {
    // An earlier frame overtook the first one held: the wait starts from it.
    talker->next = frame.sequence;
    ahead = 0;
  }
  if (ahead < 0) {
    ++refused_;  // too late: its turn has passed
    return false;
  }
  if (ahead >= i32(kJitterFrames)) {
    // A new talk spurt far ahead of what is held: what is held is stale.
    Restart(*talker);
    talker->next = frame.sequence;
  }
  Slot& slot = talker->slots[frame.sequence % kJitterFrames];
  if (slot.full && slot.sequence == frame.sequence) return true;  // a duplicate
  if (!slot.full) ++talker->held;
  slot.full = true;
  slot.sequence = frame.sequence;
  std::memcpy(slot.bytes, frame.payload, CodedFrameBytes(codec_));
  talker->idle = 0;
  if (!talker->playing && talker->held > kPlayoutDelayFrames) talker->playing = true;
  return true;
}

void TalkerMix::Mix(i16* out) {
  i32 sum[kFrameSamples] = {};
  i16 decoded[kFrameSamples];
  for (auto& owned : talkers_) {
    Talker& talker = *owned;
    if (!talker.playing && talker.held > 0 && ++talker.waited > kPlayoutDelayFrames) talker.playing = true;
    if (!talker.playing) continue;
    if (talker.held > kBacklogFrames) SkipBacklog(talker);
    Slot& slot = talker.slots[talker.next % kJitterFrames];
    if (slot.full && slot.sequence == talker.next) {
      slot.full = false;
      --talker.held;
      if (talker.decoder->Decode(slot.bytes, decoded))
        for (u32 i = 0; i < kFrameSamples; ++i) sum[i] += decoded[i];
    } else if (++talker.idle >= kTalkerIdleFrames) {
      Restart(talker);
      continue;
    }
    ++talker.next;
  }
  for (u32 i = 0; i < kFrameSamples; ++i) out[i] = i16(std::clamp(sum[i], -32768, 32767));
}

void TalkerMix::Drop(u32 sender) {
  talkers_.erase(std::remove_if(talkers_.begin(), talkers_.end(),
                                [sender](const auto& talker) { return talker->id == sender; }),
                 talkers_.end());
}

}  // namespace platform::voice
