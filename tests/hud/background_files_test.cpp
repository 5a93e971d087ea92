// The background link table and the main-menu layout: lookups in any letter case, the later of
// two links, links that would leave the data; video items of several codes by their bare name,
// the rectangles scaled to the screen at the end, the lines that stop the reading (a scale of 0
// among them) and the ones ignored; both files read once from the file system.
#include "hud/background_files.h"

#include <gtest/gtest.h>

#include <string>

#include "support/texture_files.h"

namespace background_files_test {

// Checks the two text files behind the interface backgrounds: a table that links one picture path
// to another, and the main-menu layout with its video items. Files are put into a test file system
// and read through the loading functions, while most layout cases go straight to the parser as
// text. Both results are held globally after the first read, so the fixture forgets them before
// and after each test.
fixture::Bytes Text(const std::string& text) { return {text.begin(), text.end()}; }

class BackgroundFilesTest : public testing::Test {
 protected:
  BackgroundFilesTest() { ForgetBackgroundFiles(); }
  ~BackgroundFilesTest() override { ForgetBackgroundFiles(); }

  // The name starts with a marker and is returned even when the lookup fails, so the tests also
  // see that a failed lookup leaves the caller's string alone.
  static std::string Linked(const char* path) {
    CNarrowString name("unchanged");
    return LoadBackground(path, name) ? name.Text() : std::string("none: ") + name.Text();
  }

  fixture::TextureFiles files;
};

TEST_F(BackgroundFilesTest, LinksMatchInAnyCaseAndTheLaterLinkWins) {
  files.Put("Interface\\BkgLinks.dat",
            Text("// shared pictures\n"
                 "  Interface\\Bkg0101.tex    Interface\\Bkg0001.tex  \r\n"
                 "Interface\\Bkg0114.tex Interface\\Old.tex\n"
                 "INTERFACE\\BKG0114.TEX Interface\\Slide.tex\n"
                 " lonely\n"
                 "Trailing \n"
                 "Interface\\Bkg0005.tex ..\\Secret.tex\n"
                 "Interface\\Bkg0006.tex C:\\Picture.tex\n"
                 "Interface\\Bkg0007.tex \\Picture.tex\n"));
  EXPECT_EQ(Linked("interface\\bkg0101.TEX"), "Interface\\Bkg0001.tex");
  EXPECT_EQ(Linked("Interface\\Bkg0114.tex"), "Interface\\Slide.tex");
  EXPECT_EQ(Linked("Interface\\Bkg0002.tex"), "none: unchanged");
  // A line with a single word makes no link, with or without a space after it.
  EXPECT_EQ(Linked("lonely"), "none: unchanged");
  EXPECT_EQ(Linked("Trailing"), "none: unchanged");
  for (const char* outside : {"Interface\\Bkg0005.tex", "Interface\\Bkg0006.tex", "Interface\\Bkg0007.tex"})
    EXPECT_EQ(Linked(outside), "none: unchanged") << outside << ": a link that leaves the data is dropped";
  CNarrowString name;
  // The number is written into the file name as four hexadecimal digits, so 0x0101 looks up
  // Bkg0101 and then follows its link.
  EXPECT_EQ(LoadBackgroundByNumber(0x0101, name), 1);
  EXPECT_STREQ(name.Text(), "Interface\\Bkg0001.tex");
  EXPECT_STREQ(BackgroundPath(0x120).Text(), "Interface\\Bkg0120.tex");
}

TEST_F(BackgroundFilesTest, TheLinkFileIsReadOnceAndMayBeMissing) {
  // This lookup finds no file, and that already counts as the one read: the file added next stays
  // unseen until the tables are forgotten.
  EXPECT_EQ(Linked("Interface\\Bkg0101.tex"), "none: unchanged");
  files.Put("Interface\\BkgLinks.dat", Text("Interface\\Bkg0101.tex Interface\\Bkg0001.tex\n"));
  EXPECT_EQ(Linked("Interface\\Bkg0101.tex"), "none: unchanged") << "read at the first lookup only";
  ForgetBackgroundFiles();
  EXPECT_EQ(Linked("Interface\\Bkg0101.tex"), "Interface\\Bkg0001.tex");
}

TEST_F(BackgroundFilesTest, VideoItemsAreNamedBareAndScaledAtTheEnd) {
  CMainMenuVideoItems items;
  ASSERT_EQ(ParseMainMenuLayout("// placed on a 320 x 240 grid\n"
                                "scaleX = 320\n"
                                "videoitem 0x114, 0X115 Video\\Loops\\Flag.kvq 100, 20 , 300 ,121\n"
                                "scaleX=999\n"
                                "something else\n"
                                "\n"
                                "VideoItem 0x1 ..\\..\\Away.kvq 1, 2, 3, 4\n"
                                "scaleY = 240\n",
                                800, 600, items),
            1);
  // One line with two codes makes two items that share a name and rectangle, and the second line
  // adds the third.
  ASSERT_EQ(items.GetSize(), 3);
  const struct {
    u32 key;
    const char* name;
    // Both scales are 2.5, from 800 / 320 and 600 / 240. The scaleY line comes after the items and
    // still applies to them, because the conversion waits until all lines are read.
    i32 left, top, right, bottom;
  } expected[] = {{0x114, "Flag", 250, 50, 750, 302}, {0x115, "Flag", 250, 50, 750, 302}, {0x1, "Away", 2, 5, 7, 10}};
  for (i32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].key, expected[i].key);
    EXPECT_STREQ(items[i].name.Text(), expected[i].name);
    EXPECT_EQ(items[i].left, expected[i].left) << "scaleX=999 is one word and ignored";
    EXPECT_EQ(items[i].top, expected[i].top);
    EXPECT_EQ(items[i].right, expected[i].right);
    EXPECT_EQ(items[i].bottom, expected[i].bottom) << "121 * 2.5 = 302.5 rounds down, 3 * 2.5 = 7.5 too";
  }
}

