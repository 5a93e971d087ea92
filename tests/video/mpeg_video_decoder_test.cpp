// The ".kvq" decoder on streams written field by field and on encoder-made videos: sizes,
// prediction, dequantisation, skipping pictures, the end of the stream and damaged input.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "video/idct.h"
#include "video/mpeg_video_decoder.h"
#include "support/kvq_stream_builder.h"
#include "support/video_fixtures.h"

namespace {

using testing_support::CKvqStreamBuilder;
using testing_support::COwnedBytesStream;

constexpr u32 kRate25 = 25u << 16;

// An intra macroblock whose six blocks keep their DC predictors and have no AC coefficients:
// increment 1, type "1", luma DC size 0 ("100") and chroma DC size 0 ("00"), each with
// end_of_block ("10").
constexpr const char* kFlatIntraMacroblock = "1 1 100 10 100 10 100 10 100 10 00 10 00 10";

u8 LumaAt(const CMpegVideoDecoder& decoder, u32 x, u32 y) {
  return decoder.current.y.samples[std::size_t(y) * decoder.current.y.stride + x];
}
u8 CbAt(const CMpegVideoDecoder& decoder, u32 x, u32 y) {
  return decoder.current.cb.samples[std::size_t(y) * decoder.current.cb.stride + x];
}

void FillPlane(const VideoPlane& plane, u8 (*sample)(u32 x, u32 y)) {
  for (u32 y = 0; y <= plane.rows; ++y)
    for (u32 x = 0; x < plane.stride; ++x) plane.samples[std::size_t(y) * plane.stride + x] = sample(x, y);
}

std::vector<u8> FlatIntraPictures(u32 width, u32 height, std::initializer_list<u8> lumas) {
  VideoEncoderSettings settings;
  settings.width = width;
  settings.height = height;
  settings.intraPeriod = 1;
  CVideoEncoder encoder(settings);
  for (u8 luma : lumas) encoder.AddPicture(MakeVideoPicture(width, height, luma, 128, 128));
  return encoder.Finish().kvq;
}

// The encoder's ".kvq" form is the file's field table: header words, the shortened picture
// and slice headers, then the macroblocks (here two flat ones at the mid value).
TEST(MpegVideoDecoder, EncoderWritesTheFieldTable) {
  VideoEncoderSettings settings;
  settings.width = 32;
  settings.height = 16;
  settings.quantiser = 8;
  CVideoEncoder encoder(settings);
  encoder.AddPicture(MakeVideoPicture(32, 16, 128, 128, 128));
  CKvqStreamBuilder expected(32, 16, kRate25);
  expected.Picture(1).Slice(0, 8).Bits(kFlatIntraMacroblock).Bits(kFlatIntraMacroblock).Align();
  EXPECT_EQ(encoder.Finish().kvq, expected.Bytes());
}

TEST(MpegVideoDecoder, HeaderSizesGiveMacroblocksAndPlanes) {
  const struct {
    u32 width, height, columns, rows, codedWidth, codedHeight;
  } cases[] = {{320, 240, 20, 15, 320, 240}, {328, 240, 21, 15, 336, 240}, {17, 1, 2, 1, 32, 16}};
  for (const auto& c : cases) {
    CKvqStreamBuilder stream(c.width, c.height, 30u << 16);
    stream.Picture(1);
    for (u32 row = 0; row < c.rows; ++row) {
      stream.Slice(row, 8);
      for (u32 column = 0; column < c.columns; ++column) stream.Bits(kFlatIntraMacroblock);
    }
    CMpegVideoDecoder decoder;
    ASSERT_EQ(decoder.Open(new COwnedBytesStream(stream.Bytes())), 1);
    EXPECT_EQ(decoder.width, c.width);
    EXPECT_EQ(decoder.height, c.height);
    EXPECT_EQ(decoder.pictureRate, 30u << 16);
    EXPECT_EQ(decoder.macroblockColumns, c.columns);
    EXPECT_EQ(decoder.macroblockRows, c.rows);
    EXPECT_EQ(decoder.codedWidth, c.codedWidth);
    EXPECT_EQ(decoder.codedHeight, c.codedHeight);
    EXPECT_EQ(decoder.chromaWidth, c.codedWidth / 2);
    EXPECT_EQ(decoder.chromaHeight, c.codedHeight / 2);
    ASSERT_EQ(decoder.DecodePicture(), 1);
    EXPECT_EQ(decoder.current.y.rows, c.codedHeight);
    EXPECT_GE(decoder.current.y.stride, c.codedWidth);
    EXPECT_EQ(decoder.current.cb.rows, c.codedHeight / 2);
    // DC predictors at the mid value: every sample 128.
    EXPECT_EQ(LumaAt(decoder, c.codedWidth - 1, c.codedHeight - 1), 128);
    EXPECT_EQ(decoder.DamagedSlices(), 0u);
    EXPECT_EQ(decoder.DecodePicture(), 0);
    decoder.Close();
  }
}

TEST(MpegVideoDecoder, RefusesSizesOfNothingAndBeyondTheLimit) {
  const u32 sizes[][2] = {{0, 240}, {320, 0}, {5000, 240}, {320, 5000}, {0xFFFFFFFF, 0xFFFFFFFF}};
  for (const auto& size : sizes) {
    CKvqStreamBuilder stream(size[0], size[1], kRate25);
    stream.Picture(1).Slice(0, 8).Bits(kFlatIntraMacroblock);
    CMpegVideoDecoder decoder;
    EXPECT_EQ(decoder.Open(new COwnedBytesStream(stream.Bytes())), 0) << size[0] << " x " << size[1];
    EXPECT_EQ(decoder.LastOpenResult(), VideoOpenResult::kBadSize);
    EXPECT_EQ(decoder.DecodePicture(), 0);
    EXPECT_EQ(decoder.ReadPictureHeader(), 0);
    decoder.Close();  // destroys the stream it kept
  }
  CMpegVideoDecoder decoder;
  EXPECT_EQ(decoder.Open(nullptr), 0);
  EXPECT_EQ(decoder.LastOpenResult(), VideoOpenResult::kNoStream);
  EXPECT_EQ(decoder.DecodePicture(), 0);
  // A stream cut inside its header: the end codes the reader supplies beyond it are no size.
  const std::vector<u8> whole = CKvqStreamBuilder(320, 240, kRate25).Bytes();
  for (size_t cut : {0, 12, 19}) {
    EXPECT_EQ(decoder.Open(new COwnedBytesStream(std::vector<u8>(whole.begin(), whole.begin() + cut))), 0) << cut;
    EXPECT_EQ(decoder.LastOpenResult(), VideoOpenResult::kShortHeader) << cut;
  }
  decoder.Close();
}

// Reopening without Close frees what the first video held (LeakSanitizer watches) and starts
// the second from its first picture.
TEST(MpegVideoDecoder, OpenTwiceStartsTheSecondVideo) {
  CMpegVideoDecoder decoder;
  ASSERT_EQ(decoder.Open(new COwnedBytesStream(FlatIntraPictures(32, 32, {60, 70}))), 1);
  ASSERT_EQ(decoder.DecodePicture(), 1);
  ASSERT_EQ(decoder.Open(new COwnedBytesStream(FlatIntraPictures(48, 16, {200}))), 1);
  EXPECT_EQ(decoder.width, 48u);
  ASSERT_EQ(decoder.DecodePicture(), 1);
  EXPECT_NEAR(LumaAt(decoder, 40, 8), 200, 1);
  EXPECT_EQ(decoder.DecodePicture(), 0);
  decoder.Close();
}

TEST(MpegVideoDecoder, ReadPictureHeaderPassesOverOnePictureEach) {
  CMpegVideoDecoder decoder;
  ASSERT_EQ(decoder.Open(new COwnedBytesStream(FlatIntraPictures(32, 32, {30, 60, 90, 120, 150, 180}))), 1);
  ASSERT_EQ(decoder.DecodePicture(), 1);
  EXPECT_NEAR(LumaAt(decoder, 5, 5), 30, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(decoder.ReadPictureHeader(), 1);
  ASSERT_EQ(decoder.DecodePicture(), 1);
  EXPECT_NEAR(LumaAt(decoder, 5, 5), 150, 1);
  EXPECT_EQ(decoder.ReadPictureHeader(), 1);
  EXPECT_EQ(decoder.ReadPictureHeader(), 0);
  EXPECT_EQ(decoder.DecodePicture(), 0);
  // The last picture stays for the converters.
  EXPECT_NEAR(LumaAt(decoder, 5, 5), 150, 1);
  decoder.Close();
}

// P pictures that predict everything with a zero vector and code nothing, once with the
// inner macroblocks skipped and once with every one coded, copy the reference exactly.
TEST(MpegVideoDecoder, UncodedZeroVectorPicturesCopyTheReference) {
  for (bool skip : {true, false}) {
    VideoEncoderSettings settings;
    settings.width = 96;
    settings.height = 48;
    settings.searchMotion = false;
    settings.skipMacroblocks = skip;
    CVideoEncoder encoder(settings);
    const VideoPicture scene = testing_support::MovingScenePicture(96, 48, 0);
    encoder.AddPicture(scene);
    EXPECT_EQ(encoder.AddPicture(scene), 2u);
    EXPECT_EQ(encoder.AddPicture(scene), 2u);
    CMpegVideoDecoder decoder;
    ASSERT_EQ(decoder.Open(new COwnedBytesStream(encoder.Finish().kvq)), 1);
    ASSERT_EQ(decoder.DecodePicture(), 1);
    std::vector<u8> intra(decoder.current.y.samples, decoder.current.y.samples + 48 * decoder.current.y.stride);
    std::vector<u8> intraCb(decoder.current.cb.samples, decoder.current.cb.samples + 24 * decoder.current.cb.stride);
    for (int p = 0; p < 2; ++p) {
      ASSERT_EQ(decoder.DecodePicture(), 1);
      EXPECT_EQ(decoder.PictureCodingType(), 2u);
      for (u32 y = 0; y < 48; ++y)
        ASSERT_EQ(std::memcmp(&intra[y * decoder.current.y.stride], decoder.current.y.samples + y * decoder.current.y.stride, 96), 0)
            << (skip ? "skipped" : "coded") << " row " << y;
      for (u32 y = 0; y < 24; ++y)
        ASSERT_EQ(std::memcmp(&intraCb[y * decoder.current.cb.stride], decoder.current.cb.samples + y * decoder.current.cb.stride, 48), 0);
    }
    decoder.Close();
  }
}

// One P picture of 48 x 48 whose middle macroblock is forward-predicted with the given vector
// codes and nothing coded; the others are skipped or predicted with a zero vector.
std::vector<u8> PredictedMiddle(const char* motionCodes, u32 fCode = 1) {
  CKvqStreamBuilder stream(48, 48, kRate25);
  stream.Picture(1);
  for (u32 row = 0; row < 3; ++row) {
    stream.Slice(row, 8);
    for (int column = 0; column < 3; ++column) stream.Bits(kFlatIntraMacroblock);
  }
  stream.Picture(2, fCode);
  // Rows 0 and 2: first and last macroblock forward-only with zero vectors ("001", "1", "1"),
  // the one between skipped (increment 2, "011").
  const char* edgeRow = "1 001 1 1  011 001 1 1";
  stream.Slice(0, 8).Bits(edgeRow);
  stream.Slice(1, 8).Bits("1 001 1 1  1 001").Bits(motionCodes).Bits("1 001 1 1");
  stream.Slice(2, 8).Bits(edgeRow);
  return stream.Bytes();
}

struct PredictionCase {
  const char* motionCodes;
  const char* what;
};

// Reference samples 10 11 / 11 12 in a checker: every four-sample average is 11; the chroma
// reference counts up along each row, so a chroma vector's position and half step show.
TEST(MpegVideoDecoder, HalfSampleVectorsAverageAndHalveTowardZero) {
  CMpegVideoDecoder decoder;
  ASSERT_EQ(decoder.Open(new COwnedBytesStream(PredictedMiddle("01 0 01 0"))), 1);
  ASSERT_EQ(decoder.DecodePicture(), 1);
  FillPlane(decoder.current.y, [](u32 x, u32 y) { return u8(10 + (x & 1) + (y & 1)); });
  FillPlane(decoder.current.cb, [](u32 x, u32) { return u8(4 * x); });
  ASSERT_EQ(decoder.DecodePicture(), 1);
  for (u32 y = 16; y < 32; ++y)
    for (u32 x = 16; x < 32; ++x) ASSERT_EQ(LumaAt(decoder, x, y), 11) << x << "," << y;
  decoder.Close();

  // Luma vector -3 (code 3, "0001" with the sign): chroma -3 / 2 = -1, a whole step left
  // ((-1) >> 1) and a half step; rounding toward minus infinity would give -2 (one step).
  ASSERT_EQ(decoder.Open(new COwnedBytesStream(PredictedMiddle("0001 1 1"))), 1);
  ASSERT_EQ(decoder.DecodePicture(), 1);
  FillPlane(decoder.current.cb, [](u32 x, u32) { return u8(4 * x); });
  ASSERT_EQ(decoder.DecodePicture(), 1);
  for (u32 x = 8; x < 16; ++x) EXPECT_EQ(CbAt(decoder, x, 9), u8((4 * (x - 1) + 4 * x + 1) >> 1)) << x;
  decoder.Close();
}

// Vectors that reach outside the reference are held at its edge: the middle macroblock's
// vector of -16 half samples both ways from (16, 16) stays inside; from the first macroblock
// it would leave the picture.
TEST(MpegVideoDecoder, VectorsBeyondThePictureStayInside) {
  CKvqStreamBuilder stream(32, 16, kRate25);
  stream.Picture(1).Slice(0, 8).Bits(kFlatIntraMacroblock).Bits(kFlatIntraMacroblock);
  // forward_f_code 7: residuals of 6 bits, vectors up to 1024 half samples; code -16 with
  // residual 63 both ways: -(15 x 64 + 63 + 1) = -1024.
  stream.Picture(2, 7).Slice(0, 8).Bits("1 001 0000001100 1 111111 0000001100 1 111111").Bits("1 001 1 1");
  CMpegVideoDecoder decoder;
  ASSERT_EQ(decoder.Open(new COwnedBytesStream(stream.Bytes())), 1);
  ASSERT_EQ(decoder.DecodePicture(), 1);
  FillPlane(decoder.current.y, [](u32 x, u32 y) { return u8(x + 32 * y); });
  ASSERT_EQ(decoder.DecodePicture(), 1);
  for (u32 y = 0; y < 16; ++y)
    for (u32 x = 0; x < 16; ++x) ASSERT_EQ(LumaAt(decoder, x, y), u8(x + 32 * y)) << x << "," << y;
  EXPECT_EQ(decoder.DamagedSlices(), 0u);
  decoder.Close();
}

// Level 1 at scan position 1 (stored index 8, weight 16) with quantiser 8: 1 x 8 x 16 / 8 =
// 16, made odd to 15, stored as 240.
TEST(MpegVideoDecoder, IntraCoefficientIsDequantisedAndMadeOdd) {
  CKvqStreamBuilder stream(16, 16, kRate25);
  stream.Picture(1).Slice(0, 8).Bits("1 1 100 110 10 100 10 100 10 100 10 00 10 00 10");
  CMpegVideoDecoder decoder;
  ASSERT_EQ(decoder.Open(new COwnedBytesStream(stream.Bytes())), 1);
  ASSERT_EQ(decoder.DecodePicture(), 1);
  std::array<i16, 64> block{};
  block[8] = 240;
  InverseDct8x8(block.data());
  for (u32 y = 0; y < 8; ++y)
    for (u32 x = 0; x < 8; ++x) EXPECT_EQ(LumaAt(decoder, x, y), 128 + block[8 * y + x]) << x << "," << y;
  EXPECT_EQ(LumaAt(decoder, 8, 0), 128);
  decoder.Close();
}

// A file cut inside its third picture: the rows decoded before the cut show it, the rows
// after keep what the store held (the first picture), and the video then ends.
TEST(MpegVideoDecoder, FileCutInAPictureKeepsTheRowsAfterTheCut) {
  std::vector<u8> bytes = FlatIntraPictures(32, 64, {40, 100, 200});
  u32 pictureStarts = 0;
  std::size_t cut = 0;
  for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
    if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1) continue;
    if (bytes[i + 3] == 0x00) ++pictureStarts;
    if (pictureStarts == 3 && bytes[i + 3] == 0x03) {  // the third row's slice
      cut = i + 6;
      break;
    }
  }
  ASSERT_NE(cut, 0u);
  bytes.resize(cut);
  CMpegVideoDecoder decoder;
  ASSERT_EQ(decoder.Open(new COwnedBytesStream(bytes)), 1);
  ASSERT_EQ(decoder.DecodePicture(), 1);
  ASSERT_EQ(decoder.DecodePicture(), 1);
  ASSERT_EQ(decoder.DecodePicture(), 1);
  EXPECT_NEAR(LumaAt(decoder, 4, 4), 200, 1);
  EXPECT_NEAR(LumaAt(decoder, 4, 20), 200, 1);
  EXPECT_NEAR(LumaAt(decoder, 4, 52), 40, 1);
  EXPECT_EQ(decoder.DecodePicture(), 0);
  EXPECT_EQ(decoder.DecodePicture(), 0);
  decoder.Close();
}

