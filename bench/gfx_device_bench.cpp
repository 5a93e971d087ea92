// The graphics device's costs: 10,000 sprite-sized UP draws a frame on GL, drawn and paced
// (goal: at most 2 ms to submit, printed beside the null back end's time for the same frame), 1M redundant
// SetRenderState calls on GL (goal: at most 20 ns each, beside a plain array store), and the
// null back end's cost per recorded call as a ratio to a plain vector push.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <vector>

#include "drawn_frame.h"
#include "gfx_pattern/test_pattern.h"
#include "platform/gfx_device.h"
#include "platform/gfx_null.h"

namespace {

using namespace platform::gfx;

constexpr int kSprites = 10000;
constexpr int kRedundantStates = 1000000;

struct Device {
  explicit Device(GfxKind kind, GfxCallLog* log = nullptr) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (kind == GfxKind::Gl) {
      system = CreateGlGfxSystem();
    } else {
      NullGfxFixture fixture = DefaultNullFixture();
      fixture.log = log;
      system = CreateNullGfxSystem(fixture);
    }
    if (system == nullptr) return;
    GfxPresentParameters parameters;
    parameters.backBufferWidth = 640;
    parameters.backBufferHeight = 480;
    parameters.backBufferFormat = kFormatX8R8G8B8;
    parameters.flags = kPresentFlagLockableBackBuffer;
    if (system->CreateDevice(0, kDeviceHal, 0, kCreateHardwareVertexProcessing, &parameters, &device) != kGfxOk) {
      device = nullptr;
    }
  }
  ~Device() {
    if (device != nullptr) device->Release();
    if (system != nullptr) system->Release();
  }
  IGfxSystem* system = nullptr;
  IGfxDevice* device = nullptr;
};

double ThreadMs();

// One frame as the sprite drawing makes it: the stage set-up before every rectangle. Answers
// the time EndScene took, which draws what the calls merged.
double SpriteFrame(IGfxDevice* device, IGfxTexture* texture) {
  device->BeginScene();
  // The quads wind counter-clockwise on screen, which the default cull mode drops: without this
  // nothing reaches the rasteriser.
  device->SetRenderState(kRsCullMode, kCullNone);
  device->SetTexture(0, texture);
  for (int i = 0; i < kSprites; ++i) {
    const float x = static_cast<float>(i % 80) * 8.0f, y = static_cast<float>(i / 80 % 60) * 8.0f;
    device->SetRenderState(kRsColorVertex, 1);
    device->SetTextureStageState(0, kTssColorOp, kTopModulate);
    device->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    device->SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    device->SetTextureStageState(0, kTssAlphaOp, kTopModulate);
    device->SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    device->SetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    device->SetTextureStageState(1, kTssColorOp, kTopDisable);
    device->SetTextureStageState(1, kTssAlphaOp, kTopDisable);
    device->SetVertexShader(kFvfScreenVertex);
    gfx_pattern::DrawQuad(device, x, y, x + 8.0f, y + 8.0f, 0.5f, 0xFFFFFFFF);
  }
  const double start = ThreadMs();
  device->EndScene();
  return ThreadMs() - start;
}

// The calling thread's processor time: what submitting costs, whatever else the machine runs
// (the GL driver rasterises on threads of its own).
double ThreadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

double SpriteFrameMs(IGfxDevice* device, IGfxTexture* texture, double* endSceneMs = nullptr) {
  const double start = ThreadMs();
  const double ending = SpriteFrame(device, texture);
  if (endSceneMs != nullptr) *endSceneMs = ending;
  return ThreadMs() - start;
}

// A million calls of one kind, in nanoseconds a call.
template <typename Call>
double NsPerCall(Call call) {
  const double start = ThreadMs();
  for (int i = 0; i < kRedundantStates; ++i) call();
  return (ThreadMs() - start) * 1e6 / kRedundantStates;
}

void Report(benchmark::State& state, const char* name, double measured, double reference) {
  state.counters[name] = measured;
  state.counters["reference"] = reference;
  state.counters["ratio"] = measured / (reference > 0 ? reference : 1e-9);
}

void BM_GlSpriteFrame(benchmark::State& state) {
  Device gl(GfxKind::Gl);
  Device null(GfxKind::Null);
  if (gl.device == nullptr) {
    state.SkipWithError(("no GL device: " + GlUnavailableReason()).c_str());
    return;
  }
  IGfxTexture* glTexture = nullptr;
  IGfxTexture* nullTexture = nullptr;
  gl.device->CreateTexture(8, 8, 1, 0, kFormatA8R8G8B8, kPoolManaged, &glTexture);
  null.device->CreateTexture(8, 8, 1, 0, kFormatA8R8G8B8, kPoolManaged, &nullTexture);
  SpriteFrameMs(gl.device, glTexture);  // the programs are made outside the timing
  bench_support::WaitForDrawnFrame(gl.device);
  const double referenceMs = SpriteFrameMs(null.device, nullTexture);
  double frameMs = 0, endSceneMs = 0, frames = 0;
  for (auto _ : state) {
    double ending = 0;
    frameMs += SpriteFrameMs(gl.device, glTexture, &ending);
    endSceneMs += ending;
    ++frames;
    state.PauseTiming();
    bench_support::WaitForDrawnFrame(gl.device);
    state.ResumeTiming();
  }
  Report(state, "ms_per_10000_sprites", frameMs / frames, referenceMs);
  state.counters["of_which_end_scene_ms"] = endSceneMs / frames;
  glTexture->Release();
  nullTexture->Release();
}

void BM_GlRedundantRenderState(benchmark::State& state) {
  Device gl(GfxKind::Gl);
  if (gl.device == nullptr) {
    state.SkipWithError(("no GL device: " + GlUnavailableReason()).c_str());
    return;
  }
  gl.device->SetRenderState(kRsZWriteEnable, 1);
  u32 states[kRsStateCount] = {};
  const double referenceNs = NsPerCall([&] {
    states[kRsZWriteEnable] = 1;
    benchmark::ClobberMemory();
  });
  double ns = 0;
  for (auto _ : state) ns = NsPerCall([&] { benchmark::DoNotOptimize(gl.device->SetRenderState(kRsZWriteEnable, 1)); });
  Report(state, "ns_per_call", ns, referenceNs);
}

void BM_NullRecordedCall(benchmark::State& state) {
  GfxCallLog log;
  Device null(GfxKind::Null, &log);
  GfxCallLog plain;
  log.reserve(kRedundantStates);
  plain.reserve(kRedundantStates);
  auto push = [&] {
    plain.push_back({"SetRenderState", {kRsZWriteEnable, 1, 0, 0}, kGfxOk});
    benchmark::DoNotOptimize(plain.data());
  };
  NsPerCall(push);  // the first run touches the pages; the null log's runs reuse them too
  plain.clear();
  const double referenceNs = NsPerCall(push);
  double ns = 0;
  for (auto _ : state) {
    log.clear();  // keeps its pages, like the reference's second run
    ns = NsPerCall([&] { null.device->SetRenderState(kRsZWriteEnable, 1); });
  }
  Report(state, "ns_per_call", ns, referenceNs);
}

BENCHMARK(BM_GlSpriteFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlRedundantRenderState)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NullRecordedCall)->Unit(benchmark::kMillisecond);

}  // namespace
