// The voice channel's frames, the talkers' jitter buffers and the codec GUID text.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/voice.h"
#include "platform/voice_codec.h"
#include "platform/voice_frames.h"
#include "platform/voice_talkers.h"

using namespace platform::voice;

namespace {

// PCM frames whose every sample is the frame's mark, so the mix shows which frame played.
std::vector<u8> MarkedPcm(u16 sequence, i16 mark) {
  std::vector<i16> samples(kFrameSamples, mark);
  std::vector<u8> coded(kPcmFrameBytes);
  MakeFrameCoder(CodecId::kPcm)->Encode(samples.data(), coded.data());
  return WriteAudioFrame(CodecId::kPcm, sequence, coded.data());
}

bool Take(TalkerMix& mix, u32 talker, const std::vector<u8>& bytes) {
  VoiceFrame frame;
  if (ReadVoiceFrame(bytes.data(), u32(bytes.size()), &frame) != FrameCheck::kOk) return false;
  return mix.Take(talker, frame);
}

i16 MixOnce(TalkerMix& mix) {
  i16 out[kFrameSamples];
  mix.Mix(out);
  return out[0];
}

}  // namespace

TEST(VoiceFrames, TheReaderRefusesWhatIsNotAFrameOfAnOfferedCodec) {
  u8 gsm[kGsmFrameBytes] = {};
  std::vector<u8> good = WriteAudioFrame(CodecId::kGsm, 0x1234, gsm);
  ASSERT_EQ(good.size(), kAudioHeaderBytes + kGsmFrameBytes);
  VoiceFrame frame;
  ASSERT_EQ(ReadVoiceFrame(good.data(), u32(good.size()), &frame), FrameCheck::kOk);
  EXPECT_EQ(frame.sequence, 0x1234);
  EXPECT_EQ(frame.codec, CodecId::kGsm);
  std::vector<u8> longer = good;
  longer.push_back(0);
  std::vector<u8> otherCodec = good;
  otherCodec[1] = 7;
  std::vector<u8> answerOfSc03 = WriteCodecAnswer(kCodecSc03);
  std::vector<u8> queryWithTail = WriteCodecQuery();
  queryWithTail.push_back(1);
  const struct {
    std::vector<u8> bytes;
    FrameCheck check;
  } cases[] = {
      {{}, FrameCheck::kEmpty},
      {{9}, FrameCheck::kBadKind},
      {{3, 1, 0}, FrameCheck::kBadSize},
      {std::vector<u8>(good.begin(), good.end() - 1), FrameCheck::kBadSize},
      {longer, FrameCheck::kBadSize},
      {otherCodec, FrameCheck::kBadCodec},
      {answerOfSc03, FrameCheck::kBadCodec},
      {queryWithTail, FrameCheck::kBadSize},
      {WriteCodecAnswer(kCodecPcm), FrameCheck::kOk},
      {WriteCodecQuery(), FrameCheck::kOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    EXPECT_EQ(ReadVoiceFrame(c.bytes.data(), u32(c.bytes.size()), &frame), c.check);
  }
}

TEST(VoiceTalkers, PlayAfterSixtyMillisecondsInNumberedOrderSkippingWhatNeverCame) {
  TalkerMix mix(CodecId::kPcm);
  EXPECT_TRUE(Take(mix, 7, MarkedPcm(101, 101)));
  EXPECT_TRUE(Take(mix, 7, MarkedPcm(100, 100)));  // overtaken: the wait starts from it
  EXPECT_EQ(MixOnce(mix), 0);                      // 40 ms held: still waiting
  EXPECT_TRUE(Take(mix, 7, MarkedPcm(103, 103)));  // 102 never comes
  EXPECT_TRUE(Take(mix, 7, MarkedPcm(103, 103)));  // a duplicate changes nothing
  EXPECT_EQ(MixOnce(mix), 0);                      // three held: 60 ms are not yet beyond the first
  EXPECT_TRUE(Take(mix, 7, MarkedPcm(104, 104)));
  std::vector<i16> played;
  for (int i = 0; i < 6; ++i) played.push_back(MixOnce(mix));
  EXPECT_EQ(played, (std::vector<i16>{100, 101, 0, 103, 104, 0}));
  EXPECT_FALSE(Take(mix, 7, MarkedPcm(101, 101)));  // its turn has passed
  EXPECT_EQ(mix.RefusedCount(), 1u);
}

TEST(VoiceTalkers, TalkersAreMixedClippedAndCappedAtThePlayerCount) {
  TalkerMix mix(CodecId::kPcm);
  for (u32 talker = 1; talker <= kMaxTalkers; ++talker)
    for (u16 n = 0; n <= kPlayoutDelayFrames; ++n) EXPECT_TRUE(Take(mix, talker, MarkedPcm(n, 5000)));
  EXPECT_FALSE(Take(mix, 99, MarkedPcm(0, 5000)));
  EXPECT_EQ(mix.TalkerCount(), kMaxTalkers);
  EXPECT_EQ(MixOnce(mix), 32767);
  for (u32 i = 0; i < kPlayoutDelayFrames + kTalkerIdleFrames; ++i) MixOnce(mix);
  EXPECT_TRUE(Take(mix, 99, MarkedPcm(0, 5000)));  // the silent talkers gave their places up
  EXPECT_EQ(mix.TalkerCount(), 1u);
  mix.Drop(99);
  EXPECT_EQ(mix.TalkerCount(), 0u);
  TalkerMix gsmOnly(CodecId::kGsm);
  EXPECT_FALSE(Take(gsmOnly, 1, MarkedPcm(0, 1)));  // not the session's codec
}

TEST(VoiceTalkers, ANewTalkSpurtFarAheadStartsAfreshAndASilentTalkerStops) {
  TalkerMix mix(CodecId::kPcm);
  for (u16 n = 0; n < 4; ++n) Take(mix, 2, MarkedPcm(n, 10));
  EXPECT_EQ(MixOnce(mix), 10);
  for (u16 n = 500; n < 504; ++n) EXPECT_TRUE(Take(mix, 2, MarkedPcm(n, 20)));
  EXPECT_EQ(MixOnce(mix), 20);
  for (u32 i = 0; i < kTalkerIdleFrames + 3; ++i) MixOnce(mix);  // three held, then silence
  EXPECT_TRUE(Take(mix, 2, MarkedPcm(9, 30)));  // stopped: an older number starts a new spurt
}

// A stall that brings 320 ms of talk at once: the oldest frames are left out until 80 ms are
// held, so the talker is heard with the playout delay again, not 300 ms late for the rest of
// the spurt; a burst within the backlog limit plays every frame.
TEST(VoiceTalkers, ABurstAfterAStallIsBroughtBackToThePlayoutDelay) {
  TalkerMix mix(CodecId::kPcm);
  for (u16 n = 0; n < 4; ++n) Take(mix, 3, MarkedPcm(n, i16(n)));
  EXPECT_EQ(MixOnce(mix), 0);
  for (u16 n = 4; n <= 16; ++n) EXPECT_TRUE(Take(mix, 3, MarkedPcm(n, i16(n))));  // 1..16 held
  std::vector<i16> played;
  for (int i = 0; i < 4; ++i) played.push_back(MixOnce(mix));
  EXPECT_EQ(played, (std::vector<i16>{13, 14, 15, 16}));
  for (u16 n = 17; n < 17 + kBacklogFrames; ++n) EXPECT_TRUE(Take(mix, 3, MarkedPcm(n, i16(n))));
  played.clear();
  for (u32 i = 0; i < kBacklogFrames; ++i) played.push_back(MixOnce(mix));
  EXPECT_EQ(played, (std::vector<i16>{17, 18, 19, 20, 21, 22, 23, 24}));
}

TEST(VoiceGuids, TheCodecTextParsesWithoutBracesOrGivesZero) {
  EXPECT_EQ(ParseVoiceGuid("24768c60-5a0d-11d3-9be4-525400d985e7"), kCodecGsm);
  EXPECT_EQ(ParseVoiceGuid("7D82A29B-2242-4F82-8F39-5D1153DF3E41"), kCodecSc03);
  for (const char* bad : {"{24768c60-5a0d-11d3-9be4-525400d985e7}", "24768c60-5a0d-11d3-9be4-525400d985e", "",
                          "24768c60-5a0d-11d3-9be4-525400d985e7x", "24768c605a0d-11d3-9be4-525400d985e7-",
                          "g4768c60-5a0d-11d3-9be4-525400d985e7"})
    EXPECT_EQ(ParseVoiceGuid(bad), VoiceGuid{}) << bad;
}

TEST(VoiceCodecs, PcmIsExactAndGsmKeepsATone) {
  std::vector<i16> tone(kFrameSamples * 10);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = i16(std::lround(8000 * std::sin(2 * M_PI * 440 * i / 8000.0)));
  for (CodecId id : {CodecId::kPcm, CodecId::kGsm}) {
    auto encoder = MakeFrameCoder(id);
    auto decoder = MakeFrameCoder(id);
    std::vector<i16> back(tone.size());
    std::vector<u8> coded(CodedFrameBytes(id));
    for (size_t f = 0; f < tone.size() / kFrameSamples; ++f) {
      encoder->Encode(tone.data() + f * kFrameSamples, coded.data());
      EXPECT_TRUE(decoder->Decode(coded.data(), back.data() + f * kFrameSamples));
    }
    if (id == CodecId::kPcm) {
      EXPECT_EQ(back, tone);
    }
    double energy = 0;
    for (size_t i = 5 * kFrameSamples; i < back.size(); ++i) energy += double(back[i]) * back[i];
    EXPECT_GT(std::sqrt(energy / (5 * kFrameSamples)), 8000 / std::sqrt(2.0) / 2);
  }
  EXPECT_EQ(OfferedCodec(0).maxBitsPerSecond, 13200u);
  EXPECT_EQ(OfferedCodec(1).maxBitsPerSecond, 128000u);
}
