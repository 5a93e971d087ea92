// The transport's byte buffers: CByteQueue, a run of zero-terminated text lines (received or
// waiting to be sent), and CBinaryBuffer, one binary block of known size being received or
// sent.
#pragma once

#include <memory>

#include "core/strings.h"
#include "platform/types.h"

// Bytes are appended at the end and taken from the front. The front is a read offset, so
// taking a line moves nothing, and the buffer doubles when it must grow: a burst of n bytes
// costs O(n) however it is cut.
class CByteQueue {
 public:
  explicit CByteQueue(u32 initialCapacity = 4096);
  CByteQueue(const CByteQueue&) = delete;
  CByteQueue& operator=(const CByteQueue&) = delete;

  // False (nothing appended) when the queue would pass 4 GiB.
  bool Append(const void* bytes, u32 count);
  void RemoveFront(u32 count);
  // A zero byte lies within the queued bytes.
  bool HasLine() const;
  // The bytes before the first zero byte; they and the zero byte leave the queue. Empty when
  // there is no whole line.
  CNarrowString TakeLine();

  const u8* Data() const { return data.get() + front; }
  u32 Length() const { return length; }
  u32 Capacity() const { return capacity; }
  // Bytes after the last zero byte: the line still waiting for its end.
  u32 UnterminatedLength() const { return unterminated; }
  // Zeroes every byte the buffer ever held and empties it.
  void Wipe();

 private:
  void Compact();

  std::unique_ptr<u8[]> data;
  u32 front = 0;
  u32 length = 0;
  u32 capacity = 0;
  u32 unterminated = 0;
};

// One block: `size` bytes of which `done` have been received or sent.
class CBinaryBuffer {
 public:
  CBinaryBuffer() = default;
  CBinaryBuffer(const CBinaryBuffer&) = delete;
  CBinaryBuffer& operator=(const CBinaryBuffer&) = delete;
  ~CBinaryBuffer() { Wipe(); }

  // Refused (0, nothing changed) while a block is half done; else a fresh zeroed block of
  // size bytes, 1 when size is not 0.
  i32 Prepare(u32 size);
  // The same refusal; else a copy of the bytes becomes the block.
  i32 SetFrom(const void* bytes, u32 size);
  bool IsComplete() const { return data == nullptr || done == size; }
  // Zeroes and frees the block.
  void Wipe();

  std::unique_ptr<u8[]> data;
  u32 size = 0;
  u32 done = 0;
};
