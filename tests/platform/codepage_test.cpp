// Windows-1252 conversion and file-name folding.
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::FoldForFileName;

TEST(CodePage, CharactersBothWays) {
  struct Case {
    u8 narrow;
    char16_t wide;
  };
  // The values sit at the edges of the special range 0x80 to 0x9F. Windows-1252 assigns no
  // character to 0x81, 0x8D, 0x8F, 0x90 and 0x9D; they map to the control of the same number, so
  // they survive the round trip.
  const Case cases[] = {
      {0x41, u'A'},     {0x7F, 0x007F},  {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160},
      {0x8D, 0x008D},   {0x8F, 0x008F},  {0x90, 0x0090}, {0x92, 0x2019}, {0x9D, 0x009D},
      {0x9F, 0x0178},   {0xA0, 0x00A0},  {0xE9, 0x00E9}, {0xFF, 0x00FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.narrow);
    // Where char is signed, 0x80 arrives as -128, so the conversion has to treat it as unsigned.
    // The cast back to u8 below keeps the comparison free of sign extension.
    EXPECT_EQ(platform::NarrowCharToWide(static_cast<char>(c.narrow)), c.wide);
    EXPECT_EQ(static_cast<u8>(platform::WideCharToNarrow(c.wide)), c.narrow);
  }
  // Characters outside the code page, including C1 controls that 1252 uses for other letters.
  for (const char16_t wide : {char16_t(0x0080), char16_t(0x009F), char16_t(0x0100),
                              char16_t(0x4E2D), char16_t(0xFFFD)}) {
    EXPECT_EQ(platform::WideCharToNarrow(wide), '-') << int(wide);
  }
}

TEST(CodePage, TextConversionLimits) {
  char16_t wide[8];
  // A length of -1 means up to the terminator, and the count returned leaves the terminator out.
  EXPECT_EQ(platform::NarrowToWide("\x80uro", -1, wide, 8), 4);
  EXPECT_EQ(std::u16string(wide), u"\u20ACuro");
  // Truncated to the capacity, still terminated; a null output only counts.
  EXPECT_EQ(platform::NarrowToWide("abcdef", -1, wide, 4), 3);
  EXPECT_EQ(std::u16string(wide), u"abc");
  EXPECT_EQ(platform::NarrowToWide("abcdef", -1, nullptr, 0), 6);
  EXPECT_EQ(platform::NarrowToWide("abcdef", 2, wide, 8), 2);
  EXPECT_EQ(std::u16string(wide), u"ab");

  char narrow[8];
  // A surrogate pair is one character and becomes one replacement.
  const char16_t text[] = {u'x', 0xD83D, 0xDE00, 0x0178, 0xD800, u'y', 0};
  // The result is x, one '-' for the pair, 0x9F for 0x0178, '-' for the lone surrogate 0xD800, and
  // y: five characters.
  EXPECT_EQ(platform::WideToNarrow(text, -1, narrow, 8), 5);
  EXPECT_EQ(std::string(narrow), "x-\x9F-y");
  EXPECT_EQ(platform::WideToNarrow(text, 3, nullptr, 0), 2);
}

TEST(CodePage, FileNameFolding) {
  // Folding is not a fixed step of 0x20: 0xD7 is a sign amid the capitals and stays, and 0x0178
  // goes to 0xFF. 0x0100 lies outside the code page and is left alone, although Unicode has a
  // small form.
  const char16_t cases[][2] = {
      {u'A', u'a'},      {u'Z', u'z'},      {u'a', u'a'},      {u'[', u'['},
      {0x00C0, 0x00E0},  {0x00C9, 0x00E9},  {0x00DE, 0x00FE},  {0x00D7, 0x00D7},
      {0x00DF, 0x00DF},  {0x0160, 0x0161},  {0x0152, 0x0153},  {0x017D, 0x017E},
      {0x0178, 0x00FF},  {0x0100, 0x0100},  {0x00FF, 0x00FF},
  };
  for (const auto& c : cases) EXPECT_EQ(FoldForFileName(c[0]), c[1]) << int(c[0]);
}

}  // namespace
