// Processor detection through CPUID where the host is x86.
#include "core/processor.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

CProcessorInfo processorInfo;

namespace {

constexpr u32 kFeatureMmx = 1u << 23;
constexpr u32 kFeatureTsc = 1u << 4;

}  // namespace

void DetectProcessor() {
#if defined(__i386__) || defined(__x86_64__)
  u32 features = 0;
  // __get_cpuid_max answers 0 where bit 21 of the flags cannot be toggled (no CPUID).
  if (__get_cpuid_max(0, nullptr) >= 1) {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0) features = edx;
  }
  processorInfo.mmx = (features & kFeatureMmx) != 0 ? 1 : 0;
  processorInfo.tsc = (features & kFeatureTsc) != 0 ? 1 : 0;
#else
  processorInfo.mmx = 1;
  processorInfo.tsc = 1;
#endif
}
