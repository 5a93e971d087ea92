// The global operator new in every form hands out zero-filled blocks, so constructors run on
// zeroed storage; delete returns them to the C allocator they came from.
#include "core/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Without exceptions the only recovery is the new-handler; with none installed we abort.
void WaitForMemory() {
  // The handler is fetched anew on each round, because a handler may install another one or remove
  // itself.
  std::new_handler handler = std::get_new_handler();
  if (!handler) std::abort();
  // Returning from here means "try again": the callers loop, so a handler that can free nothing
  // more must not simply return for ever.
  handler();
}

}  // namespace

void* AllocateAlignedZeroed(std::size_t bytes, std::size_t alignment) {
  // posix_memalign refuses an alignment below the size of a pointer; with 8-byte pointers a
  // request for 4 becomes 8.
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  if (bytes == 0) bytes = 1;
  for (;;) {
    void* block = nullptr;
    // Failure is told by the return value, and the memory arrives uncleared, hence the memset.
    if (posix_memalign(&block, alignment, bytes) == 0) {
      std::memset(block, 0, bytes);
      return block;
    }
    WaitForMemory();
  }
}

void* AllocateZeroed(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  for (;;) {
    // calloc clears the block itself, so this path needs no memset.
    if (void* block = std::calloc(1, bytes)) return block;
    WaitForMemory();
  }
}

// free takes blocks from both calloc and posix_memalign, so one function serves both allocators,
// and null does nothing.
void FreeAllocated(void* block) { std::free(block); }

unsigned char* ResizeByteArray(unsigned char* block, std::size_t used, std::size_t bytes) {
  // realloc to 0 bytes may free the block and return null, which a caller would take for a failure
  // with the old block still alive.
  if (bytes == 0) bytes = 1;
#ifndef ORVANTA_TSAN
  (void)used;
  // Allowed because new[] gets its blocks from calloc in this build. When realloc fails it returns
  // null and leaves the old block untouched.
  return static_cast<unsigned char*>(std::realloc(block, bytes));
#else
  // Here new[] belongs to ThreadSanitizer, so its blocks must not reach realloc and the move is
  // done by hand. With used 100 and bytes 40 only 40 bytes are copied; if the allocation fails,
  // the old block is neither copied nor deleted.
  unsigned char* moved = new (std::nothrow) unsigned char[bytes];
  if (moved && block) {
    std::memcpy(moved, block, used < bytes ? used : bytes);
    delete[] block;
  }
  return moved;
#endif
}

// ThreadSanitizer brings its own operator new and delete, which must stay in charge there.
#ifndef ORVANTA_TSAN
void* operator new(std::size_t bytes) { return AllocateZeroed(bytes); }
void* operator new[](std::size_t bytes) { return AllocateZeroed(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return AllocateZeroed(bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return AllocateZeroed(bytes);
}
void* operator new(std::size_t bytes, std::align_val_t alignment) {
  return AllocateAlignedZeroed(bytes, std::size_t(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) {
  return AllocateAlignedZeroed(bytes, std::size_t(alignment));
}
void* operator new(std::size_t bytes, std::align_val_t alignment,
                   const std::nothrow_t&) noexcept {
  return AllocateAlignedZeroed(bytes, std::size_t(alignment));
}
void* operator new[](std::size_t bytes, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
  return AllocateAlignedZeroed(bytes, std::size_t(alignment));
}

// Every form of delete ends in the same free, since size and alignment are not needed to return a
// block. A change of allocator in the new forms has to be matched in all of these.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(block);
}
#endif
