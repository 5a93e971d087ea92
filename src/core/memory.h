// Zero-filled raw storage, the same allocator the global operator new uses. memory.cpp
// replaces every form of operator new so that all objects start zeroed, except under
// ThreadSanitizer, whose own allocator must stay in charge: code that reads storage it did not
// write asks these functions for it instead of relying on new.
#pragma once

#include <cstddef>

// Never null: on exhaustion the new-handler runs until it frees memory; without a handler
// the process aborts. A size of 0 gives a unique block.
void* AllocateZeroed(std::size_t bytes);
// As AllocateZeroed, on a boundary of alignment (a power of two).
void* AllocateAlignedZeroed(std::size_t bytes, std::size_t alignment);
// Gives back a block of either function.
void FreeAllocated(void* block);
// Moves a byte array of new u8[] (or null) to one of bytes, keeping its first `used` bytes;
// the rest is unspecified. The result goes with delete[]; null when there is no memory, the
// block then left as it was. Where new is this allocator the block may grow in place.
unsigned char* ResizeByteArray(unsigned char* block, std::size_t used, std::size_t bytes);
