// The player natives of production lists, research, disabled commands, recycling, the build
// radius, and the local user's groups and selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/parameter_database.h"
#include "natives/script_interface.h"
#include "player_world_natives_fixture.h"
#include "players/player_technology.h"
#include "support/scoped_service.h"
#include "support/unit_records.h"

namespace {

using namespace natives_testing;

// What the natives handed to the interface: calls as "select", "add" or "group n", and
// the objects.
class TScriptInterface final : public IScriptInterface {
 public:
  void SelectSingle(CPlayer&, CGeneric* object) override { Note("select", object); }
  void AddToSelection(CPlayer&, CGeneric* object) override { Note("add", object); }
  // The group number is folded into the call text, so comparing the strings also checks which
  // group was asked for.
  void AddObjectToGroup(CPlayer&, CGeneric* object, i32 group) override {
    Note("group " + std::to_string(group), object);
  }
  // Both lists grow together, so entry i of calls and entry i of objects describe the same call. A
  // test that clears one has to clear the other.
  void Note(const std::string& call, CGeneric* object) {
    calls.push_back(call);
    objects.push_back(object);
  }
  std::vector<std::string> calls;
  std::vector<CGeneric*> objects;
};

class PlayerProductionNativesTest : public PlayerWorldNativesTest {
 protected:
  CPlayerTechnology& Technology(i32 n) { return *slots[n]->technology; }
  // Puts the record's id among the player's unit lines. Without this the listing natives leave the
  // unit out, as the first call of the next test shows.
  void Offer(i32 n, const char* record) {
    Technology(n).unitLines.InsertUnique(u32(GetRecordIdByName(record)));
  }

  TScriptInterface shown;
  // Built from a reference to the member above, so that member has to stay declared first.
  // Destruction runs in reverse, which ends the slot before the object it was given.
  testing_support::ScopedService<IScriptInterface> interfaceSlot{scriptInterface, shown};
};

TEST_F(PlayerProductionNativesTest, AUnitListKeepsTheFirstOfAGroupAndOnlyOfferedUnits) {
  const u32 player = Handle(kFirst);
  // A known unit that is not offered is skipped silently: the list stays empty, and the later
  // check finds no printed line.
  Call(1231, {player, Text("Runner")});
  EXPECT_EQ(Technology(kFirst).productionUnits.GetSize(), 0) << "not offered";
  Offer(kFirst, "Runner");
  Call(1231, {player, Text("Runner")});
  // Tank belongs to Runner's group, so asking for it at position 0 neither replaces Runner nor
  // adds a second entry.
  Call(1230, {player, Text("Tank"), 0});
  ASSERT_EQ(Technology(kFirst).productionUnits.GetSize(), 1);
  EXPECT_EQ(i32(Technology(kFirst).productionUnits[0]), GetRecordIdByName("Runner"));
  // The flags run parallel to the unit list. Each addition or removal has to change both, or the
  // sizes checked here drift apart.
  EXPECT_EQ(Technology(kFirst).productionUnitFlags.GetSize(), 1);
  EXPECT_TRUE(Lines().empty());

  // Each of these four calls is refused with one line, in call order. A building given to the unit
  // native and a unit given to the building native count as bad IDs just like an unknown name,
  // while a null player prints the plain form without "bad ID".
  Call(1231, {player, Text("Depot")});
  Call(1227, {player, Text("Runner")});
  Call(1231, {0, Text("Runner")});
  Call(1229, {player, Text("Missing")});
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         Line("AddProductionUnit - bad ID", player, "('Depot')"),
                         Line("AddProductionBuilding - bad ID", player, "('Runner')"),
                         Line("AddProductionUnit", 0, "('Runner')"),
                         Line("RemoveProductionUnit - bad ID", player, "('Missing')")}));
  // Another record of the group takes the listed one away.
  Call(1229, {player, Text("Tank")});
  EXPECT_EQ(Technology(kFirst).productionUnits.GetSize(), 0);
  EXPECT_EQ(Technology(kFirst).productionUnitFlags.GetSize(), 0);
  // Runner can be listed again because removal left the unit lines alone. The list has to hold
  // something, or the clearing call that follows would prove nothing.
  Call(1231, {player, Text("Runner")});
  Call(1228, {player});
  EXPECT_EQ(Technology(kFirst).productionUnits.GetSize(), 0);
  Call(1223, {player, 5, Text("Runner")});
  // Here the line has empty parentheses: unlike the list natives above, this one does not quote
  // the name it could not find.
  Call(1223, {player, 5, Text("Missing")});
  EXPECT_EQ(Lines().back(), Line("SetObjectCountLimit - bad ID", player, "()"));
}

