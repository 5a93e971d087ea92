// Files the tests keep in the checkout (goldens beside their tests), found from any folder a
// test program runs in. The checkout's path lives in this module alone, so the compiler cache
// serves every other test source to a clone in another folder.
#pragma once

#include <string>

namespace testing_support {

// `relative` (e.g. "tests/render/goldens") inside the checkout the tests were built from.
std::string SourceTreePath(const std::string& relative);

}  // namespace testing_support
