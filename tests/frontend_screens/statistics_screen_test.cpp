// The statistics screen and its pages on the front end's 640 x 480 screen with a test clock:
// the show delay, sorting and thinning of the copies, the count-up, the tab switch of a right
// click, and the ways out in the front end.
#include "frontend_screens/statistics_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "front_end_fixture.h"
#include "frontend/player_profiles.h"
#include "hud/panel/panel_settings.h"
#include "render/texture_cache.h"
#include "render_world/player_banners.h"
#include "ui/tex_image.h"
#include "frontend_screens/statistics_page.h"
#include "ui/progress_bar.h"
#include "ui/tab_control.h"

namespace statistics_screen_test {

// Drives the statistics window by calling its procedure with timer, mouse and command messages,
// while time stands still until a test moves testClockMs. ShowStatisticsScreen takes the rows and
// tables of the ended mission, the window keeps its own sorted and thinned copies, and its pages
// count the values up as timers arrive. The mission-end statistics, the clock and the front end's
// state are global, so a test fills them before Show() and the fixture clears the statistics and
// the clock afterwards. The last group checks which picture becomes a player's badge.
u64 testClockMs = 1000;
// Ten ticks to the millisecond, so code that takes ticks for milliseconds is wrong by a factor of
// ten and fails the timing tests.
u64 TestNow() { return testClockMs * 10; }
u64 TestTicksPerMs() { return 10; }

// A game whose mission end the test writes, and which counts the takes.
class TEndedGame : public front_end_test::TGame {
 public:
  // The rows are copied out and then cleared, so a second take yields an empty array.
  void TakeMissionEnd(CStatisticsRecordArray& taken, i32* localPlayer, i32* result) override {
    taken.SetSize(i32(records.size()));
    for (size_t i = 0; i < records.size(); ++i) taken[i32(i)] = records[i];
    records.clear();
    // As the session does: forgetting the mission's end empties the tables too.
    MissionEndStatistics().table.Reset();
    *localPlayer = 0;
    *result = 1;
    ++takes;
  }
  std::vector<CPlayerRecord> records;
  i32 takes = 0;
};

// Fields not set here keep the record's defaults; tests add counters or a race where they need
// them.
CPlayerRecord Row(u32 player, u32 score, const char16_t* name) {
  CPlayerRecord record;
  record.playerNumber = player;
  record.score = score;
  record.name = CWideString(name);
  return record;
}

class StatisticsScreenTest : public front_end_test::FrontEndTest {
 protected:
  StatisticsScreenTest() {
    UseStatisticsSkins();
    SetStatisticsClock({&TestNow, &TestTicksPerMs});
    testClockMs = 1000;
    // A and B tie and the highest score stands last, so the sorted order also shows how ties come
    // out.
    ended.records = {Row(0, 5, u"A"), Row(1, 5, u"B"), Row(2, 9, u"C")};
  }
  // The window has to go first: as a member it would otherwise outlive this body and still be
  // there when the clock is replaced and the tables are emptied.
  ~StatisticsScreenTest() override {
    window.Release();
    SetStatisticsClock({});
    MissionEndStatistics().table.Reset();
    MissionEndStatistics().showDelay = 0;
  }
  // The front end's skins and those of the tab control (8 naming its header skin 20), its
  // pages (21), the bars (17) and the close button (200).
  void UseStatisticsSkins() {
    ForgetInterfaceScheme();
    data_writers::SkinSetParts set;
    set.textures = {"Frame"};
    set.fonts.push_back(data_writers::FontRecordParts{"Arial"});
    for (i32 number : {0, 2, 3, 6, 8, 9, 17, 20, 21, 22, 30, 47, 54, 58}) {
      data_writers::SkinParts skin;
      skin.number = u16(number);
      skin.flags = number == 3 ? 2 : 0;
      const std::vector<u32> properties =
          number == 8 ? std::vector<u32>{0u, u32(-1), 0x00020001u, 20u} : std::vector<u32>{0u, u32(-1)};
      for (i16 part : {0, 1, 4, 8, 12})
        skin.parts.push_back(data_writers::FramedPart(part, 0, 0, 0, 4, 24, 24, properties));
      set.skins.push_back(skin);
    }
    // The file must be in place before UseInterfaceScheme below loads the scheme.
    PutFile("Interface\\Skins.dat", data_writers::WriteSkinSetBody(set), data_writers::SkinSetTag(set.version));
    EXPECT_EQ(UseInterfaceScheme("Demo"), 1);
  }
  // The reference stays in the window member and the result is a plain pointer, valid while that
  // member holds the window. It is null if no statistics window came back, so tests assert on it
  // first.
  CStatisticsWindow* Show() {
    window.Attach(ShowStatisticsScreen(0));
    return dynamic_cast<CStatisticsWindow*>(window.Get());
  }
  static bool Visible(CDialog* dialog) { return (dialog->dialogState & kDialogHidden) == 0; }
  // Calls the window procedure directly, so no timer runs except where a test asks for one.
  static void Timer(CDialog* dialog) { StatisticsWindowProc(dialog, kDialogTimer, 0, 0); }
  // Reads the window's copies, as the game's own rows are gone once they have been taken.
  static std::vector<std::u16string> Names(const CStatisticsWindow& shown) {
    std::vector<std::u16string> names;
    for (const CPlayerRecord& record : shown.records) names.emplace_back(record.name.Text());
    return names;
  }