// Each building record in a group of its own, the technology offering every group.
TEST_F(PlayerProductionNativesTest, APositionInsertsBeforeItsEntryAndAnyOtherAppends) {
  testing_support::ParFile file;
  testing_support::ParRecord runner = testing_support::UnitRecordOf("Runner", kGroundMovement);
  runner.fields[kValueTerrainAccess] = testing_support::Num(4);
  file.groups.push_back(testing_support::ParGroup{0, kClassOwnedObject, {runner}});
  const char* kNames[] = {"Hall", "Mill", "Tower", "Gate"};
  for (const char* name : kNames) {
    testing_support::ParRecord record = testing_support::VehicleRecord(name, kClassUnit);
    // The vehicle record becomes a building only through this class id. The building natives
    // refuse other records, as they did with Runner.
    record.fields[kValueClassId] = testing_support::Num(kClassBuilding);
    file.groups.push_back(testing_support::ParGroup{0, kClassOwnedObject, {record}});
  }
  // The number is raised first, so the new file gets a number of its own, and the load below asks
  // for that same number.
  AddFile(++fileNumber, file);
  ASSERT_EQ(Load({fileNumber}), 1);
  for (const char* name : kNames)
    Technology(kFirst).buildingLines.InsertUnique(u32(GetRecordIdByName(name)));
  const u32 player = Handle(kFirst);
  // Reads the technology's list afresh on each call, so it can be compared after every step. Ids
  // are cast to i32 to match what GetRecordIdByName returns.
  auto listed = [&] {
    std::vector<i32> ids;
    const CIntArray& list = Technology(kFirst).productionBuildings;
    for (i32 i = 0; i < list.GetSize(); ++i) ids.push_back(i32(list[i]));
    return ids;
  };
  auto id = [](const char* name) { return GetRecordIdByName(name); };
  for (const char* name : {"Hall", "Mill", "Tower"}) Call(1227, {player, Text(name)});
  // The list starts as Hall, Mill, Tower. Position 2 is Tower's index, so Gate lands before Tower.
  // Position 3 equals the size and -5 is negative, so neither names an entry and Gate goes to the
  // end.
  struct Case {
    i32 position;
    std::vector<i32> want;
  } cases[] = {
      {0, {id("Gate"), id("Hall"), id("Mill"), id("Tower")}},
      {2, {id("Hall"), id("Mill"), id("Gate"), id("Tower")}},
      {3, {id("Hall"), id("Mill"), id("Tower"), id("Gate")}},
      {-5, {id("Hall"), id("Mill"), id("Tower"), id("Gate")}},
  };
  for (const Case& c : cases) {
    Call(1226, {player, Text("Gate"), u32(c.position)});
    EXPECT_EQ(listed(), c.want) << c.position;
    // Position 0 would move Gate to the front if the repeat were accepted. For the cases 2, 3 and
    // -5 the unchanged order shows that it was not.
    Call(1226, {player, Text("Gate"), 0});
    EXPECT_EQ(listed(), c.want) << "a second of the group keeps the first";
    // Taking Gate out restores Hall, Mill, Tower, which every row of the table assumes as its
    // start.
    Call(1225, {player, Text("Gate")});
  }
  Call(1224, {player});
  EXPECT_TRUE(listed().empty());
  EXPECT_TRUE(Lines().empty());
}

