// Our ".kvq" decoder against libmpeg2 on the same pictures, each decoding its own form of
// one encoder run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "video/mpeg_video_decoder.h"
#include "demo_intro_fixture.h"
#include "demo_data/demo_intro.h"
#include "support/source_tree.h"
#include "support/reference_video/libmpeg2_decoder.h"
#include "support/video_fixtures.h"

namespace {

using testing_support::COwnedBytesStream;

struct PictureDifference {
  int largest = 0;
  double mean = 0;
};

PictureDifference Compare(const CMpegVideoDecoder& ours, const ReferencePicture& theirs) {
  PictureDifference difference;
  long total = 0;
  long count = 0;
  auto plane = [&](const VideoPlane& mine, const std::vector<u8>& reference, u32 width, u32 height) {
    for (u32 y = 0; y < height; ++y)
      for (u32 x = 0; x < width; ++x) {
        const int d = std::abs(int(mine.samples[std::size_t(y) * mine.stride + x]) -
                               int(reference[std::size_t(y) * width + x]));
        difference.largest = std::max(difference.largest, d);
        total += d;
        ++count;
      }
  };
  plane(ours.current.y, theirs.y, theirs.width, theirs.height);
  plane(ours.current.cb, theirs.cb, theirs.width / 2, theirs.height / 2);
  plane(ours.current.cr, theirs.cr, theirs.width / 2, theirs.height / 2);
  difference.mean = double(total) / double(count);
  return difference;
}

// I pictures within 4 a sample. Our transform floors where libmpeg2's rounds, which takes
// about half a sample off every coded block; in P pictures that adds up along the group, so
// each P picture may lie a quarter sample further from libmpeg2 than the one before, on average.
void ExpectMatchesLibmpeg2(const EncodedVideo& video, u32 intraPeriod, u32 pictures, const char* name) {
  const std::vector<ReferencePicture> reference = DecodeWithLibmpeg2(video.mpeg);
  ASSERT_EQ(reference.size(), pictures) << name;
  CMpegVideoDecoder decoder;
  ASSERT_EQ(decoder.Open(new COwnedBytesStream(video.kvq)), 1);
  int largestIntra = 0;
  int largestPredicted = 0;
  double worstGroupMean = 0;
  double groupSum = 0;
  u32 groupCount = 0;
  for (u32 i = 0; i < pictures; ++i) {
    ASSERT_EQ(decoder.DecodePicture(), 1) << name << " picture " << i;
    ASSERT_EQ(reference[i].width, decoder.codedWidth);
    const PictureDifference d = Compare(decoder, reference[i]);
    if (i % intraPeriod == 0) {
      largestIntra = std::max(largestIntra, d.largest);
      EXPECT_LE(d.largest, 4) << name << " I picture " << i;
    } else {
      largestPredicted = std::max(largestPredicted, d.largest);
      groupSum += d.mean;
      ++groupCount;
      EXPECT_LE(d.mean, 0.5 + 0.25 * groupCount) << name << " P picture " << i;
    }
    if ((i + 1) % intraPeriod == 0 || i + 1 == pictures) {
      if (groupCount) {
        worstGroupMean = std::max(worstGroupMean, groupSum / groupCount);
      }
      groupSum = 0;
      groupCount = 0;
    }
  }
  EXPECT_EQ(decoder.DecodePicture(), 0);
  EXPECT_EQ(decoder.DamagedSlices(), 0u);
  std::printf("%s: I pictures at most %d apart; P pictures at most %d, worst group mean %.3f\n", name,
              largestIntra, largestPredicted, worstGroupMean);
  decoder.Close();
}

TEST(VideoDifferential, StrongMotionMatchesLibmpeg2) {
  VideoEncoderSettings settings;
  settings.width = 176;
  settings.height = 112;
  settings.intraPeriod = 12;
  const EncodedVideo video = testing_support::EncodeMovingScene(settings, 12);
  ExpectMatchesLibmpeg2(video, 12, 12, "strong motion");
}

// A width that is no multiple of 16, a fine quantiser and every P macroblock coded.
TEST(VideoDifferential, OddWidthFineQuantiserMatchesLibmpeg2) {
  VideoEncoderSettings settings;
  settings.width = 328;
  settings.height = 72;
  settings.intraPeriod = 6;
  settings.quantiser = 2;
  settings.skipMacroblocks = false;
  const EncodedVideo video = testing_support::EncodeMovingScene(settings, 8);
  ExpectMatchesLibmpeg2(video, 6, 8, "odd width");
}

// The demo's intro as the demo data set's builder encodes it from its description.
TEST(VideoDifferential, DemoIntroMatchesLibmpeg2) {
  const demo_data::IntroDescription intro = DemoIntroForTests();
  ExpectMatchesLibmpeg2(DemoIntroEncodedForTests(), intro.intraPeriod, intro.pictures, "demo intro");
}

}  // namespace