  // The order of these members matters: the slot refers to the game, and destruction runs
  // backwards, so the window goes first, then the slot, then the game.
  TEndedGame ended;
  testing_support::ScopedService<IFrontEndGame> endedSlot{frontEndGame, ended};
  CRefPtr<CDialog> window;
};

TEST_F(StatisticsScreenTest, TheShowDelayWaitsForTheFirstTimerAfterItsTime) {
  MissionEndStatistics().table.AddDefaultTabs();
  MissionEndStatistics().showDelay = 40;  // two seconds at 20 ticks a second
  CStatisticsWindow* shown = Show();
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(Visible(shown));
  // No timer has run yet, so the delay counts from Show(): the clock goes from 1000 to 3000,
  // exactly the 2,000 ms, and the window must still be hidden. At 3001 it appears.
  testClockMs += 2000;
  Timer(shown);
  EXPECT_FALSE(Visible(shown)) << "not before more than 2,000 ms";
  testClockMs += 1;
  Timer(shown);
  EXPECT_TRUE(Visible(shown));
  EXPECT_EQ(MissionEndStatistics().showDelay, 0) << "the mission end is consumed";
}

TEST_F(StatisticsScreenTest, WithoutDelayItShowsAtOnceAndASecondCallHasNothingLeft) {
  MissionEndStatistics().table.AddDefaultTabs();
  CStatisticsWindow* shown = Show();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(Visible(shown));
  EXPECT_EQ(IsStatisticsScreenOpen(), 1);
  ASSERT_NE(shown->Tabs(), nullptr);
  EXPECT_EQ(shown->Tabs()->GetTabCount(), 5);
  // The rows arrive as A 5, B 5, C 9. Exchanging C with A gives C, B, A, where a stable sort would
  // give C, A, B; the test holds the code to the exchange.
  EXPECT_EQ(Names(*shown), (std::vector<std::u16string>{u"C", u"B", u"A"})) << "C swaps with A, B stays";

  // The first call emptied both the rows and the tables, so this one still gets a window, but
  // without tabs or rows.
  CStatisticsWindow* again = Show();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Tabs()->GetTabCount(), 0);
  EXPECT_TRUE(again->records.IsEmpty());
}

