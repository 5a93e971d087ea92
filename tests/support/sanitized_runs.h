// Under the address and undefined-behaviour sanitizers the engine runs several times slower.
// A test that repeats one check over many generated inputs takes a sample of them there: a
// memory fault shows on a few inputs as well as on all, and the plain build still runs them all.
#pragma once

namespace testing_support {

#ifdef ORVANTA_SANITIZED_TESTS
inline constexpr bool kSanitizedRun = true;
#else
inline constexpr bool kSanitizedRun = false;
#endif

// full in a plain build, sampled under the sanitizers.
constexpr int FullOrSampled(int full, int sampled) { return kSanitizedRun ? sampled : full; }

}  // namespace testing_support
