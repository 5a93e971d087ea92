// The fixture effect texts beside the platform tests, read whole.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include "support/source_tree.h"


inline std::string EffectFixtureText(const std::string& name) {
  std::ifstream file(testing_support::SourceTreePath("tests/platform/effects/") + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
