// The login exchange's zlib bodies and their fields.
#include "lobby/lobby_blocks.h"

#include <zlib.h>

#include <cstring>

#include "platform/codepage.h"

void WipeBytes(std::vector<u8>& bytes) {
  if (!bytes.empty()) std::memset(bytes.data(), 0, bytes.size());
  bytes.clear();
}

bool DeflateLobbyBlock(const std::vector<u8>& plain, std::vector<u8>& packed) {
  uLongf packedSize = compressBound(uLong(plain.size()));
  packed.assign(packedSize, 0);
  if (compress2(packed.data(), &packedSize, plain.data(), uLong(plain.size()), 6) != Z_OK) {
    WipeBytes(packed);
    return false;
  }
  packed.resize(packedSize);  // shrinking keeps the buffer where it is
  return true;
}

bool InflateLobbyBlock(const u8* data, u32 size, std::vector<u8>& out) {
  out.clear();
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = size;
  u8 chunk[16384];
  int result = Z_OK;
  bool fits = true;
  while (result == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    const u32 produced = u32(sizeof chunk - stream.avail_out);
    if (out.size() + produced > kMaxInflatedLobbyBlock) {
      fits = false;
      break;
    }
    out.insert(out.end(), chunk, chunk + produced);
    if (result == Z_BUF_ERROR && stream.avail_in == 0) break;  // the data ends early
  }
  inflateEnd(&stream);
  return fits && result == Z_STREAM_END;
}

void CLobbyBlockWriter::U32(u32 value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(u8(value >> (8 * i)));
}

void CLobbyBlockWriter::Bytes(const void* data, u32 count) {
  const u8* from = static_cast<const u8*>(data);
  bytes.insert(bytes.end(), from, from + count);
}

void CLobbyBlockWriter::Text(const char16_t* text) {
  char narrow[kMaxLobbyText];  // 1022 bytes and the terminator, as the server reads them
  const i32 length = platform::WideToNarrow(text != nullptr ? text : u"", -1, narrow, sizeof narrow);
  U32(u32(length));
  Bytes(narrow, u32(length));
  std::memset(narrow, 0, sizeof narrow);
}

bool CLobbyBlockReader::U8(u8& value) {
  if (Left() < 1) return false;
  value = data[at++];
  return true;
}

bool CLobbyBlockReader::U32(u32& value) {
  if (Left() < 4) return false;
  value = u32(data[at]) | (u32(data[at + 1]) << 8) | (u32(data[at + 2]) << 16) |
          (u32(data[at + 3]) << 24);
  at += 4;
  return true;
}

bool CLobbyBlockReader::Skip(u32 count) {
  if (Left() < count) return false;
  at += count;
  return true;
}

bool CLobbyBlockReader::Bytes(u8* out, u32 count) {
  if (Left() < count) return false;
  std::memcpy(out, data + at, count);
  at += count;
  return true;
}

bool CLobbyBlockReader::Text(CNarrowString& out) {
  u32 count = 0;
  if (!U32(count) || Left() < count) return false;
  const u32 kept = count < kMaxLobbyText ? count : kMaxLobbyText;
  out.Assign(reinterpret_cast<const char*>(data + at), i32(kept));
  at += count;
  return true;
}

bool CLobbyBlockReader::Text(CWideString& out) {
  CNarrowString narrow;
  if (!Text(narrow)) return false;
  out = narrow.ToWide();
  return true;
}
