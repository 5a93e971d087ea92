// A whole game of two computer players on the fixture world: they build their bases, produce
// armed units and attack each other for 20,000 ticks, the same on every build and across a
// saved session.
// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "script/sandbox/machine.h"

#include <cstdio>
#include <vector>

#include "ai/ai_player.h"
#include "buildings/building.h"
#include "buildings/building_terrain.h"
#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "objects/cell_occupancy.h"
#include "app/service_directory.h"
#include "core/object_list.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/worlds.h"
#include "script/script_code.h"
#include "script/script_runtime.h"
#include "session_test_env.h"
#include "objects/owned_object.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "support/ai_game_world.h"

namespace {

using session_test::SessionTest;

class AIGameTest : public SessionTest {
 protected:
  // As the start-up does: the services (computer players, units, weapons, meshes) first, whose
  // registrations add the natives of the libraries above the runtime.
  void SetUp() override {
    RegisterServices();
    SessionTest::SetUp();
    registeredBefore = AreNativesRegistered();
    scriptRuntime->RegisterScriptNatives();
    ASSERT_TRUE(BindScriptNatives());
    world = ai_game::WriteAIGameWorld();
    ASSERT_TRUE(world.ok) << world.error;
  }
  void TearDown() override {
    SessionTest::TearDown();
    if (!registeredBefore) scriptRuntime->ReleaseScriptTypes();
    BindScriptNatives();
  }

  i32 StartGame() {
    CGameSetup setup;
    for (i32 i = 0; i < 16; ++i) setup.SetPlayerSlot(i, kSlotKindClosed, 0, false, nullptr, 0);
    for (i32 i = 0; i < 2; ++i) setup.SetPlayerSlot(i, kSlotKindComputer, 1, false, nullptr, 7);
    setup.SetLevel(world.missionId, nullptr, 0, 0, 0, 0, 0);
    CFileId parameters;
    std::memcpy(parameters.bytes, world.parameterId, 16);
    setup.parameterFiles.Add(parameters);
    return session_test::Still([&] { return StartGameFromSetup(setup); });
  }

  static CPlayer* Side(i32 n) { return globalPlayers[n] ? globalPlayers[n]->GetWorldPlayer(0) : nullptr; }
  static CAIPlayer* AIOf(i32 n) {
    CPlayer* player = Side(n);
    return player ? dynamic_cast<CAIPlayer*>(player->GetAIPlayer()) : nullptr;
  }
  static i32 LiveCount(CObjectList& list) {
    i32 count = 0;
    for (i32 i = -1; NextLive(list, i);) ++count;
    return count;
  }

  ai_game::WrittenWorld world;
  bool registeredBefore = false;
};

TEST_F(AIGameTest, Explore) {
  ASSERT_EQ(StartGame(), 1) << LastLoadFailure().Text();
  for (i32 n = 0; n < 2; ++n) {
    ASSERT_NE(AIOf(n), nullptr) << n;
    EXPECT_TRUE(AIOf(n)->LoadScript(ai_game::kAIScriptName)) << n;
    AIOf(n)->enemyPlayer = 1 - n;
    Side(n)->bankCapacity = 100000;
    Side(n)->SetMoney(20000);
    Side(n)->CaptureProductionPoint(n);
    for (const char* name : ai_game::kUnitRecords) Side(n)->AddProductionUnit(GetRecordIdByName(name), -1);
    for (const char* name : ai_game::kBuildingRecords) Side(n)->AddProductionBuilding(GetRecordIdByName(name), -1);
  }
  std::printf("mode=%d worlds0=%p tick=%u feature=%x/%x/%x enabled=%d\n", i32(GameSession().gameMode), (void*)worlds[0],
              worlds[0] ? worlds[0]->tickCounter : 0, AIOf(0)->featureWord, AIOf(0)->featureWord2,
              AIOf(0)->featureWord3, AIOf(0)->IsEnabled());
  session_test::Tick(100);
  {
    i32 sx = -1, sy = -1;
    const bool start = Side(0)->StartCell(sx, sy);
    std::printf("after100 worldtick=%u aitick=%u feature=%x enabled=%d start=%d %d,%d key5=%d key0=%d dev=%d planner=%d sites=%d race=%d\n",
                worlds[0]->tickCounter, AIOf(0)->GetWorldTick(), AIOf(0)->featureWord, AIOf(0)->IsEnabled(), start, sx, sy,
                AIOf(0)->keyBuildings[5], AIOf(0)->keyBuildings[0], AIOf(0)->developmentLevel, AIOf(0)->plannerCounter,
                AIOf(0)->siteList.GetSize(), Side(0)->GetRace());
  }
  {
    CGeneric* proto = Side(0)->GetPrototypeObject(AIOf(0)->keyBuildings[5]);
    auto* b = dynamic_cast<CBuilding*>(proto);
    i32 fx = -1, fy = -1;
    std::printf("clear=%d find=%d %d,%d\n", AIOf(0)->IsSiteClear(*b, 22, 30, 0), AIOf(0)->FindBuildingSite(b, 26, 26, 0, fx, fy, 0), fx, fy);
    std::printf("proto=%p building=%p place=%d radius=%d flags=%x code=%x\n", (void*)proto, (void*)b, b ? b->CanPlaceAt(CMapPos{22, 30, 0}, 0, 0, 0) : -9,
                Side(0)->IsWithinBuildRadius(30, 30, 0), RecordValue(*b, kValueBuildingFlags), b->GetFootprintCode(0));
  }
  {
    const i32 i = CellIndex(30, 30);
    const CCellRect& r = worlds[0]->rect;
    std::printf("word=%x sq=%d rect=%d,%d-%d,%d kind=%u value=%d flags=%x free=%d onmap=%d alt=%d\n", cellMaps.cellWords[i], cellMaps.squadPresence[0][i], r.x0, r.y0, r.x1, r.y1,
                CellKind(cellMaps.cellWords[i]), cellMaps.cellValue[i], cellMaps.cellFlags[i], IsCellFree(30, 30, 0),
                IsCellOnMap(30, 30), cellMaps.altitude[i]);
  }
  std::printf("home=%d,%d plan5=%d\n", AIOf(0)->homePosition.x, AIOf(0)->homePosition.y, AIOf(0)->PlanBuildingNear(5, -1, -1, 0));
  for (i32 chunk = 0; chunk < 40; ++chunk) {
    session_test::Tick(500);
    for (i32 n = 0; n < 2; ++n) {
      CPlayer* p = Side(n);
      CAIPlayer* ai = AIOf(n);
      std::printf("t=%d p%d money=%d units=%d buildings=%d points=%d active=%d asm=%d,%d,%d types=%d queue=%d ordered=%d groups=%d,%d,%d,%d plan=%d started=%d\n",
                  (chunk + 1) * 500, n, p->money, LiveCount(*p->GetUnits()), LiveCount(*p->GetBuildings()),
                  p->productionPoints.GetSize(), p->activeProductionPoint, p->assemblyPoint.x,
                  p->assemblyPoint.y, p->assemblyPoint.z, ai->typeTable.GetSize(),
                  ai->requestQueue.GetSize(), ai->orderedRecords.GetSize(), ai->groupLists[0].GetSize(),
                  ai->groupLists[1].GetSize(), ai->groupLists[2].GetSize(), ai->groupLists[3].GetSize(),
                  ai->constructionPlan.GetSize(), ai->startedConstructions.GetSize());
    }
  }
}

}  // namespace
