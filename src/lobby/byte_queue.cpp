// The transport's byte buffers.
#include "lobby/byte_queue.h"

#include <cstring>
#include <limits>

// Queued bytes form a window of `length` bytes at `front` in one heap array. Taking bytes moves
// the window's start, and Append reclaims that room later by compacting or by moving to a new
// array, zeroing what the bytes leave behind. `unterminated` follows each append and removal,
// which lets HasLine compare two counters instead of scanning. CBinaryBuffer is separate: it holds
// one block and refuses a new one until `done` reaches `size`.
CByteQueue::CByteQueue(u32 initialCapacity)
    : data(new u8[initialCapacity]()), capacity(initialCapacity) {}

bool CByteQueue::Append(const void* bytes, u32 count) {
  if (count == 0) return true;
  const u64 needed = u64(length) + count;
  if (needed > std::numeric_limits<u32>::max()) return false;
  if (front + needed > capacity) {
    // Compacting is kept for contents that fill at most half the array, so a move frees plenty of
    // room. With capacity 4096, front 3000 and length 100, adding 1500 needs 1600 and compacts;
    // adding 2900 needs 3000 and takes a new array, still of 4096.
    if (needed <= capacity / 2) {
      Compact();
    } else {
      u64 grown = capacity == 0 ? 4096 : capacity;
      while (grown < needed) grown *= 2;
      // Doubling can step past what a u32 holds; the exact need, checked above, still fits.
      if (grown > std::numeric_limits<u32>::max()) grown = needed;
      std::unique_ptr<u8[]> larger(new u8[size_t(grown)]());
      if (length != 0) std::memcpy(larger.get(), data.get() + front, length);
      std::memset(data.get(), 0, capacity);
      data = std::move(larger);
      capacity = u32(grown);
      front = 0;
    }
  }
  const u8* added = static_cast<const u8*>(bytes);
  std::memcpy(data.get() + front + length, added, count);
  length += count;
  // Only the new bytes are searched. Adding the five bytes a, b, 0, c, d finds the zero at offset
  // 2 and leaves 5 - 2 - 1 = 2 unterminated; with no zero the old count grows by `count`.
  const void* lastEnd = memrchr(added, 0, count);
  unterminated = lastEnd == nullptr ? unterminated + count
                                    : u32(added + count - static_cast<const u8*>(lastEnd) - 1);
  return true;
}

void CByteQueue::RemoveFront(u32 count) {
  if (count >= length) {
    front = 0;
    length = 0;
    unterminated = 0;
    return;
  }
  front += count;
  length -= count;
  // A removal can reach into the unfinished line: with length 10 and 4 unterminated, removing 8
  // leaves 2 of each, and HasLine turns false.
  if (unterminated > length) unterminated = length;
}

bool CByteQueue::HasLine() const { return length != unterminated; }

CNarrowString CByteQueue::TakeLine() {
  if (!HasLine()) return CNarrowString();
  const u8* start = data.get() + front;
  // HasLine has shown that a zero byte lies in the window, so the search cannot come back null.
  const u8* end = static_cast<const u8*>(std::memchr(start, 0, length));
  const u32 lineLength = u32(end - start);
  CNarrowString line(reinterpret_cast<const char*>(start), i32(lineLength));
  RemoveFront(lineLength + 1);
  return line;
}

void CByteQueue::Wipe() {
  std::memset(data.get(), 0, capacity);
  front = 0;
  length = 0;
  unterminated = 0;
}

void CByteQueue::Compact() {
  if (front == 0) return;
  // Source and target may overlap, hence memmove; the tail is zeroed next so that no second copy
  // of the moved bytes stays behind.
  std::memmove(data.get(), data.get() + front, length);
  std::memset(data.get() + length, 0, capacity - length);
  front = 0;
}

i32 CBinaryBuffer::Prepare(u32 newSize) {
  // A block just prepared counts as half done as well, since done is 0 and size is not. After this
  // test a 0 means something else: the old block is already gone, and the size was 0 or memory ran
  // out.
  if (data != nullptr && done != size) return 0;
  Wipe();
  if (newSize == 0) return 0;
  data.reset(new (std::nothrow) u8[newSize]());
  if (data == nullptr) return 0;
  size = newSize;
  return 1;
}

i32 CBinaryBuffer::SetFrom(const void* bytes, u32 newSize) {
  if (data != nullptr && done != size) return 0;
  if (Prepare(newSize) == 0) return 0;
  std::memcpy(data.get(), bytes, newSize);
  return 1;
}

void CBinaryBuffer::Wipe() {
  if (data != nullptr) std::memset(data.get(), 0, size);
  data.reset();
  size = 0;
  done = 0;
}
