// The message log: the word-wrapper's lines (hanging indent, carried colour, breaks), the line
// controls of the status window with their places and expiry, the options at their edges, and a
// message printed on another thread reaching the screen at the next frame.
#include "hud/message_log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "hud/interface_windows_fixture.h"
#include "platform/clock.h"
#include "ui/rich_text_measure.h"

namespace {

using namespace testing_support;

class MessageLogTest : public InterfaceWindowsTest {
 protected:
  MessageLogTest() { LoadSkins(); }
  ~MessageLogTest() override { platform::ReleaseSimulatedTickCount(); }
  std::vector<std::string> Wrap(const char16_t* text, i32 maxWidth, i32 indent = 1) {
    CWideStringArray lines;
    const i32 count = WrapTextLines(text, maxWidth, indent, Font(), lines);
    std::vector<std::string> out;
    for (const CWideString& line : lines) out.push_back(Narrow(line));
    EXPECT_EQ(count, i32(out.size()));
    return out;
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    for (i32 i = 0; i < GetMessageLogLineCount(); ++i) out.push_back(Narrow(GetMessageLogLineText(i)));
    return out;
  }
};

// Every character of the fixture font advances 7 pixels; a measured text is 6 pixels wider than
// its advances (the last glyph's cell and shadow).
TEST_F(MessageLogTest, TheWrapperBreaksAtSpacesCarriesColoursAndIndentsAfterTheName) {
  using Lines = std::vector<std::string>;
  ASSERT_EQ(Font()->Advance(u'a'), 7);
  const i32 exact = MeasureRichText(CWideString(u"aaaa bbbb cccc"), 0xC0, Font(), -1, nullptr).width;
  const struct {
    const char16_t* text;
    i32 maxWidth, indent;
    Lines lines;
  } cases[] = {
      // Exactly as wide as allowed: one line.
      {u"aaaa bbbb cccc", exact, 1, {"aaaa bbbb cccc"}},
      // "Bob: " measures 41 (five spaces' worth): the continuation is indented by five spaces.
      {u"Bob: aaaa bbbb cccc dddd", 110, 1, {"Bob: aaaa bbbb ", "     cccc dddd"}},
      // Without the indent switch the same text starts each line at the edge.
      {u"Bob: aaaa bbbb cccc dddd", 110, 0, {"Bob: aaaa bbbb ", "cccc dddd"}},
      // At 100 the prefix is wider than two fifths of the width (41 > 40): no indent.
      {u"Bob: aaaa bbbb cccc dddd", 100, 1, {"Bob: aaaa bbbb ", "cccc dddd"}},
      {u"Commander: aaaa bbbb cccc", 100, 1, {"Commander: ", "aaaa bbbb ", "cccc"}},
      // The colour open at a line's end starts the next line; "<*" ends the carrying.
      {u"<0xFFFF0000>aaaa bbbb", 40, 1, {"<0xFFFF0000>aaaa ", "<0xFFFF0000>bbbb"}},
      {u"<0xFFFF0000>aa <*>bb cc", 20, 1, {"<0xFFFF0000>aa ", "<0xFFFF0000><*>bb ", "cc"}},
      // Backslash-n breaks; a doubled backslash before n shows a backslash and the n.
      {u"ab\\ncd", 1000, 1, {"ab", "cd"}},
      {u"a\\\\nb", 1000, 1, {"a\\nb"}},
      // A word longer than the width stays whole.
      {u"abcdefghij", 20, 1, {"abcdefghij"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(CWideString(c.text)));
    EXPECT_EQ(Wrap(c.text, c.maxWidth, c.indent), c.lines);
  }
  CWideStringArray lines;
  EXPECT_EQ(WrapTextLines(nullptr, 100, 1, Font(), lines), 0);
  EXPECT_EQ(WrapTextLines(u"text", 100, 1, nullptr, lines), 0);
}

// Each line is a static of the status window: the newest just beyond the console rows, the
// older ones a line further away each; a full list lets its oldest line go at once.
TEST_F(MessageLogTest, NewLinesPushTheOldOnesAwayAndAFullListLosesItsOldest) {
  EXPECT_EQ(ShowGameMessageNow(CWideString(u"dropped")), 0) << "no status window yet";
  OutputLines = 3;
  BuildWindows();
  ASSERT_TRUE(StatusWindow);
  const i32 h = LineHeight();
  const i32 statusTop = StatusWindow->GetPlacementRect().top;
  for (const char16_t* text : {u"one", u"two", u"three", u"four"}) ShowGameMessageNow(CWideString(text));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"two", "three", "four"}));
  // Arrangement 0: the status window lies at the bottom, the newest line two lines above it (the
  // console row and the line the status text shares).
  std::vector<i32> tops;
  for (CUIElement* line : {StatusWindow->GetChild(3), StatusWindow->GetChild(4), StatusWindow->GetChild(5)})
    tops.push_back(line != nullptr ? line->rect.top : -1);
  EXPECT_EQ(tops, (std::vector<i32>{statusTop - 5 * h, statusTop - 4 * h, statusTop - 3 * h}));
}

