// CMatrix::Invert (goal at most 50 ns) beside a plain 4 x 4 product of the same matrices,
// measured in the same run; the ratio is inverse over product.
#include <benchmark/benchmark.h>

#include <time.h>

#include "render/matrix.h"

namespace {

// Times a matrix inverse and a hand-written product in the calling thread's CPU time, averaging
// two million calls of each; the product is timed once before the benchmark loop and the inverse
// anew in each round, so the counters show the last round's figure.
double ThreadNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

CMatrix Product(const CMatrix& a, const CMatrix& b) {
  CMatrix product;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      product.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
  return product;
}

CMatrix Turned() {
  CMatrix m = CMatrix::Identity();
  m.RotateZ(0.4f);
  m.RotateX(1.1f);
  m.m[3][0] = 5;
  m.m[3][1] = -7;
  m.m[3][2] = 2;
  return m;
}

template <typename Call>
double NsPerCall(Call call, int calls) {
  const double start = ThreadNs();
  for (int i = 0; i < calls; ++i) call();
  return (ThreadNs() - start) / calls;
}

void BM_InvertBesideProduct(benchmark::State& state) {
  const CMatrix source = Turned();
  CMatrix a = source, b = source;
  const double product = NsPerCall(
      [&] {
        // The compiler must assume a and b may have changed, so it cannot work out the product
        // once and reuse it for the whole loop.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        CMatrix p = Product(a, b);
        benchmark::DoNotOptimize(p);
      },
      2000000);
  double inverse = 0;
  for (auto _ : state) {
    inverse = NsPerCall(
        [&] {
          // A fresh copy keeps one inversion from feeding the next; its cost is part of the
          // inverse figure.
          CMatrix m = source;
          benchmark::DoNotOptimize(m);
          benchmark::DoNotOptimize(m.Invert());
          benchmark::DoNotOptimize(m);
        },
        2000000);
  }
  state.counters["invert_ns"] = inverse;
  state.counters["product_ns"] = product;
  state.counters["ratio"] = inverse / (product > 0 ? product : 1e-9);
}
BENCHMARK(BM_InvertBesideProduct)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
