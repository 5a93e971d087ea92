// The video decoder's parts beside a fair reference in the same run: whole pictures of
// 640 x 480 beside libmpeg2 (plain C) decoding the standard form of the same encoder run,
// the inverse transform beside a float separable one, and the colour conversion of a tile.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "video/idct.h"
#include "video/mpeg_video_decoder.h"
#include "support/reference_video/libmpeg2_decoder.h"
#include "support/video_fixtures.h"

namespace {

using testing_support::COwnedBytesStream;

// 13 pictures of 640 x 480: an I picture and twelve P pictures with strong motion.
const EncodedVideo& BenchVideo(u32 intraPeriod) {
  static EncodedVideo videos[2];
  EncodedVideo& video = videos[intraPeriod == 1 ? 0 : 1];
  if (video.kvq.empty()) {
    VideoEncoderSettings settings;
    settings.width = 640;
    settings.height = 480;
    settings.intraPeriod = intraPeriod;
    video = testing_support::EncodeMovingScene(settings, 13);
  }
  return video;
}

void BM_OursPictures(benchmark::State& state, u32 intraPeriod) {
  const EncodedVideo& video = BenchVideo(intraPeriod);
  for (auto _ : state) {
    CMpegVideoDecoder decoder;
    decoder.Open(new COwnedBytesStream(video.kvq));
    i32 pictures = 0;
    while (decoder.DecodePicture()) ++pictures;
    benchmark::DoNotOptimize(pictures);
    decoder.Close();
  }
  state.SetItemsProcessed(state.iterations() * 13);
}

void BM_Libmpeg2Pictures(benchmark::State& state, u32 intraPeriod) {
  const EncodedVideo& video = BenchVideo(intraPeriod);
  for (auto _ : state) benchmark::DoNotOptimize(DecodeWithLibmpeg2(video.mpeg).size());
  state.SetItemsProcessed(state.iterations() * 13);
}

// Intra only: every picture an I picture. Otherwise one I picture in thirteen.
BENCHMARK_CAPTURE(BM_OursPictures, intra_640x480, 1u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libmpeg2Pictures, intra_640x480, 1u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OursPictures, predicted_640x480, 13u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libmpeg2Pictures, predicted_640x480, 13u)->Unit(benchmark::kMillisecond);

std::vector<std::array<i16, 64>> RandomBlocks() {
  std::mt19937 random(7);
  std::vector<std::array<i16, 64>> blocks(1024);
  for (auto& block : blocks)
    for (int i = 0; i < 64; ++i) block[std::size_t(i)] = random() % 5 == 0 ? i16(int(random() % 512) - 256) * 16 : 0;
  return blocks;
}

void BM_InverseDct(benchmark::State& state) {
  const auto blocks = RandomBlocks();
  std::size_t at = 0;
  for (auto _ : state) {
    std::array<i16, 64> block = blocks[at++ % blocks.size()];
    InverseDct8x8(block.data());
    benchmark::DoNotOptimize(block);
  }
}
BENCHMARK(BM_InverseDct);

// The reference: a separable float transform through a basis table.
void BM_FloatSeparableDct(benchmark::State& state) {
  float basis[8][8];
  for (int u = 0; u < 8; ++u)
    for (int x = 0; x < 8; ++x)
      basis[u][x] = float((u == 0 ? std::sqrt(0.5) : 1.0) / 2.0 * std::cos((2 * x + 1) * u * M_PI / 16.0));
  const auto blocks = RandomBlocks();
  std::size_t at = 0;
  for (auto _ : state) {
    const std::array<i16, 64>& in = blocks[at++ % blocks.size()];
    float rows[64];
    std::array<i16, 64> out;
    for (int v = 0; v < 8; ++v)
      for (int x = 0; x < 8; ++x) {
        float sum = 0;
        for (int u = 0; u < 8; ++u) sum += basis[u][x] * float(in[std::size_t(8 * u + v)]);
        rows[8 * v + x] = sum;
      }
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        float sum = 0;
        for (int v = 0; v < 8; ++v) sum += basis[v][y] * rows[8 * v + x];
        out[std::size_t(8 * y + x)] = i16(std::lrint(sum / 16.0f));
      }
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_FloatSeparableDct);

// A 256 x 256 tile of the first picture, by each format code.
void BM_ConvertTile(benchmark::State& state) {
  CMpegVideoDecoder decoder;
  decoder.Open(new COwnedBytesStream(BenchVideo(13).kvq));
  decoder.DecodePicture();
  std::vector<u32> tile(256 * 256);
  const u32 code = u32(state.range(0));
  for (auto _ : state) {
    decoder.ConvertYuvToRgb(code, tile.data(), 0, 0, 256, 256, 256);
    benchmark::DoNotOptimize(tile.data());
  }
  decoder.Close();
}
BENCHMARK(BM_ConvertTile)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
