// The effect library's costs (the best of the iterations, on a shared machine): parsing and translating a 64 KB effect text (goal: at most 2 ms,
// beside one pass over its bytes), SetVector inside a pass on GL (goal: at most 100 ns, beside a
// plain four-float store), and Begin + Pass + End of a lit pass on GL without draws (goal: at
// most 2 us, beside the same state and constant calls made on the device directly).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <string>

#include "platform/gfx_effect.h"
#include "platform/gfx_effect_glsl.h"

namespace {

using namespace platform::gfx;

// Calls per timed batch. Dividing by it spreads the cost of the two clock reads until it hardly
// counts in a per-call figure.
constexpr int kCalls = 100000;

// Processor time of the calling thread alone, in nanoseconds: time spent waiting or preempted is
// left out, and so is work that a driver does on threads of its own.
double ThreadNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// Both figures must be in the same unit, or the ratio means nothing. A reference of zero is
// replaced by 1e-9, so the division stays finite.
void Report(benchmark::State& state, const char* name, double measured, double reference) {
  state.counters[name] = measured;
  state.counters["reference"] = reference;
  state.counters["ratio"] = measured / (reference > 0 ? reference : 1e-9);
}

// One block of an effect: parameters, a lit vertex shader, a pixel shader and a technique.
std::string EffectBlock(int n) {
  // The number is added to every parameter, shader and technique name, so blocks can be joined
  // into one text without clashes. Block 0 gives the names vs0, ps0 and vDiffuse0 that the GL
  // benchmarks look up.
  const std::string i = std::to_string(n);
  return "vector vAmbient" + i + " = {0.25, 0.25, 0.25, 1.0};\nvector vDiffuse" + i +
         " = {0.5, 0.5, 0.5, 1.0};\nvector vDirection" + i + " = {0.0, 0.0, 1.0, 1.0};\n"
         "vertexshader vs" + i + " = decl { stream 0; float v0[3]; float v3[3]; float v7[2]; } asm {\n"
         "  vs.1.1\n  dp4 oPos.x, v0, c0\n  dp4 oPos.y, v0, c1\n  dp4 oPos.z, v0, c2\n  dp4 oPos.w, v0, c3\n"
         "  dp3 r0.x, v3, -c4\n  max r0.x, r0.x, c12.x\n  mad r1, c5, r0.x, c6\n  mul oD0, r1, c7\n"
         "  mov oT0, v7\n  mov oFog.x, c7.w\n};\n"
         "pixelshader ps" + i + " = asm {\n  ps.1.1\n  tex t0\n  mul r0, t0, v0\n};\n"
         "technique T" + i + " {\n  pass P0 {\n    VertexShader = <vs" + i + ">;\n    PixelShader = <ps" + i + ">;\n"
         "    VertexShaderConstant[4] = <vDirection" + i + ">;\n    VertexShaderConstant[5] = <vDiffuse" + i + ">;\n"
         "    VertexShaderConstant[6] = <vAmbient" + i + ">;\n    VertexShaderConstant[12] = {0.0, 1.0, 0.5, 0.0};\n"
         "    CullMode = None;\n    AlphaBlendEnable = False;\n    ZWriteEnable = True;\n  }\n}\n";
}

// Only whole blocks are added, so the text reaches the size asked for and exceeds it by less than
// one block.
std::string EffectOfBytes(size_t bytes) {
  std::string text;
  for (int n = 0; text.size() < bytes; ++n) text += EffectBlock(n);
  return text;
}

struct GlDevice {
  GlDevice() {
    // Set before the system is created, so that the GL library finds it when it loads. The final 0
    // keeps a value already present in the environment.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    system = CreateGlGfxSystem();
    if (system == nullptr) return;
    GfxPresentParameters parameters;
    parameters.backBufferWidth = 64;
    parameters.backBufferHeight = 64;
    parameters.backBufferFormat = kFormatX8R8G8B8;
    if (system->CreateDevice(0, kDeviceHal, 0, kCreateHardwareVertexProcessing, &parameters, &device) != kGfxOk) {
      // A null device makes the steps below and the destructor pass over it.
      device = nullptr;
    }
    const std::string text = EffectBlock(0);
    if (device != nullptr) CreateEffect(device, text.data(), static_cast<u32>(text.size()), &effect, nullptr);
  }
  // Releases in the reverse order of creation. The null checks cover a construction that stopped
  // part way, as this also runs after Ready has returned false.
  ~GlDevice() {
    if (effect != nullptr) effect->Release();
    if (device != nullptr) device->Release();
    if (system != nullptr) system->Release();
  }
  // The effect is made last, from the device, which comes from the system, so checking it alone
  // covers all three. On false the caller must return without touching the device.
  bool Ready(benchmark::State& state) {
    if (effect != nullptr) return true;
    state.SkipWithError(("no GL device: " + GlUnavailableReason()).c_str());
    return false;
  }
  IGfxSystem* system = nullptr;
  IGfxDevice* device = nullptr;
  IGfxEffect* effect = nullptr;
};

void BM_EffectParseAndTranslate64K(benchmark::State& state) {
  const std::string text = EffectOfBytes(64 * 1024);
  double start = ThreadNs();
  u32 sum = 0;
  // The reference is the mean of 100 passes, turned from nanoseconds into milliseconds to match
  // the measured figure.
  for (int k = 0; k < 100; ++k) {
    for (char c : text) sum += static_cast<u8>(c);
    benchmark::DoNotOptimize(sum);
  }
  const double referenceMs = (ThreadNs() - start) / 100 / 1e6;
  // A start above any real reading, so the first iteration replaces it and the minimum then keeps
  // the best one.
  double ms = 1e9;
  size_t glslBytes = 0;
  for (auto _ : state) {
    // A new result object for each iteration, built before the clock is read and destroyed after
    // it, so neither is part of the figure.
    EffectGlsl effect;
    std::string error;
    start = ThreadNs();
    const bool ok = TranslateEffectText(text, &effect, &error);
    ms = std::min(ms, (ThreadNs() - start) / 1e6);
    if (!ok) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(effect.shaders.data());
    glslBytes = effect.glsl.size();
  }
  Report(state, "ms_per_64k_effect", ms, referenceMs);
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["glsl_bytes"] = static_cast<double>(glslBytes);
}

void BM_EffectSetVectorInAPass(benchmark::State& state) {
  GlDevice gl;
  if (!gl.Ready(state)) return;
  float plain[4] = {};
  double start = ThreadNs();
  for (int i = 0; i < kCalls; ++i) {
    plain[0] = plain[1] = plain[2] = plain[3] = static_cast<float>(i);
    benchmark::ClobberMemory();
  }
  const double referenceNs = (ThreadNs() - start) / kCalls;
  // The pass is opened once, outside the timing, and stays open through all iterations, so the
  // loop measures SetVector alone. End must come before EndScene.
  u32 passes = 0;
  gl.device->BeginScene();
  gl.effect->Begin(&passes, 0);
  gl.effect->Pass(0);
  double ns = 1e9;
  for (auto _ : state) {
    start = ThreadNs();
    for (int i = 0; i < kCalls; ++i) {
      // The first component follows i, so each call in a batch brings a value different from the
      // one before. The open pass feeds this parameter to vertex constant 5.
      const GfxVector4 value{static_cast<float>(i), 0.5f, 0.25f, 1.0f};
      gl.effect->SetVector("vDiffuse0", &value);
    }
    ns = std::min(ns, (ThreadNs() - start) / kCalls);
  }
  gl.effect->End();
  gl.device->EndScene();
  Report(state, "ns_per_set_vector", ns, referenceNs);
}

void BM_EffectBeginPassEnd(benchmark::State& state) {
  GlDevice gl;
  if (!gl.Ready(state)) return;
  IGfxDevice* device = gl.device;
  // The effect's own shader handles, so the direct calls bind the same shaders as the pass does.
  u32 vertexShader = 0, pixelShader = 0;
  gl.effect->GetVertexShader("vs0", &vertexShader);
  gl.effect->GetPixelShader("ps0", &pixelShader);
  const float constants[4] = {0.0f, 1.0f, 0.5f, 0.0f};
  // One scene encloses both the direct calls and the effect's, so both are timed under the same
  // device state.
  device->BeginScene();
  // The same calls made directly: the pass's states, shaders and constants, and End's restores.
  double start = ThreadNs();
  // Each round makes 16 device calls: four reads, two shader binds, four constants, three states,
  // then three restores.
  for (int i = 0; i < kCalls; ++i) {
    u32 value = 0;
    for (u32 s : {kRsCullMode, kRsAlphaBlendEnable, kRsZWriteEnable}) device->GetRenderState(s, &value);
    device->GetVertexShader(&value);
    device->SetVertexShader(vertexShader);
    device->SetPixelShader(pixelShader);
    // These are the four registers the pass in EffectBlock fills. All get the same values here,
    // since only the cost of the calls matters.
    for (u32 reg : {4u, 5u, 6u, 12u}) device->SetVertexShaderConstant(reg, constants, 1);
    device->SetRenderState(kRsCullMode, kCullNone);
    device->SetRenderState(kRsAlphaBlendEnable, 0);
    device->SetRenderState(kRsZWriteEnable, 1);
    // Of the three states only the cull mode is set back; blending and depth writing stay as the
    // pass left them.
    device->SetRenderState(kRsCullMode, kCullCounterClockwise);
    device->SetPixelShader(0);
    device->SetVertexShader(kFvfXyz);
  }
  const double referenceNs = (ThreadNs() - start) / kCalls;
  double ns = 1e9;
  for (auto _ : state) {
    start = ThreadNs();
    for (int i = 0; i < kCalls; ++i) {
      u32 passes = 0;
      gl.effect->Begin(&passes, 0);
      gl.effect->Pass(0);
      gl.effect->End();
    }
    ns = std::min(ns, (ThreadNs() - start) / kCalls);
  }
  device->EndScene();
  Report(state, "ns_per_begin_pass_end", ns, referenceNs);
}

// Iteration counts are fixed. The two GL benchmarks need only 3, as each iteration already makes
// 100000 calls or rounds; their per-call results are in the counters, while the reported time is
// that of a whole batch.
BENCHMARK(BM_EffectParseAndTranslate64K)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_EffectSetVectorInAPass)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EffectBeginPassEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
