// Writing and reading the common file header, and the GUID text form.
#include "core/stream_header.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "core/strings.h"

// Puts an optional header at the front of a stream, finds and reads it back from a file or from
// memory, and converts GUIDs to and from text. The first word holds the magic in its low 24 bits
// and the flags in its top byte; the flags tell which parts follow, and reader and writer must
// keep the same order of parts. ReadStreamHeader works through a CStreamSource because it may have
// to open the same data twice, first as deflate and then plain.
CStream& CStream::WriteStreamHeader(const u8* guid, const char* name, u32 tag, bool restart) {
  if (mode == 0 || state != kStreamGood || bufferPosition != 0 || cursor != 0) {
    state = kStreamError;
    return *this;
  }
  const size_t nameLength = name != nullptr ? std::strlen(name) : 0;
  u8 flags = 0;
  if (nameLength > 0) flags |= kHeaderName;
  if (tag != 0) flags |= kHeaderTag;
  if (guid != nullptr) flags |= kHeaderGuid;
  // Without a name, tag or GUID nothing is written, not even the magic, and no restart takes
  // place.
  if (flags == 0) return *this;
  if (ModeDeflateLevel(mode) != 0) flags |= kHeaderCompressed;
  if (mode & kModeText) flags |= kHeaderText;

  // The header is binary even in a text stream: its bytes must reach the file untranslated.
  const u32 textBit = mode & kModeText;
  mode &= ~kModeText;
  WriteU32(kStreamHeaderMagic | (u32(flags) << 24));
  if (flags & kHeaderName) {
    const u8 length = u8(nameLength);
    WriteU8(length);
    Write(name, length);
  }
  if (flags & kHeaderTag) WriteU32(tag);
  if (flags & kHeaderGuid) Write(guid, 16);
  // The header has to leave the buffer while the text bit is off, or it would go out in text mode
  // later. One FlushBuffer(0) call may write only part, hence the loop.
  if (textBit != 0 && ModeDeflateLevel(mode) == 0) {
    while (cursor > 0 && state == kStreamGood) FlushBuffer(0);
  }
  mode |= textBit;
  // Gives a compressed header a zlib stream of its own, so the body can be decoded separately;
  // uncompressed, this does nothing.
  if (restart) RestartCompression();
  return *this;
}

namespace {

// Reads a u8 length and that many bytes into a 256-byte text buffer.
bool ReadShortText(CStream& stream, u8* length, char* text) {
  u8 n = 0;
  stream.ReadU8(n);
  if (!stream.IsGood()) return false;
  stream.Read(text, n);
  // n is at most 255, so the terminator still fits the 256 bytes.
  text[n] = 0;
  *length = n;
  return stream.IsGood();
}

bool ReadHeaderParts(CStream& stream, StreamHeaderInfo* info) {
  if ((info->flags & kHeaderName) && !ReadShortText(stream, &info->nameLength, info->name)) {
    return false;
  }
  // Reads on a failed stream do nothing, so one check after both parts is enough.
  if (info->flags & kHeaderTag) stream.ReadU32(info->contentTag);
  if (info->flags & kHeaderGuid) stream.Read(info->guid, 16);
  if (!stream.IsGood()) return false;
  return !(info->flags & kHeaderLink) || ReadShortText(stream, &info->linkLength, info->link);
}

u32 ReadMagic(CStream* stream) {
  u32 magic = 0;
  if (stream == nullptr) return 0;
  stream->ReadU32(magic);
  return stream->IsGood() ? magic : 0;
}

class CFileSource : public CStreamSource {
 public:
  // Keeps the pointer, not a copy: the path must outlive the source.
  explicit CFileSource(const char* path) : path(path) {}
  std::unique_ptr<CStream> OpenStream(u32 mode) override {
    auto stream = std::make_unique<CFileStream>();
    if (!stream->Open(path, mode)) return nullptr;
    return stream;
  }

 private:
  const char* path;
};

class CMemorySource : public CStreamSource {
 public:
  CMemorySource(const u8* data, u32 size) : data(const_cast<u8*>(data)), size(size) {}
  // Read streams never write through these.
  std::unique_ptr<CStream> OpenStream(u32 mode) override {
    auto stream = std::make_unique<CMemoryStream>();
    if (!stream->Open(&data, &size, mode)) return nullptr;
    return stream;
  }

