// Object lines from their field tables.
#include "data_writers/object_line_writer.h"

namespace data_writers {

namespace {

// Formats object lines as text and packs finished lines into length-prefixed bytes. GenericLine
// and KeywordLine both join their numbers with a comma and a space, so {3, 7} gives "3, 7" and an
// empty list gives nothing. ObjectLineBytes puts a little-endian length before each line's
// characters and adds no terminator.
std::string Joined(const std::vector<i32>& numbers) {
  std::string text;
  for (size_t i = 0; i < numbers.size(); ++i) text += (i ? ", " : "") + std::to_string(numbers[i]);
  return text;
}

void AppendU32(std::vector<u8>& bytes, u32 value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(u8(value >> shift));
}

}  // namespace

std::string GenericLine(const GenericLineFields& f) {
  std::vector<i32> numbers = {f.x,          f.y,        f.layer,        f.direction,  f.player,
                              f.hitPointPercent, f.experience, f.storePercent, f.crewPercent};
  // Added before joining, so a building has 13 numbers ahead of its name instead of 9.
  if (f.building) numbers.insert(numbers.end(), {-1, -1, -1, -1});
  return Joined(numbers) + " " + f.name;
}

std::string KeywordLine(const std::string& keyword, const std::string& name,
                        const std::vector<i32>& numbers) {
  return keyword + " " + name + " " + Joined(numbers);
}

std::vector<u8> ObjectLineBytes(const std::vector<std::string>& lines) {
  std::vector<u8> bytes;
  for (const std::string& line : lines) {
    AppendU32(bytes, u32(line.size()));
    bytes.insert(bytes.end(), line.begin(), line.end());
  }
  return bytes;
}

}  // namespace data_writers
