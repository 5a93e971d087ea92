// The ".kvq" field-table writer of the tests.
#include "support/kvq_stream_builder.h"

namespace testing_support {

CKvqStreamBuilder::CKvqStreamBuilder(u32 width, u32 height, u32 pictureRate) {
  bits.Put(0, 32);
  bits.Put(0, 32);
  bits.Put(width, 32);
  bits.Put(height, 32);
  bits.Put(pictureRate, 32);
}

CKvqStreamBuilder& CKvqStreamBuilder::Align() {
  bits.Align();
  return *this;
}

// Aligns before the start code and again after the fields. Type 2 fills 39 bits and other types
// 35, so either way the header ends up five bytes long.
CKvqStreamBuilder& CKvqStreamBuilder::Picture(u32 type, u32 forwardFCode, bool fullPel) {
  Align();
  bits.Put(0x00000100, 32);
  bits.Put(type, 3);
  if (type == 2) {
    bits.Put(fullPel ? 1 : 0, 1);
    bits.Put(forwardFCode, 3);
  }
  return Align();
}

// Leaves the stream unaligned after the quantiser, so that macroblock bits follow it directly. Row
// 2 gives start code 0x103.
CKvqStreamBuilder& CKvqStreamBuilder::Slice(u32 row, u32 quantiser) {
  Align();
  bits.Put(0x00000101 + row, 32);
  bits.Put(quantiser, 5);
  return *this;
}

CKvqStreamBuilder& CKvqStreamBuilder::Bits(const char* text) {
  for (const char* c = text; *c; ++c)
    if (*c == '0' || *c == '1') bits.Put(*c == '1' ? 1 : 0, 1);
  return *this;
}

// The end code goes on a copy, so the builder can be continued and asked again.
std::vector<u8> CKvqStreamBuilder::Bytes(bool endCode) const {
  std::vector<u8> out = bits.Bytes();
  if (endCode) out.insert(out.end(), {0x00, 0x00, 0x01, 0xB7});
  return out;
}

}  // namespace testing_support
