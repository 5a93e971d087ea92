// The peer session's control messages written from their field tables, independently of the
// layer's own writers: the header "OP", version 1 and the kind, then each field little-endian;
// texts as a u16 count of UTF-16 units and the units, blobs as a u16 count and the bytes.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "data_writers/le_bytes.h"

namespace testing_support {

struct PeerText {
  std::u16string text;
};
struct PeerBlob {
  std::vector<u8> bytes;
};
struct PeerGuidField {
  u8 first;  // the 16 bytes count up from here
};
using PeerField = std::variant<u8, u16, u32, PeerText, PeerBlob, PeerGuidField>;

inline std::vector<u8> PeerControlBytes(u8 kind, const std::vector<PeerField>& fields) {
  std::vector<u8> out = {'O', 'P', 1, kind};
  for (const PeerField& field : fields) {
    if (const u8* v = std::get_if<u8>(&field)) out.push_back(*v);
    if (const u16* v = std::get_if<u16>(&field)) PutU16(out, *v);
    if (const u32* v = std::get_if<u32>(&field)) PutU32(out, *v);
    if (const PeerText* v = std::get_if<PeerText>(&field)) {
      PutU16(out, u16(v->text.size()));
      for (char16_t c : v->text) PutU16(out, u16(c));
    }
    if (const PeerBlob* v = std::get_if<PeerBlob>(&field)) {
      PutU16(out, u16(v->bytes.size()));
      PutBytes(out, v->bytes);
    }
    if (const PeerGuidField* v = std::get_if<PeerGuidField>(&field))
      for (u8 i = 0; i < 16; ++i) out.push_back(u8(v->first + i));
  }
  return out;
}

}  // namespace testing_support
