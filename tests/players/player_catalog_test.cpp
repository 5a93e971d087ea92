// The player catalog: which record groups a race takes into which list, the research costs
// with foreign items and cycles, the weapon ratings, the cached values, its stream form, and
// research added to a slot reaching its world players.
#include "players/player_catalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "container_fixture.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/worlds.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_object_queries.h"
#include "support/base_object_bytes.h"
#include "support/object_form_writer.h"
#include "support/player_form_writer.h"

namespace {

using namespace testing_support;

ParRecord Researched(const std::string& name, u32 classId, std::vector<std::string> research = {}) {
  ParRecord record = ObjectRecord(name, classId, 120);
  record.research = std::move(research);
  return record;
}

// The catalog adds up the two figures separately along the prerequisites, which is why the items
// use different numbers for them.
ParResearch Costing(const std::string& name, u32 race, u32 cost, u32 second,
                    std::vector<std::string> prerequisites = {}) {
  ParResearch item;
  item.race = race;
  item.name = name;
  item.values[1] = cost;  // outside campaigns
  item.values[3] = second;
  item.prerequisites = std::move(prerequisites);
  return item;
}

// The slot's own form is not under test here: it travels as its flag word.
class TCatalogSlot : public CGlobalPlayer {
 public:
  // Keeps the expected bytes short: where the catalog writes its owner, the flag word follows
  // instead of the whole slot.
  bool Save(CStream& stream) override { return CFlagObject::Save(stream); }
  bool Load(CStream& stream) override { return CFlagObject::Load(stream); }
};

class CatalogTest : public ContainerTest {
 protected:
  CatalogTest() {
    ParFile file;
    ParRecord gun = Researched("Gun", kClassWeapon);
    gun.fields[36] = Num(1);   // fire mode
    gun.fields[37] = Num(9);   // delay
    gun.fields[26] = Num(3);   // power
    gun.fields[40] = Num(30);  // sustain
    gun.fields[29] = Num(7);   // weapon type
    ParRecord miner = Researched("Miner", kClassMiner);
    miner.fields[96] = Num(1u << 3);  // movement kind 1
    // The first number of a group is its race, the second its kind. The slot has race 1, so
    // Neutral and AlienShell must stay out, while Shell of race 0 is taken as ammunition. In group
    // 6 the class decides: 0x402 goes to the rotating equipment, 0x202 and 0x101 to the plain
    // types, and 0x2 to neither.
    file.groups = {
        {1, 1, {Researched("Tank", kClassUnit, {"Basic"}), miner}},
        {0, 3, {Researched("Shell", 0)}},
        {2, 3, {Researched("AlienShell", 0)}},
        {1, 3, {Researched("OwnShell", 0)}},
        {0, 1, {Researched("Neutral", kClassUnit)}},
        {1, 2, {gun}},
        {1, 6, {Researched("Rotor", 0x402), Researched("Tool", 0x202), Researched("Crate", 0x101),
                Researched("Other", 0x2)}},
        {1,
         4,
         {Researched("Invented", kClassBuilding, {"Done"}),
          Researched("Foreign", kClassBuilding, {"Alien"}),
          Researched("Looped", kClassBuilding, {"Self"}),
          Researched("Cycled", kClassBuilding, {"Ping"}),
          Researched("Chained", kClassBuilding, {"Top"})}},
    };
    file.research = {Costing("Basic", 1, 5, 2), Costing("Done", 1, 9, 9), Costing("Alien", 2, 1, 1),
                     Costing("Self", 1, 3, 0, {"Self"}), Costing("Ping", 1, 1, 0, {"Pong"}),
                     Costing("Pong", 0, 1, 0, {"Ping"}), Costing("Top", 1, 10, 1, {"Basic", "Done"})};
    // Has to come before the lookup of Done by name, which needs the loaded research items.
    LoadSet(file);
    slot.Init(u16(1u << 1), 1, 1, kPlayerComputer, 0, u"");
    // An invented item costs nothing: Invented gets 0 and 0 in spite of the 9 and 9 of Done, and
    // Chained pays for Top and Basic but not for Done.
    slot.technology->AddResearch(GetResearchIndexByName("Done"));
  }

