// CMemoryStream: a stream over a buffer that the caller owns and frees (with delete[]); a
// write stream may replace it with a larger one and updates the caller's pointer and size.
#pragma once

#include "core/stream.h"

constexpr u32 kMemoryStreamStep = 2048;
// From this capacity on a growing buffer at least doubles.
constexpr u32 kMemoryStreamDoublingSize = 1 << 20;

class CMemoryStream : public CStream {
 public:
  CMemoryStream() = default;
  CMemoryStream(u8** bufferPointer, u32* size, u32 mode, i32 capacity = -1, u32 step = 0);
  ~CMemoryStream() override;

  // capacity -1: the current size. Reading covers [0, capacity) clipped to the size. Writing
  // appends at the size (or at the explicit position of a seekable stream) and grows the
  // buffer by whole steps, at least half its capacity at a time (from
  // kMemoryStreamDoublingSize on, all of it); a step of 0 keeps the buffer
  // fixed unless there is none, in which case the step is kMemoryStreamStep. A block that
  // would pass a fixed buffer's capacity is refused whole (state 4).
  bool Open(u8** bufferPointer, u32* size, u32 mode, i32 capacity = -1, u32 step = 0);

  u32 ReadBlock(void* data, u32* count, i64 position) override;
  u32 WriteBlock(const void* data, u32* count, i64 position) override;
  u32 FlushDevice() override;

  u32 GetCapacity() const { return capacity; }

 private:
  u8** bufferPointer = nullptr;
  u32* sizePointer = nullptr;
  u32 capacity = 0;      // writing
  u32 zeroFrom = 0;      // writing: from here to the capacity the buffer holds nothing yet
  u32 readPosition = 0;  // reading
  u32 step = 0;
};
