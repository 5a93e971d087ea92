// The user-information page: the own record editable with Update, another's read-only; the
// age's empty text for "not given" both ways; the statistics of the chosen game and period,
// and a record whose arrays fall short of its games showing "no statistic" instead of reading
// past them.
#include "lobby_selection/user_info_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/translation.h"
#include "lobby/lobby_window.h"
#include "lobby_screen_fixture.h"
#include "support/golden_image.h"
#include "support/source_tree.h"
#include "ui/combo_box.h"
#include "ui/edit.h"
#include "ui/skin_set.h"

namespace user_info_page_test {

std::string Narrow(const CWideString& text) { return text.ToNarrow().Text(); }

class UserInfoPageTest : public lobby_screen_fixture::LobbyScreenTest {
 protected:
  void SetUp() override {
    LobbyScreenTest::SetUp();
    window = new CLobbyWindow();
    SetActiveLobbyWindow(window);
    window->Release();
    window->userName = u"ann";
    window->ladderNames.Add(CWideString(u"Skirmish"));
    window->ladderNames.Add(CWideString(u"Duel"));
    CWhoisRecord& record = window->whoisRecord;
    record.name = u"ann";
    record.status = u"On channel Lobby";
    record.email = u"ann@example.org";
    record.location = u"Delft";
    record.age = 30;
    record.gender = 1;
    record.description = u"Plays fast";
  }
  // Two games of five periods; value v of game g, period p is 100 g + 10 p + v.
  void AddTwoGames() {
    CWhoisRecord& record = window->whoisRecord;
    for (i32 g = 0; g < 2; ++g) {
      record.entryIndices.Add(1 - g);
      record.lastPlayed.Add(g == 0 ? CWideString(u"monday") : CWideString(u"friday"));
      for (u32 p = 0; p < 5; ++p) {
        const u32 base = 100 * u32(g) + 10 * p;
        record.victories.Add(base + 1);
        record.defeats.Add(base + 2);
        record.disconnects.Add(base + 3);
        record.positions.Add(p == 4 ? kWhoisNoPlace : base + 4);
        record.ranks.Add(base + 5);
      }
    }
  }
  void OpenPage() { Open("#15533", &UserInfoDialogProc); }
  CEdit* EditItem(i32 id) { return dynamic_cast<CEdit*>(page->GetItem(id)); }
  CComboBox* Combo(i32 id) { return dynamic_cast<CComboBox*>(page->GetItem(id)); }
  bool ReadOnly(i32 id) { return (EditItem(id)->controlState & kEditReadOnly) != 0; }
  bool Enabled(i32 id) { return (Item(id)->controlState & kControlDisabled) == 0; }
  // A drop-down list keeps its disabled state in its edit part.
  bool ListEnabled(i32 id) { return (Combo(id)->GetEdit()->controlState & kControlDisabled) == 0; }
  void Choose(i32 id, i32 row) {
    Combo(id)->SetCurSel(row);
    page->SendMessage(kComboChanged, u32(id), u32(row));
  }
  std::vector<std::string> Statistics() {
    std::vector<std::string> texts;
    for (i32 id : {kUserInfoLastPlayed, kUserInfoVictories, kUserInfoDefeats, kUserInfoDisconnects,
                   kUserInfoPosition, kUserInfoRanks}) {
      texts.push_back(TextOf(id));
    }
    return texts;
  }
  std::vector<std::string> Sent() {
    std::vector<std::string> lines;
    std::string line;
    for (u32 i = 0; i < window->textOut.Length(); ++i) {
      const char c = char(window->textOut.Data()[i]);
      if (c == 0) {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    window->textOut.RemoveFront(window->textOut.Length());
    return lines;
  }

  CLobbyWindow* window = nullptr;
};

TEST_F(UserInfoPageTest, TheOwnRecordIsEditableAndUpdateSendsIt) {
  OpenPage();
  EXPECT_EQ(TextOf(kUserInfoName), "ann");
  EXPECT_EQ(TextOf(kUserInfoStatus), "On channel Lobby");
  EXPECT_EQ(TextOf(kUserInfoAge), "30");
  EXPECT_EQ(TextOf(kUserInfoGender), "Female");
  EXPECT_TRUE(Enabled(kUserInfoUpdate));
  EXPECT_TRUE(Enabled(kUserInfoClose));
  EXPECT_TRUE(ListEnabled(kUserInfoGender));
  for (i32 id : {kUserInfoEmail, kUserInfoLocation, kUserInfoDescription, kUserInfoAge}) EXPECT_FALSE(ReadOnly(id)) << id;
  EXPECT_TRUE(ReadOnly(kUserInfoName));
  EXPECT_EQ(EditItem(kUserInfoAge)->maxLength, kUserInfoAgeLength);
  Type(kUserInfoLocation, u"Leiden");
  Type(kUserInfoAge, u"");
  page->SendMessage(kDialogCommand, u32(kUserInfoUpdate), 0);
  EXPECT_EQ(Sent(), (std::vector<std::string>{
                        "/update \"ann\" \"ann@example.org\" \"4294967295\" \"Leiden\" \"255\" \"01\" \"Plays fast\""}));
  EXPECT_TRUE(page->IsOpen());
}

TEST_F(UserInfoPageTest, AnothersRecordIsReadOnlyWithoutUpdate) {
  window->whoisRecord.name = u"Ann";  // names compare case by case
  window->whoisRecord.age = 255;
  window->whoisRecord.gender = 255;
  OpenPage();
  EXPECT_FALSE(Enabled(kUserInfoUpdate));
  EXPECT_FALSE(ListEnabled(kUserInfoGender));
  EXPECT_TRUE(Enabled(kUserInfoClose));
  for (i32 id : {kUserInfoEmail, kUserInfoLocation, kUserInfoDescription, kUserInfoAge}) EXPECT_TRUE(ReadOnly(id)) << id;
  EXPECT_EQ(TextOf(kUserInfoAge), "");
  EXPECT_EQ(TextOf(kUserInfoGender), "");
}

TEST_F(UserInfoPageTest, TheAgeFieldSaysNotGivenByBeingEmpty) {
  struct Case {
    const char16_t* text;
    u8 sent;
  };
  // 255 would read as "not given", and a low byte would make 300 an age of 44.
  for (const Case& c : {Case{u"", 255}, Case{u"0", 0}, Case{u"07", 7}, Case{u"42", 42}, Case{u"254", 254},
                        Case{u"255", 254}, Case{u"300", 254}, Case{u"999", 254}}) {
    EXPECT_EQ(UserInfoAgeValue(CWideString(c.text)), c.sent) << Narrow(CWideString(c.text));
  }
  EXPECT_EQ(Narrow(UserInfoAgeText(255)), "");
  EXPECT_EQ(Narrow(UserInfoAgeText(0)), "0");
  EXPECT_EQ(Narrow(UserInfoAgeText(254)), "254");
}

TEST_F(UserInfoPageTest, TheChosenGameAndPeriodPickTheStatistics) {
  AddTwoGames();
  OpenPage();
  ASSERT_EQ(Combo(kUserInfoGame)->GetList()->GetCount(), 2);
  EXPECT_EQ(TextOf(kUserInfoGame), "Duel");
  EXPECT_EQ(Combo(kUserInfoPeriod)->GetList()->GetCount(), 5);
  EXPECT_EQ(TextOf(kUserInfoPeriod), "All");
  EXPECT_EQ(Statistics(), (std::vector<std::string>{"monday", "1", "2", "3", "4", "5"}));
  Choose(kUserInfoGame, 1);
  EXPECT_EQ(Statistics(), (std::vector<std::string>{"friday", "101", "102", "103", "104", "105"}));
  // Last played is the game's, whatever the period; a position of none shows empty.
  Choose(kUserInfoPeriod, 4);
  EXPECT_EQ(Statistics(), (std::vector<std::string>{"friday", "141", "142", "143", "", "145"}));
  page->SendMessage(kDialogCommand, u32(kUserInfoClose), 0);
  EXPECT_FALSE(page->IsOpen());
  EXPECT_EQ(window->whoisRecord.victories.GetSize(), 0);
  EXPECT_EQ(window->whoisRecord.entryIndices.GetSize(), 0);
  EXPECT_EQ(window->whoisRecord.name, u"ann");
}

TEST_F(UserInfoPageTest, ValuesBeyondTheRecordsArraysShowNoStatistic) {
  const std::string none = Narrow(Translate("translateQLNoStatistic"));
  ASSERT_NE(none.find("translate"), 0u);
  {
    // No games: all six fields say so and the period list stays empty.
    OpenPage();
    EXPECT_EQ(Statistics(), std::vector<std::string>(6, none));
    EXPECT_EQ(Combo(kUserInfoPeriod)->GetList()->GetCount(), 0);
    page->EndDialog(0);
  }
  // A second game and a game index past the names, with only the first game's values.
  CWhoisRecord& record = window->whoisRecord;
  record.entryIndices.Add(0);
  record.entryIndices.Add(7);
  record.lastPlayed.Add(CWideString(u"monday"));
  for (u32 p = 0; p < 5; ++p) {
    record.victories.Add(p), record.defeats.Add(p), record.disconnects.Add(p), record.positions.Add(p);
  }
  record.ranks.Add(9);
  OpenPage();
  EXPECT_EQ(Statistics(), (std::vector<std::string>{"monday", "0", "0", "0", "0", "9"}));
  Choose(kUserInfoPeriod, 1);
  EXPECT_EQ(Statistics(), (std::vector<std::string>{"monday", "1", "1", "1", "1", none}));
  Choose(kUserInfoGame, 1);
  EXPECT_EQ(TextOf(kUserInfoGame), none);
  EXPECT_EQ(Statistics(), std::vector<std::string>(6, none));
}

// Seen as the lobby shows it, with skin 71: the own record's fields, the gender and game
// lists, and the first game's statistics of all time.
TEST_F(UserInfoPageTest, ThePageDrawsTheRecordAndItsStatistics) {
  AddTwoGames();
  page.Attach(new CDialog);
  ASSERT_NE(page->LoadFromResource("#15533", GetSkin(71)), 0u);
  ASSERT_EQ(page->Run(&UserInfoDialogProc, 0, 0, 0), 1);
  // The never-enabled third button would stand over Update and Close.
  EXPECT_NE(Item(kUserInfoSpareClose)->controlState & kControlHidden, 0u);
  view.DrawFrame(false);
  view.DrawFrame();
  EXPECT_TRUE(testing_support::MatchesGolden(
      testing_support::SourceTreePath("tests/lobby_selection/goldens/user_info_page.png"), view.Capture()));
}

}  // namespace user_info_page_test
