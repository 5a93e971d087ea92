// Shader token streams laid out field by field from the documented word layout, for the
// assembler's expected output and for hand-made (also broken) streams fed to the translator.
#pragma once

#include <initializer_list>
#include <vector>

#include "platform/types.h"

namespace testing_support {

struct ShaderDestField {
  u32 file = 0;
  u32 number = 0;
  u32 mask = 0xF;
  bool saturate = false;
  u32 shift = 0;
};

struct ShaderSourceField {
  u32 file = 0;
  u32 number = 0;
  const char* swizzle = "xyzw";  // four of x, y, z, w
  u32 modifier = 0;
};

class ShaderTokenWriter {
 public:
  ShaderTokenWriter& Version(bool vertex, u32 minor);
  ShaderTokenWriter& Op(u32 op, const ShaderDestField& dest, std::initializer_list<ShaderSourceField> sources,
                        bool coIssue = false);
  ShaderTokenWriter& OpWithoutDest(u32 op, std::initializer_list<ShaderSourceField> sources = {});
  ShaderTokenWriter& Def(u32 number, float x, float y, float z, float w);
  ShaderTokenWriter& End();
  const std::vector<u32>& Words() const { return words_; }

 private:
  static u32 DestWord(const ShaderDestField& dest);
  static u32 SourceWord(const ShaderSourceField& source);
  std::vector<u32> words_;
};

}  // namespace testing_support
