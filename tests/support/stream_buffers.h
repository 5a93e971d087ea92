// Caller-owned buffers for memory-stream tests and short helpers to fill and drain streams.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "platform/types.h"

namespace testing_support {

// The pointer and size pair that a CMemoryStream updates in place; frees what it holds.
struct OwnedBuffer {
  OwnedBuffer() = default;
  explicit OwnedBuffer(const std::vector<u8>& bytes) : size(u32(bytes.size())) {
    data = new u8[bytes.size() + 1];
    std::copy(bytes.begin(), bytes.end(), data);
  }
  explicit OwnedBuffer(const std::string& text)
      : OwnedBuffer(std::vector<u8>(text.begin(), text.end())) {}
  ~OwnedBuffer() { delete[] data; }
  OwnedBuffer(const OwnedBuffer&) = delete;
  OwnedBuffer& operator=(const OwnedBuffer&) = delete;

  std::vector<u8> Bytes() const { return std::vector<u8>(data, data + size); }
  std::string Text() const { return std::string(reinterpret_cast<const char*>(data), size); }

  u8* data = nullptr;
  u32 size = 0;
};

// Reads until the stream leaves the good state.
inline std::vector<u8> ReadRest(CStream& stream) {
  std::vector<u8> out;
  u8 chunk[300];
  u32 got = 0;
  do {
    stream.ReadCounted(chunk, sizeof chunk, &got);
    out.insert(out.end(), chunk, chunk + got);
  } while (got == sizeof chunk && stream.IsGood());
  return out;
}

inline std::vector<u8> Pattern(size_t count) {
  std::vector<u8> bytes(count);
  u32 x = 12345;
  for (size_t i = 0; i < count; ++i) {
    x = x * 214013 + 2531011;
    bytes[i] = u8((x >> 16) % 7 == 0 ? x >> 24 : 'a' + (i % 13));
  }
  return bytes;
}

// Inflates one zlib stream from the start of bytes; *used gets its compressed length (0 when
// the stream is damaged or cut short).
std::vector<u8> InflateOne(const std::vector<u8>& bytes, size_t* used = nullptr);

}  // namespace testing_support