TEST_F(PlayerProductionNativesTest, CommandsResearchAndTheBuildingRequirement) {
  const u32 player = Handle(kFirst);
  // The player may already have disabled commands, so the test measures growth from this size
  // instead of expecting a fixed one.
  const i32 disabled = Player(kFirst).disabledCommands.GetSize();
  Call(1283, {player, 200, 0});
  // Disabling twice must leave one entry for command 200; a duplicate would make the size grow by
  // 2.
  Call(1283, {player, 200, 0});
  EXPECT_EQ(Player(kFirst).disabledCommands.GetSize(), disabled + 1);
  EXPECT_EQ(Call(1282, {player, 200}), 0u);
  EXPECT_EQ(Call(1281, {player, 200}), 1u);
  // Any value but 0 is meant to enable, so 5 is used instead of 1. The two queries then swap their
  // answers, as they are opposites of each other.
  Call(1283, {player, 200, 5});
  EXPECT_EQ(Call(1282, {player, 200}), 1u);
  EXPECT_EQ(Call(1281, {player, 200}), 0u);

  // An unknown research name answers 0 and prints nothing, unlike an unknown unit name. Only the
  // null player below gets a line.
  EXPECT_EQ(Call(1284, {player, Text("NoSuchResearch")}), 0u);
  Call(1285, {player, Text("NoSuchResearch")});
  EXPECT_TRUE(Lines().empty());
  Call(1284, {0, Text("Armour")});
  EXPECT_EQ(Lines(), std::vector<std::string>{Line("IsResearchInvented", 0, "('Armour')")});

  Technology(kSecond).inventedResearch.InsertUnique(3);
  // The race is held both in the slot and in its technology, and the two are set together so that
  // either one marks the second player as another race.
  slots[kSecond]->race = Technology(kSecond).race = 1;
  Call(1258, {player, Handle(kSecond)});
  EXPECT_EQ(Technology(kFirst).inventedResearch.GetSize(), 0) << "another race";
  // A null player on either side is ignored quietly. The closing count of one line covers this,
  // since that line came from the research query.
  Call(1258, {player, 0});
  Call(1258, {0, Handle(kSecond)});

  EXPECT_EQ(Call(1180, {player}), 1u);
  Call(1181, {player, 0});
  EXPECT_EQ(Call(1180, {player}), 0u);
  EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(PlayerProductionNativesTest, PercentagesClampAndANegativeRadiusIsIgnored) {
  const u32 player = Handle(kFirst);
  // Each pair is a setter followed by its getter. Both percentages start at 50, and 150 is cut to
  // 100.
  for (auto [set, get] : {std::pair{1187, 1186}, {1185, 1184}}) {
    EXPECT_EQ(Call(get, {player}), 50u);
    Call(set, {player, 150});
    EXPECT_EQ(Call(get, {player}), 100u);
    // Script words are unsigned, so -5 travels as 0xFFFFFFFB. The expected 0 shows it is read as
    // signed; read as unsigned it would clamp to 100.
    Call(set, {player, u32(-5)});
    EXPECT_EQ(Call(get, {player}), 0u);
  }
  EXPECT_EQ(Call(1235, {player}), 512u);
  Call(1236, {player, 40});
  // A negative radius is dropped and not clamped, so the 40 set just before stays.
  Call(1236, {player, u32(-1)});
  EXPECT_EQ(Call(1235, {player}), 40u);
  EXPECT_EQ(Call(1235, {0}), 0u);
  Call(1236, {0, 3});
  EXPECT_TRUE(Lines().empty());
}

TEST_F(PlayerProductionNativesTest, GroupsAndSelectionReachOnlyTheLocalUsersInterface) {
  const u32 player = Handle(kFirst);
  CUnit* inside = UnitOf(kFirst, 7, 7);
  UnitOf(kFirst, 4, 7);
  CUnit* corner = UnitOf(kFirst, 10, 10);
  UnitOf(kFirst, 11, 7);
  CUnit* edge = UnitOf(kFirst, 5, 5);
  // The corners come in descending order, so the native has to sort them. The area then runs from
  // 5 to 10 with both ends included: units at 5,5 and 10,10 count, those at x 4 and x 11 do not.
  Call(1196, {player, 10, 10, 5, 5, 0, 1});
  Call(1195, {player, HandleOf(inside), 2});
  // While the player is not the local user's, even a null unit stays quiet. The same call prints a
  // line once the player is local.
  Call(1195, {player, 0, 2});
  Call(1194, {player, 0, 0});
  EXPECT_TRUE(shown.calls.empty()) << "not the local user's player";
  EXPECT_TRUE(Lines().empty());

  slots[kFirst]->localFlag = kPlayerLocal;
  Call(1196, {player, 10, 10, 5, 5, 0, 1});
  EXPECT_EQ(shown.calls, (std::vector<std::string>{"group 1", "group 1", "group 1"}));
  EXPECT_EQ(shown.objects, (std::vector<CGeneric*>{inside, corner, edge}));
  shown.calls.clear();
  shown.objects.clear();
  Call(1195, {player, HandleOf(inside), 2});
  Call(1194, {player, 0, 0});
  // The last word chooses the mode: 0 replaces the selection and 1 adds to it. In mode 0 a null
  // unit is passed on as nullptr without a line.
  Call(1194, {player, HandleOf(inside), 1});
  Call(1194, {player, HandleOf(corner), 0});
  EXPECT_EQ(shown.calls, (std::vector<std::string>{"group 2", "select", "add", "select"}));
  EXPECT_EQ(shown.objects, (std::vector<CGeneric*>{inside, nullptr, inside, corner}));

  // An object of a passive class has a valid handle but is no unit, so selecting it prints the
  // handle in hex and does not reach the interface.
  TKind* passive = new TKind(kClassPassive);
  Call(1195, {player, 0, 2});
  Call(1194, {player, HandleOf(passive), 0});
  Call(1196, {0, 1, 1, 2, 2, 0, 1});
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("AddUnitToGroup", player, Hex(0)),
                                               Line("SelectUnit", player, Hex(HandleOf(passive))),
                                               Line("AddUnitsToGroup", 0, "()")}));
  // The test created this object itself, so it drops its reference here, after the expected lines
  // have used its handle.
  passive->Release();
}

}  // namespace
