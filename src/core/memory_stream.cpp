// CMemoryStream: the device over a caller-owned buffer, growing it geometrically in whole
// steps when writing.
#include "core/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "core/memory.h"

CMemoryStream::CMemoryStream(u8** pointer, u32* size, u32 mode, i32 initialCapacity,
                             u32 growth) {
  Open(pointer, size, mode, initialCapacity, growth);
}

CMemoryStream::~CMemoryStream() { Close(); }

bool CMemoryStream::Open(u8** pointer, u32* size, u32 newMode, i32 initialCapacity,
                         u32 growth) {
  if (pointer == nullptr || size == nullptr) {
    state = kStreamError;
    return false;
  }
  if (*pointer == nullptr) *size = 0;
  // Without a buffer there is nothing to hold any bytes yet, whatever capacity was claimed.
  u32 room = initialCapacity < 0 ? *size : u32(initialCapacity);
  if (*pointer == nullptr) room = 0;
  if (growth == 0 && *pointer == nullptr) growth = kMemoryStreamStep;
  i32 limit = -1;
  if (newMode & kModeRead) {
    const u32 readable = initialCapacity < 0 ? *size : u32(initialCapacity);
    limit = readable > u32(std::numeric_limits<i32>::max()) ? std::numeric_limits<i32>::max()
                                                            : i32(readable);
  }
  if (!CStream::Open(newMode, 0, limit)) return false;
  bufferPointer = pointer;
  sizePointer = size;
  capacity = room;
  zeroFrom = room;
  readPosition = 0;
  step = growth;
  return true;
}

u32 CMemoryStream::ReadBlock(void* data, u32* count, i64 position) {
  const u32 want = *count;
  *count = 0;
  if (bufferPointer == nullptr) return kStreamError;
  const u64 from = position >= 0 ? u64(position) : readPosition;
  const u32 size = *sizePointer;
  if (*bufferPointer == nullptr || from >= size) return kStreamEnd;
  u32 n = size - u32(from);
  if (n > want) n = want;
  std::memcpy(data, *bufferPointer + from, n);
  readPosition = u32(from) + n;
  *count = n;
  return kStreamGood;
}

u32 CMemoryStream::WriteBlock(const void* data, u32* count, i64 position) {
  const u32 want = *count;
  *count = 0;
  if (bufferPointer == nullptr) return kStreamError;
  const u64 at = position >= 0 ? u64(position) : *sizePointer;
  const u64 needed = at + want;
  if (needed > std::numeric_limits<u32>::max()) return kStreamError;
  u32 n = want;
  if (needed > capacity) {
    if (step == 0) {
      return kStreamError;  // a fixed buffer takes a block whole or not at all
    } else {
      // Whole steps, as many as the block needs and at least half the capacity (all of it
      // for a large buffer, whose every move costs fresh pages), so that writing n bytes
      // copies O(n) in all.
      const u64 least = capacity >= kMemoryStreamDoublingSize ? capacity : capacity / 2;
      const u64 steps = std::max<u64>((needed - capacity + step - 1) / step,
                                      (least + step - 1) / step);
      u64 grownCapacity = capacity + steps * step;
      if (grownCapacity > std::numeric_limits<u32>::max()) {
        grownCapacity = capacity + (needed - capacity + step - 1) / step * step;
        if (grownCapacity > std::numeric_limits<u32>::max()) return kStreamError;
      }
      // Only the bytes written so far move; the grown part is cleared when a write reaches it.
      u8* grown = ResizeByteArray(*bufferPointer, zeroFrom, size_t(grownCapacity));
      if (grown == nullptr) return kStreamError;
      *bufferPointer = grown;
      capacity = u32(grownCapacity);
    }
  }
  // The grown part reads as zeros: a gap a seekable write leaves there is cleared now.
  if (at > zeroFrom) std::memset(*bufferPointer + zeroFrom, 0, size_t(at - zeroFrom));
  std::memcpy(*bufferPointer + at, data, n);
  if (at + n > zeroFrom) zeroFrom = u32(at + n);
  if (at + n > *sizePointer) *sizePointer = u32(at + n);
  *count = n;
  return kStreamGood;
}

u32 CMemoryStream::FlushDevice() { return kStreamGood; }
