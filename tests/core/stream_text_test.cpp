// The text readers: delimited lines (narrow and UTF-16) with the last-line rule, and logical
// lines with blank collapsing, quotes and comments.
#include "core/stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_stream.h"
#include "core/memory_stream.h"
#include "support/stream_buffers.h"
#include "support/temp_folder.h"

namespace {

using testing_support::OwnedBuffer;

// One ReadLine result: the text left in the buffer and the stream state right after that same
// call. Keeping the two together lets the tables show that a last line without a delimiter still
// reports 0 and that 1 comes only with the empty read after it.
struct LineRead {
  std::string text;
  u32 state = 0;
};

// Reads until the state stops being good and records the read that ended the stream as well, which
// is why the expected lists close with {"", 1}. The size counts the terminator.
std::vector<LineRead> Lines(const std::string& input, i32 size, char delimiter = '\n') {
  OwnedBuffer memory(input);
  CMemoryStream stream(&memory.data, &memory.size, kModeRead);
  std::vector<LineRead> out;
  // The '#' fill means that an empty text from the first read must come from a terminator ReadLine
  // wrote. The element beyond size is not announced to the reader.
  std::vector<char> line(size_t(size) + 1, '#');
  // The limit of 50 ends the loop if the reader never leaves the good state; the size comparison
  // in ExpectLines then fails.
  while (stream.IsGood() && out.size() < 50) {
    stream.ReadLine(line.data(), size, delimiter);
    out.push_back({line.data(), stream.GetState()});
  }
  return out;
}

void ExpectLines(const std::vector<LineRead>& got, const std::vector<LineRead>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].text, expected[i].text) << i;
    EXPECT_EQ(got[i].state, expected[i].state) << i;
  }
}

TEST(ReadLine, LastLineWithoutDelimiterIsGoodThenEnd) {
  ExpectLines(Lines("one\ntwo\nthree", 64), {{"one", 0}, {"two", 0}, {"three", 0}, {"", 1}});
  ExpectLines(Lines("one\n", 64), {{"one", 0}, {"", 1}});
  ExpectLines(Lines("", 64), {{"", 1}});
  ExpectLines(Lines("a;b;", 64, ';'), {{"a", 0}, {"b", 0}, {"", 1}});
}

TEST(ReadLine, OverlongLinesContinueWithoutLosingBytes) {
  // Size 4 leaves three characters per read, so "abcdefg" arrives as "abc", "def" and "g". No
  // state marks a continued line; a caller sees 0 for each piece.
  ExpectLines(Lines("abcdefg\nxy", 4), {{"abc", 0}, {"def", 0}, {"g", 0}, {"xy", 0}, {"", 1}});
  // A line that exactly fills the buffer has its delimiter consumed by the same read, so no empty
  // line appears between "abc" and "d".
  ExpectLines(Lines("abc\nd", 4), {{"abc", 0}, {"d", 0}, {"", 1}});
  // With room for the terminator only, three good empty reads pass over the three bytes before the
  // end is reported, so the reader still makes progress.
  ExpectLines(Lines("ab\n", 1), {{"", 0}, {"", 0}, {"", 0}, {"", 1}});
}

TEST(ReadLine, LinesAcrossBlocks) {
  std::string input;
  std::vector<LineRead> expected;
  for (int i = 0; i < 12; ++i) {
    // Lengths run from 100 to 595 in steps of 45, and each line has its own letter from 'a' to
    // 'l', so bytes lost or repeated anywhere in the 4182 would change a line.
    const std::string line(size_t(100 + i * 45), char('a' + i));
    input += line + "\n";
    expected.push_back({line, 0});
  }
  expected.push_back({"", 1});
  ExpectLines(Lines(input, 1024), expected);
}

std::vector<std::u16string> WideLines(const std::u16string& text, i32 size, bool oddTail) {
  std::vector<u8> bytes;
  for (char16_t c : text) {
    // Units go in low byte first: U+20AC becomes AC 20.
    bytes.push_back(u8(c));
    bytes.push_back(u8(c >> 8));
  }
  // A single byte cannot form a unit. The reader has to drop it: "ab\ncd" plus this byte still
  // gives "cd" and then an empty read.
  if (oddTail) bytes.push_back('x');
  OwnedBuffer memory(bytes);
  CMemoryStream stream(&memory.data, &memory.size, kModeRead);
  std::vector<std::u16string> out;
  std::vector<char16_t> line(size_t(size) + 1);
  while (stream.IsGood() && out.size() < 50) {
    stream.ReadLineWide(line.data(), size);
    out.push_back(line.data());
  }
  return out;
}

TEST(ReadLineWide, CarriageReturnBeforeLineFeedIsRemoved) {
  using V = std::vector<std::u16string>;
  // Only a carriage return directly before a line feed goes. The one inside "b\rc" stays, and so
  // does the one that ends the data with no line feed after it.
  EXPECT_EQ(WideLines(u"a\r\nb\rc\n\x20AC\r", 64, false), (V{u"a", u"b\rc", u"\x20AC\r", u""}));
  EXPECT_EQ(WideLines(u"ab\ncd", 64, true), (V{u"ab", u"cd", u""}));
  EXPECT_EQ(WideLines(u"abcde\n", 3, false), (V{u"ab", u"cd", u"e", u""}));
  std::u16string longLine(300, u'\x0101');
  EXPECT_EQ(WideLines(longLine + u"\r\nz", 400, false), (V{longLine, u"z", u""}));
}

