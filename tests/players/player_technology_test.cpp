// Player technology: research making items available, record lines advancing version by
// version, the production lists, copying, and the stream form.
#include "players/player_technology.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "container_fixture.h"
#include "gamedata/class_ids.h"
#include "gamedata/parameter_database.h"
#include "players/global_player.h"
#include "players/player.h"
#include "support/base_object_bytes.h"
#include "data_writers/le_bytes.h"
#include "support/object_form_writer.h"
#include "support/player_container_bytes.h"

namespace {

using namespace testing_support;

// A global player slot cut down to its flag word in the stream, so the owner inside a saved
// technology has a short body that FlagObjectBytes can reproduce. It keeps the class id of a real
// slot because the owner reference is written and read back under that class.
class TestSlot : public CGlobalPlayer {
 public:
  u32 GetClassId() const override { return kClassGlobalPlayer; }
  // The slot's own form is not under test here: it travels as its flag word.
  bool Save(CStream& stream) override { return CFlagObject::Save(stream); }
  bool Load(CStream& stream) override { return CFlagObject::Load(stream); }
};

// The research is given by name, not by index, so a record may ask for an item that is not in the
// table, as Odd does with Nope.
ParRecord UnitRecord(const std::string& name, std::vector<std::string> research = {}) {
  ParRecord record = ObjectRecord(name, kClassUnit, 62);
  record.research = std::move(research);
  return record;
}

ParRecord Versioned(const std::string& name, u32 classId, std::vector<std::string> research) {
  ParRecord record = ObjectRecord(name, classId, 4);
  record.research = std::move(research);
  return record;
}

// Race 0 items are open to other races too: a technology of race 1 is offered A and Y of race 0
// beside its own C and X, but not Z of race 2.
ParResearch Item(const std::string& name, u32 race, std::vector<std::string> prerequisites) {
  ParResearch item;
  item.race = race;
  item.name = name;
  item.prerequisites = std::move(prerequisites);
  return item;
}

class PlayerTechnologyTest : public ContainerTest {
 protected:
  PlayerTechnologyTest() {
    // Loading a technology creates its owner through the class registry, so the class has to be
    // registered before the stream test reads one back.
    classes.Add<TestSlot>(kClassGlobalPlayer);
    ParFile file;
    ParRecord hover = UnitRecord("Hover", {"B"});
    hover.fields[53] = Num((3u << 16) | 1);  // a gunner's seat
    ParRecord armed = UnitRecord("Armed");
    SetNameField(armed, 44 * 4, "Gun");  // the first weapon slot
    // Each group is a race, a kind and its versions in order. The lines of race 1 take its own
    // units, weapons, buildings and kind 6, and the ammunition of race 0. Neutral and Alien are
    // units of other races and stay out, Odd stays out because its research is unknown, and Hover
    // waits for B. The group order also fixes the order of the lists, so moving a group changes
    // the expected names: Hover appears between Tank and Armed.
    file.groups = {
        {1, 1, {UnitRecord("Tank"), UnitRecord("Tank2", {"X"}), UnitRecord("Tank3", {"X"})}},
        {1,
         4,
         {Versioned("Depot", kClassBuilding, {}), Versioned("Depot2", kClassBuilding, {"Y"}),
          Versioned("Depot3", kClassBuilding, {"X"})}},
        {0, 3, {Versioned("Shell", 0, {}), Versioned("Shell2", 0, {"A"})}},
        {0, 1, {UnitRecord("Neutral")}},
        {1, 2, {Versioned("Gun", kClassWeapon, {}), Versioned("Gun2", kClassWeapon, {"C"})}},
        {1, 6, {Versioned("Mortar", kClassWeapon, {})}},
        {1, 1, {hover}},
        {2, 1, {UnitRecord("Alien")}},
        {1, 1, {armed}},
        {1, 1, {UnitRecord("Odd", {"Nope"})}},
    };
    // The position in this table is the research index: A 0, C 1, B 2, X 3, Y 4, Z 5. B lists two
    // prerequisites so that one of them alone can be seen not to offer it.
    file.research = {Item("A", 0, {}), Item("C", 1, {}), Item("B", 0, {"A", "C"}),
                     Item("X", 1, {}), Item("Y", 0, {}), Item("Z", 2, {})};
    // The set must be loaded before Init, which builds the offered research and the first lines
    // from it.
    LoadSet(file);
    technology.Init(&slot, 1);
  }

