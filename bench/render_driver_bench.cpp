// The render-function table's state setters on the GL device: 1M redundant calls of each
// (goal: at most 20 ns a call), printed beside the device's own SetRenderState for the same
// state in the same run, whose ratio is what going through the table costs.
#include <benchmark/benchmark.h>

#include "gl_render_device.h"
#include "platform/gfx_device.h"
#include "render/render_device.h"
#include "render/render_driver.h"

namespace {

using namespace platform::gfx;
using bench_support::GlRenderDevice;

constexpr int kRedundantCalls = 1000000;

template <typename Call>
double NsPerCall(Call call) {
  return bench_support::NsPerCall(call, kRedundantCalls);
}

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
