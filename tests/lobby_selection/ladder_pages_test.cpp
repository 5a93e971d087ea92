// The ladder page: the title by kind, the colour of each row (the own line first of all), the
// games as the sum of the three counts, and the page filled from the program's template.
#include "lobby_selection/ladder_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/translation.h"
#include "lobby/lobby_window.h"
#include "lobby_screen_fixture.h"
#include "support/golden_image.h"
#include "support/source_tree.h"
#include "ui/skin_set.h"

namespace ladder_pages_test {

void SetRow(LadderRow& row, const char16_t* name, u32 victories, u32 defeats, u32 disconnects, u32 points) {
  std::char_traits<char16_t>::copy(row.name, name, std::char_traits<char16_t>::length(name) + 1);
  row.victories = victories, row.defeats = defeats, row.disconnects = disconnects, row.points = points;
  std::char_traits<char16_t>::copy(row.lastPlayed, u"today", 6);
}

std::string Narrow(const CWideString& text) { return text.ToNarrow().Text(); }

class LadderPagesTest : public lobby_screen_fixture::LobbyScreenTest {
 protected:
  // The rows text split at its line feeds, the tab-stop line first.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::string line;
    for (char c : std::string(Narrow(LadderRowsText(client)))) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
  }

  CLobbyWindow client;
};

TEST_F(LadderPagesTest, RowsWearTheLeaderFirstFiveRestAndOwnColours) {
  const char16_t* names[] = {u"ann", u"bob", u"cid", u"dan", u"eve", u"fay", u"gus", u"hal", u"ivy", u"jon"};
  for (i32 i = 0; i < 10; ++i) SetRow(client.ladderRows[i], names[i], 3, 2, 1, u32(100 - i));
  client.userName = u"ann";
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], Narrow(Translate("translatePVLadderTabulators")));
  const std::string own = Narrow(Translate("translatePVMyLadderColor"));
  const std::string leader = Narrow(Translate("translatePVLiderColor"));
  const std::string firstFive = Narrow(Translate("translatePVFirstFiveColor"));
  const std::string rest = Narrow(Translate("translatePVTheRestColor"));
  // The own line is the leader's here, and still wears the own colour.
  EXPECT_EQ(lines[1], own + "1. <t+>ann<t+>100<t+>6<t+>3<t+>2<t+>1<t+>today");
  for (i32 i = 2; i <= 10; ++i) {
    const std::string& colour = i <= 5 ? firstFive : rest;
    EXPECT_EQ(lines[size_t(i)].substr(0, colour.size()), colour) << i;
  }
  client.userName = u"Ann";
  EXPECT_EQ(Lines()[1].substr(0, leader.size()), leader);
  client.userName = u"gus";
  EXPECT_EQ(Lines()[7].substr(0, own.size()), own);
}

TEST_F(LadderPagesTest, AnEmptyNameEndsTheTableAndTheKindNamesTheTitle) {
  SetRow(client.ladderRows[0], u"ann", 1, 0, 0, 5);
  SetRow(client.ladderRows[2], u"cid", 1, 0, 0, 5);
  EXPECT_EQ(Lines().size(), 2u);
  struct Case {
    u32 kind;
    const char* key;
  };
  for (const Case& c : {Case{0, "translateQLStatisticTitleAll"}, Case{1, "translateQLStatisticTitleMonth"},
                        Case{2, "translateQLStatisticTitleWeek"}, Case{7, "translateQLStatisticTitleAll"}}) {
    client.ladderKind = c.kind;
    EXPECT_EQ(Narrow(LadderTitleText(client)), Narrow(Translate(c.key))) << c.kind;
  }
  EXPECT_EQ(Narrow(LadderTitleText(client)), "The whole ladder");
}

TEST_F(LadderPagesTest, ThePageFromItsTemplateShowsTheLadder) {
  CLobbyWindow* window = new CLobbyWindow();
  SetActiveLobbyWindow(window);
  window->Release();
  SetRow(window->ladderRows[0], u"ann", 4, 1, 0, 12);
  window->ladderKind = 2;
  Open("#15538", &LadderDialogProc);
  EXPECT_EQ(TextOf(kLadderTitle), "This week's ladder");
  EXPECT_EQ(TextOf(kLadderHeader), Narrow(LadderHeaderText()));
  EXPECT_NE(TextOf(kLadderRowsText).find("ann<t+>12<t+>5<t+>4<t+>1<t+>0<t+>today"), std::string::npos);
  EXPECT_EQ(TextOf(kLadderClose), "Close");
  page->SendMessage(kDialogCommand, u32(kLadderClose), 0);
  EXPECT_FALSE(page->IsOpen());
}

// Seen as the lobby shows it, with skin 71: columns at the tab stops, the leader, the first
// five, the rest and the own line in their colours, no markup shown as text.
TEST_F(LadderPagesTest, ThePageDrawsItsColumnsAndColours) {
  CLobbyWindow* window = new CLobbyWindow();
  SetActiveLobbyWindow(window);
  window->Release();
  window->userName = u"Ilse";
  const char16_t* names[] = {u"Rowan", u"Maren", u"Tobin", u"Ilse", u"Corwin", u"Petra", u"Jory"};
  for (u32 i = 0; i < 7; ++i) SetRow(window->ladderRows[i], names[i], 14 - 2 * i, 4 + i, i % 2, 220 - 30 * i);
  std::char_traits<char16_t>::copy(window->ladderRows[0].lastPlayed, u"12/09/25 12:00", 15);
  window->ladderKind = 0;
  page.Attach(new CDialog);
  ASSERT_NE(page->LoadFromResource("#15538", GetSkin(71)), 0u);
  ASSERT_EQ(page->Run(&LadderDialogProc, 0, 0, 0), 1);
  for (i32 id : {kLadderHeader, kLadderRowsText}) EXPECT_NE(Item(id)->controlState & kControlMarkup, 0u) << id;
  view.DrawFrame(false);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(
      testing_support::SourceTreePath("tests/lobby_selection/goldens/ladder_page.png"), view.Capture()));
}

}  // namespace ladder_pages_test
