// Expected bytes of a command-entry list, laid out from the entry's fifteen words: counts and
// words as u32, texts as a u32 length in UTF-16 units and the units.
#pragma once

#include <string>
#include <vector>

#include "data_writers/le_bytes.h"

namespace testing_support {

struct CommandEntryFields {
  u32 words[7] = {};  // words 0-6
  std::u16string caption;
  u32 value = 0;
  std::u16string title;
  u32 keyBinding = 0;
  std::u16string description;
  std::u16string extraText;
  u32 icon = 0xFFFFFFFF;
  u32 extraValue = 0xFFFFFFFF;
};

inline std::vector<u8> CommandEntryListBytes(u32 growBy, const std::vector<CommandEntryFields>& entries) {
  std::vector<u8> out;
  PutU32(out, u32(entries.size()));
  PutU32(out, growBy);
  for (const CommandEntryFields& e : entries) {
    for (u32 word : e.words) PutU32(out, word);
    PutWideText(out, e.caption);
    PutU32(out, e.value);
    PutWideText(out, e.title);
    PutU32(out, e.keyBinding);
    PutWideText(out, e.description);
    PutWideText(out, e.extraText);
    PutU32(out, e.icon);
    PutU32(out, e.extraValue);
  }
  return out;
}

}  // namespace testing_support
