// The game setup screen on the program's template: what it shows when it opens, the rows as
// the combos change them, Start handing the setup to the game, the last setup offered again,
// and the way back when nothing can be offered.
#include "frontend_screens/game_setup_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "front_end_fixture.h"
#include "hud/screen_switcher.h"
#include "setup_fixture.h"
#include "frontend_screens/setup_registry.h"
#include "setup_game_type.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/list_box.h"
#include "ui/message_box.h"

namespace game_setup_screen_test {

using setup_test::TMission;
using setup_test::TMissions;

class GameSetupScreenTest : public front_end_test::FrontEndTest {
 protected:
  void SetUp() override {
    script_testing::EnsureScriptRuntime();
    for (u32 race : {1u, 2u, 3u}) screens_test::AddRace(race, std::string(1, char('A' + race - 1)).c_str(), nullptr);
    gameSetupScreen.SetLevelReader(TMissions::Read);
    PutScript("Scripts\\AIPlayers\\Bot.ubx", setup_test::kEmptyScript, 0, 11);
    PutScript("Scripts\\AIPlayers\\Other.ubx", setup_test::kEmptyScript, 0, 12);
    PutMission("Duel", 1, {{0, 1}, "Duel", {1, 2}});
    PutMission("Four", 2, {{0, 1, 2, 3}, "Four", {1, 2, 3, 1}});
  }
  void TearDown() override { gameSetupScreen.SetLevelReader(ReadLevelInfo); }

  void PutScript(const std::string& name, const char* text, u32 tag, u8 seed) {
    fixture::HeaderParts header;
    header.tag = tag;
    header.guid = setup_test::IdOf(seed);
    const std::vector<u8> bytes = script_testing::Assemble(text);
    fixture::WriteHostFile(folders.data.HostOf(name), fixture::LooseFile(header, bytes), fixture::FileTimeFromUnix(1600000000));
    FileSystem().AddFile(folders.data.Game().c_str(), name.c_str());
  }
  void PutMission(const std::string& name, u8 seed, TMission mission) {
    const std::string file = "Levels\\" + name + ".mis";
    fixture::HeaderParts header;
    header.guid = setup_test::IdOf(seed);
    fixture::WriteHostFile(folders.data.HostOf(file), fixture::LooseFile(header, {0}), fixture::FileTimeFromUnix(1600000000));
    FileSystem().AddFile(folders.data.Game().c_str(), file.c_str());
    TMissions::Table()[seed] = std::move(mission);
  }
  void PutGameType() { PutScript("Scripts\\GameTypes\\Single\\Battle.ubx", setup_test::kOptionScript, 15, 20); }

  static void Open() {
    frontEndState.store(3);
    ShowFrontEndScreen(3);
  }
  static CComboBox* Combo(i32 id) { return dynamic_cast<CComboBox*>(Screen()->GetItem(id)); }
  static CListBox* Maps() { return dynamic_cast<CListBox*>(Screen()->GetItem(kSetupMapList)); }
  static bool Shown(i32 id) {
    CControl* control = dynamic_cast<CControl*>(Screen()->GetItem(id));
    return control != nullptr && !(control->controlState & kControlHidden);
  }
  static bool Active(i32 id) { return !(Combo(id)->GetList()->controlState & kControlDisabled); }
  static i32 Selected(i32 id) { return Combo(id)->GetList()->GetCurSel(); }
  static i32 Rows(i32 id) { return Combo(id)->GetList()->GetCount(); }
  static i32 Participant(i32 row) { return Selected(kSetupFirstParticipantCombo + row); }
  // The user picks entry in a combo, as its list reports it.
  static void Pick(i32 id, i32 entry) {
    Combo(id)->SetCurSel(entry);
    MainMenuDialogProc(Screen(), kComboChanged, u32(id), u32(entry));
  }
  static void PickMap(i32 row) {
    Maps()->SetCurSel(row);
    MainMenuDialogProc(Screen(), kListMessageChosen, kSetupMapList, u32(row));
  }
  static void Press(i32 id) { MainMenuDialogProc(Screen(), kDialogCommand, u32(id), 0); }

