// The player hooks: pools and units on order, construction tags, the rebuild list, the
// mission script's events, the elimination message; and the site, production-point and
// enemy counts that read what the hooks keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai_economy_fixture.h"
#include "core/memory_stream.h"
#include "core/translation.h"
#include "gamedata/cell_word.h"
#include "gamedata/mission_host.h"
#include "gamedata/session_state.h"
#include "players/player_interface.h"
#include "data_writers/lan_writer.h"
#include "support/stream_buffers.h"

namespace {

using namespace ai_testing;

// The boxes the players asked the interface to show.
class TRecordingInterfaces final : public IPlayerInterfaces {
 public:
  void ShowMessageBox(const CWideString& text) override { boxes.push_back(text.ToNarrow().Text()); }
  std::vector<std::string> boxes;
};

class TRecordingHost final : public CMissionScriptHost {
 public:
  void OnBuildingAdded(CObjectBase*) override { events.push_back(13); }
  void OnUnitRemoved(CObjectBase*, i32) override { events.push_back(14); }
  void OnBuildingRemoved(CObjectBase*, i32) override { events.push_back(15); }
  std::vector<i32> events;
};

class AIHooksTest : public AIEconomyTest {
 protected:
  AIHooksTest() {
    host = new TRecordingHost;
    if (world->missionHost) world->missionHost->Release();
    world->missionHost = host;
    AI().ClassifyType("Rifle", 13, 0);
    AI().ClassifyType("Tank", 8, 0);
    for (i32 slot = 0; slot < kKeyBuildingSlots; ++slot) AI().keyBuildings[slot] = -1;
    AI().keyBuildings[0] = Id("Base");
    AI().keyBuildings[4] = Id("Silo");
    AI().keyBuildings[5] = Id("Depot");
  }
  TRecordingHost* host = nullptr;
};

// The role code of a record (value 87) as the slot table reads it.
void SetRole(i32 recordId, u32 role) { GetMutableRecordEntry(recordId)->SetValue(87, role); }

TEST_F(AIHooksTest, UnitsReachTheirPoolsUnlessTheyAreToBeRegisteredAgain) {
  CAIPlayer& ai = AI();
  ai.orderedRecords.Add(Id("Tank"));
  TEconomyObject* tank = Object(kClassUnit, "Tank", 5, 5);
  ai.featureWord2 |= 0x1;
  ai.OnUnitAdded(tank, 0);
  EXPECT_TRUE(ai.Pool(8).IsEmpty());
  ai.featureWord2 &= ~0x1u;
  tank->controlFlag = 1;
  ai.OnUnitAdded(tank, 0);
  ASSERT_EQ(ai.Pool(8).GetSize(), 1);
  EXPECT_TRUE(ai.orderedRecords.IsEmpty());
  EXPECT_EQ(tank->controlFlag, 0) << "bit 15 of the second word clears it";

  // A one-man squad of category 13 gives the lone soldier; a squad of two does not.
  TEconomyObject* soldier = Object(kClassUnit, "Rifle", 5, 6);
  for (u8 members : {u8(2), u8(1)}) {
    TEconomyObject* squad = Object(kClassHumanSquad, "Rifle", 5, 6);
    squad->crewCount = members;
    squad->crew[0].Reset(soldier);
    ai.OnUnitAdded(squad, 0);
    EXPECT_EQ(ai.loneSoldier.Get() == soldier, members == 1);
    squad->crew[0].Release();
  }

  // Removal: a group member leaves its group, a pooled unit its pool.
  auto* group = new CAIGroup;
  group->mode = kGroupDefenceForce;
  ai.GroupList(kGroupDefenceForce).Add(CObjectRef<>(group));
  group->Release();
  group->AddMember(tank);
  ai.OnUnitRemoved(tank, 7);
  EXPECT_EQ(group->GetMemberCount(), 0);
  EXPECT_EQ(ai.Pool(8).GetSize(), 1);
  ai.OnUnitRemoved(tank, 7);
  EXPECT_TRUE(ai.Pool(8).IsEmpty());
  EXPECT_EQ(host->events, (std::vector<i32>{14, 14}));
}

TEST_F(AIHooksTest, AHumanKeepsOnlyHandedInUnitsAndLosesThemLastIntoTheGap) {
  CPlayer* human = AddPlayer(3, kPlayerHuman);
  CAIPlayer& ai = AIOf(human);
  ai.featureWord2 = kAIResultPendingBit;  // as after its first update
  TEconomyObject* a = Object(kClassUnit, "Tank", 1, 1);
  TEconomyObject* b = Object(kClassUnit, "Tank", 1, 2);
  TEconomyObject* c = Object(kClassUnit, "Tank", 1, 3);
  ai.OnUnitAdded(a, 0);
  for (TEconomyObject* unit : {a, b, c}) ai.OnUnitAdded(unit, 1);
  ASSERT_EQ(ai.Pool(-1).GetSize(), 3);
  ai.OnUnitRemoved(a, 0);
  ASSERT_EQ(ai.Pool(-1).GetSize(), 2);
  EXPECT_EQ(ai.Pool(-1)[0].Get(), c);
}

TEST_F(AIHooksTest, BuildingsAreTaggedBySlotOrByTheirStartedConstruction) {
  CAIPlayer& ai = AI();
  SetRole(Id("Base"), 1);
  SetRole(Id("Depot"), 6);
  ai.featureWord &= ~kAIFirstUpdateBit;
  TEconomyBuilding* base = Building("Base", kBuildingOrdinary, 30, 30);
  player->AddBuilding(base, 0);
  EXPECT_EQ(base->constructionTag, 1u) << "the new building holds tag 0 meanwhile";
  TEconomyBuilding* strike = Building("Depot", kBuildingStrike, 32, 30);
  player->AddBuilding(strike, 0);
  EXPECT_EQ(strike->constructionTag, 5u << 16);
  // A started construction at the cell gives its tag whatever the record.
  ai.startedConstructions.Add(CAIBuildSite{CMapPos{40, 41, 0}, 0, 0x70009, Id("Fort")});
  TEconomyBuilding* placed = Building("Base", kBuildingOrdinary, 40, 41);
  player->AddBuilding(placed, 0);
  EXPECT_EQ(placed->constructionTag, 0x70009u);
  EXPECT_TRUE(ai.startedConstructions.IsEmpty());
  // Events 13 from the hook and from the player code.
  EXPECT_EQ(host->events, (std::vector<i32>(6, 13)));
  // The slot-4 building switches the advanced production on.
  player->AddBuilding(Building("Silo", kBuildingFrame, 50, 50), 0);
  EXPECT_EQ(ai.advancedProduction, 1);
}

TEST_F(AIHooksTest, BeforeTheFirstUpdateTheScriptHearsAnAddedBuildingOnce) {
  player->AddBuilding(Building("Base", kBuildingOrdinary, 30, 30), 0);
  EXPECT_EQ(host->events, (std::vector<i32>{13}));
}

TEST_F(AIHooksTest, ARemovedBuildingIsRebuiltOnlyWithBothBitsAndAPurchasableRecord) {
  CAIPlayer& ai = AI();
  struct Case {
    bool thinkBit, rebuildBit, listed;
    i32 entries;
  };
  const Case cases[] = {{true, true, true, 1}, {false, true, true, 0}, {true, false, true, 0},
                        {true, true, false, 0}};
  for (const Case& c : cases) {
    ai.quadList.RemoveAll();
    ai.SetEnabled(c.thinkBit);
    ai.featureWord2 = c.rebuildBit ? (ai.featureWord2 | (1u << 17)) : (ai.featureWord2 & ~(1u << 17));
    CIntArray& buildings = player->globalPlayer->technology->productionBuildings;
    buildings.RemoveAll();
    if (c.listed) buildings.Add(u32(Id("Depot")));
    TEconomyBuilding* depot = Building("Depot", kBuildingStrike, 33, 34);
    depot->angles.values[0] = 192;
    player->AddBuilding(depot, 0);
    ai.startedConstructions.Add(CAIBuildSite{CMapPos{33, 34, 0}, 0, 0, Id("Depot")});
    player->RemoveBuilding(depot, 0, 9);
    EXPECT_TRUE(ai.startedConstructions.IsEmpty());
    ASSERT_EQ(ai.quadList.GetSize(), c.entries);
    if (c.entries) {
      EXPECT_EQ(ai.quadList[0].words[0], 5u);
      EXPECT_EQ(ai.quadList[0].words[1], 33u);
      EXPECT_EQ(ai.quadList[0].words[2], 34u);
      EXPECT_EQ(ai.quadList[0].words[3], 3u);
    }
  }
}

TEST_F(AIHooksTest, APlacedBuildingTakesItsStartedEntryFirstByRecord) {
  CAIPlayer& ai = AI();
  ai.startedConstructions.Add(CAIBuildSite{CMapPos{10, 11, 0}, 0, 0, Id("Base")});
  ai.startedConstructions.Add(CAIBuildSite{CMapPos{10, 11, 0}, 0, 0, Id("Fort")});
  player->NotifyAIBuildingPlaced(10, 11, 0, 0, Id("Fort"), 0);
  ASSERT_EQ(ai.startedConstructions.GetSize(), 1);
  EXPECT_EQ(ai.startedConstructions[0].recordId, Id("Base"));
  player->NotifyAIBuildingPlaced(10, 11, 1, 3, Id("Tower"), 0);
  EXPECT_TRUE(ai.startedConstructions.IsEmpty());
}

TEST_F(AIHooksTest, TheEliminationMessageShowsOnceAndNeverAfterTheMissionResult) {
  // The game's own box, not a system box that would hold the game until someone closed it.
  TRecordingInterfaces interfaces;
  IPlayerInterfaces* before = playerInterfaces.Install(&interfaces);
  CAIPlayer& ai = AI();
  ai.OnEliminated();
  ai.OnEliminated();
  EXPECT_EQ(ai.featureWord & kAIInGameBit, 0u);
  EXPECT_EQ(interfaces.boxes.size(), 1u);
  CAIPlayer& other = AIOf(AddPlayer(4, kPlayerComputer));
  missionResultShown = true;
  other.OnEliminated();
  missionResultShown = false;
  EXPECT_EQ(other.featureWord & kAIInGameBit, 0u);
  EXPECT_EQ(interfaces.boxes.size(), 1u);
  playerInterfaces.Install(before);
}

// A slot without a name of its own (every computer player of a setup) is announced by its race's
// stand-in, as the interface shows it everywhere else; a named slot by its own name.
TEST_F(AIHooksTest, TheEliminationMessageNamesAnUnnamedPlayerByItsRacesStandIn) {
  ParRecord info = DataRecord("InfoNorth", 39);
  SetNameField(info, 0, "North");
  ParFile races;
  races.groups.push_back(ParGroup{1, 10, {info}});
  const u32 economy = fileNumber;
  AddFile(++fileNumber, races);
  ASSERT_EQ(Load({economy, fileNumber}), 1);
  SetTranslationHook(&TranslateHook);
  testing_support::OwnedBuffer buffer(testing_support::LanguageFile(
      {{"translateEliminatedMessage", u"<%0> is out"}, {"translatePlayerNameNorth", u"Northern Commander"}}));
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(stream));
  TRecordingInterfaces interfaces;
  IPlayerInterfaces* before = playerInterfaces.Install(&interfaces);
  const struct {
    i32 number;
    const char16_t* name;
    const char* shown;
  } cases[] = {{5, u"", "Northern Commander is out"}, {6, u"Anna", "Anna is out"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    CPlayer* player = AddPlayer(c.number, kPlayerHuman);
    player->globalPlayer->race = 1;
    player->globalPlayer->SetName(CWideString(c.name));
    interfaces.boxes.clear();
    AIOf(player).OnEliminated();
    EXPECT_EQ(interfaces.boxes, std::vector<std::string>{c.shown});
  }
  playerInterfaces.Install(before);
  SetTranslationHook(nullptr);
  ClearTranslationTable();
}

}  // namespace
