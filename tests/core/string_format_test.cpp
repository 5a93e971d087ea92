// printf-style formatting into both string widths: directives, Windows size prefixes,
// string-width selection, the capacity estimate and hostile formats.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/strings.h"
#include "support/string_text.h"

namespace {

using testing_support::Narrow;
using testing_support::Wide;

// Each case wraps its call in a lambda because the argument types differ from row to row. In a
// narrow format, ls, S, lc and C take wide arguments, and the euro sign becomes the single byte
// 80. Short integers wrap: 70000 as %hd is 70000 - 65536 = 4464, and 258 as %hhu is 2. A null
// string prints as "(null)" and obeys the precision, so %.3s gives "(nu".
TEST(Format, NarrowDirectives) {
  struct Case {
    const char* name;
    std::function<void(CNarrowString&)> format;
    const char* expected;
  };
  const Case cases[] = {
      {"width and alignment",
       [](CNarrowString& s) { FormatString(s, "%5d|%-4s|%c|%-3c|", 42, "ab", 'x', 'y'); },
       "   42|ab  |x|y  |"},
      {"Windows 64-bit prefix", [](CNarrowString& s) { FormatString(s, "%I64d", -123456789012LL); },
       "-123456789012"},
      {"C 64-bit prefix", [](CNarrowString& s) { FormatString(s, "%llu", 18446744073709551615ULL); },
       "18446744073709551615"},
      {"l is 32-bit as on Windows", [](CNarrowString& s) { FormatString(s, "%ld %lx", -7, 255u); },
       "-7 ff"},
      {"I32 and h", [](CNarrowString& s) { FormatString(s, "%I32u %hd %hhu", 5u, 70000, 258); },
       "5 4464 2"},
      {"wide arguments", [](CNarrowString& s) { FormatString(s, "%ls/%S/%lc/%C", u"w\u20AC", u"S", u'c', u'C'); },
       "w\x80/S/c/C"},
      {"null string", [](CNarrowString& s) { FormatString(s, "[%s][%.3s]", nullptr, nullptr); },
       "[(null)][(nu]"},
      {"precision cuts strings",
       [](CNarrowString& s) { FormatString(s, "%.2s|%5.1s|", "abcdef", "xyz"); },
       "ab|    x|"},
      {"star width and precision",
       [](CNarrowString& s) { FormatString(s, "%*d|%-*d|%.*f", 4, 7, 3, 8, 2, 3.14159); },
       "   7|8  |3.14"},
      {"negative star width aligns left", [](CNarrowString& s) { FormatString(s, "%*d|", -3, 1); },
       "1  |"},
      {"floats and hex", [](CNarrowString& s) { FormatString(s, "%x %X %#x %08.3f %e", 255u, 255u, 255u, 2.5, 1.0); },
       "ff FF 0xff 0002.500 1.000000e+00"},
      {"percent", [](CNarrowString& s) { FormatString(s, "100%% %d%%", 5); }, "100% 5%"},
      {"count-storing directive writes nothing",
       [](CNarrowString& s) {
         // The directive must still use up its pointer argument: if it did not, %d would be given
         // the pointer instead of the 77 that follows it.
         int count = 77;
         FormatString(s, "ab%ncd%d", &count, count);
       },
       "abcd77"},
      {"pointer", [](CNarrowString& s) { FormatString(s, "%p", reinterpret_cast<void*>(0xBEEF)); },
       "000000000000BEEF"},
      {"unknown conversion kept", [](CNarrowString& s) { FormatString(s, "a%yb%d", 3); }, "a%yb3"},
      {"format ending inside a directive", [](CNarrowString& s) { FormatString(s, "ab%-5"); }, "ab"},
      {"null format", [](CNarrowString& s) { s.Format(nullptr); }, ""},
  };
  for (const Case& c : cases) {
    // The old text makes each case also show that formatting replaces the contents, even for a
    // null format, which leaves the string empty.
    CNarrowString s("previous");
    c.format(s);
    EXPECT_EQ(Narrow(s), c.expected) << c.name;
  }
}

TEST(Format, WideDirectivesSwapTheMeaningOfUpperCase) {
  struct Case {
    const char* name;
    std::function<void(CWideString&)> format;
    const char16_t* expected;
  };
  const Case cases[] = {
      {"own width and narrow by h",
       [](CWideString& s) { FormatString(s, u"%s and %hs", u"wide", "narrow"); }, u"wide and narrow"},
      {"S and C are narrow", [](CWideString& s) { FormatString(s, u"%S%C", "n\x80", 'c'); },
       u"n\u20ACc"},
      {"l and w stay wide", [](CWideString& s) { FormatString(s, u"%ls%ws%lc", u"a", u"b", u'\u4E00'); },
       u"ab\u4E00"},
      {"numbers", [](CWideString& s) { FormatString(s, u"%03d:%.1f:%I64x", 7, 0.25, 0x1234567890LL); },
       u"007:0.2:1234567890"},
      {"char and narrow char", [](CWideString& s) { FormatString(s, u"%c%hc%3c", u'Z', 'q', u'r'); },
       u"Zq  r"},
  };
  for (const Case& c : cases) {
    CWideString s;
    c.format(s);
    EXPECT_EQ(Wide(s), c.expected) << c.name;
  }
}

// Capacity shows the size reserved before the output is written, so these rows pin the estimate
// and not the text. An ordinary character counts 1 and a plain integer 32, hence 2 + 32 for
// "ab%d". Width 40 with precision 5 gives 45, and # raises 32 to 34. For strings the length
// counts, raised to the width or cut to the precision; a null string counts as the six characters
// of "(null)".
TEST(Format, CapacityIsTheEstimate) {
  struct Case {
    const char* name;
    std::function<void(CNarrowString&)> format;
    i32 capacity;
  };
  const Case cases[] = {
      {"ordinary characters and a number", [](CNarrowString& s) { FormatString(s, "ab%d", 5); }, 2 + 32},
      {"wide number field", [](CNarrowString& s) { FormatString(s, "%40.5d", 5); }, 45},
      {"float", [](CNarrowString& s) { FormatString(s, "%f", 1.5); }, 128},
      {"hash adds two", [](CNarrowString& s) { FormatString(s, "%#x", 1u); }, 34},
      {"character", [](CNarrowString& s) { FormatString(s, "%c", 'a'); }, 2},
      {"string raised to the width", [](CNarrowString& s) { FormatString(s, "%6s", "ab"); }, 6},
      {"string cut to the precision", [](CNarrowString& s) { FormatString(s, "%.2s", "abcdef"); }, 2},
      {"empty string counts one", [](CNarrowString& s) { FormatString(s, "%s", ""); }, 1},
      {"null string counts six", [](CNarrowString& s) { FormatString(s, "%s", nullptr); }, 6},
      {"percent counts one", [](CNarrowString& s) { FormatString(s, "%%"); }, 1},
      {"count-storing directive nothing",
       [](CNarrowString& s) {
         int n = 0;
         FormatString(s, "a%n", &n);
       },
       1},
  };
  for (const Case& c : cases) {
    CNarrowString s;
    c.format(s);
    EXPECT_EQ(s.Capacity(), c.capacity) << c.name;
  }
}

TEST(Format, OutputBeyondTheEstimateIsKeptWhole) {
  CNarrowString s;
  // The estimate for %f is 128, but 1e300 needs 301 digits, a point and six decimals, 308
  // characters in all. The string has to grow past the estimate instead of cutting the number.
  FormatString(s, "%f", 1e300);
  char expected[400];
  std::snprintf(expected, sizeof expected, "%f", 1e300);
  EXPECT_EQ(Narrow(s), expected);
  EXPECT_GT(s.Length(), 128);
  // After such growth the capacity is exactly the length, with no spare room.
  EXPECT_EQ(s.Capacity(), s.Length());
}

TEST(Format, ArgumentsMayComeFromTheTargetItself) {
  CNarrowString s("abc");
  // Both arguments point into the body that this call replaces, so the output has to be complete
  // before that body is released or overwritten.
  s.Format("%s-%s", s.Text(), s.Text());
  EXPECT_EQ(Narrow(s), "abc-abc");
}

TEST(Format, HugeFieldWidthsInTheFormatAreBounded) {
  CNarrowString s;
  FormatString(s, "%999999999d|%.999999999s", 1, "x");
  // The width is limited to 1 << 14 = 16384; the bar and the "x" add two. The huge precision adds
  // nothing, because a precision can only shorten a string.
  EXPECT_EQ(s.Length(), (1 << 14) + 2);
  EXPECT_EQ(s[s.Length() - 1], 'x');
}

}  // namespace
