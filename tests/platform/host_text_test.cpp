// Text at the host's interfaces: UTF-8 and UTF-16 both ways with broken input replaced, and
// the system code page.
#include "platform/host_text.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(HostText, Utf8ToUtf16ReplacesEachBrokenByte) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"abc", u"abc"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"\xC0\xAF", u"\xFFFD\xFFFD"},              // overlong
      {"\xE2\x82", u"\xFFFD\xFFFD"},              // cut short
      {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},    // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // above U+10FFFF
      {"a\x80z", u"a\xFFFDz"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
}

TEST(HostText, Utf16ToUtf8KeepsPairsAndReplacesLoneSurrogates) {
  EXPECT_EQ(Utf16ToUtf8(u"\u00E9\u20AC"), "\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(Utf16ToUtf8(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf16ToUtf8(u"\xDE00"), "\xEF\xBF\xBD");
}

TEST(HostText, CodePageBothWays) {
  EXPECT_EQ(WideFromCodePage("Caf\xE9 \x80"), u"Caf\u00E9 \u20AC");
  EXPECT_EQ(WideFromCodePage(nullptr), u"");
  EXPECT_EQ(CodePageFromWide(u"Caf\u00E9 \u4E2D"), "Caf\xE9 -");
}

}  // namespace
