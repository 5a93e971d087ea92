// The building's command list entry by entry: which commands, in which order, with which
// icons, flag words and texts; the running countdowns, spying, the special action and the
// fire-mode toggle.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "building_fixture.h"
#include "core/memory_stream.h"
#include "core/translation.h"
#include "objects/command_entries.h"
#include "objects/order.h"
#include "gamedata/worlds.h"
#include "players/computer_player.h"
#include "players/global_player.h"
#include "players/player_slots.h"
#include "gamedata/race_table.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"

namespace {

using namespace testing_support;

// A weapon that keeps its hold-fire byte.
class THoldingWeapon : public TWeapon {
 public:
  // Keeps the flag as it came, so a test can read from holdFire what the building passed on: 1 to
  // hold fire, 0 to fire at will.
  void SetHoldFire(i32 flag) override { holdFire = flag; }
  i32 GetHoldFire() override { return holdFire; }
  i32 holdFire = 0;
};

struct ExpectedEntry {
  u32 command = 0;
  i32 icon = 0;
  // The defaults describe a plain entry, available and with no other flag, so most expectations
  // need just a command and an icon. Listed fills the words in the same order: options, reserved,
  // advanced only, hidden, available.
  u32 words[5] = {0, 0, 0, 0, 1};  // 1, 2, 3, 5, 6
};

// The records differ in just the values that change a command list, and every test places one of
// them and compares what it offers. ExpectList checks the whole sorted list, while EntryOf picks
// out one entry for its texts, icon or sort key.
class BuildingCommandsTest : public BuildingTest {
 protected:
  BuildingCommandsTest() {
    // Weapons made from the Cannon record are of this type, which the cast in Cannon() relies on.
    classes.Add<THoldingWeapon>(kClassWeapon);
    ParRecord fort = BuildingRecord("Fort", kBuildingOrdinary);
    fort.fields[53] = Num(Seat(2));
    Link(fort, 63, "Gunner");
    Link(fort, 45, "Cannon");
    // Fort is the one record here linked to a mobile form, and the one whose expected list holds
    // command 262.
    Link(fort, kValueMobileForm, "Gunner");
    ParRecord gate = BuildingRecord("Gate", kBuildingGate);
    ParRecord striker = BuildingRecord("Striker", kBuildingStrike);
    striker.fields[kValueActionPrice] = Num(100);
    Link(striker, kValueStrikePayload, "Bomb");
    striker.fields[kValueStrikeCount] = Num(1);
    // The copy has to come after the price and payload are set. SpyPlane then differs from Striker
    // by its strike count of 0, which turns the expected action from 257 into 258.
    ParRecord spyPlane = striker;
    spyPlane.name = "SpyPlane";
    spyPlane.fields[kValueStrikeCount] = Num(0);
    // Flare keeps the count of 1 and changes the payload alone, so its action stays 257 and its
    // icon becomes 148 instead of 147.
    ParRecord flare = striker;
    flare.name = "Flare";
    Link(flare, kValueStrikePayload, "Radar");
    ParRecord bomb = BuildingRecord("Bomb", kBuildingOrdinary);
    // Apart from the name, this field is all that sets Bomb apart from Radar, and the icon of a
    // strike action depends on which of the two is the payload.
    bomb.fields[39] = Num(9);
    ParRecord frame = BuildingRecord("Frame", kBuildingFrame);
    ParRecord spy = BuildingRecord("Spy", kBuildingSpyCentre);
    ParRecord gunner = HumanRecord("Gunner", 1);
    LoadBuildings({fort, gate, striker, spyPlane, flare, bomb, frame, spy, gunner,
                   BuildingRecord("Radar", kBuildingOrdinary),
                   WeaponRecord("Cannon", 1, 10, "Bomb")});
    player.money = 1000;
    player.buildingsRecyclePercent = 50;
    player.assemblyPoint = {4, 4, 0};
  }
  // The translation table outlives the fixture, so loaded texts have to go. The gate and strike
  // tests expect the bare keys as texts, which would fail if another test's translations were
  // still there.
  ~BuildingCommandsTest() override { ClearTranslationTable(); }

