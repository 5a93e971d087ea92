// The host room's choices on screen, from fixture files of the data folder: the game type's
// option slots (functions 4 and 5 fill slots 0 and 1, slots 2 and 3 stay disabled and empty; a
// game type without lists shows none), the host's pick of an option reaching the script when
// its change comes back, the chosen map's details (terrain set, size class and start points),
// the race lists' rows for 1, 2 and 4 races, a game type forbidding race choice showing the
// start point's race locked (disabled with random positions on), a ping field that keeps its tooltip while its number stays, each pick of
// the host changing its own choice alone while the room publishes the map's title, a change
// naming a file the host lacks choosing no row and leaving no option slot behind, and the
// joining room showing "Downloading..." until the snapshot, then the host's picks as texts.
#include <string>
#include <vector>

#include "frontend_screens/screens_fixture.h"
#include "net_setup/room_game_type.h"
#include "net_setup/room_map.h"
#include "net_setup/settings_change.h"
#include "net_setup_screens/provider_page.h"
#include "net_setup_screens/room_screens.h"
#include "sandbox/machine.h"
#include "script/script_class_fixture.h"
#include "script/script_instance.h"
#include "model_host_room.h"
#include "setup_pages_fixture.h"
#include "ui/button.h"
#include "ui/text_element.h"
#include "support/published_session_data.h"
#include "support/room_choice_files.h"

namespace setup_pages_test {
namespace {

// Options on functions 4 (two choices, the second current) and 5 (three, the third current);
// each keeps the choice it is told, function 4 in word 2, function 5 in word 3.
const char* const kTwoOptionGameType = R"(
  .set instance_size, 16
  .data
one:
  .asciz "Low"
two:
  .asciz "High"
three:
  .asciz "Top"
empty:
  .asciz ""
title_a:
  .asciz "Speed"
title_b:
  .asciz "Money"
  .balign 4
value:
  .long 0
options_4:
  .long 2, 8, 0, 0
  .long value, one, empty
  .long value, two, empty
  .long value, title_a, empty
options_5:
  .long 3, 12, 0, 0
  .long value, one, empty
  .long value, two, empty
  .long value, three, empty
  .long value, title_b, empty
  .text
  nop
function_2:
  movl 4(%esp), %eax
  movl $1, 8(%eax)
  movl $2, 12(%eax)
  ret $4
function_4:
  movl 4(%esp), %eax
  movl 8(%esp), %ecx
  movl %ecx, 8(%eax)
  ret $8
function_5:
  movl 4(%esp), %eax
  movl 8(%esp), %ecx
  movl %ecx, 12(%eax)
  ret $8
)";
// Neither lets the players choose their races (no event 9); this one does.
const char* const kPlainGameType = "  .text\n  nop\nfunction_2:\n  ret $4\n";
const char* const kRaceChoiceGameType = "  .text\n  nop\nfunction_2:\n  ret $4\nevent_9:\n  movl $1, %eax\n  ret $4\n";

constexpr u8 kGameTypeSeed = 1;  // named by the official list of the fixture
constexpr const char* kTerrainSet = "Terrains\\Moor.tst";

// The fixture maps' information with a terrain set; start point p carries race 1 + p % 2.
i32 MapsOnMoor(const u8 missionId[16], CLevelListEntry& entry, u32 request) {
  if (testing_support::RoomFixtureLevelInfo(missionId, entry, request) == 0) return 0;
  entry.terrainSetPath = kTerrainSet;
  for (u32 p = 0; p < 8; ++p) entry.record.players[p].flags |= (1 + p % 2) << kEntryRaceShift;
  return 1;
}

class RoomChoicesViewTest : public SetupPagesTest {
 protected:
  RoomChoicesViewTest() {
    script_testing::EnsureScriptRuntime();
    store.CreatePlayerProfile(CWideString(u"Ann"));
    store.SelectPlayerProfile(CWideString(u"Ann"));
    SetRoomLevelReader(&MapsOnMoor);
    const std::string official = testing_support::kRoomFixtureOfficial + testing_support::OfficialLine(kGameTypeSeed);
    Put("Parameters\\gamescripts.txt", "", 0, 6, fixture::Bytes(official.begin(), official.end()));
    Put(kTerrainSet, "Moor", 0, 30, {3});
    // Maps of widths 96, 161, 97 and 193 (their seeds' fixture information).
    for (u8 seed : {7, 8, 9, 10}) Put("Levels\\Map" + std::to_string(seed) + ".mis", "", 0, seed, {0});
  }
  ~RoomChoicesViewTest() override {
    DropRoomGameType(SetupRoom().choices);
    SetRoomLevelReader(nullptr);
  }

