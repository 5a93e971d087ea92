// The Layer II decoder: headers by the table of the standard, every mode and rate against
// libmpg123 on libtwolame's streams, and damaged streams that end or drop a frame cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/layer2_decoder.h"
#include "support/layer2_signal.h"
#include "layer2_encoder/layer2_encoder.h"
#include "support/layer2_frame_bytes.h"
#include "support/reference_audio/mpg123_decoder.h"

namespace {

using layer2_encoder::Mode;
using layer2_test::DecodeWithStream;
using testing_support::Layer2HeaderFields;
using testing_support::Layer2HeaderWord;

// Two kinds of check share this file. The header tests build a 32-bit word from named fields and
// parse it. The decoder tests encode a generated signal, or lay out bytes by hand, and run them
// through DecodeWithStream. Its result holds the samples in pairs and one count per frame in
// blockPairs: 1152 for a decoded frame and 0 for a dropped one, while a stream that ends early has
// fewer entries. Sound output is compared with libmpg123, and damage is judged by the counts.
TEST(Layer2Header, FieldsFollowTheStandardsTables) {
  struct Case {
    const char* what;
    Layer2HeaderFields fields;
    bool valid;
    u32 frameBytes;
    u32 limit;
  };
  // A frame is 144 x bit rate / sampling rate bytes, rounded down: 144 x 192000 / 44100 = 626.9
  // gives 626, and padding makes it 627. The limit follows the bit rate per channel, so 192 kbit/s
  // in stereo and 96 per channel mean the same row.
  const Case cases[] = {
      {"44.1 kHz 192 kbit/s", {.bitRateIndex = 10}, true, 626, 30},
      {"44.1 kHz 192 kbit/s padded", {.bitRateIndex = 10, .padding = 1}, true, 627, 30},
      {"44.1 kHz 128 kbit/s", {.bitRateIndex = 8}, true, 417, 27},
      {"44.1 kHz 128 kbit/s padded", {.bitRateIndex = 8, .padding = 1}, true, 418, 27},
      {"48 kHz 64 kbit/s", {.bitRateIndex = 4, .samplingIndex = 1}, true, 192, 8},
      {"48 kHz padding adds nothing", {.bitRateIndex = 4, .samplingIndex = 1, .padding = 1}, true,
       192, 8},
      {"32 kHz padding adds nothing", {.bitRateIndex = 4, .samplingIndex = 2, .padding = 1}, true,
       288, 12},
      {"32 kHz 64 kbit/s", {.bitRateIndex = 4, .samplingIndex = 2}, true, 288, 12},
      {"48 kHz 384 kbit/s", {.bitRateIndex = 14, .samplingIndex = 1}, true, 1152, 27},
      {"32 kHz mono 192", {.bitRateIndex = 10, .samplingIndex = 2, .mode = 3}, true, 864, 30},
      {"32 kHz mono 48", {.bitRateIndex = 2, .samplingIndex = 2, .mode = 3}, true, 216, 12},
      {"joint stereo", {.bitRateIndex = 10, .mode = 1, .modeExtension = 2}, true, 626, 30},
      {"Layer I", {.layerBits = 3}, false, 0, 0},
      {"Layer III", {.layerBits = 1}, false, 0, 0},
      {"free format", {.bitRateIndex = 0}, false, 0, 0},
      {"bit rate index 15", {.bitRateIndex = 15}, false, 0, 0},
      {"sampling index 3", {.samplingIndex = 3}, false, 0, 0},
      {"stereo at 80 kbit/s", {.bitRateIndex = 5}, false, 0, 0},
      {"stereo at 32 kbit/s", {.bitRateIndex = 1}, false, 0, 0},
      {"mono at 224 kbit/s", {.bitRateIndex = 11, .mode = 3}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Layer2Header header;
    ASSERT_EQ(ParseLayer2Header(Layer2HeaderWord(c.fields), header), c.valid);
    // A refused word has no size or limit to compare; the zeros in those rows are only fillers.
    if (!c.valid) continue;
    EXPECT_EQ(header.frameBytes, c.frameBytes);
    EXPECT_EQ(header.subbandLimit, c.limit);
  }
  Layer2Header joint;
  // Mode extension 3 puts the joint stereo bound at subband 16, but 64 kbit/s stereo at 48 kHz
  // carries only 8 subbands, so this pair of values is one where the cut shows.
  ASSERT_TRUE(ParseLayer2Header(Layer2HeaderWord({.bitRateIndex = 4, .samplingIndex = 1, .mode = 1,
                                                  .modeExtension = 3}),
                                joint));
  EXPECT_EQ(joint.bound, 8u) << "the bound is cut to the subband limit";
  const u8 widths[8] = {4, 4, 3, 3, 3, 3, 3, 3};
  for (u32 sb = 0; sb < 8; ++sb) EXPECT_EQ(joint.table->widths[sb], widths[sb]) << sb;
  // A sync word that is not all ones.
  EXPECT_FALSE(ParseLayer2Header(Layer2HeaderWord({}) & ~(1u << 25), joint));
  // MPEG-2's half-rate frames.
  EXPECT_FALSE(ParseLayer2Header(Layer2HeaderWord({}) & ~(1u << 19), joint));
}

TEST(Layer2Header, TwolamesFirstHeaderIsTheFieldTablesWord) {
  const auto samples = layer2_test::SweepSignal(44100, 4608, 2);
  const auto bytes = layer2_encoder::Encode(samples, {.rate = 44100, .kbps = 192, .crc = true});
  ASSERT_GE(bytes.size(), 4u);
  // The stream is big-endian: the first byte, which begins the sync word, goes into the top eight
  // bits, matching the layout of Layer2HeaderWord.
  const u32 word = u32(bytes[0]) << 24 | u32(bytes[1]) << 16 | u32(bytes[2]) << 8 | bytes[3];
  // twolame marks its streams original; everything else is the table's.
  EXPECT_EQ(word & ~0x4u, Layer2HeaderWord({.protectionBit = 0, .bitRateIndex = 10}));
}

// The fields stand in the order in which the encoder's options are filled from them. The last two
// are both bool, so swapping them would compile and quietly exchange CRC and padding.
struct DiffCase {
  u32 rate;
  u32 kbps;
  Mode mode;
  bool crc;
  bool pad;
};

// Indexes the names by the enum's value, so they must keep the order of Mode's enumerators.
std::string Describe(const DiffCase& c) {
  const char* modes[] = {"stereo", "joint", "dual", "mono"};
  char text[96];
  std::snprintf(text, sizeof(text), "%u Hz %u kbit/s %s%s%s", c.rate, c.kbps, modes[u32(c.mode)],
                c.crc ? " crc" : "", c.pad ? " padded" : "");
  return text;
}

TEST(Layer2Decoder, AgreesWithLibmpg123OnEveryModeAndRate) {
  const DiffCase cases[] = {
      {44100, 192, Mode::kStereo, false, false},  {44100, 128, Mode::kStereo, true, true},
      {44100, 384, Mode::kJointStereo, false, false}, {44100, 256, Mode::kDualChannel, true, false},
      {44100, 64, Mode::kSingleChannel, false, true}, {48000, 64, Mode::kStereo, true, false},
      {48000, 320, Mode::kJointStereo, true, false}, {48000, 192, Mode::kSingleChannel, true, false},
      {48000, 224, Mode::kDualChannel, false, false}, {32000, 64, Mode::kJointStereo, false, false},
      {32000, 96, Mode::kSingleChannel, false, false}, {32000, 384, Mode::kStereo, true, false},
      {32000, 160, Mode::kDualChannel, false, false}, {44100, 112, Mode::kJointStereo, true, true},
  };
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(Describe(c));
    const u32 channels = c.mode == Mode::kSingleChannel ? 1 : 2;
    // A quarter of a second at the case's own rate, for example 11025 samples per channel at 44100
    // Hz, which spans several frames.
    const auto pcm = layer2_test::SweepSignal(c.rate, c.rate / 4, channels);
    const auto bytes = layer2_encoder::Encode(pcm, {c.rate, c.kbps, c.mode, c.crc, c.pad});
    ASSERT_FALSE(bytes.empty());
    const auto ours = DecodeWithStream(bytes);
    const auto reference = reference_audio::DecodeWithMpg123(bytes);
    ASSERT_TRUE(ours.opened);
    // The sizes must agree before the loop below, which indexes both arrays by the reference's
    // length. The next check keeps a nearly empty result from passing for agreement.
    ASSERT_EQ(ours.pairs.size(), reference.size());
    ASSERT_GT(reference.size(), 2 * 1152u);
    i32 largest = 0;
    double squares = 0.0;
    for (size_t i = 0; i < reference.size(); ++i) {
      const i32 d = std::abs(i32(ours.pairs[i]) - i32(reference[i]));
      largest = std::max(largest, d);
      squares += double(d) * d;
    }
    const double rms = std::sqrt(squares / double(reference.size()));
    // The rms is only printed, as a hint when tuning; the verdict rests on the largest single
    // difference.
    std::printf("  %-36s largest %d, rms %.3f LSB\n", Describe(c).c_str(), largest, rms);
    EXPECT_LE(largest, 2);
  }
}

TEST(Layer2Decoder, FullScaleComesOutClampedNotWrapped) {
  std::vector<i16> square;
  for (u32 n = 0; n < 44100 / 4; ++n) {
    // Fifty samples low, then fifty high: a 441 Hz square wave at both ends of the 16-bit range.
    // Coding it overshoots the range, so a decoder that merely cut the value to 16 bits would flip
    // a peak to the opposite sign.
    const i16 v = (n / 50) % 2 ? i16(32767) : i16(-32768);
    square.push_back(v);
    square.push_back(v);
  }
  const auto bytes = layer2_encoder::Encode(square, {.rate = 44100, .kbps = 384});
  const auto ours = DecodeWithStream(bytes);
  const auto reference = reference_audio::DecodeWithMpg123(bytes);
  ASSERT_EQ(ours.pairs.size(), reference.size());
  const auto [low, high] = std::minmax_element(ours.pairs.begin(), ours.pairs.end());
  // Reaching both exact limits shows that the signal really drove the output into the clamp.
  EXPECT_EQ(*low, -32768);
  EXPECT_EQ(*high, 32767);
  for (size_t i = 0; i < reference.size(); ++i)
    ASSERT_LE(std::abs(i32(ours.pairs[i]) - i32(reference[i])), 2) << i;
}

// Six frames of a 44.1 kHz 192 kbit/s stream with CRC, unpadded, 626 bytes each.
std::vector<u8> SixFrames() {
  // 6 x 1152 - 600 = 6312 samples per channel, short of six full frames, yet the encoder delivers
  // six. The size check pins this, since the damage test finds frame k at byte k x 626.
  const auto pcm = layer2_test::SweepSignal(44100, 6 * 1152 - 600, 2);
  auto bytes = layer2_encoder::Encode(pcm, {.rate = 44100, .kbps = 192, .crc = true});
  EXPECT_EQ(bytes.size(), 6 * 626u);
  return bytes;
}

TEST(Layer2Decoder, DamagedStreamsEndOrDropAFrame) {
  const std::vector<u8> good = SixFrames();
  const auto whole = DecodeWithStream(good);
  ASSERT_EQ(whole.blockPairs, std::vector<u32>(6, 1152));
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    std::vector<u32> blocks;
  };
  auto cut = good;
  // 3 x 626 + 300 = 2178 bytes: three whole frames and less than half of the fourth.
  cut.resize(3 * 626 + 300);
  auto badSync = good;
  badSync[2 * 626] = 0x7F;
  auto badCrc = good;
  badCrc[626 + 4] ^= 0x01;  // the first CRC byte of frame 1
  auto greedy = good;
  // Frame 3 claims the widest allocation everywhere: more bits than 626 bytes hold.
  std::fill(greedy.begin() + 3 * 626 + 6, greedy.begin() + 3 * 626 + 6 + 16, u8(0xFF));
  // Without a CRC the allocation starts at byte 4 instead of 6, so the two old CRC bytes are read
  // as its beginning and the 0xFF run follows them.
  greedy[3 * 626 + 1] |= 1;  // unprotected, so its CRC cannot drop it first
  auto layer3 = good;
  // The layer is in bits 1 and 2 of the second header byte. Clearing them with 0x06 and setting
  // 0x02 leaves the value 1, Layer III, with the sync word intact.
  layer3[4 * 626 + 1] = u8((layer3[4 * 626 + 1] & ~0x06) | 0x02);
  const Case cases[] = {
      {"a frame cut short ends the stream", cut, {1152, 1152, 1152}},
      {"a lost sync word ends the stream", badSync, {1152, 1152}},
      {"a CRC mismatch drops that frame", badCrc, {1152, 0, 1152, 1152, 1152, 1152}},
      {"an allocation past the frame drops it", greedy, {1152, 1152, 1152, 0, 1152, 1152}},
      {"a Layer III header ends the stream", layer3, {1152, 1152, 1152, 1152}},
      {"nothing but a header", {good.begin(), good.begin() + 4}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto decoded = DecodeWithStream(c.bytes);
    // Only the case without a single expected block may fail to open; damage after a good first
    // frame must not affect opening.
    EXPECT_EQ(decoded.opened, !c.blocks.empty());
    EXPECT_EQ(decoded.blockPairs, c.blocks);
  }
  // After the dropped frame the next decodes as it would have: its filter went on untouched
  // only up to the drop, so compare the frames before it.
  const auto dropped = DecodeWithStream(badCrc);
  // 2304 values are one stereo frame of 1152 pairs. The damaged frame is number 1, so frame 0 is
  // all that precedes the drop.
  EXPECT_TRUE(std::equal(dropped.pairs.begin(), dropped.pairs.begin() + 2304, whole.pairs.begin()));
}

TEST(Layer2Decoder, AFrameAtAnotherRateDecodesOn) {
  auto bytes = layer2_encoder::Encode(layer2_test::SweepSignal(44100, 2 * 1152 - 600, 2),
                                      {.rate = 44100, .kbps = 192});
  const auto later = layer2_encoder::Encode(layer2_test::SweepSignal(48000, 2 * 1152 - 600, 2),
                                            {.rate = 48000, .kbps = 192});
  // At 192 kbit/s a frame takes 626 bytes at 44.1 kHz but 144 x 192000 / 48000 = 576 at 48 kHz. A
  // decoder that kept the first frame's size would miss the sync word after the third frame.
  bytes.insert(bytes.end(), later.begin(), later.end());
  const auto decoded = DecodeWithStream(bytes);
  ASSERT_TRUE(decoded.opened);
  EXPECT_EQ(decoded.blockPairs, std::vector<u32>(4, 1152));
}

TEST(Layer2Decoder, GroupedCodewordsPastTheirTableDropTheFrame) {
  // Three samples of three levels share one codeword, giving 3 x 3 x 3 = 27 values, 0 to 26, in a
  // five-bit field. The list takes both ends and the middle of the legal range, then the first and
  // last illegal values.
  for (const u32 codeword : {0u, 13u, 26u, 27u, 31u}) {
    SCOPED_TRACE(codeword);
    const auto decoded = DecodeWithStream(testing_support::Layer2GroupedCodewordFrame(codeword));
    ASSERT_TRUE(decoded.opened);
    EXPECT_EQ(decoded.blockPairs, std::vector<u32>{codeword <= 26 ? 1152u : 0u});
  }
  // 13 is the middle value of all three: silence; 26 the top of all three: sound.
  const auto silent = DecodeWithStream(testing_support::Layer2GroupedCodewordFrame(13));
  EXPECT_TRUE(std::all_of(silent.pairs.begin(), silent.pairs.end(), [](i16 v) { return v == 0; }));
  const auto loud = DecodeWithStream(testing_support::Layer2GroupedCodewordFrame(26));
  EXPECT_TRUE(std::any_of(loud.pairs.begin(), loud.pairs.end(), [](i16 v) { return v > 1000; }));
}

TEST(Layer2Decoder, AFileThatIsNoStreamFailsToOpen) {
  ::testing::internal::CaptureStderr();
  // 0x55 never has two set bits side by side, at a byte boundary either, so no offset can look
  // like a sync word.
  const auto decoded = DecodeWithStream(std::vector<u8>(700, 0x55));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "no header found!\n");
  EXPECT_FALSE(decoded.opened);
}

}  // namespace
