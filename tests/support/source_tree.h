// Files the tests keep in the checkout (goldens beside their tests) and programs of the build
// they run, found from any folder a test program runs in. The two folders' paths live in this
// module alone, so the compiler cache serves every other test source to a clone elsewhere.
#pragma once

#include <string>

namespace testing_support {

// `relative` (e.g. "tests/render/goldens") inside the checkout the tests were built from.
std::string SourceTreePath(const std::string& relative);

// `relative` (e.g. "tools/gfx_probe") inside the build folder the tests were built in.
std::string BuildTreePath(const std::string& relative);

}  // namespace testing_support