// Unforced, a line goes at most once a second; forced, at once. The frame's expiry runs on
// every OutputTime-th interface tick.
TEST_F(MessageLogTest, TheLogLosesAtMostOneLineASecondUnlessForced) {
  OutputLines = 2;
  BuildWindows();
  for (const char16_t* text : {u"a", u"b"}) ShowGameMessageNow(CWideString(text));
  platform::SetSimulatedTickCount(50000);
  ExpireMessageLogLine(1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"b"}));
  ShowGameMessageNow(CWideString(u"c"));
  ShowGameMessageNow(CWideString(u"d"));
  ASSERT_EQ(Shown(), (std::vector<std::string>{"c", "d"}));
  platform::SetSimulatedTickCount(50999);
  ExpireMessageLogOnTick(20);
  EXPECT_EQ(Shown().size(), 2u) << "under a second since the last";
  platform::SetSimulatedTickCount(51000);
  ExpireMessageLogOnTick(19);
  EXPECT_EQ(Shown().size(), 2u) << "not an expiry tick";
  ExpireMessageLogOnTick(40);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"d"}));
  ExpireMessageLogLine(1);
  EXPECT_EQ(Shown(), std::vector<std::string>{});
}

// A captured film's lines leave on every OutputTime-th frame written, whatever the wall clock
// says: the film shows the same lines however fast its frames came.
TEST_F(MessageLogTest, ACapturedFilmLosesALineEveryOutputTimeFramesWhateverTheClock) {
  OutputLines = 3;
  OutputTime = 20;
  BuildWindows();
  for (const char16_t* text : {u"a", u"b", u"c"}) ShowGameMessageNow(CWideString(text));
  platform::SetSimulatedTickCount(70000);
  for (u32 frame = 0; frame < 20; ++frame) ExpireMessageLogOnCapturedFrame(frame);
  EXPECT_EQ(Shown().size(), 3u) << "frames 0 to 19";
  ExpireMessageLogOnCapturedFrame(20);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"b", "c"})) << "the clock has not moved";
  ExpireMessageLogOnCapturedFrame(40);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"c"}));
  OutputTime = 0;
  ExpireMessageLogOnCapturedFrame(60);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"c"})) << "OutputTime 0 never expires by time";
  OutputTime = 20;
}

// OutputLines below 1 keeps one line; OutputTime 0 never expires by time; neither loops or faults.
TEST_F(MessageLogTest, ZeroLinesAndZeroTimeNeitherHangNorFault) {
  OutputLines = 0;
  OutputTime = 0;
  BuildWindows();
  for (const char16_t* text : {u"a", u"b", u"c"}) ShowGameMessageNow(CWideString(text));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"c"}));
  platform::SetSimulatedTickCount(90000);
  for (u32 tick = 0; tick < 100; ++tick) ExpireMessageLogOnTick(tick);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"c"}));
}

// A message printed on another thread waits in the queue and is wrapped into the window by the
// next frame's drain; the kept copies answer at once.
TEST_F(MessageLogTest, ALinePrintedOnAnotherThreadShowsAtTheNextFrame) {
  BuildWindows();
  std::thread worker([] { ShowGameMessage(u"from the network"); });
  worker.join();
  EXPECT_EQ(GetGameMessageCount(), 1);
  EXPECT_EQ(GetMessageLogLineCount(), 0);
  EXPECT_EQ(DrainGameMessages(), 1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"from the network"}));
  EXPECT_EQ(DrainGameMessages(), 0) << "each message is shown once";
}

}  // namespace
