// The end of the demo duel through the in-game menu's End and Yes: the mission's players are
// collected with the five default tabs, the front end shows their statistics first, with each
// player's name whole beside its own badge, and Esc there goes on to the setup page. A saved and
// loaded duel counts its statistics as the unsaved one.
// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include <string>
#include <vector>

#include "app/captured_demo_frames.h"
#include "app/logic_thread.h"
#include "app/mission_results.h"
#include "app/service_directory.h"
#include "app/session_console.h"
#include "core/translation.h"
#include "demo_data/demo_interface.h"
#include "frontend/front_end_state.h"
#include "frontend/player_profiles.h"
#include "frontend_screens/game_setup_screen.h"
#include "frontend_screens/in_game_menu.h"
#include "frontend_screens/statistics_screen.h"
#include "frontend/statistics.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "players/statistics_values.h"
#include "gamedata/circle_spans.h"
#include "gamedata/parameter_database.h"
#include "hud/interface_manager.h"
#include "hud/background_screens.h"
#include "hud/interface_windows.h"
#include "hud/screen_switcher.h"
#include "objects/command_entries.h"
#include "script/script_code.h"
#include "script/script_runtime.h"
#include "support/interface_fonts.h"
#include "session_test_env.h"
#include "ui/message_box.h"
#include "ui/skin_set.h"
#include "ui/tab_control.h"
#include "ui/tex_image.h"
#include "render_world/player_banners.h"
#include "ui/control.h"
#include "ui/skin.h"
#include "ui/ui_font.h"
#include "ui/ui_manager.h"

namespace {

using session_test::Still;

// The player list's names stand whole in their items, from the badge up to a fifth of the
// window: the names shown, and the stand-ins of both races for a player without a name.
void ExpectPlayerNamesFit(CStatisticsWindow& window) {
  const CUIFont* font = nullptr;
  i32 room = 0, names = 0;
  for (i32 index = 0; index < window.children.GetSize(); ++index) {
    auto* text = dynamic_cast<CStatic*>(window.children[index].Get());
    if (!text || text->caption.IsEmpty()) continue;
    ++names;
    font = text->skin ? text->skin->GetPartFont(0) : nullptr;
    ASSERT_NE(font, nullptr);
    UIRect client{};
    text->GetClientRect(&client);
    room = client.Width();
    EXPECT_LE(font->MeasureWidth(text->caption.Text(), text->caption.Length()), room)
        << "cut: " << text->caption.ToNarrow().Text();
  }
  ASSERT_EQ(names, 2) << "a name a row";
  for (i32 race : {1, 2}) {
    CWideString name;
    GetPlayerDisplayName(name, race);
    ASSERT_FALSE(name.IsEmpty()) << race;
    EXPECT_LE(font->MeasureWidth(name.Text(), name.Length()), room) << "cut: " << name.ToNarrow().Text();
  }
}

// The player list's badges: without banner ids or a profile picture of their own, the duel's
// two sides show their races' banners, which are pictures of their own.
void ExpectBadgesOfTheirOwn(CStatisticsWindow& window) {
  std::vector<CTexture*> badges;
  for (i32 index = 0; index < window.children.GetSize(); ++index)
    if (auto* badge = dynamic_cast<CTexImage*>(window.children[index].Get())) badges.push_back(badge->GetTexture());
  ASSERT_EQ(badges.size(), 2u) << "a badge a row";
  EXPECT_NE(badges[0], nullptr);
  EXPECT_NE(badges[0], badges[1]);
  const CNarrowString north = RaceBannerPath(1), south = RaceBannerPath(2);
  EXPECT_FALSE(north.IsEmpty());
  EXPECT_NE(std::string(north.Text()), std::string(south.Text()));
}

class DemoStatisticsTest : public session_test::SessionTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(testing_support::InstallDemoData(data.Host(), error)) << error;
    RegisterServices();
    config.emplace(std::vector<fixture::RegValue>{{session_test::kFileSystemKey, "DataPath", data.Game() + "/>"},
                                                  {session_test::kFileSystemKey, "OutputDir", out.Game()}},
                   std::vector<fixture::RegValue>{});
    session_fixture::BeginSession();
    autosaveBefore = autosaveWriter.Install(nullptr);
    RegisterSaveGameServices();
    RegisterPlayerServices();
    RegisterHudPlayerServices();
    GameSession().gameMode = kGameModeFrontEnd;
    registeredBefore = AreNativesRegistered();
    scriptRuntime->RegisterScriptNatives();
    ASSERT_TRUE(BindScriptNatives());
    BuildCircleSpanTable();
    BuildDefaultCommandTable();
    ASSERT_TRUE(LoadLanguageFiles());
    SetLogicPaused(true);
    // As the program's start-up does: the console start takes the players' races from the
    // loaded race table.
    parameterLoader->LoadParameters();
    ASSERT_EQ(StartGameOnMissionName("DemoDuel"), 1);
    Still([] { return 0; });
    // The interface's skins, which the screen's tab control and pages are made of.
    testing_support::PinInstalledFonts();
    SetUIScreenSize(640, 480);
    ASSERT_EQ(LoadSkinSet(demo_data::kDemoSkinSet), SkinSetResult::Ok);
  }
  void TearDown() override {
    EndGameAnswer = -1;
    // The front end's screens, the setup page with its game types' scripts among them, go
    // before the scripts' registry is checked by the tests after this one.
    DestroyInterfaceWindows(0);
    CUIManager::Shutdown();
    gameSetupScreen.Close();
    FreeSkinSet();
    SetUIScreenSize(0, 0);
    SessionTest::TearDown();
    // A game still running at the end goes to the front end there, whose interface takes up
    // the skins again: they go too.
    DestroyInterfaceWindows(0);
    CUIManager::Shutdown();
    FreeSkinSet();
    EndMissionResults(1);
    ClearTranslationTable();
    if (!registeredBefore) scriptRuntime->ReleaseScriptTypes();
    BindScriptNatives();
  }

  bool registeredBefore = false;
};

