// A whole game of two computer players on the fixture world: they build their bases, produce
// armed units, break into each other's bases and rebuild what they lose for 20,000 ticks, the
// same on every build and across a saved session.
// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "app/autosave.h"
#include "app/game_session.h"
#include "app/loop_timing.h"
#include "app/save_files.h"
#include "app/save_game.h"
#include "app/service_directory.h"
#include "app/state_hash.h"
#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "core/object_list.h"
#include "core/random.h"
#include "demo_data/counted_guids.h"
#include "gamedata/cell_maps.h"
#include "gamedata/circle_spans.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/worlds.h"
#include "objects/battle_statistics.h"
#include "objects/commandable_object.h"
#include "objects/map_object.h"
#include "objects/order.h"
#include "objects/player_record.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "script/script_code.h"
#include "script/script_runtime.h"
#include "ai_world_session_test_env.h"
#include "support/ai_game_world.h"
#include "support/game_state_report.h"
#include "support/map_hash.h"
#include "support/sanitized_runs.h"

namespace {

using session_test::AIWorldSessionTest;

// At ticks 5,000, 10,000 and 20,000: the world alone (the players' money, stores, limits,
// purchases in flight and statistics, and their objects), and with the whole session's save
// (whose last block is the interface's: its cameras and views). The units stand as high as
// their meshes and guns, so a friend in the way stops a shot; the guns sit above the hulls and
// the game's sine tables give the cannons their high arcs over their friends.
constexpr u64 kPinnedWorldHashes[3] = {15403452667978172552ull, 3662316323065720917ull,
                                       3965459343322997324ull};
// The session's save also holds the demo scripts' code, the troop carrier's among them.
constexpr u64 kPinnedHashes[3] = {15700053096033675588ull, 14116331472234519948ull,
                                  11107051632865310884ull};
constexpr u32 kPinnedTicks[3] = {5000, 10000, 20000};

class AIGameTest : public AIWorldSessionTest {
 protected:
  // The rivals' game on the world (ai_game::StartRivalsGame).
  void StartGame() {
    ASSERT_EQ(ai_game::StartRivalsGame(world), "");
    battleStatistics = CBattleStatistics{};
  }

  static CPlayer* Side(i32 n) { return globalPlayers[n] ? globalPlayers[n]->GetWorldPlayer(0) : nullptr; }
  static CAIPlayer* AIOf(i32 n) {
    CPlayer* player = Side(n);
    return player ? dynamic_cast<CAIPlayer*>(player->GetAIPlayer()) : nullptr;
  }
  static u32 Now() { return worlds[0]->tickCounter; }
  static void RunTo(u32 tick) { session_test::Tick(i32(tick - Now())); }

  template <class Visit>
  static void ForEachObject(CObjectList& list, Visit&& visit) {
    for (i32 i = -1; NextLive(list, i);)
      if (CGeneric* object = AsGenericOrNull((*list)[i].Get())) visit(*object);
  }
  // Units that are no carrier: what the players produced to fight.
  static i32 ArmedUnits(i32 n) {
    i32 count = 0;
    ForEachObject(*Side(n)->GetUnits(), [&](CGeneric& unit) {
      count += unit.recordId != GetRecordIdByName("CARRIER");
    });
    return count;
  }
  static i32 Buildings(i32 n) {
    i32 count = 0;
    ForEachObject(*Side(n)->GetBuildings(), [&](CGeneric&) { ++count; });
    return count;
  }
  static i32 Groups(i32 n) {
    i32 count = 0;
    for (const CAIGroupList& list : AIOf(n)->groupLists) count += list.GetSize();
    return count;
  }