  static std::vector<ExpectedEntry> Listed(CBuilding& building) {
    CCommandEntryList list;
    building.BuildCommandList(&list);
    list.Sort();  // the panel's order, as the interface's list takes it
    std::vector<ExpectedEntry> out;
    for (i32 i = 0; i < list.GetSize(); ++i) {
      const CCommandEntry& e = list[i];
      // These fields have no place in ExpectedEntry because they hold the same value for every
      // entry listed in these tests; a command that uses one of them needs its own check.
      EXPECT_EQ(e.parameter, 0) << e.command;
      EXPECT_EQ(e.titleSkin, -1) << e.command;
      EXPECT_TRUE(e.title.IsEmpty() && e.titleDescription.IsEmpty()) << e.command;
      out.push_back({e.command, e.optionSkin, {e.hasOptions, e.reserved, e.advancedOnly, e.hidden, e.available}});
    }
    return out;
  }
  static void ExpectList(CBuilding& building, const std::vector<ExpectedEntry>& expected,
                         const char* name) {
    const std::vector<ExpectedEntry> got = Listed(building);
    // Stops before the loop when the sizes differ, since the loop indexes both lists. It leaves
    // this helper only; the calling test goes on.
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].command, expected[i].command) << name << " entry " << i;
      EXPECT_EQ(got[i].icon, expected[i].icon) << name << " entry " << i;
      for (int w = 0; w < 5; ++w)
        EXPECT_EQ(got[i].words[w], expected[i].words[w]) << name << " entry " << i << " word " << w;
    }
  }
  // Looks through the list as built, without sorting, and returns a copy because the list ends
  // with the call. A missing command is reported as a failure and gives an empty entry, so the
  // checks after it still run.
  static CCommandEntry EntryOf(CBuilding& building, u32 command) {
    CCommandEntryList list;
    building.BuildCommandList(&list);
    for (i32 i = 0; i < list.GetSize(); ++i)
      if (list[i].command == command) return list[i];
    ADD_FAILURE() << "no command " << command;
    return {};
  }
  static THoldingWeapon* Cannon(CBuilding& fort) {
    return static_cast<THoldingWeapon*>(fort.GetWeapon(0));
  }
  void Translations(const std::vector<LanEntry>& entries) {
    OwnedBuffer buffer(LanguageFile(entries));
    CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
    ASSERT_TRUE(LoadLanguageFile(stream));
  }
};

// Self-destruct and sale close most of the lists below, and both carry the reserved word as 1. The
// icons are those shown while nothing is running; a countdown or a running sale shows 123 instead.
const ExpectedEntry kSelfDestruct{260, 144, {0, 1, 0, 0, 1}};
const ExpectedEntry kSell{261, 146, {0, 1, 0, 0, 1}};

TEST_F(BuildingCommandsTest, AnArmedMannedBuildingOffersItsCommandsInThePanelsOrder) {
  CBuilding* fort = Placed("Fort", &player);
  // A slot weapon of kind 9 is what lets IsFiringAtWill answer true, and with it the first entry
  // shows icon 104.
  Cannon(*fort)->kind = 9;
  ASSERT_TRUE(fort->IsManned());
  // Commands 55 and 27 both have sort key 255 yet stand at opposite ends of the panel, so
  // ascending keys alone do not explain this order.
  ExpectList(*fort,
             {{55, 104, {1, 0, 1, 0, 1}}, {10, 124}, {22, 127}, {26, 118}, {262, 163}, kSell,
              kSelfDestruct, {27, 118, {0, 0, 0, 1, 1}}},
             "fire at will");
  fort->SetAttackMode(0);
  EXPECT_EQ(EntryOf(*fort, 55).optionSkin, 106) << "hold fire";
  EXPECT_EQ(fort->IsCommandAvailable(262), 1);
  EXPECT_EQ(fort->IsCommandAvailable(263), 0);
  // With nothing paid back for a building, the sale is no longer offered.
  player.buildingsRecyclePercent = 0;
  EXPECT_EQ(fort->IsCommandAvailable(261), 0);
}

// The sort key is the command's place in the panels' fixed list (exit crew, to mobile, gate,
// sell, self-destruct, ...), 255 for a command outside it; a key binding never moves a button.
TEST_F(BuildingCommandsTest, EachEntrySortsByItsCommandsPlaceInThePanelsFixedList) {
  CBuilding* fort = Placed("Fort", &player);
  Cannon(*fort)->kind = 9;
  const std::pair<u32, i32> places[] = {{55, 255}, {10, 2},   {22, 5},   {26, 24},
                                        {27, 255}, {260, 28}, {261, 27}, {262, 25}};
  for (const auto& [command, place] : places) EXPECT_EQ(EntryOf(*fort, command).sortKey, place) << command;
  // The gate stands at (40, 40) because the fort already occupies the default cell (20, 20).
  EXPECT_EQ(EntryOf(*Placed("Gate", &player, 40, 40), 263).sortKey, 26);
}