  // These lookups read the parameter set loaded at the time of the call, so an id or index taken
  // before another LoadSet must not be used after it.
  static i32 Id(const std::string& name) { return GetRecordIdByName(name.c_str()); }
  static i32 Research(const std::string& name) { return GetResearchIndexByName(name.c_str()); }
  // An id without an entry gives an empty name, which lets the case tables below write "" for "no
  // record".
  static std::string NameOf(i32 id) {
    const CRecordEntry* entry = GetRecordEntry(id);
    return entry ? entry->GetName() : "";
  }
  static std::vector<std::string> NamesOf(const CGrowArray<u32>& ids) {
    std::vector<std::string> names;
    for (u32 id : ids) names.push_back(NameOf(i32(id)));
    return names;
  }
  std::vector<std::string> Available() const {
    std::vector<std::string> names;
    for (u32 index : technology.availableResearch)
      names.push_back(GetResearchItem(i32(index))->name);
    return names;
  }
  // Every line as "record" names, kind by kind.
  std::vector<std::vector<std::string>> Lines() const {
    // The inner lists must stay in this order, since the tests compare them by position with
    // units, buildings, ammunition, weapons and kind 6.
    return {NamesOf(technology.unitLines), NamesOf(technology.buildingLines),
            NamesOf(technology.ammunitionLines), NamesOf(technology.weaponLines),
            NamesOf(technology.kindSixLines)};
  }