  // The computer player's stream as a save writes it, with the objects it refers to.
  static std::vector<u8> SavedBytes(CAIPlayer& ai) {
    u8* buffer = nullptr;
    u32 size = 0;
    {
      CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeWrite));
      archive.WriteObjectRef(&ai);
      archive.Close();
    }
    std::vector<u8> bytes(buffer, buffer + size);
    delete[] buffer;
    return bytes;
  }
  // Money, stores, limits, purchases and statistics; each object's record, position, hit points
  // and order: the game's own state hash of the two sides, without the random bank.
  static u64 WorldHash() {
    u64 hash = kStateHashStart;
    for (i32 n = 0; n < 2; ++n) hash = HashPlayerState(*Side(n), hash);
    return hash;
  }
  // The world's hash, then the whole session as a save writes it: the computer players' bytes
  // among the rest.
  static u64 StateHash() {
    const u64 hash = WorldHash();
    EXPECT_EQ(Save("Save\\state.sav"), 1) << LastSaveFailure().Text();
    const std::vector<u8> bytes = session_test::FileBytes("Save\\state.sav");
    return testing_support::HashBytes(bytes.data(), bytes.size(), hash);
  }

};

TEST_F(AIGameTest, TwoComputerPlayersBuildProduceAndFightAlikeOnEveryBuild) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  // Groups end as their members fall, so the most a side has had at once counts.
  i32 mostGroups[2] = {};
  for (u32 t = 100; t <= 2000; t += 100) {
    RunTo(t);
    for (i32 n = 0; n < 2; ++n) mostGroups[n] = std::max(mostGroups[n], Groups(n));
  }
  CPlayerRecord early[2];
  for (i32 n = 0; n < 2; ++n) {
    early[n] = Side(n)->statistics;
    EXPECT_GE(mostGroups[n], 2) << "player " << n << " sent its attacks";
  }
  RunTo(2500);
  u32 lostBy2500[2] = {};
  for (i32 n = 0; n < 2; ++n) {
    lostBy2500[n] = Side(n)->statistics.counters[kStatisticProducedUnitsLost];
    EXPECT_GE(Buildings(n), 3) << "the carriers set down the base of player " << n;
    EXPECT_GE(ArmedUnits(n), 8) << "player " << n << " produced its forces";
  }
  u32 shotsBy10000 = 0;
  for (i32 k = 0; k < 3; ++k) {
    RunTo(kPinnedTicks[k]);
    if (kPinnedTicks[k] == 10000) shotsBy10000 = battleStatistics.shotsFired;
    EXPECT_EQ(WorldHash(), kPinnedWorldHashes[k]) << kPinnedTicks[k];
    EXPECT_EQ(StateHash(), kPinnedHashes[k]) << kPinnedTicks[k];
  }
  EXPECT_GT(battleStatistics.hitPointsLost, 0u);
  EXPECT_GE(battleStatistics.shotsFired, shotsBy10000 + 50) << "the fighting goes on past tick 10,000";
  // Each side's own figures, so a one-sided fight fails: both earn and buy all game long, both
  // produce and rebuild, each destroys units and buildings of the other and loses its own.
  for (i32 n = 0; n < 2; ++n) {
    const CPlayerRecord& late = Side(n)->statistics;
    const auto since2000 = [&](i32 counter) { return late.counters[counter] - early[n].counters[counter]; };
    // Both go on buying all game, so a side may stand with more units at the end than at 2,500.
    EXPECT_GT(late.counters[kStatisticProducedUnitsLost], lostBy2500[n]) << "player " << n << " lost units";
    EXPECT_GE(since2000(kStatisticMoneyEarned), 5000u) << n;
    EXPECT_GE(since2000(kStatisticMoneySpent), 5000u) << n;
    EXPECT_GE(since2000(kStatisticUnitsPlaced), 15u) << n;
    EXPECT_GE(since2000(kStatisticBuildingsPlaced), 2u) << "player " << n << " rebuilt its base";
    EXPECT_GE(late.counters[kStatisticProducedUnitsLost], 20u) << n;
    EXPECT_GE(late.counters[kStatisticBuildingsLost], 2u) << n;
    EXPECT_GE(late.unitsDestroyed[1 - n], 20u) << "player " << n << " destroyed units of the other";
    EXPECT_GE(late.buildingsDestroyed[1 - n], 2u) << "player " << n << " destroyed buildings of the other";
  }
}

