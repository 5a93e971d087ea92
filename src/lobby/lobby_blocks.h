// The binary blocks of the login exchange: zlib bodies packed and unpacked with a cap on what
// a peer can make us allocate, a writer that keeps its bytes where they can be wiped, and a
// reader that never passes the end of the data.
#pragma once

#include <vector>

#include "core/strings.h"
#include "platform/types.h"

// A frame's total length (its own 4 bytes counted) lies in [kMinLobbyFrame, kMaxLobbyFrame].
inline constexpr u32 kMinLobbyFrame = 5;
inline constexpr u32 kMaxLobbyFrame = 4u << 20;
// An inflated body never grows past this: two banners of at most 1 MiB and the rest.
inline constexpr u32 kMaxInflatedLobbyBlock = 6u << 20;
// Texts of the blocks are kept to this many bytes; longer ones are cut.
inline constexpr u32 kMaxLobbyText = 1023;

// Zeroes the bytes before the vector lets them go.
void WipeBytes(std::vector<u8>& bytes);

// zlib (RFC 1950) at level 6. False when zlib fails. The output is sized once, so no copy of
// the input's bytes is left behind in freed memory.
bool DeflateLobbyBlock(const std::vector<u8>& plain, std::vector<u8>& packed);
// Inflates up to the end of the stream or of the data. False for a damaged or cut stream or
// one that would pass kMaxInflatedLobbyBlock; out then holds what was read.
bool InflateLobbyBlock(const u8* data, u32 size, std::vector<u8>& out);

// Little-endian fields and counted texts (u32 byte count, bytes without terminator).
class CLobbyBlockWriter {
 public:
  void U8(u8 value) { bytes.push_back(value); }
  void U32(u32 value);
  void Bytes(const void* data, u32 count);
  // The text in the system code page, at most kMaxLobbyText - 1 bytes.
  void Text(const char16_t* text);
  std::vector<u8> bytes;
};

class CLobbyBlockReader {
 public:
  CLobbyBlockReader(const u8* data, u32 size) : data(data), size(size) {}
  bool U8(u8& value);
  bool U32(u32& value);
  bool Skip(u32 count);
  bool Bytes(u8* out, u32 count);
  // A counted text converted from the system code page; bytes past kMaxLobbyText are
  // skipped. False when the count passes the end.
  bool Text(CWideString& out);
  bool Text(CNarrowString& out);
  const u8* Here() const { return data + at; }
  u32 Left() const { return size - at; }

 private:
  const u8* data;
  u32 size;
  u32 at = 0;
};

// The string-table entry of the banner files' name pattern ("????????.tex" in "Banners").
inline constexpr u32 kResourceBannerPattern = 0x1D01;
