// The fixture effect texts beside the platform tests, read whole.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

inline std::string EffectFixtureText(const std::string& name) {
  std::ifstream file(std::string(ORVANTA_EFFECT_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
