// Pattern matching of virtual file names.
#include "core/file_pattern.h"

#include <gtest/gtest.h>

#include <string>

#include "support/param_names.h"

namespace {

// Runs a table of patterns against names, then long names and null texts. The star and the
// question mark stop at a folder separator while the greater-than sign crosses it. Letter case and
// the direction of slashes make no difference, and the whole name must match.
struct PatternCase {
  const char* pattern;
  const char* name;
  bool matches;
};

// GoogleTest finds this by argument lookup and prints a readable row instead of raw bytes.
void PrintTo(const PatternCase& c, std::ostream* os) {
  *os << c.pattern << (c.matches ? " matches " : " refuses ") << c.name;
}

class FilePatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(FilePatternTest, Matches) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(MatchFilePattern(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

// The row of repeated stars has no final b to find. Plain backtracking would try a huge number of
// splits there, so it also guards the running time.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilePatternTest,
    ::testing::Values(
        PatternCase{"a>b", "a\\x\\y\\b", true}, PatternCase{"a>b", "axb", true},
        PatternCase{"a>b", "ab", true}, PatternCase{"a*b", "a\\b", false},
        PatternCase{"a*b", "axyzb", true}, PatternCase{"a?b", "a\\b", false},
        PatternCase{"a?b", "axb", true}, PatternCase{"a?b", "ab", false},
        PatternCase{"Levels\\*.mis", "levels/A.MIS", true},
        PatternCase{"Levels/*.mis", "LEVELS\\sub\\a.mis", false},
        PatternCase{"Levels>.mis", "levels\\sub\\a.mis", true},
        PatternCase{"*", "", true}, PatternCase{">", "a\\b\\c", true},
        PatternCase{"", "", true}, PatternCase{"", "a", false},
        PatternCase{"*.wd", "data.wd1", false}, PatternCase{"*.wd?", "data.wd1", true},
        PatternCase{"a\\*\\c", "a\\b\\c", true}, PatternCase{"a\\*\\c", "a\\b\\x\\c", false},
        PatternCase{"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        PatternCase{">>>>>>>>x", "a\\b\\c\\d\\e\\f\\g\\x", true}),
    testing_support::PrintedParamName());

TEST(FilePattern, LongNamesMatchBeyondTheStackRows) {
  // This makes 805 characters: 400, a separator, 400 and the extension. The star then fails on the
  // separator alone.
  const std::string name = std::string(400, 'a') + "\\" + std::string(400, 'b') + ".txt";
  EXPECT_TRUE(MatchFilePattern("a*\\b*.TXT", name.c_str()));
  EXPECT_FALSE(MatchFilePattern("a*.txt", name.c_str()));
  EXPECT_TRUE(MatchFilePattern("a>.txt", name.c_str()));
}

TEST(FilePattern, NullTextsCountAsEmpty) {
  EXPECT_TRUE(MatchFilePattern(nullptr, nullptr));
  EXPECT_TRUE(MatchFilePattern("*", nullptr));
  EXPECT_FALSE(MatchFilePattern(nullptr, "a"));
}

}  // namespace
