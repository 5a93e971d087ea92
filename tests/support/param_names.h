// Names for parameterised test cases, made from each case's printed form (its PrintTo), so
// that the test list is the same from build to build, unlike gtest's dump of the case's bytes.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testing_support {

// Letters and digits of the printed case kept, each other run one underscore, the index last
// so that names stay unique.
struct PrintedParamName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    std::string name;
    for (const char c : ::testing::PrintToString(info.param)) {
      if (std::isalnum(static_cast<unsigned char>(c)))
        name += c;
      else if (!name.empty() && name.back() != '_')
        name += '_';
    }
    if (!name.empty() && name.back() != '_') name += '_';
    return name + std::to_string(info.index);
  }
};

}  // namespace testing_support