TEST(ReadLineWide, FromAUtf16File) {
  testing_support::TempFolder folder;
  // The length 14 is passed because the text contains zero bytes, at which a plain literal
  // conversion would stop. FF FE is the UTF-16 little-endian byte order mark, and the first line
  // read must not contain it.
  const std::string bytes("\xFF\xFE" "h\0i\0\r\0\n\0\x41\x04\n\0", 14);
  ASSERT_TRUE(testing_support::TempFolder::WriteText(folder.Host("w.txt"), bytes));
  CFileStream file(folder.Game("w.txt").c_str(), kModeRead | kModeText);
  ASSERT_EQ(file.GetTextEncoding(), kTextWide);
  char16_t line[16];
  file.ReadLineWide(line, 16);
  EXPECT_EQ(std::u16string(line), u"hi");
  file.ReadLineWide(line, 16);
  EXPECT_EQ(std::u16string(line), u"\x0441");
  // Both lines end in a line feed, so the end is first reported by this third read.
  file.ReadLineWide(line, 16);
  EXPECT_EQ(file.GetState(), kStreamEnd);
}

struct TokenCase {
  const char* input;
  u32 flags;
  std::vector<std::string> tokens;  // then an empty read in state 1
  // The total over all reads of the case, including the final empty one.
  i32 lineFeeds;
};

// As the rows show, 1 trims and collapses blanks, 2 keeps quoted text whole even across a line
// feed, 4 drops lines that start with //, and 8 removes block comments. A // after other text is
// cut only with 4 and 8 together. Empty lines give no token even with flags 0, but their line
// feeds are counted.
TEST(ReadTextToken, FlagTable) {
  const TokenCase cases[] = {
      {"//comment\nvalue\n", 4, {"value"}, 2},
      {"a // b\n", 4, {"a // b"}, 1},
      {"a // b\n", 4 | 8, {"a "}, 1},
      {"a // b\n", 1 | 4 | 8, {"a"}, 1},
      {"a // b\n", 8, {"a // b"}, 1},
      {"  //x\ny\n", 4, {"  //x", "y"}, 2},
      {"  //x\ny\n", 1 | 4, {"y"}, 2},
      {"  a \t  b  \n", 1, {"a b"}, 1},
      {"x  \"a  b\"  y\n", 1 | 2, {"x \"a  b\" y"}, 1},
      {"\"a\nb\"\nc\n", 2, {"\"a\nb\"", "c"}, 3},
      {"\"a\nb\"\n", 0, {"\"a", "b\""}, 2},
      {"a/*x\ny*/b\n", 8, {"ab"}, 2},
      {"a /* x */ b\n", 1 | 8, {"a b"}, 1},
      {"/*/ still */x\n", 8, {"x"}, 1},
      {"\"a//b\" // c\n", 1 | 2 | 4 | 8, {"\"a//b\""}, 1},
      {"\n\n  \nx\n", 1, {"x"}, 4},
      {"\n\n  \nx\n", 0, {"  ", "x"}, 4},
      {"abc", 0, {"abc"}, 0},
      {"a b \n c", 1, {"a b", "c"}, 1},
      {"// only\n/* all */\n", 4 | 8, {}, 2},
      {"a/*never closed\nb\n", 8, {"a"}, 2},
  };
  for (const TokenCase& c : cases) {
    OwnedBuffer memory(std::string(c.input));
    CMemoryStream stream(&memory.data, &memory.size, kModeRead);
    // Declared outside the loop because ReadTextToken adds to it: "\n\n  \nx\n" has to reach 4
    // over several calls.
    i32 lineFeeds = 0;
    char token[64];
    for (const std::string& expected : c.tokens) {
      stream.ReadTextToken(token, 64, c.flags, &lineFeeds);
      EXPECT_EQ(std::string(token), expected) << c.input << " / " << c.flags;
      EXPECT_EQ(stream.GetState(), kStreamGood) << c.input;
    }
    stream.ReadTextToken(token, 64, c.flags, &lineFeeds);
    EXPECT_EQ(std::string(token), "") << c.input << " / " << c.flags;
    EXPECT_EQ(stream.GetState(), kStreamEnd) << c.input;
    EXPECT_EQ(lineFeeds, c.lineFeeds) << c.input;
  }
}

TEST(ReadTextToken, OverlongLineIsCutButReadToItsEnd) {
  OwnedBuffer memory(std::string("abcdefgh\nxy\n"));
  CMemoryStream stream(&memory.data, &memory.size, kModeRead);
  // Three characters fit. Unlike ReadLine, which hands out the rest of an overlong line next, this
  // reader discards "defgh" and goes on with "xy".
  char token[4];
  stream.ReadTextToken(token, 4, 0);
  EXPECT_EQ(std::string(token), "abc");
  stream.ReadTextToken(token, 4, 0);
  EXPECT_EQ(std::string(token), "xy");
  char one[1];
  stream.ReadTextToken(one, 1, 0);
  EXPECT_EQ(one[0], 0);
  EXPECT_EQ(stream.GetState(), kStreamEnd);
}

TEST(TextReaders, MisuseAndClosedStreams) {
  OwnedBuffer memory;
  // Reading from a write stream empties the caller's buffer and fails the stream, while the
  // default-constructed stream below stays in the good state after a read.
  CMemoryStream writer(&memory.data, &memory.size, kModeWrite);
  char line[8] = "zzz";
  writer.ReadLine(line, 8);
  EXPECT_EQ(line[0], 0);
  EXPECT_EQ(writer.GetState(), kStreamFailed);
  CMemoryStream closed;
  closed.ReadTextToken(line, 8, 1);
  EXPECT_EQ(closed.GetState(), kStreamGood);
}

}  // namespace
