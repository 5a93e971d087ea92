// The encoder's bit writer.
#include "video_encoder/bit_writer.h"

// Gathers bits in current and moves them to bytes at every eighth, so pending stays between 0 and
// 7.
void CBitWriter::Put(u32 value, int n) {
  for (int i = n - 1; i >= 0; --i) {
    current = (current << 1) | ((value >> i) & 1);
    if (++pending == 8) {
      bytes.push_back(u8(current));
      current = 0;
      pending = 0;
    }
  }
}

void CBitWriter::PutCode(const char* bits) {
  for (const char* c = bits; *c; ++c) Put(*c == '1' ? 1 : 0, 1);
}

void CBitWriter::Align() {
  if (pending) Put(0, 8 - pending);
}

// Goes through Put because this stream may stand in mid-byte.
void CBitWriter::Append(const CBitWriter& other) {
  for (u8 byte : other.bytes) Put(byte, 8);
  Put(other.current, other.pending);
}

std::vector<u8> CBitWriter::Bytes() const {
  std::vector<u8> out = bytes;
  // Pending bits 101 come out as 0xA0; the stream itself stays unpadded.
  if (pending) out.push_back(u8(current << (8 - pending)));
  return out;
}
