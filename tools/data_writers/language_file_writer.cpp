// Language files field by field, little-endian: magic, version, count, then per entry the key
// (u32 length, bytes) and the text (u32 length, UTF-16 units).
#include "data_writers/language_file_writer.h"

#include "data_writers/byte_writer.h"

namespace data_writers {

namespace {

void PutEntry(std::vector<u8>& out, const LanEntry& entry) {
  PutU32(out, u32(entry.key.size()));
  out.insert(out.end(), entry.key.begin(), entry.key.end());
  PutU32(out, u32(entry.text.size()));
  for (char16_t unit : entry.text) PutU16(out, u16(unit));
}

}  // namespace

std::vector<u8> LanguageFile(const LanFileParts& layout) {
  std::vector<u8> out;
  PutU32(out, layout.magic);
  PutU32(out, layout.version);
  PutU32(out, layout.count.value_or(u32(layout.entries.size())));
  for (const LanEntry& entry : layout.entries) PutEntry(out, entry);
  return out;
}

std::vector<u8> LanguageFile(const std::vector<LanEntry>& entries) {
  LanFileParts layout;
  layout.entries = entries;
  return LanguageFile(layout);
}

std::vector<size_t> LanguageFileEntryEnds(const LanFileParts& layout) {
  std::vector<u8> out(12);
  std::vector<size_t> ends;
  for (const LanEntry& entry : layout.entries) {
    PutEntry(out, entry);
    ends.push_back(out.size());
  }
  return ends;
}

}  // namespace data_writers
