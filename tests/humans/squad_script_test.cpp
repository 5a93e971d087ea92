// Squads running an assembled class-10 script: the squad natives called from it, and the
// cells that dividing and leaving order the squads to (the script keeps move orders).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include "humans/squad_natives.h"
#include "native_caller_text.h"
#include "objects/cell_occupancy.h"
#include "objects/object_creation.h"
#include "objects/order.h"
#include "players/record_objects.h"
#include "script/builtin_natives.h"
#include "script/native_slots.h"
#include "script/native_table.h"
#include "script/script_class_fixture.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"
#include "script/script_stream.h"
#include "squad_boarding_fixture.h"
#include "support/scoped_service.h"

namespace {

using humans_testing::NativeCallerText;

using namespace testing_support;
using script_testing::Assemble;
using script_testing::IdOf;
using script_testing::ScriptArchive;

constexpr u32 kSquadScriptClass = 10;
// A script id of its own: code that another suite's objects still hold stays registered
// under the id it was loaded from.
constexpr u8 kSquadScriptSeed = 210;

// Function 7 takes move orders and keeps them: the order stays current.
std::string SquadScript() {
  // The function answers 1 in eax and pops its own 16 bytes of arguments with ret $16, so the
  // caller must not clean them up again.
  std::string text = "  .text\n  nop\nfunction_7:\n  movl $1, %eax\n  ret $16\n";
  // Each pair is a native's number and its argument count. The number is also passed as the number
  // of the script function that calls it, so CallFunction3(314, ...) in the tests below reaches
  // native 314. A native missing from this list cannot be called that way.
  const std::pair<int, int> natives[] = {{302, 1}, {303, 1}, {306, 1}, {307, 1}, {308, 1},
                                         {309, 2}, {311, 2}, {312, 1}, {313, 1}, {314, 1},
                                         {315, 2}, {316, 2}, {317, 1}, {318, 2}, {319, 1},
                                         {320, 1}, {321, 1}, {322, 3}, {324, 1}, {325, 3}};
  for (auto [native, arguments] : natives) text += NativeCallerText(native, native, arguments);
  return text;
}

class SquadScriptTest : public SquadBoardingTest {
 protected:
  // The natives are installed before they are bound, and both happen before the archive with the
  // script is made. The ASSERTs end the set-up at the first step that fails.
  void SetUp() override {
    script_testing::EnsureScriptRuntime();
    ASSERT_TRUE(InstallBuiltinNatives(&CurrentScriptStream));
    ASSERT_TRUE(InstallSquadNatives());
    ASSERT_TRUE(BindScriptNatives());
    const std::vector<u8> bytes = Assemble(SquadScript());
    // The same script under its own id and as the default squad script of either kind of owner.
    archive = std::make_unique<ScriptArchive>(std::vector<script_testing::ScriptFile>{
        {"Scripts\\Units\\Squad.ubx", bytes, kSquadScriptClass, kSquadScriptSeed, ""},
        {"Scripts\\Units\\DefaultSquad.ubx", bytes, kSquadScriptClass, 213, "", DefaultSquadScriptGuid(1)},
        {"Scripts\\Units\\DefaultComputerSquad.ubx", bytes, kSquadScriptClass, 214, "",
         DefaultSquadScriptGuid(0)}});
    // The report lines outlive a test, so they are cleared here; otherwise a test that expects
    // none would see those of the test before it.
    ScriptMachine().SetReportHook(&Collect);
    reports().clear();
  }
  // The hook goes first, then the two sets of natives in the reverse of their installation.
  // Binding once more at the end brings the bound natives in line with what is still installed.
  void TearDown() override {
    ScriptMachine().SetReportHook(nullptr);
    UninstallSquadNatives();
    UninstallBuiltinNatives();
    BindScriptNatives();
  }
  // The hook is a plain function without a context argument, so the lines live in a static that
  // Collect can reach without a fixture object.
  static std::vector<std::string>& reports() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Collect(const char* line) { reports().push_back(line); }

