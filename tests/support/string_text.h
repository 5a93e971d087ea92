// The characters of the engine's strings as standard strings, so tests can compare them.
#pragma once

#include <string>

#include "core/strings.h"

namespace testing_support {

inline std::string Narrow(const CNarrowString& s) { return std::string(s.Text(), size_t(s.Length())); }
inline std::u16string Wide(const CWideString& s) {
  return std::u16string(s.Text(), size_t(s.Length()));
}

}  // namespace testing_support
