// Builds language files (".lan") in memory, for the demo data and the translation tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace data_writers {

struct LanEntry {
  std::string key;
  std::u16string text;
};

struct LanFileParts {
  std::vector<LanEntry> entries;
  u32 magic = 0x004E414C;
  u32 version = 2;
  std::optional<u32> count;  // the entry count written, when it should lie
};

std::vector<u8> LanguageFile(const LanFileParts& layout);
std::vector<u8> LanguageFile(const std::vector<LanEntry>& entries);
// Byte offsets just past each entry, in file order.
std::vector<size_t> LanguageFileEntryEnds(const LanFileParts& layout);

}  // namespace data_writers