// The whole session saved mid-battle and loaded: saved again at once it gives the same file,
// its computer players are as they were saved, and it goes on as the unsaved one, down to the
// bytes of the whole session's later saves.
TEST_F(AIGameTest, ASavedBattleGoesOnAsTheUnsavedOne) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  RunTo(6000);
  const std::vector<u8> players[2] = {SavedBytes(*AIOf(0)), SavedBytes(*AIOf(1))};
  ASSERT_EQ(Save("Save\\rivals.sav"), 1) << LastSaveFailure().Text();
  ASSERT_EQ(Load("Save\\rivals.sav"), 1) << LastLoadFailure().Text();
  ASSERT_EQ(Save("Save\\again.sav"), 1) << LastSaveFailure().Text();
  const std::vector<u8> saved = session_test::FileBytes("Save\\rivals.sav");
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(session_test::FileBytes("Save\\again.sav"), saved);
  ASSERT_EQ(Now(), 6000u);
  for (i32 n = 0; n < 2; ++n) EXPECT_EQ(SavedBytes(*AIOf(n)), players[n]) << n;
  for (i32 k = 1; k < 3; ++k) {
    RunTo(kPinnedTicks[k]);
    EXPECT_EQ(WorldHash(), kPinnedWorldHashes[k]) << kPinnedTicks[k];
    EXPECT_EQ(StateHash(), kPinnedHashes[k]) << kPinnedTicks[k];
  }
}

// The report names the object and the field that part two dumps: one hit point taken from one
// tank, one step of another's route cut short.
TEST_F(AIGameTest, TheStateReportNamesTheFirstObjectAndFieldThatDiffer) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  RunTo(1500);
  const state_report::CGameState before = state_report::CaptureGameState();
  EXPECT_EQ(state_report::DescribeFirstDifference(before, state_report::CaptureGameState()), "");
  CMapObject* tank = nullptr;
  ForEachObject(*Side(1)->GetUnits(), [&](CGeneric& unit) {
    if (!tank && unit.recordId == GetRecordIdByName("HEAVYTANK")) tank = dynamic_cast<CMapObject*>(&unit);
  });
  ASSERT_NE(tank, nullptr);
  tank->SetHitPoints(u16(tank->GetHitPoints() - 1));
  const std::string report = state_report::DescribeFirstDifference(before, state_report::CaptureGameState());
  EXPECT_NE(report.find("player 1 units["), std::string::npos) << report;
  EXPECT_NE(report.find(": hitPoints " + std::to_string(tank->GetHitPoints()) + ", unsaved " +
                        std::to_string(tank->GetHitPoints() + 1)),
            std::string::npos)
      << report;
  EXPECT_EQ(report.rfind("tick 1500: ", 0), 0u) << report;
  // A cell map that differs while every object is alike is named after them.
  const state_report::CGameState marked = state_report::CaptureGameState();
  cellMaps.flier[CellIndex(40, 40)] ^= 1;
  const std::string cells = state_report::DescribeFirstDifference(marked, state_report::CaptureGameState());
  cellMaps.flier[CellIndex(40, 40)] ^= 1;
  EXPECT_EQ(cells.rfind("tick 1500: cell maps: flier ", 0), 0u) << cells;
}

// A player's own state that a save could drop moves the world's hash and is named by the report:
// its money, a limit, a purchase in flight and a statistic, each changed by one and put back.
TEST_F(AIGameTest, APlayersMoneyLimitsPurchasesAndStatisticsMoveTheHashAndAreNamed) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  RunTo(1500);
  CPlayer& side = *Side(1);
  i32 queue = -1;
  for (i32 q = 0; q < side.productionQueues.GetSize() && queue < 0; ++q)
    if (side.productionQueues[q].orders.GetSize() > 0) queue = q;
  ASSERT_GE(queue, 0) << "player 1 has a purchase in flight at tick 1500";
  const struct {
    const char* field;
    i32* value;
  } cases[] = {
      {"money ", &side.money},
      {"civilUnitsLimit[1] ", &side.civilUnitsLimit.limit},
      {"productionQueue[", &side.productionQueues[queue].orders[0].progress},
      {"statistic[6] ", reinterpret_cast<i32*>(&side.statistics.counters[kStatisticMoneySpent])},
  };
  for (const auto& c : cases) {
    const u64 hash = WorldHash();
    const state_report::CGameState before = state_report::CaptureGameState();
    ++*c.value;
    EXPECT_NE(WorldHash(), hash) << c.field;
    const std::string report = state_report::DescribeFirstDifference(before, state_report::CaptureGameState());
    --*c.value;
    EXPECT_EQ(report.rfind(std::string("tick 1500: player 1: ") + c.field, 0), 0u) << report;
    EXPECT_EQ(WorldHash(), hash) << c.field;
  }
}