TEST_F(StatisticsScreenTest, EmptyColumnsThatMayGoAreLeftOut) {
  CStatistics& tables = MissionEndStatistics().table;
  tables.AddTab(nullptr, 1, 1);  // money: spent (7), buildings, units (0x17), ammunition, given (0x97)
  ended.records[1].counters[13] = 4;  // only B gave money away
  CStatisticsWindow* shown = Show();
  ASSERT_NE(shown, nullptr);
  // The window's own tables are read here, since taking the mission's end resets the global ones.
  const CStatisticsTab& money = shown->tables.tabs[0];
  // Positions count after the thinning: five columns became four, so a column is told by its
  // valueId and not by its place.
  ASSERT_EQ(money.columns.GetSize(), 4);
  EXPECT_EQ(money.columns[0].valueId, 6) << "a flag-7 column stays though every value is 0";
  EXPECT_EQ(money.columns[3].valueId, 10);
}

TEST_F(StatisticsScreenTest, ClosingInTheFrontEndOpensTheScreenOfTheSubPage) {
  // The high byte is the sub-page and is kept; the low byte 09 is replaced by the screen that
  // sub-page goes on to: 03 for 00, 01 for 02 and 04 for FF.
  const struct {
    u32 code;
    u32 next;
  } cases[] = {{0x0009, 0x0003}, {0x0209, 0x0201}, {0xFF09, 0xFF04}};
  for (const auto& c : cases) EXPECT_EQ(StatisticsNextScreen(c.code), i32(c.next)) << c.code;
  // The whole way out; the fixture's setup screen, without a game to set up, goes on to the
  // main menu, so the sub-pages that lead elsewhere show it.
  for (const auto& c : {cases[1], cases[2]}) {
    SCOPED_TRACE(c.code);
    MissionEndStatistics().table.AddDefaultTabs();
    // Set before the window closes, because the next screen is worked out from this code.
    frontEndState.store(c.code);
    CStatisticsWindow* shown = Show();
    ASSERT_NE(shown, nullptr);
    // Esc released, through the windows as the keyboard's keys come: the key in the word's
    // low byte.
    CUIManager::OnKeyUp(0x1B, 0);
    EXPECT_EQ(ScreenCode(), c.next) << std::hex << ScreenCode();
    EXPECT_EQ(IsStatisticsScreenOpen(), 0);
    window.Release();
  }
}

// Closed with every front-end window (another screen shown, the program's end), the screen
// builds no screen of its own among them: only its own close goes on.
TEST_F(StatisticsScreenTest, ClosedFromOutsideItOpensNoScreen) {
  MissionEndStatistics().table.AddDefaultTabs();
  frontEndState.store(0x0009);
  CStatisticsWindow* shown = Show();
  ASSERT_NE(shown, nullptr);
  // Counted with the window and its picture already open, so both going and nothing coming gives
  // exactly two fewer.
  const i32 before = CUIManager::GetWindowCount();
  shown->EndDialog(-1);
  EXPECT_EQ(ScreenCode(), 0x0009u) << std::hex << ScreenCode();
  EXPECT_EQ(IsStatisticsScreenOpen(), 0);
  EXPECT_EQ(CUIManager::GetWindowCount(), before - 2) << "the window and its picture went, nothing came";
}

TEST_F(StatisticsScreenTest, KeptEndScreensLeaveThePictureUntilTheSessionClosesThem) {
  auto windowCount = [] { return CUIManager::GetWindowCount(); };
  const i32 before = windowCount();
  screens_test::CModeSession running;
  running.mode = kGameModeSinglePlayer;
  testing_support::ScopedService<ISessionState> sessionSlot{sessionState, running};
  SetKeepEndScreens(1);
  CStatisticsWindow* shown = Show();
  ASSERT_NE(shown, nullptr);
  // An own reference keeps the picture object alive, so it can still be asked whether it is open
  // after the window that pointed to it has closed.
  const CRefPtr<CBackgroundScreen> picture(shown->background.Get());
  ASSERT_NE(picture.Get(), nullptr);
  EXPECT_EQ(windowCount(), before + 2);
  StatisticsWindowProc(shown, kDialogCommand, kStatisticsCloseId, 0);
  EXPECT_TRUE(picture->IsOpen()) << "only the window went";
  CloseStatisticsScreen(1);
  EXPECT_FALSE(picture->IsOpen());
  // The setting is global and would otherwise carry over into later tests.
  SetKeepEndScreens(0);
}

