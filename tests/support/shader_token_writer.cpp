// Shader token words from their fields.
#include "support/shader_token_writer.h"

#include <cstring>

namespace testing_support {

// The high half tells a vertex stream from a pixel one and the major version is fixed at 1:
// Version(true, 1) gives 0xFFFE0101.
ShaderTokenWriter& ShaderTokenWriter::Version(bool vertex, u32 minor) {
  words_.push_back((vertex ? 0xFFFE0000u : 0xFFFF0000u) | (1u << 8) | minor);
  return *this;
}

// Fields are not masked, so an oversized one spills into its neighbours. File 2, number 3 and the
// default mask give 0x000F0203.
u32 ShaderTokenWriter::DestWord(const ShaderDestField& dest) {
  return dest.number | (dest.file << 8) | (dest.mask << 16) | (dest.saturate ? 1u << 20 : 0) | (dest.shift << 21);
}

u32 ShaderTokenWriter::SourceWord(const ShaderSourceField& source) {
  u32 swizzle = 0;
  for (u32 i = 0; i < 4; ++i) {
    const char c = source.swizzle[i];
    // Two bits per component, the first letter lowest: "xyzw" gives 0xE4 and "xxxx" gives 0. A
    // letter other than x, y or z counts as w.
    const u32 component = c == 'x' ? 0 : c == 'y' ? 1 : c == 'z' ? 2 : 3;
    swizzle |= component << (2 * i);
  }
  return source.number | (source.file << 8) | (swizzle << 16) | (source.modifier << 24);
}

ShaderTokenWriter& ShaderTokenWriter::Op(u32 op, const ShaderDestField& dest,
                                         std::initializer_list<ShaderSourceField> sources, bool coIssue) {
  // Bits 8 and up hold the count of words that follow, destination included: two sources give 3.
  words_.push_back(op | (u32(1 + sources.size()) << 8) | (coIssue ? 1u << 12 : 0));
  words_.push_back(DestWord(dest));
  for (const ShaderSourceField& source : sources) words_.push_back(SourceWord(source));
  return *this;
}

ShaderTokenWriter& ShaderTokenWriter::OpWithoutDest(u32 op, std::initializer_list<ShaderSourceField> sources) {
  words_.push_back(op | (u32(sources.size()) << 8));
  for (const ShaderSourceField& source : sources) words_.push_back(SourceWord(source));
  return *this;
}

ShaderTokenWriter& ShaderTokenWriter::Def(u32 number, float x, float y, float z, float w) {
  constexpr u32 kDef = 9, kConst = 2;
  // Five words follow: the destination and four floats, stored as raw bits, so 1.0f becomes
  // 0x3F800000.
  words_.push_back(kDef | (5u << 8));
  words_.push_back(DestWord({kConst, number}));
  for (float value : {x, y, z, w}) {
    u32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    words_.push_back(bits);
  }
  return *this;
}

ShaderTokenWriter& ShaderTokenWriter::End() {
  words_.push_back(0x0000FFFF);
  return *this;
}

}  // namespace testing_support