// Codes the tables mark invalid, and a forward_f_code of 0, end the slice; the next slice
// decodes as usual.
TEST(MpegVideoDecoder, DamagedCodesEndTheirSlice) {
  const struct {
    u32 fCode;
    const char* firstRow;
    const char* what;
  } cases[] = {
      {1, "1 000000 111111", "macroblock type of six zero bits"},
      {1, "1 01 000000000 11111", "coded block pattern of nine zero bits"},
      {1, "1 001 0000000001 1 1", "motion code below the table"},
      {0, "1 001 1 1", "forward_f_code 0"},
      {1, "1 01 111 0000000000000001 0", "coefficient code below 16"},
      {1, "1 01 111 000001 111111 00000001 000001 000010 00000001 10", "position beyond 63"},
  };
  for (const auto& c : cases) {
    CKvqStreamBuilder stream(32, 32, kRate25);
    stream.Picture(1);
    for (u32 row = 0; row < 2; ++row) stream.Slice(row, 8).Bits(kFlatIntraMacroblock).Bits(kFlatIntraMacroblock);
    stream.Picture(2, c.fCode).Slice(0, 8).Bits(c.firstRow).Bits("1 001 1 1");
    stream.Slice(1, 8).Bits("1 00011 100 10 100 10 100 10 100 10 00 10 00 10  1 00011 100 10 100 10 100 10 100 10 00 10 00 10");
    CMpegVideoDecoder decoder;
    ASSERT_EQ(decoder.Open(new COwnedBytesStream(stream.Bytes())), 1) << c.what;
    ASSERT_EQ(decoder.DecodePicture(), 1) << c.what;
    ASSERT_EQ(decoder.DecodePicture(), 1) << c.what;
    EXPECT_EQ(decoder.DamagedSlices(), 1u) << c.what;
    EXPECT_EQ(LumaAt(decoder, 20, 20), 128) << c.what;
    EXPECT_EQ(decoder.DecodePicture(), 0) << c.what;
    decoder.Close();
  }
}

}  // namespace