  TMissions missions;
};

constexpr i32 kUser = 3;  // after nobody and the two computer players

TEST_F(GameSetupScreenTest, OpeningShowsTheGameTypeItsOptionsTheMapsAndTheFirstMapsRows) {
  PutGameType();
  Open();
  ASSERT_NE(Screen(), nullptr);
  ASSERT_EQ(ScreenCode(), 3u);
  EXPECT_EQ(Rows(kSetupGameTypeCombo), 1);
  EXPECT_EQ(Selected(kSetupGameTypeCombo), 0);
  // Options 4 and 6 in the first two pairs, with the choices function 2 made.
  EXPECT_TRUE(Shown(kSetupFirstOptionCombo) && Shown(kSetupFirstOptionCombo + 1));
  EXPECT_FALSE(Shown(kSetupFirstOptionCombo + 2) || Shown(kSetupFirstOptionCombo + 3));
  EXPECT_FALSE(Shown(kSetupFirstOptionTitle + 2));
  EXPECT_EQ(Rows(kSetupFirstOptionCombo), 2);
  EXPECT_EQ(Selected(kSetupFirstOptionCombo), 1);
  EXPECT_EQ(Rows(kSetupFirstOptionCombo + 1), 3);
  EXPECT_EQ(Selected(kSetupFirstOptionCombo + 1), 2);
  EXPECT_TRUE(*dynamic_cast<CControl*>(Screen()->GetItem(kSetupFirstOptionTitle))->GetText() == CWideString(u"translateTitleA"));

  ASSERT_EQ(Maps()->GetCount(), 2);
  EXPECT_EQ(Maps()->GetCurSel(), 0);
  EXPECT_EQ(Rows(kSetupFirstParticipantCombo), 4);
  EXPECT_EQ(Participant(0), kUser);
  EXPECT_EQ(Participant(1), 1);
  for (i32 row = 2; row < kSetupRows; ++row) EXPECT_FALSE(Shown(kSetupFirstParticipantCombo + row)) << row;
  // The game type deals the races (event 9 answers 0): the map's, shown inactive.
  EXPECT_EQ(Rows(kSetupFirstRaceCombo), 7);
  EXPECT_TRUE(Shown(kSetupFirstRaceCombo) && Shown(kSetupFirstRaceCombo + 1));
  EXPECT_FALSE(Active(kSetupFirstRaceCombo));
  EXPECT_EQ(Selected(kSetupFirstRaceCombo), 1);
  EXPECT_EQ(Selected(kSetupFirstRaceCombo + 1), 2);

  // Random positions ticked: the game type deals, so the races go.
  dynamic_cast<CButton*>(Screen()->GetItem(kSetupRandomBox))->SetCheck(1);
  Press(kSetupRandomBox);
  EXPECT_FALSE(Shown(kSetupFirstRaceCombo) || Shown(kSetupFirstRaceCombo + 1));
  dynamic_cast<CButton*>(Screen()->GetItem(kSetupRandomBox))->SetCheck(0);
  Press(kSetupRandomBox);
  EXPECT_TRUE(Shown(kSetupFirstRaceCombo));
}

// Each drop-down of the page opens by a click on its drop button, as a player's mouse gives it,
// shows its rows over the items below it and takes a click on its last row, which lies over
// them, as that row's choice.
TEST_F(GameSetupScreenTest, EachDropDownOpensByTheMouseOverTheItemsBelowAndTakesTheChoice) {
  PutGameType();
  Open();
  ASSERT_NE(Screen(), nullptr);
  const i32 combos[] = {kSetupGameTypeCombo, kSetupFirstOptionCombo, kSetupFirstOptionCombo + 1,
                        kSetupFirstParticipantCombo};
  for (const i32 id : combos) {
    SCOPED_TRACE(id);
    CComboBox* combo = Combo(id);
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(Shown(id));
    EXPECT_FALSE(combo->IsListOpen());
    ClickMiddleOf(combo->GetButton()->rect);
    ASSERT_TRUE(combo->IsListOpen());
    CComboListBox* list = combo->GetList();
    i32 rowsHeight = 0;
    const i32 rows = list->CountVisibleRows(&rowsHeight);
    ASSERT_GT(rows, 0);
    UIRect client{};
    list->GetClientRect(&client);
    // The last whole row in view, below the rows above it from the client's top.
    const i32 rowHeight = rowsHeight / rows;
    const i32 last = client.top + rowsHeight <= client.bottom ? rows - 1 : rows - 2;
    ASSERT_GE(last, 0);
    const UIRect row{client.left, client.top + last * rowHeight, client.right, client.top + (last + 1) * rowHeight};
    EXPECT_EQ(Screen()->ChildFromPoint((row.left + row.right) / 2, (row.top + row.bottom) / 2), list)
        << "the open list lies over the items below it";
    if (Selected(id) == last) {
      ClickMiddleOf(combo->GetButton()->rect);  // the only row is the chosen one: the button closes
    } else {
      ClickMiddleOf(row);
      EXPECT_EQ(Selected(id), last);
    }
    EXPECT_FALSE(combo->IsListOpen());
  }
}

TEST_F(GameSetupScreenTest, TheCombosFollowTheRowRulesAndAnotherMapResetsThem) {
  PutGameType();
  Open();
  PickMap(1);
  EXPECT_EQ(Participant(0), kUser);
  EXPECT_EQ(Participant(1), 1);
  EXPECT_EQ(Participant(2), 0);
  EXPECT_TRUE(Shown(kSetupFirstParticipantCombo + 3));
  EXPECT_FALSE(Shown(kSetupFirstRaceCombo + 3)) << "nobody shows no race";
  Pick(kSetupFirstParticipantCombo + 3, kUser);
  EXPECT_EQ(Participant(3), kUser);
  EXPECT_EQ(Participant(0), 0) << "row 0 takes row 3's nobody";
  Pick(kSetupFirstParticipantCombo + 1, 0);
  EXPECT_EQ(Participant(1), 1) << "the last computer player stays";
  Pick(kSetupFirstParticipantCombo + 3, 2);
  EXPECT_EQ(Participant(3), kUser) << "the user is not replaced";
  // The game type's change keeps the rows; the map's resets them.
  Pick(kSetupGameTypeCombo, 0);
  EXPECT_EQ(Participant(3), kUser);
  PickMap(0);
  EXPECT_EQ(Participant(0), kUser);
  EXPECT_FALSE(Shown(kSetupFirstParticipantCombo + 3));
}

TEST_F(GameSetupScreenTest, StartHandsTheSetupToTheGameAndTheNextVisitOffersTheSameChoices) {
  PutGameType();
  Open();
  PickMap(1);
  Pick(kSetupFirstParticipantCombo + 2, 2);
  Pick(kSetupFirstOptionCombo + 1, 0);
  dynamic_cast<CButton*>(Screen()->GetItem(kSetupRandomBox))->SetCheck(1);
  Press(kSetupRandomBox);
  Press(kSetupStart);
  ASSERT_EQ(game.setupStarts.size(), 1u);
  const front_end_test::TGame::TSetupStart& start = game.setupStarts[0];
  EXPECT_EQ(start.levelId, setup_test::IdOf(2)[0]);
  EXPECT_TRUE(start.hadGameType);
  EXPECT_EQ(start.flags & kSetupRandomPositions, kSetupRandomPositions);
  i32 users = 0, computers = 0, scripts = 0;
  for (i32 i = 0; i < kGameSetupSlots; ++i) {
    const u32 kind = start.slotWords[i] & kSlotKindMask;
    users += kind == 0 && (start.slotWords[i] & kSlotLocalFlag) ? 1 : 0;
    computers += kind == kSlotKindComputer ? 1 : 0;
    scripts += start.hadScript[i] ? 1 : 0;
  }
  EXPECT_EQ(users, 1);
  EXPECT_EQ(computers, 2);
  EXPECT_EQ(scripts, 2);
  EXPECT_EQ(gameSetupScreen.GameTypeInstance(), nullptr) << "the game has it";

  Open();
  EXPECT_EQ(Maps()->GetCurSel(), 1);
  EXPECT_EQ(Selected(kSetupFirstOptionCombo + 1), 0);
  EXPECT_NE(dynamic_cast<CButton*>(Screen()->GetItem(kSetupRandomBox))->GetCheck(), 0);
  // The rows as they were stored, after the swaps random positions made at Start.
  std::multiset<i32> shown;
  for (i32 row = 0; row < 4; ++row) shown.insert(Participant(row));
  EXPECT_EQ(shown, (std::multiset<i32>{kUser, 1, 2, 0}));
  // The races the game type deals were not stored.
  CSkirmishRecord stored;
  ASSERT_TRUE(LoadSkirmishRecord(stored));
  for (i32 race : stored.races) EXPECT_EQ(race, -1);
  EXPECT_STREQ(stored.map, "Levels\\Four.mis");
}

TEST_F(GameSetupScreenTest, AStoredMapThatIsGoneStopsTheRestoreThere) {
  PutGameType();
  CSkirmishRecord record;
  std::strcpy(record.gameType, "Scripts\\GameTypes\\Single\\Battle.ubx");
  std::strcpy(record.map, "Levels\\Gone.mis");
  record.options[1] = 0;
  record.participants[0] = 1;
  record.randomPositions = 8;
  ASSERT_TRUE(SaveSkirmishRecord(record));
  Open();
  EXPECT_EQ(Maps()->GetCurSel(), 0);
  EXPECT_EQ(Selected(kSetupFirstOptionCombo + 1), 2) << "the options come after the map";
  EXPECT_EQ(dynamic_cast<CButton*>(Screen()->GetItem(kSetupRandomBox))->GetCheck(), 0);
  EXPECT_EQ(Participant(0), kUser);
}

// A stored game type that is gone stops the restore before the map: the first map stays.
TEST_F(GameSetupScreenTest, AStoredGameTypeThatIsGoneStopsTheRestoreBeforeTheMap) {
  PutGameType();
  CSkirmishRecord record;
  std::strcpy(record.gameType, "Scripts\\GameTypes\\Single\\Gone.ubx");
  std::strcpy(record.map, "Levels\\Four.mis");
  record.randomPositions = 8;
  ASSERT_TRUE(SaveSkirmishRecord(record));
  Open();
  EXPECT_EQ(Maps()->GetCurSel(), 0);
  EXPECT_EQ(dynamic_cast<CButton*>(Screen()->GetItem(kSetupRandomBox))->GetCheck(), 0);
}

// The stored rows come back participants first: nobody in the second row is taken once the
// third has its computer player back, which a single pass in row order would refuse.
TEST_F(GameSetupScreenTest, TheStoredRowsComeBackWithTheParticipantsFirst) {
  PutGameType();
  CSkirmishRecord record;
  std::strcpy(record.gameType, "Scripts\\GameTypes\\Single\\Battle.ubx");
  std::strcpy(record.map, "Levels\\Four.mis");
  const i32 stored[] = {kUser, 0, 2, 0};
  for (i32 row = 0; row < 4; ++row) record.participants[row] = stored[row];
  ASSERT_TRUE(SaveSkirmishRecord(record));
  Open();
  ASSERT_EQ(Maps()->GetCurSel(), 1);
  for (i32 row = 0; row < 4; ++row) EXPECT_EQ(Participant(row), stored[row]) << row;
}

TEST_F(GameSetupScreenTest, AGameTypeThatDoesNotLoadShowsNoOptionsAndStartStaysOnThePage) {
  // A script file's magic and version, and nothing after them.
  fixture::HeaderParts header;
  header.tag = 15;
  header.guid = setup_test::IdOf(21);
  const fixture::Bytes stub = {0x55, 0x42, 0x58, 0x00, 0x00, 0x00, 0x03, 0x00};
  const std::string name = "Scripts\\GameTypes\\Single\\Broken.ubx";
  fixture::WriteHostFile(folders.data.HostOf(name), fixture::LooseFile(header, stub), fixture::FileTimeFromUnix(1600000000));
  FileSystem().AddFile(folders.data.Game().c_str(), name.c_str());
  Open();
  ASSERT_EQ(ScreenCode(), 3u);
  EXPECT_EQ(Rows(kSetupGameTypeCombo), 1);
  EXPECT_EQ(gameSetupScreen.GameTypeInstance(), nullptr);
  for (i32 k = 0; k < 4; ++k) EXPECT_FALSE(Shown(kSetupFirstOptionCombo + k)) << k;
  EXPECT_TRUE(Active(kSetupFirstRaceCombo)) << "without a game type the players choose their races";
  Press(kSetupStart);
  EXPECT_TRUE(game.setupStarts.empty());
  EXPECT_EQ(ScreenCode(), 3u);
  EXPECT_NE(Screen(), nullptr);
}

TEST_F(GameSetupScreenTest, BackStartsNothing) {
  PutGameType();
  Open();
  Press(kSetupBack);
  EXPECT_EQ(ScreenCode(), 1u);
  EXPECT_TRUE(game.setupStarts.empty());
  EXPECT_EQ(gameSetupScreen.GameTypeInstance(), nullptr);
}

// A page whose lists cannot be built goes back to the main menu with a box telling why, the
// reason in the trace too: never back without a word.
TEST_F(GameSetupScreenTest, APageThatCannotOpenGoesBackAndTellsWhy) {
  enum class Lack { kGameTypeFile, kMissionFile, kReadableMission };
  const struct {
    Lack lack;
    const char16_t* box;
  } cases[] = {
      {Lack::kGameTypeFile, u"translateSetupNoGameTypes"},
      {Lack::kMissionFile, u"translateSetupNoMissions"},
      {Lack::kReadableMission, u"translateSetupNoMissionForTwo"},
  };
  PutGameType();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.box, c.box + std::char_traits<char16_t>::length(c.box)).c_str());
    if (c.lack == Lack::kGameTypeFile) FileSystem().RemoveEntry("Scripts\\GameTypes\\Single\\Battle.ubx");
    if (c.lack == Lack::kMissionFile)
      for (const char* file : {"Levels\\Duel.mis", "Levels\\Four.mis"}) FileSystem().RemoveEntry(file);
    // Missions on disk that do not read, as when their ids no longer name their level.
    const std::map<u8, TMission> kept = TMissions::Table();
    if (c.lack == Lack::kReadableMission) TMissions::Table().clear();
    Open();
    MainMenuDialogProc(Screen(), kDialogTimer, 0, 0);
    EXPECT_EQ(ScreenCode(), 1u);
    EXPECT_EQ(BoxText(), c.box);
    EXPECT_TRUE(game.setupStarts.empty());
    AnswerBox(kBoxOk);
    EXPECT_EQ(BoxText(), u"");
    TMissions::Table() = kept;
    if (c.lack == Lack::kGameTypeFile) PutGameType();
    if (c.lack == Lack::kMissionFile) {
      PutMission("Duel", 1, {{0, 1}, "Duel", {1, 2}});
      PutMission("Four", 2, {{0, 1, 2, 3}, "Four", {1, 2, 3, 1}});
    }
  }
}

}  // namespace game_setup_screen_test
