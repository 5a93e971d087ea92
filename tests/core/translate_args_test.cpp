// TranslateWithArgs: the reference state machine, missing arguments, the capacity and the
// translation hook.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/strings.h"
#include "support/string_text.h"

namespace {

using testing_support::Wide;

// An unfinished reference is treated by where it breaks off. At the end of the key it vanishes
// together with its '<', so "ab<%1" gives "ab". At a wrong character after the digits only the
// percent sign and digits are lost, so "<%12x" gives "<x". A second '<' directly after the first
// starts no reference, which leaves "<<%0>" as it is.
TEST(TranslateWithArgs, ReplacesReferencesAsTheStateMachineSays) {
  // The default hook makes the key itself the text.
  struct Case {
    const char* key;
    std::vector<const char16_t*> args;
    const char16_t* expected;
  };
  const Case cases[] = {
      {"A<%1>B<%0>", {u"x", u"y"}, u"AyBx"},
      {"A<%1>B<%0>", {u"x"}, u"A<null>Bx"},
      {"5<3", {}, u"5<3"},
      {"<%>", {}, u"<%>"},
      {"<%12x", {}, u"<x"},
      {"ab<%1", {u"x", u"y"}, u"ab"},
      {"ab<", {}, u"ab"},
      {"ab<%", {}, u"ab"},
      {"<%0><%0>", {u"x"}, u"xx"},
      {"<<%0>", {u"x"}, u"<<%0>"},
      {"<%0>", {u"<%0>"}, u"<%0>"},  // substituted text is not scanned again
      {"<%10>", {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k"}, u"k"},
      {"<%99999999999999999999>", {u"x"}, u"<null>"},
      {"", {u"x"}, u""},
  };
  for (const Case& c : cases) {
    // The old text must be gone in each case, also for the empty key, which adds nothing to
    // overwrite it with.
    CWideString out(u"old");
    TranslateWithArgs(out, c.key, c.args.data(), int(c.args.size()));
    EXPECT_EQ(Wide(out), c.expected) << c.key;
  }
}

TEST(TranslateWithArgs, VariadicListEndsAtTheNullPointer) {
  CWideString out;
  // The null is the only mark of the list's end. Index 2 lies behind it and becomes "<null>".
  TranslateWithArgs(out, "<%0>-<%1>-<%2>", u"a", u"b", nullptr);
  EXPECT_EQ(Wide(out), u"a-b-<null>");
  TranslateWithArgs(out, "none", nullptr);
  EXPECT_EQ(Wide(out), u"none");
  // More arguments than fit in the local list.
  TranslateWithArgs(out, "<%17><%0>", u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8",
                    u"9", u"10", u"11", u"12", u"13", u"14", u"15", u"16", u"17", nullptr);
  // Argument 17 followed by argument 0: "17" and "0".
  EXPECT_EQ(Wide(out), u"170");
}

TEST(TranslateWithArgs, CapacityIsTextPlusOnePlusArguments) {
  CWideString out;
  TranslateWithArgs(out, "A<%0>", u"xyz", u"ab", nullptr);
  EXPECT_EQ(Wide(out), u"Axyz");
  // The key has 5 units and the arguments 3 and 2, which makes 11 with the one extra. "ab" counts
  // although no reference uses it.
  EXPECT_EQ(out.Capacity(), 5 + 1 + 3 + 2);
  // An argument used more often than once grows the string as needed.
  TranslateWithArgs(out, "<%0><%0><%0>", u"abcdef", nullptr);
  EXPECT_EQ(Wide(out), u"abcdefabcdefabcdef");
}

TEST(TranslateWithArgs, ArgumentsMayPointIntoTheOutput) {
  CWideString out(u"me");
  // The argument is the output's own buffer, so its text has to survive until it has been copied
  // into the result.
  TranslateWithArgs(out, "<%0>!", out.Text(), nullptr);
  EXPECT_EQ(Wide(out), u"me!");
}

bool GreetingHook(CWideString& out, const char* key) {
  if (std::strcmp(key, "greet") == 0)
    out = u"Hi <%0>";
  else
    out = u"?";
  return true;
}

TEST(TranslateWithArgs, UsesTheInstalledHook) {
  SetTranslationHook(&GreetingHook);
  EXPECT_EQ(GetTranslationHook(), &GreetingHook);
  CWideString out;
  TranslateWithArgs(out, "greet", u"Bob", nullptr);
  EXPECT_EQ(Wide(out), u"Hi Bob");
  // The hook is global and would stay for later tests. Null brings back the default rather than
  // leaving no hook.
  SetTranslationHook(nullptr);
  EXPECT_EQ(GetTranslationHook(), &KeyToWideText);
  TranslateWithArgs(out, "greet", u"Bob", nullptr);
  EXPECT_EQ(Wide(out), u"greet");
}

TEST(TranslateWithArgs, DefaultHookConvertsTheKeyThroughTheCodePage) {
  CWideString out;
  // The space after \x80 ends the escape; a 5 directly behind it would be read as another hex
  // digit.
  EXPECT_TRUE(KeyToWideText(out, "\x80 5"));
  EXPECT_EQ(Wide(out), u"\u20AC 5");
  EXPECT_TRUE(KeyToWideText(out, ""));
  EXPECT_TRUE(out.HasSharedEmptyBody());
}

}  // namespace