  // The squad belongs to the voiced player and runs the script registered under kSquadScriptSeed,
  // not one of the two default scripts. The reference from the lookup is released once the squad
  // has been given the code. A failed lookup is recorded but does not stop the test, hence the
  // null check before Release.
  CHumanSquad* ScriptedSquad(const char* record, i32 x, i32 y) {
    CHumanSquad* squad = MakeSquad(record, &voiced, x, y);
    CScriptCode* code = GetScriptCodeById(IdOf(kSquadScriptSeed));
    EXPECT_NE(code, nullptr);
    squad->AttachScript(code);
    if (code) code->Release();
    return squad;
  }
  static u32 HandleOf(CObjectBase* object) { return ScriptObjectHandle(ScriptMachine(), object); }
  static CScriptInstance& Script(CHumanSquad* squad) { return *squad->GetScriptInstance(); }
  // The cell the squad's current move order goes to; (-1, -1) without one.
  static std::pair<i32, i32> MoveTarget(CHumanSquad* squad) {
    // A null squad, a squad without an order and one whose order is of another kind all give (-1,
    // -1), which lies far from the cells used in these tests and so fails their comparisons.
    const COrder* order = squad ? squad->GetCurrentOrder() : nullptr;
    if (!order || order->commandId != kCommandMove) return {-1, -1};
    return {order->firstPoint[0], order->firstPoint[1]};
  }