  template <class List>
  static std::vector<std::string> Names(const List& list) {
    std::vector<std::string> names;
    for (const auto& entry : list) {
      const CRecordEntry* record = GetRecordEntry(entry.recordId);
      // An entry without a record gives an empty name, so the names after it keep their places in
      // the comparison.
      names.push_back(record ? record->GetName() : "");
    }
    return names;
  }
  template <class List>
  static std::vector<u32> Costs(const List& list) {
    std::vector<u32> costs;
    // Puts two numbers per entry into one flat list, so the five buildings give ten values.
    for (const auto& entry : list) costs.insert(costs.end(), {entry.values[0], entry.values[1]});
    return costs;
  }

  TCatalogSlot slot;
};

TEST_F(CatalogTest, ARaceTakesItsOwnGroupsAndTheAmmunitionOfNoRaceInDatabaseOrder) {
  CPlayerCatalog& catalog = *slot.GetCatalog();
  EXPECT_EQ(catalog.catalogFlags, 1u) << "a new catalog is rebuilt on its first update";
  catalog.Update(0);
  // Emptying a list by hand makes a rebuild visible: the list stays empty while bit 0 is clear and
  // fills again once the bit is set.
  catalog.units.RemoveAll();
  catalog.Update(0);
  EXPECT_TRUE(catalog.units.IsEmpty()) << "bit 0 clear: no rebuild";
  catalog.catalogFlags = 1;
  EXPECT_EQ(catalog.Update(0), 1);
  EXPECT_EQ(catalog.catalogFlags, 0u);
  EXPECT_EQ(Names(catalog.units), (std::vector<std::string>{"Tank", "Miner"}));
  // This list was not emptied by hand before the second rebuild, yet it holds two names and not
  // four: a rebuild clears the lists first.
  EXPECT_EQ(Names(catalog.ammunition), (std::vector<std::string>{"Shell", "OwnShell"}));
  EXPECT_EQ(Names(catalog.weapons), (std::vector<std::string>{"Gun"}));
  EXPECT_EQ(Names(catalog.rotatingEquipment), (std::vector<std::string>{"Rotor"}));
  EXPECT_EQ(Names(catalog.plainTypes), (std::vector<std::string>{"Tool", "Crate"}));
  // The low bits hold one bit per movement kind: bit 0 for kind 0 and bit 1 for kind 1. To these
  // come 0x1000 for unarmed and 0x100 for a miner.
  EXPECT_EQ(catalog.units[0].values[2], 0x1001u) << "movement kind 0, unarmed";
  EXPECT_EQ(catalog.units[1].values[2], 0x102u) << "movement kind 1, a miner";
  const u32 gunFields[] = {300, 300, 100, 7};
  EXPECT_EQ(std::vector<u32>(catalog.weapons[0].values + 2, catalog.weapons[0].values + 6),
            std::vector<u32>(std::begin(gunFields), std::end(gunFields)));

  EXPECT_EQ(Costs(catalog.units), (std::vector<u32>{5, 2, 0, 0}));
  EXPECT_EQ(Names(catalog.buildings),
            (std::vector<std::string>{"Invented", "Foreign", "Looped", "Cycled", "Chained"}));
  // 0x10000 as the first cost marks what this race cannot reach by research. A cycle has to end in
  // that value too, so following the prerequisites must stop at an item already on the way.
  EXPECT_EQ(Costs(catalog.buildings),
            (std::vector<u32>{0, 0, 0x10000, 0, 0x10000, 0, 0x10000, 0, 15, 3}))
      << "invented; foreign; its own prerequisite; a two-item cycle; a chain of 10 + 5";
}

// A delay of 9 gives the rate 100 in mode 0; mode 1 multiplies it by the power 3 to 300, and mode
// 2 with limit 1 halves that to 150. The delay 0xFFFFFFFF plus one wraps to 0 in 32 bits, and such
// a divisor gives 0 instead of a fault. Mode 3 rates nothing.
TEST(WeaponRatings, ZeroDivisorsGiveZero) {
  struct Case {
    u32 mode, delay, power, limit, interval, sustain;
    CWeaponRatings expected;
  } cases[] = {
      {0, 9, 0, 0, 0, 4, {100, 100, 40}},
      {1, 9, 3, 0, 20, 30, {300, 150, 100}},
      {2, 9, 3, 1, 0, 30, {150, 0, 50}},
      {1, 9, 0, 0, 0, 30, {0, 0, 0}},
      {0, 0xFFFFFFFF, 1, 0, 0, 5, {0, 0, 0}},
      {3, 9, 3, 0, 0, 30, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const CWeaponRatings got = RateWeapon(c.mode, c.delay, c.power, c.limit, c.interval, c.sustain);
    EXPECT_EQ(got.rate, c.expected.rate) << c.mode << " " << c.delay;
    EXPECT_EQ(got.burst, c.expected.burst) << c.mode << " " << c.delay;
    EXPECT_EQ(got.sustained, c.expected.sustained) << c.mode << " " << c.delay;
  }
}

TEST_F(CatalogTest, CachedValuesStartAtMinusOneAndOnlyTheResearchValueResets) {
  CPlayerCatalog catalog(&slot);
  for (i32 i = 0; i < kCatalogCachedValues; ++i) EXPECT_EQ(catalog.GetCachedValue(i, 0), -1);
  // Index 14 is the research value; index 3 stands for the others, which have to survive the
  // reset.
  catalog.cachedValues[3] = catalog.cachedValues[14] = 8;
  catalog.InvalidateResearchValues();
  EXPECT_EQ(catalog.GetCachedValue(3, 0), 8);
  EXPECT_EQ(catalog.GetCachedValue(14, 0), -1);
  EXPECT_EQ(catalog.GetCachedValue(21, 1), -1);
}

class ResearchNoticeQueries : public IPlayerObjectQueries {
 public:
  // Only depot reports kind 1, so hall shows whether the recheck passes over other buildings.
  i32 GetFunctionKind(CGeneric& building) override { return &building == depot ? 1 : 4; }
  void RecheckWaitingRequests(CGeneric& building) override { rechecked.push_back(&building); }
  CGeneric* depot = nullptr;
  std::vector<CGeneric*> rechecked;
};

class ResearchInterface : public CPlayerInterface {
 public:
  void OnResearchAdded(i32 research, i32 flag) override { heard.push_back({research, flag}); }
  std::vector<std::pair<i32, i32>> heard;
};

TEST_F(CatalogTest, AddedResearchReachesEveryWorldPlayerAndResetsTheResearchValue) {
  CLevel level;
  level.SetRectangle(0, 0, 16, 16);
  // The world table keeps a plain pointer to this local level, so it is set back to null at the
  // end, after the inner block has deleted the player that uses it.
  worlds[0] = &level;
  {
    auto* computer = new CGlobalPlayer;
    computer->Init(u16(1u << 2), 2, 1, kPlayerComputer, 0, u"");
    computer->AddWorldPlayer(&level, 0);
    CPlayer& player = *computer->GetWorldPlayer(0);
    ResearchNoticeQueries queries;
    ScopedService<IPlayerObjectQueries> scoped(playerObjectQueries, queries);
    ResearchInterface shown;
    player.gameInterface = &shown;
    CRefPtr<CGeneric> depot, hall;
    depot.Attach(new CGeneric);
    hall.Attach(new CGeneric);
    for (CGeneric* building : {depot.Get(), hall.Get()}) {
      building->flags |= kFlagInitialized | kFlagActive;
      AddToObjectList(player.buildings, building);
    }
    queries.depot = depot.Get();
    // A stale value, so that the -1 expected later can come only from the reset.
    computer->GetCatalog()->cachedValues[14] = 5;

    const i32 top = GetResearchIndexByName("Top");
    // Top is taken although this player has neither Basic nor Done: adding research does not ask
    // for its prerequisites.
    computer->AddResearch(top);
    EXPECT_TRUE(computer->technology->IsResearchInvented(top));
    EXPECT_EQ(queries.rechecked, (std::vector<CGeneric*>{depot.Get()})) << "only the supply building";
    EXPECT_EQ(shown.heard, (std::vector<std::pair<i32, i32>>{{top, 0}}));
    EXPECT_EQ(computer->GetCatalog()->GetCachedValue(14, 0), -1);
    // shown is a local, so the player forgets it before the player itself is deleted.
    player.gameInterface = nullptr;
    DeleteObjectList(player.buildings);
    delete computer;
  }
  worlds[0] = nullptr;
}

TEST_F(CatalogTest, TheCatalogWithItsEntriesFollowsItsFieldTableAndKeepsAClearedRebuildFlag) {
  CPlayerCatalog& catalog = *slot.GetCatalog();
  catalog.Update(0);
  // Differs from the initial -1, so the saved bytes show that cached values travel with the
  // catalog.
  catalog.cachedValues[2] = 6;
  CatalogForm form;
  form.cachedValues[2] = 6;
  // The stream has its own order of lists: weapons, ammunition, units, plain types, rotating
  // equipment, buildings. The entries differ in width too, from seven values for a weapon to two
  // for a building.
  form.lists[0] = {{"Gun", {0, 0, 300, 300, 100, 7, 0}}};
  form.lists[1] = {{"Shell", {0, 0, 0, 0, 0}}, {"OwnShell", {0, 0, 0, 0, 0}}};
  form.lists[2] = {{"Tank", {5, 2, 0x1001, 0, 0}}, {"Miner", {0, 0, 0x102, 0, 0}}};
  form.lists[3] = {{"Tool", {0, 0, 0}}, {"Crate", {0, 0, 0}}};
  form.lists[4] = {{"Rotor", {0, 0, 0}}};
  form.lists[5] = {{"Invented", {0, 0}}, {"Foreign", {0x10000, 0}}, {"Looped", {0x10000, 0}},
                   {"Cycled", {0x10000, 0}}, {"Chained", {15, 3}}};
  classes.Add<TCatalogSlot>(kClassGlobalPlayer);
  const std::vector<u8> saved = Archived([&](CStream& s) { catalog.Save(s); });
  // The reference to the owner comes first, written in full as it is the first object in the
  // archive; the 0 after it is the cleared rebuild flag.
  EXPECT_EQ(saved, BuildCatalogData(FirstReference(1, kClassGlobalPlayer, FlagObjectBytes(slot.flags)),
                                    0, form));

  CPlayerCatalog loaded;
  // Set against the saved 0, so that a clear flag after loading must have come from the stream.
  loaded.catalogFlags = 1;
  ProblemLines().clear();
  EXPECT_EQ(Unarchived(saved, [&](CStream& s) { loaded.Load(s); }), kStreamGood);
  EXPECT_EQ(loaded.catalogFlags, 0u);
  ASSERT_NE(loaded.owner, nullptr);
  delete loaded.owner;  // a slot only the archive made
  // The real slot takes the place of the deleted one before Update and Save, which would otherwise
  // work with a dangling owner.
  loaded.owner = &slot;
  loaded.Update(0);
  EXPECT_EQ(Archived([&](CStream& s) { loaded.Save(s); }), saved) << "saved with bit 0 clear: not rebuilt";

  std::vector<u8> cut = saved;
  // Six bytes off the end fall into the buildings, the last list written, so the problem line has
  // to name that list.
  cut.resize(cut.size() - 6);
  CPlayerCatalog damaged;
  EXPECT_EQ(Unarchived(cut, [&](CStream& s) { damaged.Load(s); }), kStreamFailed);
  // The owner stands before the cut and has already been made when the load fails, so it is
  // deleted here as well.
  delete damaged.owner;
  ASSERT_FALSE(ProblemLines().empty());
  EXPECT_NE(ProblemLines().back().find("catalog buildings"), std::string::npos) << ProblemLines().back();
}

}  // namespace
