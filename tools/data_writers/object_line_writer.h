// Mission object lines written from their field tables, apart from the engine's formatter:
// the text of each form and the counted narrow strings a mission carries them in.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace data_writers {

struct GenericLineFields {
  i32 x = 0;
  i32 y = 0;
  i32 layer = 0;
  i32 direction = 0;
  i32 player = 0;
  i32 hitPointPercent = 100;
  i32 experience = 0;
  i32 storePercent = 0;
  i32 crewPercent = -1;
  bool building = false;  // the four target numbers follow, each -1
  std::string name;
};

// "x, y, layer, direction, player, hit points, experience, store, crew[, -1 x 4] name".
std::string GenericLine(const GenericLineFields& fields);
// "<keyword> <name> n0, n1, ...".
std::string KeywordLine(const std::string& keyword, const std::string& name,
                        const std::vector<i32>& numbers);
// Each line as u32 length (little-endian) and its characters.
std::vector<u8> ObjectLineBytes(const std::vector<std::string>& lines);

}  // namespace data_writers
