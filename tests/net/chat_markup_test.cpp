// The chat's markup rule: inline images and paragraph spans go, everything else stays as typed.
#include "net_setup/chat_markup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ChatMarkup, ImagesAndSpansGoAndTheRestStaysAsTyped) {
  struct Case {
    const char16_t* typed;
    const char16_t* kept;
  };
  const Case cases[] = {
      {u"hello", u"hello"},
      {u"50%d %s", u"50%d %s"},
      {u"a<ico 3>b", u"ab"},
      {u"a<ico 3", u"a"},                      // an image tag never closed takes the rest
      {u"a<p x>styled<p/>b", u"ab"},
      {u"a<p/>b", u"ab"},                      // a span end alone is dropped too
      {u"a<p", u"a<p"},                        // nothing follows: no span
      {u"<0xFF00FF00>green", u"<0xFF00FF00>green"},
      {u"x > y", u"x > y"},                    // '>' ends only an open image tag
      {u"<p<ico>x<p/>y", u"y"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.typed)));
    EXPECT_EQ(std::u16string(StripChatMarkup(c.typed).Text()), std::u16string(c.kept));
  }
  EXPECT_TRUE(StripChatMarkup(nullptr).IsEmpty());
}

TEST(ChatMarkup, ACleanLineHasNoTagLeftThatOnePassWouldJoinAndIsCutAt255) {
  EXPECT_EQ(std::u16string(StripChatMarkup(u"<<p>x<p/>ico 5>y").Text()), u"<ico 5>y") << "one pass joins a tag";
  EXPECT_EQ(std::u16string(CleanChatLine(u"<<p>x<p/>ico 5>y").Text()), u"y");
  for (const char16_t* typed : {u"<<<p>a<p/>p>b<p/>ico>z", u"<<p>x<p/>p y<p/>", u"<i<icoco>x", u"<<ico>ico>"}) {
    const CWideString clean = CleanChatLine(typed);
    EXPECT_TRUE(StripChatMarkup(clean.Text()) == clean) << testing::PrintToString(std::u16string(typed));
  }
  const std::u16string longLine(300, u'a');
  EXPECT_EQ(CleanChatLine(longLine.c_str()).Length(), kChatLineLimit);
}

}  // namespace
