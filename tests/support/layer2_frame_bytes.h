// Layer II frames written field by field from the standard's frame layout: the header word,
// and a frame whose only sound is one grouped codeword in subband 0 of the left channel.
#pragma once

#include <vector>

#include "platform/types.h"

namespace testing_support {

struct Layer2HeaderFields {
  u32 layerBits = 2;  // 3 Layer I, 2 Layer II, 1 Layer III
  u32 protectionBit = 1;  // 0 when a CRC follows
  u32 bitRateIndex = 10;
  u32 samplingIndex = 0;
  u32 padding = 0;
  u32 privateBit = 0;
  u32 mode = 0;
  u32 modeExtension = 0;
  u32 copyright = 0;
  u32 original = 0;
  u32 emphasis = 0;
};

inline u32 Layer2HeaderWord(const Layer2HeaderFields& f) {
  return 0xFFFu << 20 | 1u << 19 | (f.layerBits & 3) << 17 | (f.protectionBit & 1) << 16 |
         (f.bitRateIndex & 15) << 12 | (f.samplingIndex & 3) << 10 | (f.padding & 1) << 9 |
         (f.privateBit & 1) << 8 | (f.mode & 3) << 6 | (f.modeExtension & 3) << 4 |
         (f.copyright & 1) << 3 | (f.original & 1) << 2 | (f.emphasis & 3);
}

class CLayer2BitWriter {
 public:
  void Put(u32 value, u32 bits) {
    for (u32 n = bits; n-- > 0;) {
      if (used % 8 == 0) bytes.push_back(0);
      if ((value >> n) & 1) bytes.back() |= u8(0x80 >> (used % 8));
      ++used;
    }
  }
  std::vector<u8> bytes;
  u32 used = 0;
};

// 44.1 kHz, 192 kbit/s stereo, no CRC, 626 bytes: subband 0 of the left channel has
// allocation 1 (3 levels, 5-bit grouped codewords), one scale factor (index 0) for the frame,
// and `codeword` in every granule; everything else is silent.
inline std::vector<u8> Layer2GroupedCodewordFrame(u32 codeword) {
  CLayer2BitWriter out;
  out.Put(Layer2HeaderWord({}), 32);
  // Allocations: subbands 0-10 four bits, 11-22 three, 23-29 two; left then right.
  for (u32 sb = 0; sb < 30; ++sb) {
    const u32 width = sb < 11 ? 4 : sb < 23 ? 3 : 2;
    out.Put(sb == 0 ? 1 : 0, width);
    out.Put(0, width);
  }
  out.Put(2, 2);  // one scale factor for all three thirds
  out.Put(0, 6);
  for (u32 granule = 0; granule < 12; ++granule) out.Put(codeword, 5);
  out.bytes.resize(626, 0);
  return out.bytes;
}

}  // namespace testing_support