// A page of one tab: columns with the flags the test gives over rows of the values it gives.
class StatisticsPageTest : public StatisticsScreenTest {
 protected:
  CStatisticsPage* PageOf(CStatisticsWindow* shown, i32 tab) {
    return dynamic_cast<CStatisticsPage*>(shown->Tabs()->GetPage(tab));
  }
};

TEST_F(StatisticsPageTest, NumbersAndBarsCountUpFromTheColumnsMaximum) {
  // Already in descending order, so sorting leaves A, B and C in rows 0, 1 and 2.
  ended.records = {Row(0, 500, u"A"), Row(1, 100, u"B"), Row(2, 0, u"C")};
  ended.records[0].counters[6] = 1000;  // money spent, the reference of the share
  ended.records[1].counters[6] = 400;
  // Counter 1 feeds value 0, the "money" column. Multiplied by 100 percent it would be
  // 3,000,000,000, more than the 2,147,483,647 a signed 32-bit number holds, yet the cell has to
  // show the plain amount.
  ended.records[0].counters[1] = 30'000'000;
  CStatistics& tables = MissionEndStatistics().table;
  const i32 tab = tables.AddTab("translateT", 9, 1);
  tables.AddNamedColumn(tab, "score", 4, 0x07, -1);
  tables.AddNamedColumn(tab, "spent", 6, 0x07, -1);
  // The last argument is the column the share is taken of: column 1, "spent".
  tables.AddNamedColumn(tab, "share", 4, 0x17, 1);
  tables.AddNamedColumn(tab, "dash", 4, 0x24, -1);
  tables.AddNamedColumn(tab, "money", 0, 0x07, -1);
  tables.AddTab("translateSecond", 0, 1);
  CStatisticsWindow* shown = Show();
  ASSERT_NE(shown, nullptr);
  CStatisticsPage* page = PageOf(shown, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->active, 1);
  EXPECT_EQ(std::u16string(page->CellText(0, 1).Text()), u"0") << "counting from 0";
  // CellText takes the column, then the row. All rows count toward the column's maximum and stop
  // at their own value: 10 percent of 500 is 50, so B shows 50 of its 100. At 20 percent the count
  // is 100, B is done and A shows 100 too; at 100 percent A reaches 500.
  page->SetProgress(10);
  EXPECT_EQ(std::u16string(page->CellText(0, 1).Text()), u"50");
  page->SetProgress(20);
  EXPECT_EQ(std::u16string(page->CellText(0, 1).Text()), u"100");
  EXPECT_EQ(std::u16string(page->CellText(0, 0).Text()), u"100");
  page->SetProgress(100);
  EXPECT_EQ(std::u16string(page->CellText(0, 0).Text()), u"500");
  // A column's cells follow one another by row, so firstCell + 1 is B's. Its bar stands at 100 *
  // 100 / 400 = 25.
  const CStatisticsCell& share = page->Cells()[page->Columns()[2].firstCell + 1];
  EXPECT_EQ(share.barPercent, 25) << "B's 100 of its 400 spent";
  ASSERT_NE(share.bar, nullptr);
  EXPECT_EQ(share.bar->GetPos(), 25);
  // In the column with flags 0x24 a zero shows as a dash, while B's 100 in the next check stays a
  // number.
  EXPECT_EQ(std::u16string(page->CellText(3, 2).Text()), u"-");
  EXPECT_EQ(std::u16string(page->CellText(3, 1).Text()), u"100");
  EXPECT_EQ(std::u16string(page->CellText(4, 0).Text()), u"30000000") << "money stays positive";

  // The count-up by the clock: half way at one second, all from two seconds on.
  page->ResetShownValues();
  page->SetProgress(0);
  page->active = 1;
  // Zero means that no start time is taken yet. The first timer below takes the current clock as
  // the start, so 1,000 ms later the count is at 50 percent and A shows 250 of 500; at 2,000 ms
  // the page is finished and goes inactive.
  page->countStart = 0;
  Timer(shown);
  testClockMs += 1000;
  Timer(shown);
  EXPECT_EQ(std::u16string(page->CellText(0, 0).Text()), u"250");
  testClockMs += 1000;
  Timer(shown);
  EXPECT_EQ(page->active, 0);
  EXPECT_EQ(std::u16string(page->CellText(0, 0).Text()), u"500");
}

