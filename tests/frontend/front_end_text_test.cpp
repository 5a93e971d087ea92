// The front end's text helpers: paths, string-table entries and translated texts whose
// conversions must fit their arguments.
#include "frontend/front_end_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/strings.h"

namespace {

// Checks path building, string-table paths and translated formats against exact texts. The fixture
// installs FixedTranslation as the translation hook for each test and takes it out afterwards. The
// hook reads translatedFormat when it is called, so a test sets that variable before
// FormatTranslated. A key other than "translateKnown" comes back as its own text, the way a
// missing translation looks.
const char16_t* translatedFormat = u"";

bool FixedTranslation(CWideString& out, const char* key) {
  out = std::strcmp(key, "translateKnown") == 0 ? CWideString(translatedFormat) : CNarrowString(key).ToWide();
  return true;
}

class FrontEndTextTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTranslationHook(FixedTranslation); }
  void TearDown() override { SetTranslationHook(nullptr); }
};

TEST_F(FrontEndTextTest, PathsAndStringTableEntries) {
  CNarrowString path;
  EXPECT_TRUE(FormatPath(path, "Players", "player_init.con") == "Players\\player_init.con");
  EXPECT_TRUE(FormatPath(path, "Players", "%s%02d", "Bob", 3) == "Players\\Bob03");
  EXPECT_TRUE(FormatPath(path, nullptr, "alone") == "alone");
  EXPECT_TRUE(FormatStringTableEntry(path, 6917, "Bob") == "Players\\Bob\\UserInfo.dat");
  EXPECT_TRUE(FormatStringTableEntry(path, 0x7FFF0, "Bob").IsEmpty());
}

TEST_F(FrontEndTextTest, ATranslationWhoseConversionsDoNotFitShowsItsKey) {
  struct Case {
    const char16_t* format;
    const char16_t* shown;
  };
  // The call passes one int, 5, so a format is filled in only if that int satisfies it: "%d %d"
  // wants two arguments and "%lld" a wider one, so both show the key. "%%" uses up no argument,
  // hence "100% 5", and "plain" may leave the 5 unused.
  for (const Case& c : {Case{u"%d minutes", u"5 minutes"}, Case{u"%s minutes", u"translateKnown"},
                        Case{u"%d %d", u"translateKnown"}, Case{u"%n", u"translateKnown"},
                        Case{u"100%% %i", u"100% 5"}, Case{u"%f", u"translateKnown"},
                        Case{u"%lld", u"translateKnown"}, Case{u"plain", u"plain"}}) {
    translatedFormat = c.format;
    CWideString out;
    FormatTranslated(out, "translateKnown", 5);
    EXPECT_TRUE(out == c.shown) << CWideString(c.format).ToNarrow().Text() << " -> "
                                << out.ToNarrow().Text();
  }
  // In these wide formats %s takes a wide argument and %S a narrow one.
  translatedFormat = u"%s of %S: %.1f";
  CWideString out;
  FormatTranslated(out, "translateKnown", u"wide", "narrow", 2.5);
  EXPECT_TRUE(out == u"wide of narrow: 2.5") << out.ToNarrow().Text();
  FormatTranslated(out, "translateMissing %d");  // no translation: the key, never formatted
  EXPECT_TRUE(out == u"translateMissing %d") << out.ToNarrow().Text();
}

}  // namespace
