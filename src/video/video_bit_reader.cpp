// Bit reader of the video stream.
#include "video/video_bit_reader.h"

#include "core/stream.h"

// Keeps 25 to 32 unread bits left-aligned in a 32-bit word, topping them up bytewise after each
// removal and reloading the buffer once it is used up.
void CVideoBitReader::Reset(CStream* source) {
  stream = source;
  position = kVideoReadBufferSize;
  bits = 0;
  count = 0;
  bytesRead = 0;
  Fill();
}

void CVideoBitReader::Refill() {
  u32 got = 0;
  if (stream) stream->ReadCounted(buffer, kVideoReadBufferSize, &got);
  if (got > kVideoReadBufferSize) got = 0;
  bytesRead += got;
  u32 at = got;
  while (at % 4 != 0) buffer[at++] = 0;
  for (; at < kVideoReadBufferSize; at += 4) {
    buffer[at] = 0;
    buffer[at + 1] = 0;
    buffer[at + 2] = 1;
    buffer[at + 3] = u8(kSequenceEndCode);
  }
  position = 0;
}

void CVideoBitReader::Fill() {
  while (count <= 24) {
    if (position >= kVideoReadBufferSize) Refill();
    // After 32 bits are removed at count 25, count is -7 and the shift 31, so the seven bits of
    // this byte already consumed fall off the top.
    bits |= u32(buffer[position++]) << (24 - count);
    count += 8;
  }
}

void CVideoBitReader::Flush(int n) {
  bits = n >= 32 ? 0 : bits << n;
  count -= n;
  Fill();
}

void CVideoBitReader::FindStartCode() {
  Flush(((count % 8) + 8) % 8);
  while ((bits >> 8) != 1) Flush(8);
}
