// Copies into memory that the CPU will not read back soon (vertex arrays filled once a frame,
// device buffers), with stores that go around the cache: an ordinary store first reads each
// destination line in, which doubles the memory traffic of a large scattered fill. x86-64
// only; elsewhere, and for targets off a 16-byte boundary, a plain copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

// The copying thread reads the bytes back as after any copy; other threads and devices only
// after FinishStreamedCopies. Inline, so that a constant size unrolls.
inline void StreamCopy(void* to, const void* from, std::size_t bytes) {
#if defined(__SSE2__)
  if ((reinterpret_cast<std::uintptr_t>(to) & 15u) == 0) {
    auto* out = static_cast<__m128i*>(to);
    const auto* in = static_cast<const __m128i*>(from);
    const std::size_t blocks = bytes / 16;
    for (std::size_t i = 0; i < blocks; ++i) _mm_stream_si128(out + i, _mm_loadu_si128(in + i));
    std::memcpy(out + blocks, in + blocks, bytes % 16);
    return;
  }
#endif
  std::memcpy(to, from, bytes);
}

// Orders every stream copy this thread made before the stores that follow, such as the one
// that hands the bytes on. One call after a run of copies: each one costs a wait for memory.
inline void FinishStreamedCopies() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

}  // namespace platform