  std::unique_ptr<ScriptArchive> archive;
};

TEST_F(SquadScriptTest, NativesAreNumberedInTheirRegistrationOrder) {
  // The position in this list is the offset from 300: FindEntryCell is the sixteenth name, at
  // index 15, and so native 315. The other tests call natives by number, so a name inserted or
  // moved here changes which native they reach.
  const char* names[] = {"SendSquadMemberToEnter", "LieDown", "GetParadropGroupLeader",
                         "IsParadropGroupGone", "CanMergeWithFrom", "CanMergeWithFromHere",
                         "GetMergeCellLevel", "GetMergeCellY", "GetMergeCellX", "FindMergeCell",
                         "CanEnterFrom", "CanEnterFromHere", "GetEntryCellLevel", "GetEntryCellY",
                         "GetEntryCellX", "FindEntryCell", "CanMergeWith", "CanDivide", "CanEnter",
                         "SquadReservedQueryB", "SquadReservedQueryA", "IsBoarding", "MergeWithSquad",
                         "DivideSingleFromSquad", "DivideSquad", "BoardObject"};
  const auto rows = NativeRows();
  for (i32 i = 0; i < 26; ++i) {
    // The size is asserted before the row is read, so a table that is too short ends the test
    // instead of being read past its end.
    ASSERT_LT(size_t(300 + i), rows.size());
    EXPECT_EQ(rows[300 + i].index, 300 + i);
    EXPECT_STREQ(rows[300 + i].name, names[i]) << 300 + i;
    EXPECT_TRUE(HasOwnBody(300 + i)) << 300 + i;
  }
}

TEST_F(SquadScriptTest, TheScriptFindsAndReadsTheEntryCell) {
  CHumanSquad* squad = ScriptedSquad("Trio", 20, 20);
  COwnedObject* jeep = Create("Jeep", &voiced, 22, 20);
  CScriptInstance& script = Script(squad);
  const u32 self = HandleOf(squad);
  const u32 target = HandleOf(jeep);
  // 314, 313 and 312 give the x, y and level of the cell that a search by 315 has found. Before a
  // search the x is 0.
  EXPECT_EQ(script.CallFunction3(314, self, 0, 0), 0u) << "nothing searched yet";
  EXPECT_EQ(script.CallFunction3(311, self, target, 0), 0u) << "two cells away";
  ASSERT_EQ(script.CallFunction3(315, self, target, 0), 1u);
  // The natives answer with unsigned values. The cast to a signed type lets the differences below
  // go negative, as in 21 - 22 = -1, before std::abs takes them.
  const i32 x = i32(script.CallFunction3(314, self, 0, 0));
  const i32 y = i32(script.CallFunction3(313, self, 0, 0));
  EXPECT_EQ(script.CallFunction3(312, self, 0, 0), 0u);
  // The three checks together accept the eight cells around the jeep at (22, 20): at most one step
  // away on each axis, but not the jeep's own cell.
  EXPECT_LE(std::abs(x - 22), 1);
  EXPECT_LE(std::abs(y - 20), 1);
  EXPECT_FALSE(x == 22 && y == 20);
  EXPECT_EQ(script.CallFunction3(318, self, target, 0), 1u);
  EXPECT_EQ(script.CallFunction3(317, self, 0, 0), 1u);
  EXPECT_TRUE(reports().empty());
}

TEST_F(SquadScriptTest, QueriesAnswerForSquadsAndZeroForNothing) {
  CHumanSquad* squad = ScriptedSquad("Trio", 20, 20);
  COwnedObject* jeep = Create("Jeep", &voiced, 21, 20);
  CScriptInstance& script = Script(squad);
  const u32 self = HandleOf(squad);
  EXPECT_EQ(script.CallFunction3(319, self, 0, 0), 0u);
  EXPECT_EQ(script.CallFunction3(320, self, 0, 0), 0u);
  // The two answers that follow rest on the squad belonging to no paradrop group, so that is
  // asserted first.
  ASSERT_EQ(squad->paradropGroup, -1);
  EXPECT_EQ(script.CallFunction3(302, self, 0, 0), 0u) << "no group";
  EXPECT_EQ(script.CallFunction3(303, self, 0, 0), 1u) << "a group that is not there is gone";
  EXPECT_EQ(script.CallFunction3(321, self, 0, 0), 0u);
  // The order to board takes effect within the call: the state is read right after it with no tick
  // between, and 321 turns from 0 to 1.
  script.CallFunction3(325, self, HandleOf(jeep), 0);
  EXPECT_EQ(squad->GetState(), kSquadStateBoarding);
  EXPECT_EQ(script.CallFunction3(321, self, 0, 0), 1u);
  // A null receiver: every query answers 0 and nothing reports an error.
  for (int native : {302, 303, 315, 316, 317, 318, 321}) EXPECT_EQ(script.CallFunction3(native, 0, 0, 0), 0u) << native;
  // Nothing is checked on the value returned here; the call only has to pass without a report.
  script.CallFunction3(324, 0, 0, 0);
  EXPECT_TRUE(reports().empty());
}

TEST_F(SquadScriptTest, DividingChoosesKindCountAndCell) {
  struct Case {
    const char* name;
    const char* record;
    const char* kind;  // the kind divided off
    i32 taken;
    // The seats that stay filled in the original squad. Members keep their seat numbers when
    // others leave: five soldiers lose 5 / 2 = 2, taken from seats 4 and 3, which leaves 0, 1 and
    // 2.
    std::vector<i32> keptSeats;
  };
  const Case cases[] = {
      {"uniform five: half from the highest seats", "Five", "Soldier", 2, {0, 1, 2}},
      {"three and one: the lone kind", "Mixed", "Scout", 1, {0, 1, 2}},
      {"two and two: the lower record", "Tie", "Soldier", 2, {0, 1}},
  };
  i32 row = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row is raised before it is used, so the squads stand on rows 14, 18 and 22, clear of
    // each other and of the members divided off.
    row += 4;
    CHumanSquad* squad = ScriptedSquad(c.record, 20, row);
    // The arguments are the same for each case, so the kind and the count follow from the squad's
    // make-up alone. With 0 as the last argument the five give up two members; the tests further
    // down pass 1 and get a single one.
    CHumanSquad* divided = squad->DivideOff(-1, 1, 0);
    ASSERT_NE(divided, nullptr);
    EXPECT_EQ(Members(divided), c.taken);
    // Seats without a member are passed over, so the check does not depend on which seats the
    // divided members were given.
    for (i32 s = 0; s < kCrewSeats; ++s) {
      if (CHuman* member = divided->GetMember(s)) {
        EXPECT_EQ(member->recordId, GetRecordIdByName(c.kind));
      }
    }
    std::vector<i32> kept;
    for (i32 s = 0; s < kCrewSeats; ++s)
      if (squad->GetMember(s)) kept.push_back(s);
    EXPECT_EQ(kept, c.keptSeats);
  }
}


