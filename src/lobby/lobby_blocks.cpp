// The login exchange's zlib bodies and their fields.
#include "lobby/lobby_blocks.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"

// Builds and reads the login bodies. CLobbyBlockWriter appends fields to a byte vector, which
// DeflateLobbyBlock packs with zlib; InflateLobbyBlock unpacks a received body up to a size limit,
// and CLobbyBlockReader walks such bytes with a bounds check before each field. Both sides use
// little-endian numbers and texts led by their byte count. WipeBytes and the allocator hooks zero
// the plain bytes and the compressor's working memory before they are given up.
void WipeBytes(std::vector<u8>& bytes) {
  if (!bytes.empty()) std::memset(bytes.data(), 0, bytes.size());
  bytes.clear();
}

namespace {

// zlib's own state holds the bytes it compressed; it is zeroed before it is freed.
voidpf WipingAlloc(voidpf, uInt items, uInt size) {
  // zlib does not tell its free hook how large a block was, so the size is stored in front of it.
  // With an 8-byte size_t, 100 items of 4 bytes take 408 bytes, and zlib gets the address 8 bytes
  // in.
  const size_t bytes = size_t(items) * size;
  auto* block = static_cast<u8*>(std::calloc(1, bytes + sizeof(size_t)));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &bytes, sizeof bytes);
  return block + sizeof(size_t);
}

void WipingFree(voidpf, voidpf address) {
  if (address == nullptr) return;
  u8* block = static_cast<u8*>(address) - sizeof(size_t);
  size_t bytes = 0;
  // The size is copied out first, because the memset below clears the header along with the block.
  std::memcpy(&bytes, block, sizeof bytes);
  std::memset(block, 0, bytes + sizeof(size_t));
  std::free(block);
}

}  // namespace

bool DeflateLobbyBlock(const std::vector<u8>& plain, std::vector<u8>& packed) {
  z_stream stream{};
  stream.zalloc = &WipingAlloc;
  stream.zfree = &WipingFree;
  if (deflateInit(&stream, 6) != Z_OK) return false;
  // deflateBound gives the largest possible result, so a single deflate call with Z_FINISH is
  // enough and the vector does not have to grow. It needs the initialised stream, hence its place
  // after deflateInit.
  packed.assign(deflateBound(&stream, uLong(plain.size())), 0);
  stream.next_in = const_cast<Bytef*>(plain.data());
  stream.avail_in = uInt(plain.size());
  stream.next_out = packed.data();
  stream.avail_out = uInt(packed.size());
  const int result = deflate(&stream, Z_FINISH);
  const uLong written = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END) {
    WipeBytes(packed);
    return false;
  }
  packed.resize(written);  // shrinking keeps the buffer where it is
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
    // Tested before the chunk is added, so `out` stays within the limit however far a small input
    // would expand.
    if (out.size() + produced > kMaxInflatedLobbyBlock) {
      fits = false;
      break;
    }
    out.insert(out.end(), chunk, chunk + produced);
    if (result == Z_BUF_ERROR && stream.avail_in == 0) break;  // the data ends early
  }
  inflateEnd(&stream);
  // Success needs the stream's own end mark, so data cut short gives false. `out` may then hold a
  // partial result, and the caller must go by the return value.
  return fits && result == Z_STREAM_END;
}

void CLobbyBlockWriter::U32(u32 value) {
  // Lowest byte first: 0x01020304 is written as 04 03 02 01, which the reader's U32 puts back
  // together.
  for (int i = 0; i < 4; ++i) bytes.push_back(u8(value >> (8 * i)));
}

void CLobbyBlockWriter::Bytes(const void* data, u32 count) {
  const u8* from = static_cast<const u8*>(data);
  bytes.insert(bytes.end(), from, from + count);
}

void CLobbyBlockWriter::Text(const char16_t* text) {
  char narrow[kMaxLobbyText];  // 1022 bytes and the terminator, as the server reads them
  // A null text is written as an empty one. The count put in front is the one WideToNarrow
  // reports, and as many bytes follow, so a reader can step over the field.
  const i32 length = platform::WideToNarrow(text != nullptr ? text : u"", -1, narrow, sizeof narrow);
  U32(u32(length));
  Bytes(narrow, u32(length));
  // Clears the 8-bit copy from the stack once it is in the block.
  std::memset(narrow, 0, sizeof narrow);
}

bool CLobbyBlockReader::U8(u8& value) {
  // When too few bytes are left, `at` and the output stay as they were; U32, Skip and Bytes hold
  // to the same rule.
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
  // The count is compared with what is left rather than added to `at`, so a huge count cannot wrap
  // around and pass.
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
  // Moves past the full count even when the text was cut to kMaxLobbyText, so the next field
  // starts in the right place. On a false return above, the count itself may already have been
  // consumed.
  at += count;
  return true;
}

// Reads the 8-bit form first and widens it; on failure `out` is not touched.
bool CLobbyBlockReader::Text(CWideString& out) {
  CNarrowString narrow;
  if (!Text(narrow)) return false;
  out = narrow.ToWide();
  return true;
}