TEST_F(DemoStatisticsTest, EndAndYesShowTheDuelsStatisticsAndEscTheSetupPage) {
  const i32 mode = GameSession().gameMode.load();
  ASSERT_LT(mode, kGameModeFrontEnd);
  // The bar's menu strip hands End to the front end's screens, which ask; Yes is answered.
  EXPECT_EQ(Still([] { return frontEndScreens->InGameMenuProc(nullptr, kMenuCommandMessage, kMenuEndCommand, 0); }), 1);
  EndGameAnswer = kBoxYes;
  Still([] { return frontEndScreens->InGameMenuProc(nullptr, kDialogTimer, 0, 0); });
  EXPECT_EQ(GameSession().gameMode.load(), kGameModeFrontEnd);

  // The front end came back showing the statistics before the remembered page.
  EXPECT_EQ(IsStatisticsScreenOpen(), 1);
  EXPECT_EQ(frontEndState.load() & 0xFFu, u32(kScreenStatistics));
  EXPECT_FALSE(frontEndScreens->HasStatisticsToShow()) << "the screen took the mission's end";
  auto* window = dynamic_cast<CStatisticsWindow*>(BackgroundScreenWindow.Get());
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->Tabs(), nullptr);
  ASSERT_EQ(window->tables.GetTabCount(), 5);
  ASSERT_EQ(window->Tabs()->GetTabCount(), 5);
  EXPECT_EQ(std::u16string(window->tables.tabs[0].name.Text()), u"Summary");
  EXPECT_EQ(window->tables.tabs[3].columns.GetSize(), 3) << "a column for each of the two players and the total";
  ASSERT_EQ(window->records.GetSize(), 2) << "North and South";
  EXPECT_FALSE(MissionEndStatistics().table.HasTabs());
  ExpectPlayerNamesFit(*window);
  ExpectBadgesOfTheirOwn(*window);
  // Esc released, through the windows as the keyboard's keys come.
  CUIManager::OnKeyUp(0x1B, 0);
  EXPECT_EQ(frontEndState.load() & 0xFFFFu, u32(kScreenGameSetup)) << "sub-page 0: the setup page";
  EXPECT_EQ(IsStatisticsScreenOpen(), 0);
}

// Every value a row of the statistics can show, each by its number and sub-index, with the
// identity the screen draws the row by.
std::vector<u32> StatisticValues(const CPlayerRecord& record) {
  std::vector<u32> values;
  for (i32 number = 0; number <= kStatisticHumansKilledSum; ++number) {
    const i32 subs = number == kStatisticExperienceLosses ? kStatisticExperienceLevels
                     : number >= kStatisticBuildingsDestroyed && number <= kStatisticHumansKilled ? kStatisticPlayers
                                                                                                  : 1;
    for (i32 sub = 0; sub < subs; ++sub) values.push_back(GetStatisticValue(record, number, sub));
  }
  for (u32 value : {record.ownerKind, record.speechFlag, record.playerBit, record.playerNumber, record.race,
                    record.colourIndex, record.money})
    values.push_back(value);
  return values;
}