// A squad on (30, 30) of direction 0 tries (30, 29), (31, 29), (29, 29), (31, 30), (29, 30),
// (31, 31), (29, 31) and (30, 31) last.
TEST_F(SquadScriptTest, ADivisionOntoCrowdedNeighboursTakesTheLastPassableOne) {
  // The game's own creation: the divided squad gets the default squad script, which keeps
  // move orders, so the one the division hands it stays to be read.
  CPlayerRecordObjects gameCreation;
  // It is declared after gameCreation and therefore destroyed before it, so the replacement
  // service is not left in use once its object is gone.
  ScopedService<IRecordObjects> creation{recordObjects, gameCreation};
  struct Case {
    const char* name;
    std::vector<std::pair<i32, i32>> water;
    std::pair<i32, i32> target;
  };
  const Case cases[] = {
      {"all eight passable: the last tried", {}, {30, 31}},
      {"the last two under water: the one before them", {{30, 31}, {29, 31}}, {31, 31}},
  };
  for (const Case& c : cases) {
    CHumanSquad* squad = ScriptedSquad("Five", 30, 30);
    // The shift turns a direction of 0 to 255 into one of eight sectors of 32, so 0 to 31 give
    // sector 0. The order in which the neighbours are tried depends on the facing, and the
    // expected targets hold for this sector only.
    ASSERT_EQ(u8(squad->GetDirection()) >> 5, 0) << c.name;
    for (i32 d = 0; d < 8; ++d)
      cellMaps.squadPresence[0][CellIndex(30 + kNeighbourDx[d], 30 + kNeighbourDy[d])] |= 0x100;
    // Water is 8 in the low four bits of the cell word. In the second case it takes away the last
    // two cells tried, (29, 31) and (30, 31), which leaves (31, 31), the sixth, as the last
    // passable one.
    for (auto [x, y] : c.water) cellMaps.cellWords[CellIndex(x, y)] |= 8u;
    CHumanSquad* crowded = squad->DivideOff(-1, 1, 1);
    ASSERT_NE(crowded, nullptr) << c.name << ": all occupied but passable";
    EXPECT_EQ(Members(crowded), 1) << c.name;
    EXPECT_EQ(MoveTarget(crowded), c.target) << c.name;
    for (auto [x, y] : c.water) cellMaps.cellWords[CellIndex(x, y)] &= ~15u;
    // The next case uses the same cells, so both squads leave the map and the occupancy marks are
    // wiped. Marks left behind would change which neighbours count as free.
    squad->Remove(0, nullptr);
    crowded->Remove(0, nullptr);
    std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
  }
}

TEST_F(SquadScriptTest, ADivisionNeedsAPassableNeighbour) {
  CHumanSquad* squad = ScriptedSquad("Five", 30, 30);
  // Each neighbour is marked as occupied on level 0. The bit is added with an OR, so whatever else
  // the word holds stays.
  for (i32 d = 0; d < 8; ++d)
    cellMaps.squadPresence[0][CellIndex(30 + kNeighbourDx[d], 30 + kNeighbourDy[d])] |= 0x100;
  CHumanSquad* crowded = squad->DivideOff(-1, 1, 1);
  ASSERT_NE(crowded, nullptr) << "all occupied but passable: one of them";
  EXPECT_EQ(Members(crowded), 1);
  for (i32 d = 0; d < 8; ++d) {
    // The word is taken by reference so that the assignment reaches the map. The low four bits are
    // cleared before 8 is set, which replaces the cell's kind instead of mixing two.
    u32& word = cellMaps.cellWords[CellIndex(30 + kNeighbourDx[d], 30 + kNeighbourDy[d])];
    word = (word & ~15u) | 8u;  // water
  }
  EXPECT_EQ(squad->DivideOff(-1, 1, 1), nullptr) << "nothing passable";
  // The first division took one of the five, and the refused one took nobody, so a failed division
  // leaves the squad as it was.
  EXPECT_EQ(Members(squad), 4);
  for (i32 d = 0; d < 8; ++d) cellMaps.cellWords[CellIndex(30 + kNeighbourDx[d], 30 + kNeighbourDy[d])] &= ~15u;
}