TEST_F(StatisticsPageTest, ARightClickGoesToTheNextTabAndRestartsItsCountUp) {
  MissionEndStatistics().table.AddDefaultTabs();
  CStatisticsWindow* shown = Show();
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->Tabs()->GetTabCount(), 5);
  CStatisticsPage* first = PageOf(shown, 0);
  // Counts the first page up fully, so that its fall back to zero on leaving can be seen.
  first->SetProgress(100);
  // 0x205 is the release of the right mouse button; 0x208 further down is that of the middle one,
  // and both turn to the next tab.
  StatisticsWindowProc(shown, 0x205, 0, 0);
  EXPECT_EQ(shown->Tabs()->GetCurSel(), 1);
  EXPECT_EQ(first->active, 0);
  EXPECT_EQ(std::u16string(first->CellText(3, 0).Text()), u"0") << "the old page stops at zero";
  EXPECT_EQ(PageOf(shown, 1)->active, 1);
  // Zero again, so the new page starts its count at its own first timer and not at the click.
  EXPECT_EQ(PageOf(shown, 1)->countStart, 0u);
  shown->Tabs()->SetCurSel(4);
  StatisticsWindowProc(shown, 0x208, 0, 0);
  EXPECT_EQ(shown->Tabs()->GetCurSel(), 0) << "after the last, the first";
}

TEST_F(StatisticsPageTest, WithTheTabCycleSwitchOffAReleaseKeepsTheTab) {
  MissionEndStatistics().table.AddDefaultTabs();
  CStatisticsWindow* shown = Show();
  ASSERT_NE(shown, nullptr);
  // The switch is a global, so its value is kept and put back for the tests that follow.
  const i32 kept = TabCycleSwitch;
  TabCycleSwitch = 0;
  for (const u32 release : {0x205u, 0x208u}) {
    StatisticsWindowProc(shown, release, 0, 0);
    EXPECT_EQ(shown->Tabs()->GetCurSel(), 0) << release;
    EXPECT_EQ(PageOf(shown, 0)->active, 1) << release;
  }
  TabCycleSwitch = kept;
}