// The same, through a saved game run beside the unsaved one: a field changed right after the
// load is the first difference, on the first tick.
TEST_F(AIGameTest, ALoadedGameChangedOnPurposeDepartsAtTheChangedField) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  RunTo(1500);
  const state_report::CDeparture departure =
      state_report::RunSavedBesideUnsaved("Save\\beside.sav", 5, [] {
        CObjectList& units = *Side(0)->GetUnits();
        i32 first = -1;
        ASSERT_TRUE(NextLive(units, first));
        auto* unit = dynamic_cast<CMapObject*>(AsGenericOrNull((*units)[first].Get()));
        ASSERT_NE(unit, nullptr);
        unit->SetHitPoints(u16(unit->GetHitPoints() - 1));
      });
  ASSERT_TRUE(departure.saved) << departure.text;
  EXPECT_EQ(departure.tick, 1501u) << departure.text;
  EXPECT_EQ(departure.text.rfind("tick 1501: player 0 units[0] ", 0), 0u) << departure.text;
  EXPECT_NE(departure.text.find(": hitPoints "), std::string::npos) << departure.text;
}

// The autosave, which the tick writes itself, loads into a game that goes on as the unsaved one:
// it holds the state after its tick's work, so the loaded game does not skip that tick.
TEST_F(AIGameTest, AGameAutosavedByItsTickGoesOnAsTheUnsavedOne) {
  constexpr u32 kAfter[3] = {1, 10, 100};
  ASSERT_NO_FATAL_FAILURE(StartGame());
  RunTo(2000);
  const i32 savedUse = useAutosave, savedTime = autosaveTime;
  const u32 savedRate = loopTiming.tickRate;
  useAutosave = 1;
  autosaveTime = 1;
  loopTiming.tickRate = 20;
  const u32 period = GetAutosavePeriod(20);
  // The session's counter, which the autosave follows, need not stand at the world's.
  const u32 offset = GameSession().tickCounter - Now();
  const u32 saveTick = Now() + period - (Now() + offset) % period;
  RunTo(saveTick);
  useAutosave = 0;
  ASSERT_TRUE(SaveNumberExists(kAutosaveNumber));
  u64 unsaved[3] = {};
  for (i32 k = 0; k < 3; ++k) {
    RunTo(saveTick + kAfter[k]);
    unsaved[k] = WorldHash();
  }
  ASSERT_EQ(Load(MakeSaveFileName(kAutosaveNumber).Text()), 1) << LastLoadFailure().Text();
  EXPECT_EQ(Now(), saveTick);
  for (i32 k = 0; k < 3; ++k) {
    RunTo(saveTick + kAfter[k]);
    EXPECT_EQ(WorldHash(), unsaved[k]) << kAfter[k] << " ticks after the autosave";
  }
  useAutosave = savedUse;
  autosaveTime = savedTime;
  loopTiming.tickRate = savedRate;
}

// Saved while the units march to and from the fight, loaded, the game goes on as the unsaved
// one: the moving units walk on along their region routes, which no save holds. Down to the
// bytes of its saves 1, 10, 100 and 1,000 ticks after the load.
TEST_F(AIGameTest, AGameSavedWhileItsUnitsMarchGoesOnAsTheUnsavedOne) {
  constexpr u32 kAfter[4] = {1, 10, 100, 1000};
  ASSERT_NO_FATAL_FAILURE(StartGame());
  for (u32 saveTick : {1000u, 8250u}) {
    RunTo(saveTick);
    ASSERT_EQ(Save("Save\\march.sav"), 1) << LastSaveFailure().Text();
    u64 unsaved[4] = {};
    for (i32 k = 0; k < 4; ++k) {
      RunTo(saveTick + kAfter[k]);
      unsaved[k] = StateHash();
    }
    ASSERT_EQ(Load("Save\\march.sav"), 1) << LastLoadFailure().Text();
    for (i32 k = 0; k < 4; ++k) {
      RunTo(saveTick + kAfter[k]);
      EXPECT_EQ(StateHash(), unsaved[k]) << "saved at " << saveTick << ", " << kAfter[k] << " ticks on";
    }
  }
}

