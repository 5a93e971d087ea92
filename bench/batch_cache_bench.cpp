// The batch cache and the intro's frame. 10,000 quads of one texture queued and flushed (goal
// at most 1 ms) on the null device with its call log off, beside 10,000 RenderDrawQuad calls
// that draw the same quads one by one, measured in the same run; the ratio is queue over
// single draws. And the intro's whole frame on GL (software rendering): a 640 x 256 picture
// decoded, filled into the three strip images and drawn, beside decoding the same pictures
// alone; the ratio is frame over decode.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "video/mpeg_video_decoder.h"
#include "core/file_system.h"
#include "gl_render_device.h"
#include "render/batch_cache.h"
#include "render/engine_setup.h"
#include "render/intro_video.h"
#include "render/render_driver.h"
#include "render/screen_drawing.h"
#include "render/texture_cache.h"
#include "support/null_render_device.h"
#include "support/temp_folder.h"
#include "support/video_fixtures.h"
#include "support/wd_archive_writer.h"

namespace {

constexpr int kQuads = 10000;

void BM_QueuedQuadsBesideSingleDraws(benchmark::State& state) {
  testing_support::NullRenderDevice device;
  device.fixture.log = nullptr;
  if (device.Create(1024, 768) != 1) {
    state.SkipWithError("no null device");
    return;
  }
  screenMetrics.widthF = 1024.0f;
  CTexture* texture = CTexture::Create(8, 8, 1, 0, nullptr, -1);
  const CColor white{255, 255, 255, 255};
  const float uv[4] = {0, 0, 1, 1};
  std::vector<float> positions;
  for (int q = 0; q < kQuads; ++q) {
    const float x = float(q % 100) * 10.0f, y = float(q / 100) * 7.0f;
    const float p[12] = {x, y, 0.5f, x + 8, y, 0.5f, x, y + 6, 0.5f, x + 8, y + 6, 0.5f};
    positions.insert(positions.end(), p, p + 12);
  }
  const CColor black;
  RenderBeginFrame(&black, 0);
  texture->Bind(0);
  double singleMs = 0;
  for (int round = 0; round < 3; ++round) {
    const double start = bench_support::ThreadMs();
    for (int q = 0; q < kQuads; ++q) {
      const float* p = &positions[size_t(q) * 12];
      RenderDrawQuad(p[0], p[3], p[1], p[7], 0, 1, 0, 1, 0xFFFFFFFF, 0.5f);
    }
    singleMs = bench_support::ThreadMs() - start;
  }
  double queuedMs = 0;
  for (auto _ : state) {
    const double start = bench_support::ThreadMs();
    for (int q = 0; q < kQuads; ++q)
      RenderQueueQuad(&positions[size_t(q) * 12], &white, &white, uv, 0.0f, texture, 1);
    RenderFlushAllBatches();
    RenderClearBatchCache();
    queuedMs = bench_support::ThreadMs() - start;
  }
  RenderEndFrame(0);
  ReleaseBatchCache();
  texture->Release();
  state.counters["queued_ms"] = queuedMs;
  state.counters["single_draws_ms"] = singleMs;
  state.counters["queued_over_single"] = singleMs > 0 ? queuedMs / singleMs : 0;
}
BENCHMARK(BM_QueuedQuadsBesideSingleDraws)->Unit(benchmark::kMillisecond);

constexpr u32 kPictures = 12;
constexpr u32 kRate = 25;
constexpr u64 kTicksPerPicture = 1000000 / kRate;

// Every picture exactly on time: set before each start (0) and each picture (the next one due).
u64 benchNow = 0;
u64 OnTimeCounter() { return benchNow; }
void StartBenchVideo() {
  benchNow = 0;
  StartIntroVideo("Video\\Bench.kvq", nullptr);
}
i32 NextPicture() {
  benchNow = (IntroVideoFrames + 1) * kTicksPerPicture;
  return RenderIntroVideoFrame();
}
u32 MicrosecondTicks() { return 1000; }
void NoYield() {}

void BM_IntroFrameBesideDecode(benchmark::State& state) {
  bench_support::GlRenderDevice gl;
  if (!gl.created) {
    state.SkipWithError("no GL device");
    return;
  }
  screenMetrics.widthF = 640.0f;
  screenMetrics.heightF = 480.0f;
  VideoEncoderSettings settings;
  settings.width = 640;
  settings.height = 256;
  settings.pictureRate = kRate << 16;
  settings.searchMotion = false;  // the encoding is set-up, not measured
  const std::vector<u8> kvq = testing_support::EncodeMovingScene(settings, kPictures).kvq;
  fixture::TempFolder folder;
  fixture::WdArchiveWriter archive;
  archive.Raw("Video\\Bench.kvq", std::string(kvq.begin(), kvq.end()));
  fixture::WriteHostFile(folder.HostOf("Video.wd"), archive.Build(), fixture::FileTimeFromUnix(1600000000));
  FileSystem().AddPath(folder.Game().c_str(), "*.wd");

  double decodeMs = 0;
  {
    CMpegVideoDecoder decoder;
    decoder.Open(new testing_support::COwnedBytesStream(kvq));
    const double start = bench_support::ThreadMs();
    while (decoder.DecodePicture() != 0) {
    }
    decodeMs = (bench_support::ThreadMs() - start) / kPictures;
    decoder.Close();
  }
  introVideoClock = {OnTimeCounter, MicrosecondTicks, NoYield};
  StartBenchVideo();
  double frameMs = 0;
  u32 frames = 0;
  for (auto _ : state) {
    const double start = bench_support::ThreadMs();
    if (NextPicture() == 0) {
      StopIntroVideo();
      StartBenchVideo();
      NextPicture();
    }
    frameMs += bench_support::ThreadMs() - start;
    ++frames;
  }
  StopIntroVideo();
  ReleaseIntroVideoTexture();
  introVideoClock = DefaultIntroVideoClock();
  ResetVirtualFileSystem();
  frameMs = frames ? frameMs / frames : 0;
  state.counters["frame_ms"] = frameMs;
  state.counters["decode_ms"] = decodeMs;
  state.counters["frame_over_decode"] = decodeMs > 0 ? frameMs / decodeMs : 0;
}
BENCHMARK(BM_IntroFrameBesideDecode)->Unit(benchmark::kMillisecond);

}  // namespace