TEST_F(SquadScriptTest, MergingMovesTheCommonKindUntilNine) {
  CHumanSquad* giver = ScriptedSquad("Mixed", 20, 20);
  CHumanSquad* target = ScriptedSquad("Seven", 21, 20);
  CScriptInstance& script = Script(giver);
  EXPECT_EQ(script.CallFunction3(316, HandleOf(giver), HandleOf(target), 0), 1u);
  script.CallFunction3(322, HandleOf(giver), HandleOf(target), 0);
  // Seven members have room for two more, so two of the giver's three soldiers cross over. The
  // giver drops from four to two and keeps its scout, which is not of the kind the squads share.
  EXPECT_EQ(Members(target), 9);
  EXPECT_EQ(Members(giver), 2);
  i32 scouts = 0;
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (CHuman* member = giver->GetMember(s)) scouts += member->recordId == GetRecordIdByName("Scout");
  EXPECT_EQ(scouts, 1) << "one soldier and the scout stay";
  // As long as the giver has members left, no place of absorption is noted for it.
  EXPECT_EQ(giver->absorbedAt.z, kNowhere);
  // Asked the other way round, the answer is still yes: the giver holds two and has room, while
  // the target with nine has none.
  EXPECT_EQ(script.CallFunction3(316, HandleOf(target), HandleOf(giver), 0), 1u);
  EXPECT_EQ(script.CallFunction3(316, HandleOf(giver), HandleOf(target), 0), 0u) << "full";

  // A squad whose last member leaves remembers the squad it went into.
  CHumanSquad* lone = ScriptedSquad("One", 21, 21);
  CHumanSquad* pair = ScriptedSquad("Trio", 22, 21);
  Script(lone).CallFunction3(322, HandleOf(lone), HandleOf(pair), 0);
  EXPECT_EQ(Members(lone), 0);
  // The cell noted is that of the squad it joined, (22, 21), not the (21, 21) it stood on itself.
  EXPECT_EQ(lone->absorbedAt.x, 22);
  EXPECT_EQ(lone->absorbedAt.y, 21);
  EXPECT_EQ(lone->absorbedAt.z, 10);
  EXPECT_EQ(lone->GetEnteredObject(), pair);
  EXPECT_EQ(lone->GetAbsorbingSquad(), pair) << "a selection of it takes the absorber";
  EXPECT_EQ(giver->GetAbsorbingSquad(), nullptr) << "a squad with members left";
  EXPECT_TRUE(pair->CanBeDivided());
  EXPECT_FALSE(lone->CanBeDivided()) << "nobody left to split off";
}

TEST_F(SquadScriptTest, PassengersOntoAnOccupiedCellAreSentToAFreeNeighbour) {
  // This squad is there only to occupy (30, 30), the cell the passengers are set down on.
  MakeSquad("One", &voiced, 30, 30);
  CTransport* carrier = Create<CTransport>("Carrier", &voiced, 30, 29);
  CObjectRefArray list;
  for (i32 i = 0; i < 2; ++i) list.Add(CObjectRef<>(MakeHuman("Soldier").Get()));
  // It starts at (40, 40), well away from the drop, so a cell x of 30 afterwards shows that taking
  // the passengers moved it.
  CHumanSquad* squad = ScriptedSquad("One", 40, 40);
  EXPECT_EQ(squad->TakePassengers(carrier, 30, 30, 0, list, 0, -1), 2);
  EXPECT_EQ(Members(squad), 2);
  EXPECT_EQ(squad->GetCellX(), 30);
  // A squad without a move order gives (-1, -1) here, and |-1 - 30| = 31 fails the distance check,
  // so the order itself need not be tested for.
  const auto [tx, ty] = MoveTarget(squad);
  EXPECT_LE(std::abs(tx - 30), 1);
  EXPECT_LE(std::abs(ty - 30), 1);
  EXPECT_FALSE(tx == 30 && ty == 30) << "ordered off the occupied cell";
}

}  // namespace
