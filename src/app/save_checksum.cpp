// SPDX-License-Identifier: GPL-3.0-or-later
// The save content's CRC-32 and its text in the stream header's name.
#include "app/save_checksum.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr char kChecksumPrefix[] = "crc32 ";
constexpr size_t kChecksumPrefixLength = sizeof kChecksumPrefix - 1;

}  // namespace

// Null content gives the CRC's start value, from which a reader working in chunks goes on with
// ContinueSaveChecksum.
u32 SaveContentChecksum(const u8* content, u32 size) {
  const uLong start = crc32(0L, Z_NULL, 0);
  return content ? u32(crc32(start, content, size)) : u32(start);
}

u32 ContinueSaveChecksum(u32 before, const u8* more, u32 size) { return u32(crc32(before, more, size)); }

CNarrowString SaveChecksumName(const u8* content, u32 size) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%08x", kChecksumPrefix, unsigned(SaveContentChecksum(content, size)));
  return CNarrowString(text);
}

// Accepts exactly 14 characters, the prefix and eight digits. On false the checksum is left
// unwritten, and the save reader then skips the comparison.
bool ReadSaveChecksumName(const CNarrowString& name, u32* checksum) {
  const char* text = name.Text();
  if (!text || u32(name.Length()) != kChecksumPrefixLength + 8 ||
      std::strncmp(text, kChecksumPrefix, kChecksumPrefixLength) != 0)
    return false;
  u32 value = 0;
  for (size_t i = kChecksumPrefixLength; i < kChecksumPrefixLength + 8; ++i) {
    const char c = text[i];
    // 16 marks a character that is no digit. Upper-case letters are refused too, since the
    // writer's %08x makes lower-case ones.
    const u32 digit = c >= '0' && c <= '9' ? u32(c - '0') : c >= 'a' && c <= 'f' ? u32(c - 'a' + 10) : 16;
    if (digit == 16) return false;
    value = value << 4 | digit;
  }
  *checksum = value;
  return true;
}