TEST_F(BuildingCommandsTest, WhatIsLeftOfTheListByKindJobAndRemoval) {
  struct Case {
    const char* name = "";
    const char* record = "";
    // For a frame this one field holds either the ticks of building left, such as 200, or a job
    // code for packing, unpacking or dismantling.
    i32 buildTicks = 0;
    u8 removal = 0;
    i32 recycle = 50;
    std::vector<ExpectedEntry> expected;
  };
  // The sale entry keeps its command and flags while it runs; only the icon changes, from 146 to
  // 123.
  const ExpectedEntry selling{261, 123, {0, 1, 0, 0, 1}};
  const Case cases[] = {
      {"a frame that builds", "Frame", 200, 0, 50, {kSelfDestruct}},
      {"a frame that packs", "Frame", kFrameJobPack, 0, 50, {kSelfDestruct}},
      {"a frame that unpacks", "Frame", kFrameJobUnpack, 0, 50, {}},
      {"a frame that dismantles", "Frame", kFrameJobDismantle, 0, 50, {}},
      {"taken down after its sale", "Radar", 0, kRemovalDismantled, 50, {}},
      {"packing into its mobile form", "Radar", 0, kRemovalPacking, 50, {}},
      {"a sale running", "Radar", 0, kRemovalSelling, 50, {selling, kSelfDestruct}},
      {"a sale running without recycling", "Radar", 0, kRemovalSelling, 0, {kSelfDestruct}},
  };
  for (const Case& c : cases) {
    CBuilding* building = Placed(c.record, &player);
    building->buildTicks = c.buildTicks;
    building->removalMode = c.removal;
    player.buildingsRecyclePercent = c.recycle;
    ExpectList(*building, c.expected, c.name);
    // HasNoCommands answers without a list, so it is held against the list each time: the two must
    // agree on when nothing is left.
    EXPECT_EQ(building->HasNoCommands(), c.expected.empty()) << c.name;
    // The building stays in the fixture's list until teardown uninitializes it, so the removal is
    // not left running.
    building->removalMode = 0;
  }
}

TEST_F(BuildingCommandsTest, AGateShowsItsModeAndOtherValuesShowTheAutomaticText) {
  struct Case {
    u8 mode = 0;
    i32 icon = 0;
    const char* caption = "";
  };
  const Case cases[] = {{0, 192, "translateCommandBuildingGateModeAuto"},
                        {1, 190, "translateCommandBuildingGateModeOpen"},
                        {2, 191, "translateCommandBuildingGateModeClosed"},
                        {7, 192, "translateCommandBuildingGateModeAuto"}};
  CBuilding* gate = Placed("Gate", &player);
  for (const Case& c : cases) {
    gate->gateMode = c.mode;
    ExpectList(*gate, {{263, c.icon, {1, 0, 0, 0, 1}}, kSell, kSelfDestruct}, c.caption);
    const CCommandEntry entry = EntryOf(*gate, 263);
    // No translation is loaded here, so the text is the key itself, and the description is the
    // same key with "Description" added.
    EXPECT_EQ(entry.optionText, CNarrowString(c.caption).ToWide()) << int(c.mode);
    EXPECT_EQ(entry.optionDescription, CNarrowString((std::string(c.caption) + "Description").c_str()).ToWide());
  }
}

