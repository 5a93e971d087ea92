// CMusicMemoryStream: a whole track read into memory, a reading stream over a buffer of its
// own that it frees with itself.
#pragma once

#include <memory>

#include "core/memory_stream.h"

class CMusicMemoryStream final : public CMemoryStream {
 public:
  // A stream over a copy of count bytes, ready for reading.
  CMusicMemoryStream(const u8* bytes, u32 count);
  // An empty buffer of count bytes that the caller fills through Bytes() before reading.
  explicit CMusicMemoryStream(u32 count);
  ~CMusicMemoryStream() override;

  u8* Bytes() { return buffer; }
  u32 Size() const { return size; }

 private:
  u8* buffer = nullptr;
  u32 size = 0;
};
