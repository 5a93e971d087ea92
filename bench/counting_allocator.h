// Every block the C allocator hands out counts (operator new ends there too), so a benchmark
// can show how many its work makes. Included by one source of a benchmark program; the
// sanitizers keep their own allocator.
#pragma once

#include <atomic>
#include <cstddef>

#include "platform/types.h"

std::atomic<u64> gAllocations{0};

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" {
void* __libc_malloc(std::size_t bytes);
void* __libc_calloc(std::size_t count, std::size_t bytes);
void* __libc_realloc(void* block, std::size_t bytes);
void __libc_free(void* block);

void* malloc(std::size_t bytes) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(bytes);
}
void* calloc(std::size_t count, std::size_t bytes) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, bytes);
}
void* realloc(void* block, std::size_t bytes) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(block, bytes);
}
void free(void* block) { __libc_free(block); }
}
#endif