 private:
  u8* data;
  u32 size;
};

}  // namespace

// True with present unset means there is no header; false means that one was found but is
// inconsistent or cut short.
bool ReadStreamHeader(CStreamSource& source, StreamHeaderInfo* info) {
  *info = StreamHeaderInfo();
  bool compressed = true;
  std::unique_ptr<CStream> stream = source.OpenStream(kModeRead | kModeDeflate6);
  u32 magic = ReadMagic(stream.get());
  if ((magic & 0xFFFFFF) != kStreamHeaderMagic) {
    stream.reset();
    compressed = false;
    stream = source.OpenStream(kModeRead);
    magic = ReadMagic(stream.get());
    if ((magic & 0xFFFFFF) != kStreamHeaderMagic) return true;
  }
  info->present = true;
  info->flags = u8(magic >> 24);
  // The flag must agree with the way the magic was found, deflated or plain.
  if (((info->flags & kHeaderCompressed) != 0) != compressed) return false;
  if (!ReadHeaderParts(*stream, info)) return false;
  if (!compressed) {
    // A 5-letter name, a tag and a GUID give 4 + 6 + 4 + 16 = 30.
    info->headerLength = 4 + ((info->flags & kHeaderName) ? 1u + info->nameLength : 0) +
                         ((info->flags & kHeaderTag) ? 4 : 0) +
                         ((info->flags & kHeaderGuid) ? 16 : 0);
    return true;
  }
  // The body starts where the header's own zlib stream ends.
  stream->RestartCompression();
  // RestartCompression has decoded up to the end of the header's zlib stream, so this count leaves
  // out body bytes that were read ahead.
  const u64 length = stream->CompressedBytesConsumed();
  if (!stream->IsGood() || length > std::numeric_limits<u32>::max()) return false;
  info->headerLength = u32(length);
  return true;
}

bool ReadFileStreamHeader(const char* path, StreamHeaderInfo* info) {
  CFileSource source(path);
  return ReadStreamHeader(source, info);
}

bool ReadMemoryStreamHeader(const u8* data, u32 size, StreamHeaderInfo* info) {
  CMemorySource source(data, size);
  return ReadStreamHeader(source, info);
}

void FormatGuid(char out[kGuidTextLength + 1], const u8 guid[16]) {
  // The first three groups are little-endian numbers: bytes 33 22 11 00 print as 00112233. The
  // last eight bytes print in stored order.
  const u32 first = u32(guid[0]) | u32(guid[1]) << 8 | u32(guid[2]) << 16 | u32(guid[3]) << 24;
  const u32 second = u32(guid[4]) | u32(guid[5]) << 8;
  const u32 third = u32(guid[6]) | u32(guid[7]) << 8;
  std::snprintf(out, kGuidTextLength + 1,
                "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", first, second, third,
                guid[8], guid[9], guid[10], guid[11], guid[12], guid[13], guid[14], guid[15]);
}

void FormatGuid(CNarrowString& out, const u8 guid[16]) {
  char text[kGuidTextLength + 1];
  FormatGuid(text, guid);
  out.Assign(text, i32(kGuidTextLength));
}

bool ParseGuid(u8 out[16], const char* text) {
  // Cleared first, so a failed parse leaves all zeros.
  std::memset(out, 0, 16);
  if (text == nullptr) return false;
  unsigned first = 0, second = 0, third = 0;
  unsigned rest[8] = {};
  const int fields = std::sscanf(text, "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &first, &second,
                                 &third, &rest[0], &rest[1], &rest[2], &rest[3], &rest[4],
                                 &rest[5], &rest[6], &rest[7]);
  if (fields != 11) return false;
  // Undoes the byte order of FormatGuid: 00112233 is stored as 33 22 11 00.
  for (int i = 0; i < 4; ++i) out[i] = u8(first >> (8 * i));
  out[4] = u8(second);
  out[5] = u8(second >> 8);
  out[6] = u8(third);
  out[7] = u8(third >> 8);
  for (int i = 0; i < 8; ++i) out[8 + i] = u8(rest[i]);
  return true;
}