  TestSlot slot;
  CPlayerTechnology technology;
};

using Names = std::vector<std::string>;

TEST_F(PlayerTechnologyTest, InitOffersWhatNeedsNothingForTheRace) {
  EXPECT_EQ(Available(), (Names{"A", "C", "X", "Y"}));
  EXPECT_EQ(Lines(),
            (std::vector<Names>{{"Tank", "Armed"}, {"Depot"}, {"Shell"}, {"Gun"}, {"Mortar"}}));
  EXPECT_EQ(technology.owner, &slot);
}

// Each step invents one item; lines move one version at a time and only from the version
// just before, several in one call when one item completes them all.
TEST_F(PlayerTechnologyTest, ResearchAdvancesLinesVersionByVersion) {
  // Two steps pin rules that are easy to break. X takes Tank through Tank2 to Tank3 in one call,
  // as both versions need it, but leaves Depot alone because Depot2 needs Y. Y then stops at
  // Depot2 although X, which Depot3 needs, is already invented: only the item being added moves a
  // line. B becomes available only at C, when both its prerequisites are there.
  struct Step {
    const char* research;
    Names available;
    std::vector<Names> lines;  // units, buildings, ammunition, weapons, kind 6
  } steps[] = {
      {"A", {"C", "X", "Y"}, {{"Tank", "Armed"}, {"Depot"}, {"Shell2"}, {"Gun"}, {"Mortar"}}},
      {"X", {"C", "Y"}, {{"Tank3", "Armed"}, {"Depot"}, {"Shell2"}, {"Gun"}, {"Mortar"}}},
      {"Y", {"C"}, {{"Tank3", "Armed"}, {"Depot2"}, {"Shell2"}, {"Gun"}, {"Mortar"}}},
      {"C", {"B"}, {{"Tank3", "Armed"}, {"Depot2"}, {"Shell2"}, {"Gun2"}, {"Mortar"}}},
      {"B", {}, {{"Tank3", "Hover", "Armed"}, {"Depot2"}, {"Shell2"}, {"Gun2"}, {"Mortar"}}},
      {"X", {}, {{"Tank3", "Hover", "Armed"}, {"Depot2"}, {"Shell2"}, {"Gun2"}, {"Mortar"}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.research);
    technology.AddResearch(Research(step.research));
    EXPECT_TRUE(technology.IsResearchInvented(Research(step.research)));
    EXPECT_EQ(Available(), step.available);
    EXPECT_EQ(Lines(), step.lines);
  }
  // Six steps leave five items: the second X is neither stored twice nor allowed to move Depot2 on
  // to Depot3.
  EXPECT_EQ(technology.inventedResearch.GetSize(), 5);
}

// An index that names no research must not count as invented: records whose research name
// is unknown hold -1 as their requirement.
TEST_F(PlayerTechnologyTest, ResearchOutsideTheTableIsRefused) {
  const std::vector<Names> before = Lines();
  // The table holds indices 0 to 5, so 6 is the first one past its end. Accepting -1 would match
  // the requirement held by Odd and let that unit into the lines.
  for (i32 bad : {-1, 6, 0x7FFFFFFF}) technology.AddResearch(bad);
  EXPECT_EQ(technology.inventedResearch.GetSize(), 0);
  EXPECT_EQ(Lines(), before);
  EXPECT_EQ(Research("Z"), 5);
  technology.AddResearch(Research("Z"));  // another race's item may be given by a script
  EXPECT_TRUE(technology.IsResearchInvented(5));
}

TEST_F(PlayerTechnologyTest, UpdatedRecordsAreTheCurrentVersionOfTheirGroup) {
  technology.AddResearch(Research("A"));
  technology.AddResearch(Research("C"));
  // GetUpdatedRecord answers for ammunition and GetUpdatedObjectRecord for weapons and kind 6;
  // units get nothing from either. Asking with Shell2 itself still gives Shell2, so a caller may
  // pass any version it holds.
  struct Case {
    const char* record;
    const char* updated;        // GetUpdatedRecord
    const char* updatedObject;  // GetUpdatedObjectRecord
  } cases[] = {
      {"Shell", "Shell2", ""},  {"Shell2", "Shell2", ""}, {"Gun", "", "Gun2"},
      {"Mortar", "", "Mortar"}, {"Tank", "", ""},         {"Neutral", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameOf(technology.GetUpdatedRecord(Id(c.record))), c.updated) << c.record;
    EXPECT_EQ(NameOf(technology.GetUpdatedObjectRecord(Id(c.record))), c.updatedObject) << c.record;
  }
  // The table above sees only an empty name, so the exact value -1 is checked here.
  EXPECT_EQ(technology.GetUpdatedRecord(Id("Tank")), -1);
  EXPECT_EQ(technology.GetUpdatedRecord(-1), -1);
}

// Objects ask their world player, which answers from its slot's technology.
TEST_F(PlayerTechnologyTest, AWorldPlayerAnswersWithItsSlotsVersions) {
  // The world player reads the technology held by the slot, not the fixture's member, so that one
  // needs its own Init. Only A is added to it, which is why Gun is still the current weapon while
  // Shell has moved on.
  slot.technology->Init(&slot, 1);
  slot.technology->AddResearch(Research("A"));
  CPlayer world;
  world.Init(&slot);
  const CObjectOwner& owner = world;
  EXPECT_EQ(NameOf(owner.GetUpdatedRecord(Id("Shell"))), "Shell2");
  EXPECT_EQ(NameOf(owner.GetUpdatedObjectRecord(Id("Gun"))), "Gun");
  EXPECT_EQ(owner.GetUpdatedRecord(Id("Tank")), -1);
  // Without a slot there is no technology to ask, and the answer is -1 as for an unknown record.
  const CPlayer unbound;
  EXPECT_EQ(unbound.GetUpdatedRecord(Id("Shell")), -1);
}

TEST_F(PlayerTechnologyTest, ProductionListsHoldOneEntryPerAvailableGroup) {
  // The second argument is the place in the list: -1 appends, so Tank2 comes first, then Armed
  // goes in at 0 and Hover at 1, giving Armed, Hover, Tank2. The entry keeps the id passed in,
  // even though the line still stands at Tank.
  EXPECT_EQ(technology.AddProductionUnit(Id("Tank2"), -1), 1);
  EXPECT_EQ(technology.AddProductionUnit(Id("Tank"), 0), 1);   // same group: kept as it was
  EXPECT_EQ(technology.AddProductionUnit(Id("Hover"), 0), 0);  // not available yet
  EXPECT_EQ(technology.AddProductionUnit(Id("Armed"), 0), 1);
  technology.AddResearch(Research("A"));
  technology.AddResearch(Research("C"));
  technology.AddResearch(Research("B"));
  EXPECT_EQ(technology.AddProductionUnit(Id("Hover"), 1), 1);
  EXPECT_EQ(NamesOf(technology.productionUnits), (Names{"Armed", "Hover", "Tank2"}));
  // The flags come from the records, not from the call, and stay parallel to the units: Armed has
  // 1 for its weapon, Hover 1 for its gunner's seat, Tank2 0 for neither.
  EXPECT_EQ(std::vector<u32>(technology.productionUnitFlags.begin(),
                             technology.productionUnitFlags.end()),
            (std::vector<u32>{1, 1, 0}));

  EXPECT_EQ(technology.RemoveProductionUnit(Id("Tank3")), 1);  // any record of the group
  EXPECT_EQ(technology.RemoveProductionUnit(Id("Tank3")), 0);
  EXPECT_EQ(technology.RemoveProductionUnit(Id("Armed")), 1);
  EXPECT_EQ(NamesOf(technology.productionUnits), (Names{"Hover"}));
  EXPECT_EQ(technology.productionUnitFlags.GetSize(), 1);

  // A place past the end of the list, here 5 in an empty one, is accepted.
  EXPECT_EQ(technology.AddProductionBuilding(Id("Depot"), 5), 1);
  EXPECT_EQ(technology.AddProductionBuilding(Id("Tank"), 0), 0);  // not a building line
  EXPECT_EQ(technology.RemoveProductionBuilding(Id("Depot3")), 1);
  // Depot was just removed, so it is added again to give the clearing call something to clear.
  technology.AddProductionBuilding(Id("Depot"), 0);
  technology.RemoveAllProductionBuildings();
  technology.RemoveAllProductionUnits();
  EXPECT_TRUE(technology.productionBuildings.IsEmpty());
  EXPECT_TRUE(technology.productionUnitFlags.IsEmpty());
}

TEST_F(PlayerTechnologyTest, CopyingTakesResearchAndLinesOfTheSameRaceOnly) {
  // The source has no owner and an empty production list. Both must stay out of the copy, or the
  // target would lose its slot and its Tank entry.
  CPlayerTechnology other;
  other.Init(nullptr, 1);
  other.AddResearch(Research("X"));
  technology.AddProductionUnit(Id("Tank"), -1);
  technology.CopyFrom(&other);
  EXPECT_TRUE(technology.IsResearchInvented(Research("X")));
  EXPECT_EQ(NamesOf(technology.unitLines), (Names{"Tank3", "Armed"}));
  EXPECT_EQ(technology.productionUnits.GetSize(), 1);
  EXPECT_EQ(technology.owner, &slot);

  // A source of another race and a null source leave the target as it was.
  CPlayerTechnology alien;
  alien.Init(nullptr, 2);
  technology.CopyFrom(&alien);
  technology.CopyFrom(nullptr);
  EXPECT_EQ(NamesOf(technology.unitLines), (Names{"Tank3", "Armed"}));
}

TEST_F(PlayerTechnologyTest, TheStreamFormFollowsTheFieldTableAndRoundTrips) {
  technology.AddResearch(Research("A"));
  technology.AddProductionUnit(Id("Armed"), -1);
  technology.AddProductionBuilding(Id("Depot"), -1);
  // The size stays 1, so the flag is kept; the call sets the array's grow step to 7, which the
  // stream carries and the form expects in flagsGrowBy.
  technology.productionUnitFlags.SetSize(1, 7);
  TechnologyForm form;
  form.owner = FirstReference(1, kClassGlobalPlayer, FlagObjectBytes(0));
  form.race = 1;
  form.invented = {"A"};
  form.available = {"C", "X", "Y"};
  form.buildingLines = {"Depot"};
  form.unitLines = {"Tank", "Armed"};
  form.weaponLines = {"Gun"};
  form.kindSixLines = {"Mortar"};
  form.ammunitionLines = {"Shell2"};
  form.productionBuildings = {"Depot"};
  form.productionUnits = {"Armed"};
  form.flagsGrowBy = 7;
  form.productionUnitFlags = {1};
  const std::vector<u8> bytes = Archived([&](CStream& s) { technology.Save(s); });
  EXPECT_EQ(bytes, TechnologyBytes(form));

  CPlayerTechnology loaded;
  EXPECT_EQ(Unarchived(bytes, [&](CStream& s) { loaded.Load(s); }), kStreamGood);
  ASSERT_NE(loaded.owner, nullptr);
  EXPECT_EQ(loaded.race, 1);
  EXPECT_EQ(loaded.GetUpdatedRecord(Id("Shell")), Id("Shell2"));
  // Saving the loaded copy again compares every streamed field at once, including those not
  // checked by name.
  EXPECT_EQ(Archived([&](CStream& s) { loaded.Save(s); }), bytes);
  delete loaded.owner;  // a slot only the archive made
}

TEST_F(PlayerTechnologyTest, DamagedStreamsFailWithStateTwo) {
  // With no owner the stream starts with a null reference, and the loads below create no slot that
  // would have to be deleted.
  technology.owner = nullptr;
  technology.AddProductionUnit(Id("Armed"), -1);
  const std::vector<u8> bytes = Archived([&](CStream& s) { technology.Save(s); });
  // The cuts run from inside the first bytes to one byte short of the whole. The problem lines are
  // cleared on each pass, so every cut has to report its own failure.
  for (size_t keep : {size_t(2), size_t(6), size_t(20), bytes.size() - 1}) {
    SCOPED_TRACE(keep);
    ProblemLines().clear();
    CPlayerTechnology loaded;
    const std::vector<u8> cut(bytes.begin(), bytes.begin() + i64(keep));
    EXPECT_EQ(Unarchived(cut, [&](CStream& s) { loaded.Load(s); }), kStreamFailed);
    EXPECT_FALSE(ProblemLines().empty());
  }

  // Flags of another length than the unit list: the flags follow the units.
  TechnologyForm form;
  form.owner = NullReference();
  form.productionUnits = {"Armed", "Tank"};
  form.productionUnitFlags = {1, 0, 1};
  CPlayerTechnology loaded;
  EXPECT_EQ(Unarchived(TechnologyBytes(form), [&](CStream& s) { loaded.Load(s); }), kStreamFailed);
  // The third flag has no unit and is dropped, and the stream still counts as failed.
  EXPECT_EQ(loaded.productionUnitFlags.GetSize(), 2);
}

// Ids and indices are names in the stream: under a parameter set of another order they
// come back as other numbers, and the lists are sorted again.
TEST_F(PlayerTechnologyTest, ListsAreSortedAgainUnderAnotherParameterOrder) {
  technology.owner = nullptr;
  technology.AddResearch(Research("Y"));
  technology.AddResearch(Research("A"));
  const std::vector<u8> bytes = Archived([&](CStream& s) { technology.Save(s); });
  ParFile reordered;
  // This set puts Armed before Tank, and Y at 0 and A at 1 where they were 4 and 0. It also lacks
  // other saved names, such as Depot and Gun, and the load still ends good.
  reordered.groups = {{1, 1, {UnitRecord("Armed")}}, {1, 1, {UnitRecord("Tank")}}};
  reordered.research = {Item("Y", 0, {}), Item("A", 0, {})};
  LoadSet(reordered);
  CPlayerTechnology loaded;
  EXPECT_EQ(Unarchived(bytes, [&](CStream& s) { loaded.Load(s); }), kStreamGood);
  EXPECT_EQ(NamesOf(loaded.unitLines), (Names{"Armed", "Tank"}));
  EXPECT_TRUE(loaded.IsResearchInvented(GetResearchIndexByName("A")));
  EXPECT_TRUE(loaded.IsResearchInvented(GetResearchIndexByName("Y")));
  // The sorted list starts with Y, now index 0.
  EXPECT_EQ(loaded.inventedResearch[0], 0u);
}

}  // namespace