// A player's badge: the file its banner id names, else the current profile's own picture for
// the player the banner flag marks, else its race's banner.
class PlayerBadgeTest : public StatisticsScreenTest {
 protected:
  // Sets up one source for each step of the search: a profile folder, a file known by the id in
  // its header, and two races of which only the first has a banner. The profile's own picture is
  // left to the cases, as it comes and goes.
  PlayerBadgeTest() {
    PlayerProfile().currentProfileFolder = CNarrowString("Players\\Anna\\");
    PutFile("Textures\\NorthFlag.tex", testing_support::SmallTexFile());
    fixture::HeaderParts emblem;
    emblem.name = "Textures\\Emblem.tex";
    emblem.guid = fixture::MakeGuid(7);
    fixture::WriteHostFile(folders.data.HostOf(emblem.name), fixture::LooseFile(emblem, testing_support::SmallTexFile()),
                           fixture::FileTimeFromUnix(1600000000));
    // The file was written straight to the host folder, so it is added to the file system here;
    // the badge then finds it by its id alone.
    FileSystem().AddFile(folders.data.Game().c_str(), emblem.name.c_str());
    AddBanneredRace(1, "North", "NorthFlag.tex");
    AddBanneredRace(2, "South", nullptr);
    parent.Attach(new CDialog);
    parent->Create(0x10000001, {0, 0, 640, 480}, GetSkin(0));
  }
  ~PlayerBadgeTest() override {
    parent->EndDialog(-1);
    parent.Release();
    // The current profile is global, and its folder would stay set for other tests.
    ResetPlayerProfiles();
  }
  // A race record of 39 values: its name and, when given, its banner.
  static void AddBanneredRace(u32 race, const char* name, const char* banner) {
    // Appends one group with one record to the global table, so calls add races without touching
    // earlier ones.
    CRecordGroupTable& groups = GetMutableRecordGroups();
    const i32 index = groups.GetSize();
    groups.SetSize(index + 1);
    CRecordGroup& group = groups[index];
    group.kind = kGroupKindRaces;
    group.race = race;
    group.records.SetSize(1);
    CRecordEntry& record = group.records[0];
    record.SetName(name);
    // Kind 1 marks a value that holds a text, and the kinds are set before the texts are stored. A
    // race without a banner leaves that value at 0.
    u8 kinds[39] = {};
    kinds[0] = 1;
    kinds[kValueRaceBanner] = banner ? 1 : 0;
    record.SetFields(39, kinds);
    record.SetString(0, name);
    if (banner) record.SetString(kValueRaceBanner, banner);
    // Comes last, when the record is complete, so that the race table is built with the new race
    // in it.
    BuildRaceTable();
  }
  CRefPtr<CDialog> parent;
};

TEST_F(PlayerBadgeTest, TheFirstPictureFoundIsTheBadge) {
  struct Case {
    const char* what;
    bool emblemId;
    u32 bannerFlag;
    bool ownPicture;  // the profile's "BannerUserStat.tex" exists
    u32 race;
    const char* shown;  // null: no badge
  };
  const Case cases[] = {
      {"the banner id's file first", true, 1, true, 1, "Textures\\Emblem.tex"},
      {"the profile's picture for the flagged player", false, 1, true, 1, "Players\\Anna\\BannerUserStat.tex"},
      {"without that picture the race's banner", false, 1, false, 1, "Textures\\NorthFlag.tex"},
      {"another player's badge is never the profile's picture", false, 0, true, 1, "Textures\\NorthFlag.tex"},
      {"a race without a banner shows none", false, 0, false, 2, nullptr},
      {"nor does a number without a race", false, 0, false, 9, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one file system, so the picture is put there or removed each time; otherwise
    // the third case would find the one from the second.
    if (c.ownPicture) PutFile("Players\\Anna\\BannerUserStat.tex", testing_support::SmallTexFile());
    else FileSystem().RemoveEntry("Players\\Anna\\BannerUserStat.tex");
    CPlayerRecord record = Row(1, 0, u"Anna");
    // The flag that marks the profile's player is held in speechFlag.
    record.speechFlag = c.bannerFlag;
    record.race = c.race;
    // Without this the id keeps its default, and the search goes on to the next source.
    if (c.emblemId) record.emblemFileId = CInt4::FromBytes(fixture::MakeGuid(7).data());
    CTexImage* badge = CreatePlayerBadge(record, parent.Get(), {0, 0, 16, 16});
    if (!c.shown) {
      EXPECT_EQ(badge, nullptr);
      continue;
    }
    ASSERT_NE(badge, nullptr);
    ASSERT_NE(badge->GetTexture(), nullptr);
    EXPECT_STRCASEEQ(badge->GetTexture()->GetName().Text(), c.shown);
    const float whole[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (i32 k = 0; k < 4; ++k) EXPECT_EQ(badge->visiblePart[k], whole[k]) << "the whole picture shows";
  }
}

}  // namespace statistics_screen_test