// Saves at every 250th tick of the whole game, each loaded into a fresh session and saved again
// at once: the same file. The sanitizer build takes every eighth save.
TEST_F(AIGameTest, AGameSavedAtAnyTickLoadsAndSavesAsTheSameFile) {
  constexpr u32 kEnd = 20000, kEvery = 250;
  const u32 stride = u32(testing_support::FullOrSampled(1, 8));
  const auto fileOf = [](u32 tick) { return "Save\\sweep" + std::to_string(tick) + ".sav"; };
  ASSERT_NO_FATAL_FAILURE(StartGame());
  std::vector<u32> saveTicks;
  for (u32 t = kEvery; t <= kEnd; t += kEvery * stride) {
    RunTo(t);
    ASSERT_EQ(Save(fileOf(t).c_str()), 1) << LastSaveFailure().Text();
    saveTicks.push_back(t);
  }
  for (u32 t : saveTicks) {
    ASSERT_EQ(Load(fileOf(t).c_str()), 1) << t << ": " << LastLoadFailure().Text();
    ASSERT_EQ(Save("Save\\again.sav"), 1) << LastSaveFailure().Text();
    EXPECT_EQ(session_test::FileBytes("Save\\again.sav"), session_test::FileBytes(fileOf(t))) << t;
  }
}


// Saves at every 250th tick of the whole game, each loaded into a fresh session. Right after the
// load the state report finds nothing that differs from the game as it was saved: the objects'
// saved forms and fields, the block grid's lists, the path regions and their links, the cell
// maps, the block counters (the random bank aside, which every tick sets anew from its number).
// And each loaded game's world goes on as the unsaved one's, 1, 10, 100 and 1,000 ticks after
// the load (to the end at most). The sanitizer build takes every eighth save.
TEST_F(AIGameTest, AGameSavedAtAnyTickGoesOnAsTheUnsavedOne) {
  constexpr u32 kEnd = 20000, kEvery = 250;
  constexpr u32 kAfter[4] = {1, 10, 100, 1000};
  const u32 stride = kEvery * u32(testing_support::FullOrSampled(1, 8));
  const auto fileOf = [](u32 tick) { return "Save\\sweep" + std::to_string(tick) + ".sav"; };
  const auto withoutBank = [] {
    state_report::CGameState state = state_report::CaptureGameState();
    state.objects.erase(state.objects.begin());
    return state;
  };
  ASSERT_NO_FATAL_FAILURE(StartGame());
  std::map<u32, state_report::CGameState> saved;
  std::map<u32, u64> unsaved;
  for (u32 t = stride; t <= kEnd; t += stride)
    for (u32 after : kAfter) unsaved[std::min(t + after, kEnd)] = 0;
  for (u32 t = stride; t <= kEnd; ++t) {
    RunTo(t);
    if (t % stride == 0) {
      saved[t] = withoutBank();
      ASSERT_EQ(Save(fileOf(t).c_str()), 1) << LastSaveFailure().Text();
    }
    if (auto it = unsaved.find(t); it != unsaved.end()) it->second = WorldHash();
  }
  for (const auto& [t, state] : saved) {
    ASSERT_EQ(Load(fileOf(t).c_str()), 1) << t << ": " << LastLoadFailure().Text();
    EXPECT_EQ(state_report::DescribeFirstDifference(state, withoutBank()), "") << "loaded from tick " << t;
    for (u32 after : kAfter) {
      const u32 tick = std::min(t + after, kEnd);
      if (tick <= Now()) continue;
      RunTo(tick);
      if (WorldHash() != unsaved[tick]) {
        ADD_FAILURE() << "saved at " << t << ", the loaded game parts from the unsaved one by tick " << tick;
        break;
      }
    }
  }
}

}  // namespace

