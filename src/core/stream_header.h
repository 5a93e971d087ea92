// The common header of data files (magic, flags, name, content tag, GUID), how it is read
// back for the file system, and the text form of GUIDs.
#pragma once

#include <memory>

#include "core/stream.h"
#include "platform/types.h"

class CNarrowString;

constexpr u32 kStreamHeaderMagic = 0xD0A1FF;  // low 24 bits of the first u32

// Header flags (top byte of the first u32; also the flags of file-system entries).
constexpr u8 kHeaderCompressed = 0x01;
constexpr u8 kHeaderCopyCompressed = 0x02;  // archive entries only
constexpr u8 kHeaderText = 0x04;
constexpr u8 kHeaderName = 0x08;
constexpr u8 kHeaderTag = 0x10;
constexpr u8 kHeaderGuid = 0x20;
constexpr u8 kHeaderLink = 0x40;  // file-system entries only: a u8 length and a link follow

constexpr u32 kGuidTextLength = 36;

struct StreamHeaderInfo {
  bool present = false;  // the file starts with a header
  u8 flags = 0;
  u8 nameLength = 0;
  char name[256] = {};  // zero-terminated; may hold zero bytes within nameLength
  u32 contentTag = 0;
  u8 guid[16] = {};
  u8 linkLength = 0;
  char link[256] = {};
  // Where the body starts: the plain header's size, or the compressed size of its zlib stream.
  u32 headerLength = 0;

  bool HasGuid() const { return (flags & kHeaderGuid) != 0; }
  bool IsLink() const { return (flags & kHeaderLink) != 0; }
};

// Opens fresh streams over the same bytes, so that the reader can try inflate first.
class CStreamSource {
 public:
  virtual ~CStreamSource() = default;
  // Null when the bytes cannot be opened with mode.
  virtual std::unique_ptr<CStream> OpenStream(u32 mode) = 0;
};

// False when the file must be ignored: its compression flag disagrees with how the magic was
// read, or the announced parts are cut short. A file without header gives true, present false.
bool ReadStreamHeader(CStreamSource& source, StreamHeaderInfo* info);
bool ReadFileStreamHeader(const char* path, StreamHeaderInfo* info);
bool ReadMemoryStreamHeader(const u8* data, u32 size, StreamHeaderInfo* info);

// "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", lower case, no braces.
void FormatGuid(char out[kGuidTextLength + 1], const u8 guid[16]);
void FormatGuid(CNarrowString& out, const u8 guid[16]);
// All 16 bytes zero when the text does not hold the 11 fields. True when it did.
bool ParseGuid(u8 out[16], const char* text);
