// Zero-filled raw storage, the same allocator the global operator new uses (memory.cpp
// replaces every form of operator new so that all objects start zeroed).
#pragma once

#include <cstddef>

// Never null: on exhaustion the new-handler runs until it frees memory; without a handler
// the process aborts. A size of 0 gives a unique block.
void* AllocateZeroed(std::size_t bytes);
void FreeAllocated(void* block);
