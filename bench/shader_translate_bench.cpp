// Assembling and translating shaders to GLSL, beside a plain pass over the same text (counting
// its commas) in the same run: a vs.1.1 of 128 instructions and a ps.1.1 at its limits. The
// effect load's budget (a 64 KB effect parsed and translated in 2 ms) is spent mostly here.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>
#include <vector>

#include "platform/shader_asm.h"
#include "platform/shader_glsl.h"

namespace {

using namespace platform::gfx;

// Processor time of this thread alone, so work elsewhere on the machine is left out. The callers
// only use the difference of two readings. 1 s and 500,000 ns give 1,000,500 us.
double ThreadUs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) * 1e-3;
}

std::string LongVertexShader() {
  std::string text = "vs.1.1\n; skinned and lit\nmov a0.x, v3.x\n";
  const char* lines[] = {"m4x4 r0, v0, c[a0.x + 9]\n", "dp3 r1.x, v1, c4\n", "mad r2, r1.x, c5, c6\n", "max r2, r2, c7.x\n",
                         "mul r3.xy, v2, c8\n", "add r4, r0, -c10\n", "rsq r5.w, r4.w\n", "min r6, r2, c11\n"};
  // Here i counts instruction slots, with m4x4 as four because it expands to four dot products.
  // One pass over the eight lines adds 11, and the bound is tested only between passes, so i goes
  // from 110 to 121 and stops.
  for (int i = 0; i < 121 - 3;) {
    for (const char* line : lines) {
      text += line;
      i += std::string(line).rfind("m4x4", 0) == 0 ? 4 : 1;
    }
  }
  return text + "mov oPos, r0\nmov oD0, r6\nmov oT0, r3\nmov oFog, r5.w\n";
}

// Four texture instructions and eight arithmetic slots, the most that ps.1.1 takes; an instruction
// marked + shares the slot of the one before it.
const std::string kPixelShader =
    "ps.1.1\ntex t0\ntex t1\ntexbem t2, t1\ntexcoord t3\nmul_x2_sat r0.rgb, t0_bx2, v0\n+mov r0.a, t0.a\n"
    "lrp r1, c0, t2, r0\nmad r0, r1, c1, -v1\ndp3_sat r1, t3_bx2, c2_bx2\ncnd r0, r0.a, r1, r0\nmul r0, r0, c3\n"
    "add_d2 r0.rgb, r0, c4\n+sub r0.a, 1-r0, c5\nmov r0, r0\n";

void Report(benchmark::State& state, double us, double referenceUs, size_t bytes) {
  state.counters["us_per_shader"] = us;
  state.counters["reference_us"] = referenceUs;
  // The floor keeps the ratio finite if the clock did not advance during the reference loop.
  state.counters["ratio"] = us / (referenceUs > 0 ? referenceUs : 1e-9);
  state.counters["bytes"] = double(bytes);
}

void Measure(benchmark::State& state, const std::string& text) {
  const int rounds = 2000;
  double start = ThreadUs();
  for (int i = 0; i < rounds; ++i) {
    int commas = 0;
    for (char c : text) commas += c == ',';
    // Without this the compiler could drop the counting loop, whose result is otherwise unused.
    benchmark::DoNotOptimize(commas);
  }
  const double reference = (ThreadUs() - start) / rounds;
  double us = 0;
  std::vector<u32> tokens;
  ShaderGlsl glsl;
  for (auto _ : state) {
    start = ThreadUs();
    for (int i = 0; i < rounds; ++i) {
      if (!AssembleShader(text, {}, ShaderStage::kAny, tokens).Ok()) state.SkipWithError("assembly refused");
      if (!TranslateShaderToGlsl(tokens.data(), tokens.size(), glsl).Ok()) state.SkipWithError("translation refused");
      benchmark::DoNotOptimize(glsl.source.data());
    }
    // Overwritten in every iteration, so the counters show the last iteration's mean over 2,000
    // rounds.
    us = (ThreadUs() - start) / rounds;
  }
  Report(state, us, reference, text.size());
}

void BM_VertexShaderOf128Instructions(benchmark::State& state) { Measure(state, LongVertexShader()); }
void BM_PixelShaderAtItsLimits(benchmark::State& state) { Measure(state, kPixelShader); }
BENCHMARK(BM_VertexShaderOf128Instructions)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixelShaderAtItsLimits)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
