// The render-function table's state setters on the GL device: 1M redundant calls of each
// (goal: at most 20 ns a call), printed beside the device's own SetRenderState for the same
// state in the same run, whose ratio is what going through the table costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include "platform/gfx_device.h"
#include "render/display_device_list.h"
#include "render/render_device.h"
#include "render/render_driver.h"

namespace {

using namespace platform::gfx;

constexpr int kRedundantCalls = 1000000;

double ThreadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

template <typename Call>
double NsPerCall(Call call) {
  const double start = ThreadMs();
  for (int i = 0; i < kRedundantCalls; ++i) call();
  return (ThreadMs() - start) * 1e6 / kRedundantCalls;
}

// The engine's own device on GL through the display device list, as the set-up makes it.
struct GlRenderDevice {
  GlRenderDevice() {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    gfxSystemFactory = CreateGlGfxSystem;
    CRefPtr<CDisplayDevice> device;
    device.Attach(new CDisplayDevice);
    CDisplayMode* mode = new CDisplayMode;
    mode->width = 640;
    mode->height = 480;
    mode->bitDepth = 32;
    device->modes.Attach(mode);
    device->chosenMode = device->modes;
    created = CreateRenderDevice(device.Get(), 0) != 0;
  }
  ~GlRenderDevice() { RenderReleaseDevice(0); }
  bool created = false;
};

// Each setter measured against the device call it ends in, for the same value.
template <typename Setter>
void MeasureSetter(benchmark::State& state, Setter setter, u32 renderState, u32 value) {
  GlRenderDevice gl;
  if (!gl.created) {
    state.SkipWithError(("no GL device: " + GlUnavailableReason()).c_str());
    return;
  }
  setter();
  const double referenceNs =
      NsPerCall([&] { benchmark::DoNotOptimize(renderDevice->SetRenderState(renderState, value)); });
  double ns = 0;
  for (auto _ : state) ns = NsPerCall(setter);
  state.counters["ns_per_call"] = ns;
  state.counters["reference_ns"] = referenceNs;
  state.counters["ratio"] = ns / (referenceNs > 0 ? referenceNs : 1e-9);
}

void BM_TableDepthWrite(benchmark::State& state) {
  MeasureSetter(state, [] { benchmark::DoNotOptimize(RenderDriver.RenderSetDepthWrite(1)); }, kRsZWriteEnable, 1);
}

void BM_TableDepthFunc(benchmark::State& state) {
  MeasureSetter(state, [] { benchmark::DoNotOptimize(RenderDriver.RenderSetDepthFunc(1)); }, kRsZFunc, kCmpLessEqual);
}

void BM_TableFog(benchmark::State& state) {
  MeasureSetter(state, [] { benchmark::DoNotOptimize(RenderDriver.RenderSetFog(1)); }, kRsFogEnable, 1);
}

// Three states a call: the reference is one of them.
void BM_TableAlphaBlend(benchmark::State& state) {
  MeasureSetter(state, [] { benchmark::DoNotOptimize(RenderDriver.RenderSetAlphaBlend()); }, kRsAlphaBlendEnable, 1);
}

BENCHMARK(BM_TableDepthWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableDepthFunc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableFog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableAlphaBlend)->Unit(benchmark::kMillisecond);

}  // namespace
