// The frame rate from the ring of the last 20 frame stamps, and the three statistics lines.
#include "render/frame_statistics.h"

#include "core/cpu_clock.h"
#include "core/processor.h"
#include "render/debug_text.h"
#include "render/frame_time_ring.h"
#include "render/screen_vertex.h"
#include "render/texture_residency.h"

float CurrentFrameRate = 20.0f;
u64 (*StatisticsClock)() = ReadTimeStampCounter;

namespace {

constexpr u32 kRingSize = 20;
constexpr i64 kBytesPerTexel1024 = 2736;  // 2.671875 bytes a texel, in 1024ths

}  // namespace

void UpdateFrameStatistics() {
  CFrameTimeRing& ring = frameTimeRing;
  const u64 newest = StatisticsClock();
  // Read before the new stamp is stored and the indices move: the two indices may name the same
  // slot at the start, and a full ring gives up its oldest slot below.
  const u64 oldest = ring.stamps[ring.oldestIndex];
  ring.stamps[ring.writeIndex] = newest;
  ring.writeIndex = (ring.writeIndex + 1) % kRingSize;
  if (ring.writeIndex == ring.oldestIndex) ring.oldestIndex = (ring.oldestIndex + 1) % kRingSize;
  const u64 elapsed = newest - oldest;
  if (elapsed != 0) {
    if (processorInfo.clock.load() == 0) MeasureCpuClock();
    // In a full ring oldestIndex is one past writeIndex, so 0 - 1 + 20 = 19, the number of
    // intervals between the oldest of 20 stamps and the newest.
    i32 stamps = i32(ring.writeIndex) - i32(ring.oldestIndex);
    if (stamps < 0) stamps += i32(kRingSize);
    // The clock counts ticks per millisecond. At 1000000, 950000000 elapsed ticks are 0.95
    // seconds, and 19 intervals give 20 frames per second.
    const double seconds = double(elapsed) / (double(processorInfo.clock.load()) * 1000.0);
    CurrentFrameRate = float(double(stamps) / seconds);
    DebugTextPrintAt(3, 5, "FPS=%.2f  ", double(CurrentFrameRate));
    DebugTextPrintAt(3, 6, "TPF=>>%d<<", i32(TrianglesDrawn));
    TrianglesDrawn = 0;
    DebugTextPrintAt(3, 7, "Mem=%dKB  ", i32(i64(BoundTexelCount) * kBytesPerTexel1024 / 1024 / 1024));
  }
  TrianglesSubmitted = 0;
}