// The duel's players' records with statistics: as they stand, or completed as a mission's end
// completes them.
std::vector<std::vector<u32>> DuelStatistics(bool complete) {
  return Still([complete] {
    std::vector<std::vector<u32>> rows;
    for (CGlobalPlayer* player : globalPlayers) {
      CPlayer* part = player ? player->GetWorldPlayer(0) : nullptr;
      if (part && part->statisticsEnabled)
        rows.push_back(StatisticValues(complete ? part->FillStatistics() : part->statistics));
    }
    return rows;
  });
}

void RunTicks(i32 count) {
  Still([count] {
    session_test::Tick(count);
    return 0;
  });
}

// A loaded game goes on as the unsaved one: the counters its players raised before the save
// come back with it, and the ticks after count on from there alike, to every value the screen
// can show.
TEST_F(DemoStatisticsTest, ASavedAndLoadedDuelCountsAsTheUnsavedOne) {
  constexpr i32 kBeforeSave = 300, kAfterSave = 1600;  // past the first tank lost, near tick 1,700
  RunTicks(kBeforeSave);
  const std::vector<std::vector<u32>> atSave = DuelStatistics(false);
  ASSERT_EQ(Save("Save\\statistics.sav"), 1) << LastSaveFailure().Text();
  RunTicks(kAfterSave);
  const std::vector<std::vector<u32>> movedOn = DuelStatistics(false);
  EXPECT_NE(movedOn, atSave) << "the duel's fight counts after the save too";
  const std::vector<std::vector<u32>> unsaved = DuelStatistics(true);
  ASSERT_EQ(unsaved.size(), 2u) << "North and South";
  EXPECT_GT(unsaved[0][kStatisticUnitsPlaced], 0u) << "the duel's units are counted";

  ASSERT_EQ(Load("Save\\statistics.sav"), 1) << LastLoadFailure().Text();
  EXPECT_EQ(DuelStatistics(false), atSave) << "what the save held";
  RunTicks(kAfterSave);
  const std::vector<std::vector<u32>> loaded = DuelStatistics(true);
  ASSERT_EQ(loaded.size(), unsaved.size());
  for (size_t row = 0; row < unsaved.size(); ++row)
    for (size_t value = 0; value < unsaved[row].size(); ++value)
      EXPECT_EQ(loaded[row][value], unsaved[row][value]) << "row " << row << ", value " << value;
}

// Shown during the game, as a mission's end in a campaign-less game opens it: the game's windows
// give way to the screen, and its close builds them again for the game, which goes on.
TEST_F(DemoStatisticsTest, InTheGameItsCloseBuildsTheGamesInterfaceAgain) {
  ASSERT_LT(GameSession().gameMode.load(), kGameModeFrontEnd);
  Still([] {
    BuildGameInterface(640, 480, GetInterfaceSchemeName(-1), 0);
    return 0;
  });
  ASSERT_NE(InterfaceBarWindow.Get(), nullptr) << "the game's bar before the screen";
  MissionEndStatistics().table.AddDefaultTabs();
  CRefPtr<CDialog> shown;
  Still([&] {
    shown.Attach(frontEndScreens->ShowStatisticsScreen(1));
    return 0;
  });
  auto* window = dynamic_cast<CStatisticsWindow*>(shown.Get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Tabs()->GetTabCount(), 5);
  EXPECT_EQ(InterfaceBarWindow.Get(), nullptr) << "the screen's scheme leaves no game window";
  EXPECT_EQ(IsStatisticsScreenOpen(), 1);
  EXPECT_TRUE(IsGamePaused()) << "the game waits behind the screen";
  Still([&] { return CUIManager::OnKeyUp(0x1B, 0); });
  EXPECT_EQ(IsStatisticsScreenOpen(), 0);
  EXPECT_FALSE(IsGamePaused()) << "and resumes when it closes";
  EXPECT_LT(GameSession().gameMode.load(), kGameModeFrontEnd) << "the game goes on";
  EXPECT_NE(InterfaceBarWindow.Get(), nullptr) << "the game's bar again";
}

}  // namespace