TEST_F(BackgroundFilesTest, MalformedLinesStopTheReadingWithItemsUnconverted) {
  // In the first three cases the scale line is at fault: zero, negative or without a value. In the
  // last one the second item has only half of its rectangle.
  const struct {
    const char* text;
  } cases[] = {
      {"videoitem 0x1 A 10, 20, 30, 40\nscaleX = 0\n"},
      {"videoitem 0x1 A 10, 20, 30, 40\nscaleY = -5\n"},
      {"videoitem 0x1 A 10, 20, 30, 40\nscaleX =\n"},
      {"videoitem 0x1 A 10, 20, 30, 40\nvideoitem 0x2 B 1, 2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CMainMenuVideoItems items;
    EXPECT_EQ(ParseMainMenuLayout(c.text, 1280, 960, items), 0);
    // The item read before the bad line stays in the list, and an item with an incomplete
    // rectangle is not added.
    ASSERT_EQ(items.GetSize(), 1);
    EXPECT_EQ(items[0].left, 10) << "not converted";
    EXPECT_EQ(items[0].bottom, 40);
  }
}

TEST_F(BackgroundFilesTest, TheLayoutIsReadOnceFromTheInterfaceFolder) {
  EXPECT_EQ(LoadMainMenuLayout(640, 480), 0) << "no file";
  files.Put("Interface\\MainMenuDef.dat", Text("videoitem 0x1 Video\\Loop.kvq 320, 240, 640, 480\n"));
  // A missing layout is not remembered, unlike a missing link file, so the load succeeds once the
  // file is there.
  ASSERT_EQ(LoadMainMenuLayout(1280, 960), 1);
  ASSERT_EQ(MainMenuVideoItems().GetSize(), 1);
  // With no scale lines the layout counts as 640 wide: 320 * 1280 / 640 = 640.
  EXPECT_EQ(MainMenuVideoItems()[0].left, 640);
  files.Put("Interface\\MainMenuDef.dat", Text("videoitem 0x1 Other 1, 1, 1, 1\n"));
  // The result is 1 although nothing is read, since the layout from the earlier load is still
  // held.
  EXPECT_EQ(LoadMainMenuLayout(640, 480), 1);
  EXPECT_STREQ(MainMenuVideoItems()[0].name.Text(), "Loop") << "kept from the first read";
}

}  // namespace background_files_test
