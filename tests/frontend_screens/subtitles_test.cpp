// The subtitles file (sections by video name, keywords without case, quoted texts, PosY, a
// section void as a whole on a bad line), the lines a subtitle breaks into, and the line
// items shown over the video.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "frontend_screens/subtitle_lines.h"
#include "frontend_screens/subtitles_file.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/ui_text_fixture.h"

namespace {

// The file's bytes: UTF-16 little-endian, as the language folder holds it.
std::vector<u8> Utf16File(const std::u16string& text) {
  std::vector<u8> bytes;
  for (char16_t c : text) {
    bytes.push_back(u8(c & 0xFF));
    bytes.push_back(u8(c >> 8));
  }
  return bytes;
}

struct Read {
  i32 result = 0;
  std::vector<std::u16string> texts;
  std::vector<float> times, posY;
};

Read ReadFrom(const std::u16string& file, const char* video) {
  std::vector<u8> bytes = Utf16File(file);
  u8* buffer = bytes.data();
  u32 length = u32(bytes.size());
  CMemoryStream stream(&buffer, &length, kModeRead);
  CSubtitleArray subtitles;
  Read read;
  read.result = ReadSubtitles(stream, CNarrowString(video), subtitles);
  for (const CSubtitle& s : subtitles) {
    read.texts.emplace_back(s.text.Text(), size_t(s.text.Length()));
    read.times.push_back(s.time);
    read.posY.push_back(s.posY);
  }
  return read;
}

TEST(SubtitlesFile, SectionsAreFoundByTheirNameAndReadToTheirEnd) {
  const std::u16string file =
      u"// the demo's cut-scenes\r\n"
      u"cutscene other\n{\ntext 1 \"not this\"\n}\n"
      u"\n"
      u"\t  CUTSCENE intro01  \r\n"
      u"{\r\n"
      u"  text 1 \"A\"\r\n"
      u"TEXT 1 \"B\"   \r\n"
      u"// a comment inside\n"
      u"PosY 0.1\n"
      u"Text 2.5 \"say \"hi\" now\"\n"
      u"text 3\n"
      u"posy 0.95\n"
      u"text 4 \"open\n"
      u"}\n"
      u"cutscene intro01\n{\ntext 9 \"the second section\"\n}\n";
  const Read read = ReadFrom(file, "intro01");
  EXPECT_EQ(read.result, 1);
  EXPECT_EQ(read.texts, (std::vector<std::u16string>{u"A", u"B", u"say \"hi\" now", u"", u""}));
  EXPECT_EQ(read.times, (std::vector<float>{1, 1, 2.5f, 3, 4}));
  EXPECT_EQ(read.posY, (std::vector<float>{0.95f, 0.95f, 0.1f, 0.1f, 0.95f}));
}

TEST(SubtitlesFile, AnythingWrongInTheSectionLeavesNoSubtitles) {
  const struct {
    const char* what;
    std::u16string file;
  } cases[] = {
      {"names compare with case", u"cutscene Intro01\n{\ntext 1 \"A\"\n}\n"},
      {"no such section", u"cutscene other\n{\ntext 1 \"A\"\n}\n"},
      {"no brace after the name", u"cutscene intro01\ntext 1 \"A\"\n}\n"},
      {"a brace with more on its line", u"cutscene intro01\n{ \"x\"\ntext 1 \"A\"\n}\n"},
      {"an unreadable time", u"cutscene intro01\n{\ntext 1 \"A\"\ntext x \"B\"\n}\n"},
      {"an unreadable PosY", u"cutscene intro01\n{\nPosY high\ntext 1 \"A\"\n}\n"},
      {"an unknown line", u"cutscene intro01\n{\ntext 1 \"A\"\nwait 2\n}\n"},
      {"the file ends in the section", u"cutscene intro01\n{\ntext 1 \"A\"\ntext 2 \"B"},
      {"the file ends in a keyword", u"cutscene intro01\n{\ntext 1 \"A\"\nte"},
      {"the file ends in a time", u"cutscene intro01\n{\ntext 1 \"A\"\ntext 2."},
      {"the file ends in the name", u"cutscene intro"},
      {"an empty file", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Read read = ReadFrom(c.file, "intro01");
    EXPECT_EQ(read.result, 0);
    EXPECT_TRUE(read.texts.empty());
  }
}

// Every character 10 pixels wide.
i32 TenPixels(i32, i32 count) { return 10 * count; }

std::vector<std::u16string> Broken(const std::u16string& text, i32 width, const SubtitleMeasure& measure = TenPixels) {
  const CWideString wide(text.c_str(), i32(text.size()));
  const std::vector<i32> starts = BreakSubtitleText(wide, width, measure);
  std::vector<std::u16string> lines;
  for (size_t k = 0; k + 1 < starts.size(); ++k)
    lines.push_back(text.substr(size_t(starts[k]), size_t(starts[k + 1] - starts[k])));
  return lines;
}

TEST(SubtitleLines, TextsBreakAtSpacesIntoLinesAsWideAsTheVideo) {
  EXPECT_TRUE(Broken(u"", 100).empty());
  EXPECT_EQ(Broken(u"fits well", 100), (std::vector<std::u16string>{u"fits well"}));
  // Twice as wide as the video: two lines, broken at a space near the middle.
  EXPECT_EQ(Broken(u"one two three four", 110), (std::vector<std::u16string>{u"one two ", u"three four"}));
  // A line that leaves text over gets one more line after the planned ones.
  EXPECT_EQ(Broken(u"one two three four five", 120),
            (std::vector<std::u16string>{u"one two ", u"three four ", u"five"}));
  // A word wider than the video is cut at its width.
  EXPECT_EQ(Broken(u"abcdefghijklmnop qr", 60), (std::vector<std::u16string>{u"abcdef", u"ghijkl", u"mnop ", u"qr"}));
  // No room at all: a character a row, and ten rows at most.
  EXPECT_EQ(Broken(u"abcdefghijkl", 0).size(), 10u);
  EXPECT_EQ(Broken(u"abc", 0), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  // A font that measures nothing: one line.
  EXPECT_EQ(Broken(u"a b c", 50, [](i32, i32) { return 0; }), (std::vector<std::u16string>{u"a b c"}));
}

class SubtitleShowTest : public ui_text_fixture::TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    screen.Attach(new CDialog);
    ASSERT_TRUE(screen->Create(0x10000000, {0, 0, 640, 480}, nullptr));
  }
  void TearDown() override {
    screen.Release();
    TextTest::TearDown();
  }
  std::vector<UIRect> LineRects() {
    std::vector<UIRect> rects;
    for (i32 k = 0; k < kSubtitleMaxLines; ++k)
      if (CUIElement* line = screen->GetItem(kSubtitleFirstLineId + k)) rects.push_back(line->rect);
    return rects;
  }
  CRefPtr<CDialog> screen;
};

// Lines 13 pixels high (font 0) centred over a video 420 wide from y 100 to 400: at PosY 1.0
// two lines end at its bottom edge; a shorter subtitle moves the first line and closes the
// second; an empty text closes them all.
TEST_F(SubtitleShowTest, LinesAreMadeMovedAndClosedAsTheSubtitlesChange) {
  const UIRect video{100, 100, 520, 400};
  CSubtitle two{CWideString(u"a subtitle of some length that needs two rows over this video"), 1, 1.0f};
  ShowSubtitle(screen.Get(), video, &two);
  EXPECT_EQ(LineRects(), (std::vector<UIRect>{{100, 374, 520, 387}, {100, 387, 520, 400}}));
  auto* first = dynamic_cast<CStatic*>(screen->GetItem(kSubtitleFirstLineId));
  ASSERT_NE(first, nullptr);
  CSubtitle one{CWideString(u"short"), 2, 0.5f};
  ShowSubtitle(screen.Get(), video, &one);
  EXPECT_EQ(LineRects(), (std::vector<UIRect>{{100, 250, 520, 263}}));
  EXPECT_EQ(screen->GetItem(kSubtitleFirstLineId), first) << "moved, not made again";
  EXPECT_EQ(std::u16string(first->GetText()->Text()), u"short");
  CSubtitle empty{CWideString(), 3, 0.5f};
  ShowSubtitle(screen.Get(), video, &empty);
  EXPECT_TRUE(LineRects().empty());
}

}  // namespace