  void Put(const std::string& name, const std::string& headerName, u32 tag, u8 seed, const fixture::Bytes& body) {
    fixture::HeaderParts header;
    header.name = headerName;
    header.tag = tag;
    header.guid = fixture::MakeGuid(seed);
    fixture::WriteHostFile(folders.data.HostOf(name), fixture::LooseFile(header, body),
                           fixture::FileTimeFromUnix(1600000000));
    FileSystem().AddFile(folders.data.Game().c_str(), name.c_str());
  }
  void PutGameType(const char* script) {
    Put("Scripts\\GameTypes\\Skirmish.ubx", "Skirmish", 15, kGameTypeSeed, script_testing::Assemble(script));
  }
  // This process hosts on screen; the host's opening change comes back through the session.
  void HostWithChoices() {
    ShowProviderPage();
    Item<CListBox>(kProviderList)->SetCurSel(0);
    Send(kDialogCommand, kProviderInitialize);
    SetItemText(0x4D2, u"Game:2305");
    Send(kDialogCommand, 0xFF06);
    ASSERT_EQ(ScreenCode(), 0xFF06u);
    ASSERT_TRUE(StepUntil(
        [] {
          Send(kDialogTimer, 0);
          return SetupRoom().choices.selectedMap != CInt4{};
        },
        8000));
  }
  static std::u16string Text(u32 id) {
    CControl* item = Item<CControl>(i32(id));
    return item != nullptr ? std::u16string(item->GetTextChars().Text()) : u"<none>";
  }
  static i32 Rows(u32 id) {
    CComboBox* box = Item<CComboBox>(i32(id));
    return box != nullptr && box->GetList() != nullptr ? box->GetList()->GetCount() : -1;
  }
  static i32 Chosen(u32 id) {
    CComboBox* box = Item<CComboBox>(i32(id));
    return box != nullptr && box->GetList() != nullptr ? box->GetList()->GetCurSel() : -2;
  }
  // A combo box's enable state is its parts'.
  static bool BoxEnabled(u32 id) {
    CComboBox* box = Item<CComboBox>(i32(id));
    return box != nullptr && box->GetList() != nullptr && !(box->GetList()->controlState & kControlDisabled);
  }
  static u32 Word(u32 index) {
    u32 value = 0;
    ScriptMachine().Memory().Read32(SetupRoom().choices.gameTypeInstance->DataAddress() + 4 * index, value);
    return value;
  }
};

TEST_F(RoomChoicesViewTest, FunctionsFourAndFiveFillSlotsZeroAndOneWithTheirCurrentChoices) {
  PutGameType(kTwoOptionGameType);
  HostWithChoices();
  ASSERT_NE(SetupRoom().choices.gameTypeInstance, nullptr);
  EXPECT_EQ(Text(kRoomOptionTitle), u"Speed");
  EXPECT_EQ(Text(kRoomOptionTitle + 1), u"Money");
  EXPECT_TRUE(IsEnabled(kRoomOptionTitle) && BoxEnabled(kRoomOptionChoice));
  EXPECT_TRUE(IsEnabled(kRoomOptionTitle + 1) && BoxEnabled(kRoomOptionChoice + 1));
  EXPECT_EQ(Rows(kRoomOptionChoice), 2);
  EXPECT_EQ(Rows(kRoomOptionChoice + 1), 3);
  EXPECT_EQ(Chosen(kRoomOptionChoice), 1);
  EXPECT_EQ(Chosen(kRoomOptionChoice + 1), 2);
  EXPECT_EQ(Text(kRoomOptionChoice + 1), u"Top");
  for (u32 k : {2u, 3u}) {
    SCOPED_TRACE(k);
    EXPECT_FALSE(IsEnabled(kRoomOptionTitle + k));
    EXPECT_FALSE(BoxEnabled(kRoomOptionChoice + k));
    EXPECT_EQ(Text(kRoomOptionTitle + k), u"");
    EXPECT_EQ(Rows(kRoomOptionChoice + k), 0);
  }
}

TEST_F(RoomChoicesViewTest, AGameTypeWithoutListsShowsNoOptionSlot) {
  PutGameType(kPlainGameType);
  HostWithChoices();
  ASSERT_NE(SetupRoom().choices.gameTypeInstance, nullptr);
  for (u32 k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FALSE(IsEnabled(kRoomOptionTitle + k));
    EXPECT_FALSE(BoxEnabled(kRoomOptionChoice + k));
    EXPECT_EQ(Text(kRoomOptionTitle + k), u"");
    EXPECT_EQ(Text(kRoomOptionChoice + k), u"");
    EXPECT_EQ(Rows(kRoomOptionChoice + k), 0);
  }
}

TEST_F(RoomChoicesViewTest, TheHostsPickOfAnOptionReachesTheScriptWhenItsChangeComesBack) {
  PutGameType(kTwoOptionGameType);
  HostWithChoices();
  ASSERT_NE(SetupRoom().choices.gameTypeInstance, nullptr);
  ASSERT_EQ(Word(3), 2u);
  CComboBox* money = Item<CComboBox>(i32(kRoomOptionChoice + 1));
  ASSERT_NE(money, nullptr);
  money->GetList()->SetCurSel(0);
  Send(kComboChanged, kRoomOptionChoice + 1, 0);
  ASSERT_TRUE(StepUntil(
      [] {
        Send(kDialogTimer, 0);
        return Word(3) == 0;
      },
      8000));
  EXPECT_EQ(Word(2), 1u) << "the other option keeps its value";
  EXPECT_EQ(Chosen(kRoomOptionChoice + 1), 0);
  EXPECT_EQ(Text(kRoomOptionChoice + 1), u"Low");
}

TEST_F(RoomChoicesViewTest, TheChosenMapShowsItsTerrainSetSizeClassAndStartPoints) {
  PutGameType(kPlainGameType);
  HostWithChoices();
  struct Case {
    u8 seed;
    const char* sizeKey;
    const char16_t* points;
  };
  const Case cases[] = {{7, "translateEditorNewSmall", u"2"},
                        {9, "translateEditorNewMedium", u"2"},
                        {8, "translateEditorNewLarge", u"4"},
                        {10, "translateEditorNewExtraLarge", u"3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sizeKey);
    SetupRoom().choices.selectedMap = script_testing::IdOf(c.seed);
    SetupRoomView().ShowChoices();
    EXPECT_EQ(Text(kRoomMapTerrain), u"Moor");
    EXPECT_EQ(Text(kRoomMapSize), std::u16string(Translate(c.sizeKey).Text()));
    EXPECT_EQ(Text(kRoomMapStartPoints), c.points);
  }
  // A map whose information cannot be read is marked missing; the fields keep their texts.
  SetRoomLevelReader([](const u8*, CLevelListEntry&, u32) { return 0; });
  SetupRoomView().ShowChoices();
  EXPECT_EQ(Text(kRoomMapStartPoints), u"3");
  const CRoomChoices& choices = SetupRoom().choices;
  EXPECT_EQ(choices.maps[size_t(FindRoomChoice(choices.maps, choices.selectedMap))].missing, 1);
}

TEST_F(RoomChoicesViewTest, TheRaceListsHoldOneThreeOrNineRowsAndOneRaceIsNoChoice) {
  PutGameType(kRaceChoiceGameType);
  HostWithChoices();
  struct Case {
    u32 races;
    i32 rows;
  };
  for (const Case& c : {Case{1, 1}, Case{2, 3}, Case{4, 9}}) {
    SCOPED_TRACE(c.races);
    screens_test::ClearRaces();
    for (u32 r = 1; r <= c.races; ++r) screens_test::AddRace(r, std::string(1, char('A' + r - 1)).c_str(), nullptr);
    SetupRoom().slots.raceRows = SetupRoomView().FillRaceLists();
    EXPECT_EQ(SetupRoom().slots.raceRows, u32(c.rows));
    for (u32 slot : {0u, 7u}) EXPECT_EQ(Rows(kRoomRaceList + slot), c.rows) << slot;
    // The host's own slot: its race list opens only with a choice to make.
    SetupRoom().slots.Show(0, SetupRoom().View());
    EXPECT_EQ(BoxEnabled(kRoomRaceList), c.rows > 1);
    if (c.rows > 1) {
      EXPECT_FALSE(Item<CComboBox>(kRoomRaceList)->IsLocked());
    }
  }
  screens_test::ClearRaces();
}

TEST_F(RoomChoicesViewTest, AGameTypeForbiddingRaceChoiceShowsTheStartPointsRaceWhichCannotBeChanged) {
  PutGameType(kPlainGameType);
  HostWithChoices();
  for (u32 r : {1u, 2u}) screens_test::AddRace(r, r == 1 ? "A" : "B", nullptr);
  SetupRoom().slots.raceRows = SetupRoomView().FillRaceLists();
  ASSERT_EQ(SetupRoom().slots.raceRows, 3u);
  SetupRoom().slots.Show(0, SetupRoom().View());
  EXPECT_EQ(Chosen(kRoomRaceList), 1) << "start point 0 carries race 1: the row after random";
  // Shown as it is, and locked: the host's own list does not open.
  CComboBox* race = Item<CComboBox>(kRoomRaceList);
  ASSERT_NE(race, nullptr);
  EXPECT_TRUE(BoxEnabled(kRoomRaceList));
  EXPECT_TRUE(race->IsLocked());
  race->GetButton()->Notify(kDialogCommand, 0);
  EXPECT_FALSE(race->IsListOpen());
  // With random positions on as well the start point's race is not the slot's: disabled.
  SetupRoom().choices.randomPositions = 1;
  SetupRoom().slots.Show(0, SetupRoom().View());
  EXPECT_FALSE(BoxEnabled(kRoomRaceList));
  SetupRoom().choices.randomPositions = 0;
  screens_test::ClearRaces();
}

// Each pick sends a change of its own field alone: what the others chose stays as it was when
// the change comes back. The open room publishes the chosen map's title, marked not started.
TEST_F(RoomChoicesViewTest, EachPickOfTheHostChangesItsOwnChoiceAndTheRoomPublishesTheMapsTitle) {
  PutGameType(kTwoOptionGameType);
  HostWithChoices();
  const CRoomChoices& choices = SetupRoom().choices;
  auto published = [] { return testing_support::PublishedSessionData(NetSession()); };
  EXPECT_EQ(published(), testing_support::SessionTitleBytes(0, SelectedMapTitle(choices).Text()));
  const CInt4 gameType = choices.selectedGameType;
  const CInt4 firstMap = choices.selectedMap;
  ASSERT_EQ(Word(2), 1u);
  ASSERT_EQ(Word(3), 2u);
  CButton* random = Item<CButton>(kRoomRandomPositions);
  ASSERT_NE(random, nullptr);
  random->SetCheck(1);
  Send(kDialogCommand, kRoomRandomPositions);
  ASSERT_TRUE(StepUntil(
      [&] {
        Send(kDialogTimer, 0);
        return choices.randomPositions == 1;
      },
      8000));
  EXPECT_EQ(choices.selectedMap, firstMap);
  EXPECT_EQ(choices.selectedGameType, gameType);
  EXPECT_EQ(Word(2), 1u);
  EXPECT_EQ(Word(3), 2u);
  i32 row = 0;
  while (size_t(row) < choices.maps.size() && choices.maps[size_t(row)].guid == firstMap) ++row;
  ASSERT_LT(size_t(row), choices.maps.size());
  const CInt4 nextMap = choices.maps[size_t(row)].guid;
  Send(kListMessageChosen, kRoomMapChoice, u32(row));
  ASSERT_TRUE(StepUntil(
      [&] {
        Send(kDialogTimer, 0);
        return choices.selectedMap == nextMap;
      },
      8000));
  EXPECT_EQ(choices.randomPositions, 1u);
  EXPECT_EQ(choices.selectedGameType, gameType);
  EXPECT_EQ(Word(2), 1u);
  EXPECT_EQ(Word(3), 2u);
  EXPECT_EQ(published(), testing_support::SessionTitleBytes(0, choices.maps[size_t(row)].display.Text()));
}

TEST_F(RoomChoicesViewTest, APingFieldKeepsItsTooltipWhileItsNumberStays) {
  PutGameType(kPlainGameType);
  HostWithChoices();
  CControl* field = Item<CControl>(i32(kRoomPingField));
  ASSERT_NE(field, nullptr);
  const i32 host = SetupRoom().slots.roomSlots[0].player;
  SetupRoomView().ShowSlotPing(host, 0, true);
  EXPECT_EQ(Text(kRoomPingField), u"0") << "the host's own time";
  // Held here, so that a new tooltip cannot take the old one's place in memory.
  const CRefPtr<CTextElement> tip(field->attachedText.Get());
  ASSERT_NE(tip.Get(), nullptr);
  SetupRoomView().ShowSlotPing(host, 0, true);
  EXPECT_EQ(field->attachedText.Get(), tip.Get());
  field->SetText(CWideString(u"35"));
  SetupRoomView().ShowSlotPing(host, 0, true);
  EXPECT_EQ(Text(kRoomPingField), u"0");
  EXPECT_NE(field->attachedText.Get(), tip.Get()) << "a changed number gets a new tooltip";
  SetupRoomView().ShowSlotPing(host, 0, false);
  EXPECT_FALSE(IsEnabled(kRoomPingField));
}

// This process joins on screen; Bob hosts with the room model alone on a second session, with
// the same data folder's game type and maps.
class JoiningRoomChoicesTest : public JoiningBobsRoom<RoomChoicesViewTest> {};

TEST_F(JoiningRoomChoicesTest, TheJoiningRoomShowsTheHostsOptionPicksAsTextsAndFollowsAChange) {
  PutGameType(kTwoOptionGameType);
  ASSERT_NO_FATAL_FAILURE(bob.Host(2306, true));
  ASSERT_NO_FATAL_FAILURE(JoinOnScreen(u"127.0.0.1:2306"));
  // The snapshot brings the host's game type, which runs here too, and its current choices.
  ASSERT_TRUE(Step([] {
    return SetupRoom().choices.gameTypeInstance != nullptr && Text(kRoomOptionChoice + 1) == u"Top";
  })) << testing::PrintToString(Text(kRoomOptionChoice + 1));
  EXPECT_EQ(Text(kRoomOptionTitle), u"Speed");
  EXPECT_EQ(Text(kRoomOptionTitle + 1), u"Money");
  EXPECT_EQ(Text(kRoomOptionChoice), u"High");
  EXPECT_TRUE(IsEnabled(kRoomOptionTitle) && IsEnabled(kRoomOptionTitle + 1));
  for (u32 k = 2; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_FALSE(IsEnabled(kRoomOptionTitle + k));
    EXPECT_EQ(Text(kRoomOptionTitle + k), u"");
    EXPECT_EQ(Text(kRoomOptionChoice + k), u"");
  }
  // The host picks "Low" for the second option: its text and this peer's script follow.
  CSettingsChange pick;
  pick.bits = kChangeOptions | (1u << (kChangeOptionShift + 1));
  pick.options[1] = 0;
  {
    CNetSessionLockHold hold(bob.net);
    ASSERT_TRUE(SendSettingsChange(pick, bob.net));
  }
  ASSERT_TRUE(Step([] { return Text(kRoomOptionChoice + 1) == u"Low"; }))
      << testing::PrintToString(Text(kRoomOptionChoice + 1));
  EXPECT_EQ(Word(3), 0u);
  EXPECT_EQ(Word(2), 1u) << "the other option keeps its value";
  EXPECT_EQ(Text(kRoomOptionChoice), u"High");
}

// A change naming a file the host does not list chooses nothing on the host: no row is chosen,
// and without a game type the option slots of the one before are emptied and disabled.
TEST_F(RoomChoicesViewTest, AChangeNamingAFileTheHostLacksLeavesNoRowChosen) {
  PutGameType(kTwoOptionGameType);
  struct Case {
    const char* name;
    u32 bit;
    u32 id;
  };
  const Case cases[] = {{"map", kChangeMap, kRoomMapChoice}, {"game type", kChangeGameType, kRoomGameTypeChoice}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostWithChoices();
    const CRoomChoices& choices = SetupRoom().choices;
    auto chosenRow = [&] {
      CListBox* rows = Item<CListBox>(i32(c.id));
      if (CComboBox* combo = Item<CComboBox>(i32(c.id))) rows = combo->GetList();
      return rows != nullptr ? rows->GetCurSel() : -2;
    };
    ASSERT_GE(chosenRow(), 0);
    CSettingsChange change;
    change.bits = c.bit;
    (c.bit == kChangeMap ? change.map : change.gameType) = CInt4{{0x5EED, 1, 2, 3}};
    {
      CNetSessionLockHold hold(NetSession());
      ASSERT_TRUE(SendSettingsChange(change, NetSession()));
    }
    ASSERT_TRUE(StepUntil(
        [&] {
          Send(kDialogTimer, 0);
          return (c.bit == kChangeMap ? choices.selectedMap : choices.selectedGameType) == CInt4{};
        },
        8000));
    EXPECT_EQ(chosenRow(), -1);
    if (c.bit == kChangeGameType) {
      EXPECT_EQ(choices.gameTypeInstance, nullptr);
      for (u32 k = 0; k < 2; ++k) {
        EXPECT_FALSE(IsEnabled(kRoomOptionTitle + k)) << k;
        EXPECT_FALSE(BoxEnabled(kRoomOptionChoice + k)) << k;
        EXPECT_EQ(Text(kRoomOptionTitle + k), u"") << k;
        EXPECT_EQ(Rows(kRoomOptionChoice + k), 0) << k;
      }
    }
    Send(kDialogCommand, kRoomBack);
  }
}

// Until the host's snapshot names them, the joining room knows no choice of the host's.
TEST_F(JoiningRoomChoicesTest, TheJoiningRoomShowsDownloadingUntilTheHostsSnapshot) {
  PutGameType(kPlainGameType);
  ASSERT_NO_FATAL_FAILURE(bob.Host(2307, true));
  ASSERT_NO_FATAL_FAILURE(JoinOnScreen(u"127.0.0.1:2307"));
  ASSERT_EQ(SetupRoom().choices.selectedMap, CInt4{});
  EXPECT_EQ(Text(kRoomGameTypeChoice), u"Downloading...");
  EXPECT_EQ(Text(kRoomMapChoice), u"Downloading...");
  const CInt4 hostsMap = bob.room.choices.selectedMap;
  ASSERT_NE(hostsMap, CInt4{});
  ASSERT_TRUE(Step([&] { return SetupRoom().choices.selectedMap == hostsMap; }));
  EXPECT_EQ(Text(kRoomMapChoice), std::u16string(SelectedMapTitle(SetupRoom().choices).Text()));
  EXPECT_NE(Text(kRoomMapChoice), u"Downloading...");
  EXPECT_NE(Text(kRoomGameTypeChoice), u"Downloading...");
}

}  // namespace
}  // namespace setup_pages_test