TEST_F(BuildingCommandsTest, AReadyStrikeBuildingOffersItsSpecialAction) {
  struct Case {
    const char* record = "";
    u32 state = kStrikeReady;
    i32 money = 1000;
    bool driver = true;
    u32 command = 0;
    i32 icon = 0;
  };
  // The price is 100 and the test player counts as a computer player, so 25 is enough and 24 is
  // one short. The last three cases each break one condition: charge, money or driver.
  const Case cases[] = {
      {"Striker", kStrikeReady, 1000, true, 257, 147},
      {"Flare", kStrikeReady, 1000, true, 257, 148},
      {"SpyPlane", kStrikeReady, 1000, true, 258, 189},
      {"Striker", kStrikeCharging, 1000, true, 0, 0},
      {"Striker", kStrikeReady, 24, true, 0, 0},  // a computer player pays a quarter
      {"Striker", kStrikeReady, 1000, false, 0, 0},
  };
  for (const Case& c : cases) {
    CBuilding* striker = Placed(c.record, &player);
    striker->state = c.state;
    player.money = c.money;
    // Placed gives every building this flag, so the case without a driver has to take it away
    // again.
    if (!c.driver) striker->crewFlags &= ~kCrewCanDrive;
    std::vector<ExpectedEntry> expected = {kSell, kSelfDestruct};
    // The action is expected ahead of the sale, and its fourth word marks it as hidden.
    if (c.command) expected.insert(expected.begin(), {c.command, c.icon, {0, 0, 0, 1, 1}});
    ExpectList(*striker, expected, c.record);
    if (c.command) {
      const CCommandEntry entry = EntryOf(*striker, c.command);
      const std::string key = std::string("translateCommand") + c.record;
      EXPECT_EQ(entry.optionText, CNarrowString(key.c_str()).ToWide());
      EXPECT_EQ(entry.optionDescription, CNarrowString((key + "Description").c_str()).ToWide());
    }
  }
}

// What the computer player of the firing building's owner is told of aimed special actions.
class TStrikeListener : public CComputerPlayer {
 public:
  i32 OnStrikeAnnounced(CGeneric* building, i32 x, i32 y) override {
    heard.push_back({building, x, y});
    return 1;
  }
  struct Heard {
    CGeneric* building;
    i32 x, y;
    // Lets the test compare the whole list of announcements at once, including how many there
    // were.
    bool operator==(const Heard&) const = default;
  };
  std::vector<Heard> heard;
};

// Strike buildings in a group of building kind, as the special action asks of its record.
class SpecialActionTest : public BuildingTest {
 protected:
  SpecialActionTest() {
    ParRecord striker = BuildingRecord("Striker", kBuildingStrike);
    striker.fields[kValueActionPrice] = Num(100);
    Link(striker, kValueStrikePayload, "Bomb");
    striker.fields[kValueStrikeCount] = Num(1);
    LoadRecords(4, {striker, BuildingRecord("Bomb", kBuildingOrdinary)});
    player.money = 1000;
    // The aimed cell (22, 23) has to lie inside the world's rectangle.
    currentWorld->SetRectangle(0, 0, 64, 64);
  }
};

TEST_F(SpecialActionTest, AnAnnouncedSpecialActionTellsTheOwnersComputerPlayerWhereItAims) {
  auto* listener = new TStrikeListener;
  player.aiPlayer.Attach(listener);
  CBuilding* striker = Placed("Striker", &player);
  // The unannounced action goes first; if it were told too, the list would hold two entries. Each
  // order needs the building ready, hence the state set again in every pass.
  for (u16 command : {u16(258), u16(257)}) {
    striker->state = kStrikeReady;
    COrder order(command);
    order.firstPoint[0] = 22;
    order.firstPoint[1] = 23;
    EXPECT_EQ(striker->BeginOrder(&order), 1) << command;
  }
  EXPECT_EQ(listener->heard, (std::vector<TStrikeListener::Heard>{{striker, 22, 23}}))
      << "only the announced action (257) is told";
  // Gives up the listener, so this has to follow the last read of its list.
  player.aiPlayer.Release();
}

TEST_F(BuildingCommandsTest, CountdownsShowWholeSecondsAndBothCrewExitsShareOneText) {
  Translations({{"translateBuildingAutodestructionProgress", u"Boom in %d s"},
                {"translateCommandAutodestructionCancelDescription", u"%s%% %x stop"},
                {"translateCommandExitCrew", u"Out"}});
  CBuilding* fort = Placed("Fort", &player);
  fort->removalMode = kRemovalSelfDestruct;
  fort->countdown = 90;
  const CCommandEntry entry = EntryOf(*fort, 260);
  EXPECT_EQ(entry.optionSkin, 123);
  EXPECT_EQ(entry.optionText, CWideString(u"Boom in 4 s"));
  // The format "%s%% %x stop" has one value to take: %s becomes 4, %% becomes a single percent
  // sign, and %x stays as written.
  EXPECT_EQ(entry.optionDescription, CWideString(u"4% %x stop")) << "conversions beyond one read nothing";
  for (u32 command : {26u, 27u}) {
    const CCommandEntry exit = EntryOf(*fort, command);
    EXPECT_EQ(exit.optionText, CWideString(u"Out")) << command;
    EXPECT_EQ(exit.optionDescription, CWideString(u"Out")) << command;
  }
}

