// Expected stream bytes of the small saved holders, laid out from their field tables: the
// array of 32-bit values and the array of record counts with records by name.
#pragma once

#include <string>
#include <vector>

#include "data_writers/le_bytes.h"

namespace testing_support {

// u32 count, u32 grow-by, the values.
inline std::vector<u8> IntArrayBytes(u32 growBy, const std::vector<u32>& values) {
  std::vector<u8> out;
  PutU32(out, u32(values.size()));
  PutU32(out, growBy);
  for (u32 value : values) PutU32(out, value);
  return out;
}

// A record as its name: u32 length and the characters, length 0 for none.
inline void PutRecordName(std::vector<u8>& out, const std::string& name) {
  PutU32(out, u32(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}

struct RecordCountField {
  u32 value = 0;
  std::string record;
  u32 count = 0;
};

// u32 count, u32 grow-by, then per entry u32 value, the record's name, u32 count.
inline std::vector<u8> RecordCountArrayBytes(u32 growBy, const std::vector<RecordCountField>& entries) {
  std::vector<u8> out;
  PutU32(out, u32(entries.size()));
  PutU32(out, growBy);
  for (const RecordCountField& entry : entries) {
    PutU32(out, entry.value);
    PutRecordName(out, entry.record);
    PutU32(out, entry.count);
  }
  return out;
}

}  // namespace testing_support
