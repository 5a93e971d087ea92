// The type tables from parameter records: classification, rating records, key-building slots
// and the special unit choice; and the computer player's list forms.
#include <gtest/gtest.h>

#include <vector>

#include "ai_fixture.h"
#include "players/player_technology.h"
#include "data_writers/le_bytes.h"
#include "support/stream_buffers.h"

namespace {

using namespace ai_testing;

// Starts from the default record that DataRecord makes and overwrites just the listed fields, so a
// test names only the values it depends on.
ParRecord Fields(const std::string& name, std::initializer_list<std::pair<u32, u32>> values) {
  ParRecord record = DataRecord(name, 100);
  for (const auto& [field, value] : values) record.fields[field] = Num(value);
  return record;
}

// A record id here is the group's index shifted left by 16, so "Bunker" is 4 << 16. The order of
// the push_back calls therefore fixes the ids that the tests and the links between records use; a
// group inserted in the middle would shift all those after it.
class AITypeTableTest : public AITest {
 protected:
  // Groups: 0 "Tank" (unit, weapon "Gun", crew "Gunner" in seat 0), 1 "Gun", 2 "Shell",
  // 3 "Gunner", 4 "Bunker" race 0 (86, 87 = 0, 13), 5 "Bunker2" race 0 same pair,
  // 6 "Alien" race 1 (0, 1), 7 "Hq" race 0 (0, 1), 8 "Medic", 9 "Sniper" (units).
  AITypeTableTest() {
    ParFile file;
    // Lists the reference fields as 0xFFFFFFFF, meaning no record, so that they do not point at
    // record 0, the Tank.
    auto none = [](std::initializer_list<std::pair<u32, u32>> extra) {
      std::vector<std::pair<u32, u32>> all;
      for (u32 f : {45u, 47u, 49u, 51u, 63u, 65u, 67u, 69u, 71u, 73u, 75u, 77u, 79u})
        all.push_back({f, 0xFFFFFFFF});
      // The extras come last because the fields are assigned in order and the later value wins:
      // Tank's field 45 is first 0xFFFFFFFF, then 1 << 16, the Gun.
      for (const auto& e : extra) all.push_back(e);
      return all;
    };
    ParRecord tank = DataRecord("Tank", 100);
    for (const auto& [field, value] :
         none({{17, 500}, {19, 6}, {20, 6}, {21, 6}, {22, 6}, {23, 6}, {24, 7}, {25, 12},
               {45, 1u << 16}, {63, 3u << 16}}))
      tank.fields[field] = Num(value);
    file.groups.push_back(ParGroup{0, 1, {tank}});
    file.groups.push_back(ParGroup{0, 2, {Fields("Gun", {{28, 2u << 16}, {30, 2}, {32, 40}})}});
    file.groups.push_back(ParGroup{0, 3, {Fields("Shell", {{50, 10}, {51, 20}, {52, 30}})}});
    file.groups.push_back(
        ParGroup{0, 2, {Fields("Gunner", {{28, 0xFFFFFFFF}, {30, 1}, {32, 9}, {51, 50}, {53, 3}})}});
    file.groups.push_back(ParGroup{0, 4, {Fields("Bunker", {{86, 0}, {87, 13}})}});
    file.groups.push_back(ParGroup{0, 4, {Fields("Bunker2", {{86, 0}, {87, 13}})}});
    // The other race's record comes before "Hq" with the same pair, so a search that ignored the
    // race would stop here.
    file.groups.push_back(ParGroup{1, 4, {Fields("Alien", {{86, 0}, {87, 1}})}});
    file.groups.push_back(ParGroup{0, 4, {Fields("Hq", {{86, 0}, {87, 1}})}});
    ParRecord medic = DataRecord("Medic", 100), sniper = DataRecord("Sniper", 100);
    for (const auto& [field, value] : none({})) {
      medic.fields[field] = Num(value);
      sniper.fields[field] = Num(value);
    }
    file.groups.push_back(ParGroup{0, 1, {medic}});
    file.groups.push_back(ParGroup{0, 1, {sniper}});
    ++fileNumber;
    AddFile(fileNumber, file);
    EXPECT_EQ(Load({fileNumber}), 1);
    player = AddPlayer(0, kPlayerComputer);
  }
  CAIPlayer& AI() { return AIOf(player); }
  CPlayer* player = nullptr;
};

TEST_F(AITypeTableTest, AWeaponsAmmunitionAndCrewMakeTheRatingWords) {
  struct Case {
    i32 category;
    i32 words[17];
  };
  // Category 5 ignores the seat; 13 adds the gunner (hit points, armour, his own weapon bits).
  const Case cases[] = {
      {5, {0, 5, 1, 0, 500, 6, 2, 10, 20, 30, (20 << 16) / 11, 40, 40 + (500 + 60 * 2) * 2, 0, 1,
           0, 0x1234}},
      {13, {0, 13, 1, 0, 550, 9, 2, 10, 20, 30, (20 << 16) / 11, 9, 9 + (550 + 60 * 2) * 2, 1, 1,
            1, 0x1234}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    AI().typeTable.RemoveAll();
    // The classes must go too: the first classification of a type wins, so Tank would otherwise
    // keep category 5 in the second case.
    AI().typeClasses.RemoveAll();
    AI().ClassifyType("Tank", c.category, 0x1234);
    AI().BuildTypeTable();
    ASSERT_EQ(AI().typeTable.GetSize(), 1);
    EXPECT_EQ(std::vector<i32>(AI().typeTable[0].words, AI().typeTable[0].words + 17),
              std::vector<i32>(c.words, c.words + 17));
  }
}

TEST_F(AITypeTableTest, TheFirstClassificationWinsAndNegativeOrUnknownTypesGetNoRecord) {
  // Three entries remain of six calls. The second Tank is ignored, "Nobody" is stored under record
  // -1 because no such record is loaded, "Other" also resolves to -1 and so counts as a repeat,
  // and the null name adds nothing. Medic is stored with category -1 but gets no row in the type
  // table.
  AI().ClassifyType("Tank", 5, 1);
  AI().ClassifyType("Tank", 7, 2);
  AI().ClassifyType("Nobody", 3, 3);
  AI().ClassifyType("Other", 4, 4);
  AI().ClassifyType("Medic", -1, 5);
  AI().ClassifyType(nullptr, 1, 1);
  ASSERT_EQ(AI().typeClasses.GetSize(), 3);
  EXPECT_EQ(AI().GetTypeCategory(0), 5);
  EXPECT_EQ(AI().GetTypeCategory(-1), 3);
  AI().BuildTypeTable();
  ASSERT_EQ(AI().typeTable.GetSize(), 1);
  EXPECT_EQ(AI().FindTypeOfCategory(5), 0);
  EXPECT_EQ(AI().FindTypeOfCategory(-1), -1);
}

TEST_F(AITypeTableTest, KeyBuildingsTakeTheFirstMatchOfTheOwnRaceOnly) {
  AI().BuildKeyBuildingTable();
  // The pair (0, 13) leads to slot 12 and (0, 1) to slot 0.
  EXPECT_EQ(AI().keyBuildings[12], 4 << 16);  // Bunker, not Bunker2
  EXPECT_EQ(AI().keyBuildings[0], 7 << 16);   // Hq, not the other race's Alien
  for (i32 slot : {1, 2, 3, 13, 14}) EXPECT_EQ(AI().keyBuildings[slot], -1) << slot;
  EXPECT_EQ(AI().GetSlotOfRecord(4 << 16), 12);
  EXPECT_EQ(AI().GetSlotOfRecord(5 << 16), -1);
  // Unfilled slots hold -1 themselves, yet looking up record -1 must not return one of them.
  EXPECT_EQ(AI().GetSlotOfRecord(-1), -1);
  EXPECT_EQ(AI().GetSlotRecord(15), -1);
}

TEST_F(AITypeTableTest, TheSpecialUnitIsOneTheProductionListLacksOrCanBuild) {
  AI().ClassifyType("Sniper", 21, 0);
  AI().ClassifyType("Medic", 18, 0);
  AI().BuildTypeTable();
  // Not in an empty list: the category-21 type even though a medic could be produced.
  EXPECT_EQ(AI().ChooseSpecialUnitType(), 9 << 16);
  CPlayerTechnology* technology = player->globalPlayer->technology;
  ASSERT_NE(technology, nullptr);
  player->requiresBuildings = 0;
  // Only the medic can be produced now, and the choice stays with the sniper, which the list still
  // lacks.
  technology->productionUnits.Add(8u << 16);
  EXPECT_EQ(AI().ChooseSpecialUnitType(), 9 << 16);
  // With both in the list the sniper is chosen as a type that can be built.
  technology->productionUnits.Add(9u << 16);
  EXPECT_EQ(AI().ChooseSpecialUnitType(), 9 << 16);
}

TEST(AIContainersTest, GrowthFollowsTheStepAndTheCellMapAnswersInPlace) {
  CAITypeClassArray classes;
  classes.SetSize(20);
  EXPECT_EQ(classes.GetCapacity(), 20);
  classes.SetSize(21);
  // Outgrowing 20 adds a step of 4 rather than the single entry needed; the larger list below
  // grows from 9000 by 1024.
  EXPECT_EQ(classes.GetCapacity(), 24);
  CAIQuadArray quads;
  quads.SetSize(9000);
  quads.SetSize(9001);
  EXPECT_EQ(quads.GetCapacity(), 10024);
  CAITypeTable table;
  table.SetSize(2);
  // Rows created by resizing alone start with category 24 in word 1, not zero.
  EXPECT_EQ(table[1].words[1], 24);
  EXPECT_EQ(table[1].words[2], 0);

  CAIBitMap map;
  map.Set(33, 0);
  // Test returns the masked bit, not 0 or 1: x = 33 is bit 1 of its 32-bit word, hence 2. Callers
  // should compare with zero.
  EXPECT_EQ(map.Test(33, 0), 2u);
  EXPECT_EQ(map.Test(32, 0), 0u);
  // Coordinates off the map are ignored when set and read as 0.
  map.Set(-1, 5);
  map.Set(256, 0);
  EXPECT_EQ(map.Test(-1, 5), 0u);
  EXPECT_EQ(map.Test(0, 256), 0u);
}

TEST(AIContainersTest, ALoadWithGrowByMinusOneKeepsTheListsOwn) {
  std::vector<u8> bytes;
  // The stream holds the element count, then the grow step, then the four words of one element.
  testing_support::PutU32(bytes, 1);
  testing_support::PutU32(bytes, 0xFFFFFFFF);
  for (u32 w : {1u, 2u, 3u, 4u}) testing_support::PutU32(bytes, w);
  testing_support::OwnedBuffer buffer(bytes);
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  CAIQuadArray quads;
  // A step of 7 is set beforehand so the check can tell a kept value from the -1 in the stream.
  quads.SetSize(0, 7);
  ASSERT_TRUE(quads.Load(stream));
  EXPECT_EQ(quads.GetGrowBy(), 7);
  ASSERT_EQ(quads.GetSize(), 1);
  EXPECT_EQ(quads[0].words[3], 4u);
}

}  // namespace
