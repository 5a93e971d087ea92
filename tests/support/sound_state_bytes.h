// The sound section of a saved game, built field by field from its field table: for the
// one-shot voices, then the loop voices, a u32 count and per voice two object references (see
// object_form_writer.h), its object and its owner.
#pragma once

#include <utility>
#include <vector>

#include "platform/types.h"
#include "data_writers/le_bytes.h"

namespace testing_support {

// The object's reference bytes, then the owner's.
using VoiceEntryBytes = std::pair<std::vector<u8>, std::vector<u8>>;

struct SoundSectionFields {
  std::vector<VoiceEntryBytes> oneShots;
  std::vector<VoiceEntryBytes> loops;
};

inline std::vector<u8> SoundSectionBytes(const SoundSectionFields& fields) {
  std::vector<u8> out;
  for (const std::vector<VoiceEntryBytes>* list : {&fields.oneShots, &fields.loops}) {
    PutU32(out, u32(list->size()));
    for (const VoiceEntryBytes& entry : *list) {
      PutBytes(out, entry.first);
      PutBytes(out, entry.second);
    }
  }
  return out;
}

}  // namespace testing_support