TEST_F(BuildingCommandsTest, ASpyCentreOffersOnlyComputerPlayersThatAreNeitherFriendsNorSpiedOn) {
  CGlobalPlayer slots[8];
  TPlayer others[8];
  CGlobalPlayer* saved[kPlayerSlotCount];
  // The slot table is global and soon points at locals of this test, so the old pointers are kept
  // and put back at the end.
  for (i32 p = 0; p < kPlayerSlotCount; ++p) saved[p] = globalPlayers[p];
  struct Slot {
    i32 number = 0;
    bool computer = true;
    bool enabled = true;
    bool friendly = false;
    bool spied = false;
    const char16_t* name = u"";
  };
  // Players 4 and 9 pass every condition; 5 has its computer player disabled, 6 is a friend, 7 is
  // already spied on and 8 has no computer player. The command is 264 plus the player's number:
  // 268 for 4 and 273 for 9.
  const Slot setup[] = {{3},  // the centre's own
                        {4, true, true, false, false, u"Red"},
                        {5, true, false},
                        {6, true, true, true},
                        {7, true, true, false, true},
                        {8, false},
                        {9}};
  player.worldIndex = 0;
  for (size_t i = 0; i < std::size(setup); ++i) {
    const Slot& s = setup[i];
    CGlobalPlayer& slot = slots[i];
    slot.playerBit = u16(1u << s.number);
    slot.name = CWideString(s.name);
    // Player 3 is the fixture's own player, who owns the spy centre and must not be offered as a
    // target.
    CPlayer* world = s.number == 3 ? static_cast<CPlayer*>(&player) : &others[i];
    slot.worldPlayers[0] = world;
    if (s.computer) {
      world->aiPlayer.Attach(new CComputerPlayer);
      world->aiPlayer->SetEnabled(s.enabled);
    }
    if (s.friendly) player.friendMask = u16(player.friendMask | slot.playerBit);
    if (s.spied) slot.spiedByMask = player.GetPlayerBit();
    globalPlayers[s.number] = &slot;
  }
  player.globalPlayer = &slots[0];
  Translations({{"translateCommandSpyPlayer_s", u"Spy on %s"}});
  CBuilding* spy = Placed("Spy", &player);
  ExpectList(*spy, {{268, 181}, {273, 181}, kSell, kSelfDestruct}, "spy centre");
  EXPECT_EQ(EntryOf(*spy, 268).optionText, CWideString(u"Spy on Red"));
  CWideString raceName(u"Spy on ");
  raceName += GetRaceDisplayName(0);
  EXPECT_EQ(EntryOf(*spy, 273).optionText, raceName) << "an empty name shows the race's default name";

  // The slots merely borrow these players, which are locals or fixture members, so the links are
  // cut before the slots are destroyed.
  for (CGlobalPlayer& slot : slots)
    for (CPlayer*& world : slot.worldPlayers) world = nullptr;
  for (TPlayer& other : others) other.aiPlayer.Release();
  player.aiPlayer.Release();
  player.globalPlayer = nullptr;
  for (i32 p = 0; p < kPlayerSlotCount; ++p) globalPlayers[p] = saved[p];
}

TEST_F(BuildingCommandsTest, TheFireModeTogglesTheSlotWeaponsButNotTheCrew) {
  CBuilding* fort = Placed("Fort", &player);
  THoldingWeapon* cannon = Cannon(*fort);
  cannon->kind = 9;
  auto* gunner = static_cast<THuman*>(fort->GetCrewHuman(0));
  ASSERT_NE(gunner, nullptr);
  gunner->kind = 9;
  EXPECT_TRUE(fort->IsFiringAtWill());
  // Mode -1 flips the current mode, so two calls in a row lead from fire at will to hold and back.
  fort->SetAttackMode(-1);
  EXPECT_EQ(cannon->holdFire, 1);
  EXPECT_FALSE(fort->IsFiringAtWill());
  fort->SetAttackMode(-1);
  EXPECT_EQ(cannon->holdFire, 0);
  // Holding fire first makes the next check count: without it, holdFire would already be 0 and
  // mode 7 could do nothing unnoticed.
  fort->SetAttackMode(0);
  fort->SetAttackMode(7);
  EXPECT_EQ(cannon->holdFire, 0) << "any mode but 0 fires at will";
  cannon->kind = 1;
  EXPECT_FALSE(fort->IsFiringAtWill()) << "a crew weapon of kind 9 is not looked at";
}

}  // namespace
