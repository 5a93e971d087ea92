/*
 * Joins a relative path to a root folder fixed at compile time, without checking that the result
 * exists.
 */
#include "support/source_tree.h"

namespace testing_support {

std::string SourceTreePath(const std::string& relative) {
  return std::string(ORVANTA_SOURCE_ROOT) + "/" + relative;
}

std::string BuildTreePath(const std::string& relative) {
  return std::string(ORVANTA_BUILD_ROOT) + "/" + relative;
}

}  // namespace testing_support
