// The command panel's texts: wrapping at blanks to a width in a skin's font, taking tags out,
// and the names objects are shown under.
#include <gtest/gtest.h>

#include "hud/command_panel_fixture.h"
#include "hud/panel/object_names.h"
#include "hud/panel/text_wrap.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"

namespace {

using namespace testing_support;

class PanelTextsTest : public CommandPanelTest {
 protected:
  static CSkin* Skin() { return GetSkin(50); }
  static i32 Width(const char16_t* text) {
    return MeasureRichText(CWideString(text), 0, Skin()->GetPartFont(0), -1, nullptr).width;
  }
  static i32 Feeds(const CWideString& text) {
    i32 n = 0;
    for (i32 i = 0; i < text.Length(); ++i) n += text[i] == u'\n' ? 1 : 0;
    return n;
  }
};

TEST_F(PanelTextsTest, ATextThatFitsKeepsItsBlanks) {
  ASSERT_NE(Skin(), nullptr);
  CWideString text(u"a  b");
  EXPECT_EQ(WrapText(text, Width(u"a  b") + 10, Skin(), -1, 0), 1);
  EXPECT_TRUE(text == CWideString(u"a  b"));
}

TEST_F(PanelTextsTest, ABreakTakesTheBlanksBetweenTheWords) {
  ASSERT_NE(Skin(), nullptr);
  CWideString text(u"a  b");
  ASSERT_LT(Width(u"a") + 1, Width(u"a b"));
  EXPECT_EQ(WrapText(text, Width(u"a") + 1, Skin(), -1, 0), 2);
  EXPECT_TRUE(text == CWideString(u"a\nb"));
}

TEST_F(PanelTextsTest, TheLineLimitStopsTheBreakingWithoutCutting) {
  ASSERT_NE(Skin(), nullptr);
  CWideString text(u"one two three four five");
  EXPECT_EQ(WrapText(text, Width(u"three"), Skin(), 2, 0), 2);
  EXPECT_EQ(Feeds(text), 1);
  EXPECT_TRUE(text == CWideString(u"one\ntwo three four five"));
  CWideString unlimited(u"one two three four five");
  EXPECT_EQ(WrapText(unlimited, Width(u"three"), Skin(), -1, 0), 5);
}

TEST_F(PanelTextsTest, WithoutAFontNothingIsBroken) {
  CWideString text(u"one two three");
  EXPECT_EQ(WrapText(text, 1, nullptr, -1, 0), 1);
  EXPECT_TRUE(text == CWideString(u"one two three"));
}

TEST_F(PanelTextsTest, StrippingKeepsTheEscapedBracketAndDropsAnUnclosedTag) {
  CWideString text(u"a<b>c<<>d<e");
  StripMarkup(text);
  EXPECT_TRUE(text == CWideString(u"ac<d"));
  CWideString plain(u"no tags");
  StripMarkup(plain);
  EXPECT_TRUE(plain == CWideString(u"no tags"));
}

TEST_F(PanelTextsTest, AnObjectWithoutAUsableRecordHasNoName) {
  CWideString name(u"left over");
  GetObjectDisplayName(nullptr, name);
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_TRUE(RecordDisplayName(-5).IsEmpty());
  TPanelUnit* unit = Unit(local);
  unit->recordId = -1;
  GetObjectDisplayName(unit, name);
  EXPECT_TRUE(name.IsEmpty()) << "a unit of another type than its class word is named by its record";
}

}  // namespace
