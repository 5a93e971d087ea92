// What the batch benchmarks measure themselves against in the same run: a plain copy of the
// bytes a benchmark writes, into memory already touched as the batches' arrays and buffers
// are; and the least of a benchmark's passes, as the machine is shared.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gl_render_device.h"

namespace bench_support {

// The least of the figures of passes that each do the same work.
struct Fastest {
  double ms = 0;
  void Add(double took) {
    if (ms == 0 || took < ms) ms = took;
  }
};

// The faster of two copies after a first that touches the pages.
inline double PlainCopyMs(u64 bytes) {
  std::vector<u8> from(bytes, 1), to(bytes);
  Fastest fastest;
  for (int pass = 0; pass < 3; ++pass) {
    const double start = ThreadMs();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    if (pass > 0) fastest.Add(ThreadMs() - start);
  }
  return fastest.ms;
}

}  // namespace bench_support
