// Campaign missions started on the session fixture: a queued start loads the mission's
// script, runs its function 2 and hands the instance to the new world's host, also after the
// queue went through a save; a setup game's game-type script goes to world 0's host; and the
// player-slot and parameter-file natives on real slots and parameter files.
#include "sandbox/machine.h"

#include <memory>
#include <string>
#include <vector>

#include "app/campaign_manager.h"
#include "app/campaign_natives.h"
#include "app/campaign_records.h"
#include "app/loading_screen.h"
#include "app/player_slot_natives.h"
#include "app/session_natives.h"
#include "app/world_tables.h"
#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "campaign_native_calls.h"
#include "event_log_script.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/race_table.h"
#include "hud/game_interface.h"
#include "players/global_player.h"
#include "players/player.h"
#include "script/builtin_natives.h"
#include "script/native_descriptor.h"
#include "script/script_class_fixture.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"
#include "script/script_stream.h"
#include "session_test_env.h"
#include "support/campaign_form_writer.h"
#include "support/par_records.h"
#include "support/temp_folder.h"

namespace campaign_mission_start_test {

using session_test::SessionTest;
using session_test::Still;
using Words = std::vector<u32>;

// This is the code the script logs when its function 2 runs. It differs from event 17's own
// number, so a log shows which of the two ran and in what order.
constexpr u32 kFunction2 = 102;

// Each entry gives a label, the code to log and the number of arguments logged after it. Both
// counts are 0, so a full run leaves exactly two words, 102 and 17.
std::vector<app_testing::LoggedEntry> MissionEntries() {
  return {{"function_2", kFunction2, 0}, {"event_17", 17, 0}};
}

// Extends the session fixture with the campaign natives, a mission script named m2 in its own
// archive, and a second mission also named m2. The shared name lets one text serve as both script
// and file. Worlds, players, campaign tables and the script tag are global state, so TearDown
// clears them before the base fixture goes.
class CampaignMissionStartTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(app_testing::InstallCampaignNativeBodies());
    // The mission script beside the fixture's data, in an archive of its own.
    fixture::WdArchiveWriter archive;
    // The path is the campaign script folder plus the name the missions use, so a record whose
    // script is "m2" resolves to this entry.
    archive.Raw("Scripts\\Campaigns\\m2.ubx",
                [] {
                  const std::vector<u8> code =
                      script_testing::Assemble(app_testing::EventLogScript(MissionEntries()));
                  // Building the string from the iterator range keeps the full length, since
                  // assembled code can contain zero bytes that would end a C string early.
                  return std::string(code.begin(), code.end());
                }());
    archive.Last().tag = u32(kCampaignScriptClass);
    archive.Last().guid = fixture::MakeGuid(7);
    const u64 stamp = fixture::FileTimeFromUnix(1600000000);
    archive.Stamp(stamp);
    // The host file gets the same stamp as the archive's own, so the two agree.
    fixture::WriteHostFile(scripts.HostOf("Scripts.wd"), archive.Build(), stamp);
    // The archive is written first and mounted afterwards, because the search picks up files
    // matching *.wd in the folder.
    FileSystem().AddPath(scripts.Game().c_str(), "*.wd");
    session_fixture::MissionShape side;
    side.name = "m2";
    side.width = 64;
    side.height = 80;
    sideMission = session_fixture::WriteMission(side);
    ASSERT_TRUE(sideMission.ok);
  }
  void TearDown() override {
    // World 1 goes first, while the global players still exist. The lambda returns 0 only because
    // the wrapper hands back a result.
    Still([] {
      RemoveWorld(nullptr, 1);
      DestroyGlobalPlayer(nullptr);
      return 0;
    });
    // The campaign ends before its tables are reset, and the natives are uninstalled only after
    // both.
    EndCampaign();
    ResetCampaignData();
    GameSession().campaignScriptTag = kNoCampaignScript;
    app_testing::UninstallCampaignNativeBodies();
    SessionTest::TearDown();
  }

  static u32 Call(i32 index, std::vector<u32> words) {
    return app_testing::CallNative(index, std::move(words));
  }
  static u32 Text(const char* text) { return app_testing::GuestText(text); }

  // A missing world or host gives an empty log, while a host without a script gives 9999. A failed
  // comparison therefore tells the two cases apart.
  static Words HostLog(i32 world) {
    if (!worlds[world] || !worlds[world]->missionHost) return {};
    const CScriptInstance* script = worlds[world]->missionHost->GetScript();
    return script ? app_testing::LoggedWords(*script) : Words{9999};
  }

  // Runs one pass over the queued mission starts, which is where a queued start actually loads its
  // world.
  static void RunRequests() {
    Still([] {
      CampaignRequestsTick();
      return 0;
    });
  }

  fixture::TempFolder scripts;
  session_fixture::WrittenMission sideMission;
};

TEST_F(CampaignMissionStartTest, AQueuedStartRunsFunctionTwoThenHandsTheInstanceToTheWorld) {
  // The words are entry, file, script, key and group mask, then five position values. Entry 2 is
  // the complete one, and its null key just leaves the description empty.
  Call(2489, {2, Text("m2"), Text("m2"), 0, 1, 0, 0, 0, 0, 0});
  Call(2489, {3, Text("m2"), 0, 0, 1, 0, 0, 0, 0, 0});
  Call(2489, {4, Text("m2"), Text(""), 0, 1, 0, 0, 0, 0, 0});
  // The table grows to the highest entry plus one, so adding entry 4 gives five records, with 0
  // and 1 left blank.
  ASSERT_EQ(worldMapMissions.GetSize(), 5);
  // The words are world and entry. Both starts are accepted into the queue, and the missing script
  // only matters once the requests are run.
  Call(2473, {1, 3});
  Call(2473, {1, 4});
  RunRequests();
  EXPECT_EQ(worlds[1], nullptr) << "an entry with a null or empty script starts nothing";

  Call(2473, {1, 2});
  ASSERT_EQ(missionStartRequests.GetSize(), 1);
  // This native queues 0 as the third word, where native 2474 queues -1.
  EXPECT_EQ(missionStartRequests[0].words[2], 0u);
  RunRequests();
  ASSERT_NE(worlds[1], nullptr);
  // The order matters: function 2 logs 102 before the new world sends its start event, 17.
  EXPECT_EQ(HostLog(1), (Words{kFunction2, 17}));
  EXPECT_EQ(worlds[1]->missionHost->GetScript()->ReadDataWord(1), kHostScriptDataWord1);
  EXPECT_TRUE(missionStartRequests.IsEmpty());
  // The code is held by the instance alone: it goes with the world.
  Still([] { return RemoveWorld(worlds[1], 1); });
  EXPECT_TRUE(ScriptCodeRegistry.IsEmpty());
}

TEST_F(CampaignMissionStartTest, AQueueLoadedFromASaveStartsAfterLoading) {
  // Builds the saved form by hand, so that the queued start comes from the loaded bytes alone and
  // no native call has touched the tables.
  testing_support::CampaignStateForm form;
  form.currentMission = 2;
  form.missions.resize(3);
  form.missions[2].script = "m2";
  form.missions[2].file = "m2";
  // -1 marks an unset link, the same value AddMission leaves when no free values are passed.
  form.missions[2].links = {-1, -1, -1, -1};
  form.timers = {kTimerOff, kTimerOff, kTimerOff, kTimerOff,
                 kTimerOff, kTimerOff, kTimerOff, kTimerOff};
  // World 1, entry 2 and third word 0: the same request that Call(2473, {1, 2}) would queue.
  form.requests = {{1, 2, 0}};
  const std::vector<u8> bytes = testing_support::CampaignStateBytes(form);

  testing_support::OwnedBuffer in(bytes);
  {
    CArchiveStream stream(new CMemoryStream(&in.data, &in.size, kModeRead));
    ASSERT_EQ(LoadCampaignState(stream), 1);
    ASSERT_TRUE(stream.IsGood());
  }
  testing_support::OwnedBuffer out;
  {
    CArchiveStream stream(new CMemoryStream(&out.data, &out.size, kModeWrite));
    ASSERT_EQ(SaveCampaignState(stream), 1);
    stream.Close();
  }
  // Saving straight after loading must give back the same bytes. This has to come before
  // RunRequests, which empties the queue and would change the saved state.
  EXPECT_EQ(out.Bytes(), bytes);
  RunRequests();
  EXPECT_EQ(HostLog(1), (Words{kFunction2, 17}));
}

TEST_F(CampaignMissionStartTest, MissionNamesOutsideTheirFoldersAreNeverLoaded) {
  // Writing the record directly goes around AddMission, which refuses such names itself. The names
  // therefore reach LoadCampaignMission, whose own check is what this test covers.
  CWorldMapMission* mission = EnsureWorldMapMission(0);
  // Three ways out of the folder: a step to the parent, a path from the root and a drive prefix.
  for (const char* script : {"..\\m2", "\\m2", "C:m2"}) {
    mission->missionScript = script;
    mission->missionFile = "m2";
    Still([] {
      LoadCampaignMission(1, 0, 0);
      return 0;
    });
    EXPECT_EQ(worlds[1], nullptr) << script;
  }
  // Now the script name is good and only the level file leads outside. No world may appear, and
  // the registry check below shows that no script code stays behind either.
  mission->missionScript = "m2";
  mission->missionFile = "..\\Levels\\m2";
  Still([] {
    LoadCampaignMission(1, 0, 0);
    return 0;
  });
  EXPECT_EQ(worlds[1], nullptr);
  EXPECT_TRUE(ScriptCodeRegistry.IsEmpty());
}

TEST_F(CampaignMissionStartTest, ALoadingScreenCountOfTwoStaysOpenOverTwoStarts) {
  // Two starts must pass before the loading screen closes, and native 2471 asks for the other
  // screens to close along with it.
  Call(2472, {2});
  Call(2471, {});
  ASSERT_EQ(Still([&] { return StartGameOnLevel(sideMission.missionId, nullptr, 0, 1, 0); }), 1);
  EXPECT_TRUE(loadingScreen.dialogOpen);
  EXPECT_TRUE(IsCloseScreensAfterLoadRequested());
  ASSERT_EQ(Still([&] { return StartGameOnLevel(sideMission.missionId, nullptr, 0, 2, 0); }), 1);
  EXPECT_FALSE(loadingScreen.dialogOpen);
  EXPECT_FALSE(IsCloseScreensAfterLoadRequested()) << "the screens closed with it";
  // After the second start the count is back at 1, so a later single start closes its screen
  // again.
  EXPECT_EQ(loadingScreen.startCount, 1);
}

TEST_F(CampaignMissionStartTest, ASetupGameRunsItsGameTypeScriptInWorldZero) {
  CScriptCode* code = GetScriptCodeByName("Scripts\\Campaigns\\m2.ubx");
  ASSERT_NE(code, nullptr);
  CScriptInstance* gameType = CScriptInstance::Create(code, 0);
  // The instance keeps its own hold on the code, so the reference from the lookup is given back at
  // once.
  code->Release();
  CGameSetup setup;
  session_fixture::FillSetup(setup, mission.missionId, false);
  setup.gameTypeInstance = gameType;
  ASSERT_EQ(Still([&] { return StartGameFromSetup(setup); }), 1);
  ASSERT_NE(worlds[0], nullptr);
  // The pointers are equal: the host takes over this very instance and makes no copy.
  EXPECT_EQ(worlds[0]->missionHost->GetScript(), gameType);
  // Only event 17 is logged. Function 2 belongs to queued campaign starts and is not run for a
  // setup's game-type script.
  EXPECT_EQ(HostLog(0), (Words{17}));
}

TEST_F(CampaignMissionStartTest, ParameterFilesLoadOnlyInTheFrontEndAndOnlyTheNamedOnes) {
  testing_support::ParFile races;
  for (u32 race : {2u, 5u}) {
    testing_support::ParRecord info = testing_support::DataRecord("Info", 39);
    races.groups.push_back(testing_support::ParGroup{race, 10, {info}});
  }
  u8 id[16];
  ASSERT_TRUE(testing_support::WriteParameterFile("Races", races, id));
  testing_support::ParFile other;
  // Race 7 exists only in this second file, so finding it later would show that the wrong file was
  // loaded.
  other.groups.push_back(testing_support::ParGroup{7, 10, {testing_support::DataRecord("I", 39)}});
  ASSERT_TRUE(testing_support::WriteParameterFile("Other", other, id));

  GameSession().gameMode = kGameModeSinglePlayer;
  Call(2459, {0, Text("Parameters\\Races.par")});
  EXPECT_EQ(GetRaceRecord(2), nullptr) << "not during a game";
  GameSession().gameMode = kGameModeFrontEnd;
  // The first name leads out of its folder and the second is null. Both are passed over and the
  // third still loads, so one bad name does not stop the rest.
  Call(2458, {Text("..\\Other.par"), 0, Text("Parameters\\Races.par")});
  EXPECT_NE(GetRaceRecord(2), nullptr);
  EXPECT_NE(GetRaceRecord(5), nullptr);
  EXPECT_EQ(GetRaceRecord(7), nullptr);

  // Slots of the campaign: a race must name a defined entry; slot 15 is refused.
  Call(2467, {15, 2, 1, 0});
  // Race 3 is not in the loaded file, so slot 3 stays empty. The next call names slot -1.
  Call(2467, {3, 3, 0, 0});
  Call(2467, {u32(-1), 2, 0, 0});
  EXPECT_EQ(globalPlayers[15], nullptr);
  EXPECT_EQ(globalPlayers[3], nullptr);
  Call(2467, {4, 2, 1, Text("ignored")});
  ASSERT_NE(globalPlayers[4], nullptr);
  EXPECT_TRUE(globalPlayers[4]->IsComputer());
  // A new player's colour starts as its slot number. Below, 16 is refused and leaves 4 in place,
  // while 9 is taken.
  EXPECT_EQ(Call(2466, {4}), 4u);
  Call(2465, {4, 16});
  EXPECT_EQ(Call(2466, {4}), 4u);
  Call(2465, {4, 9});
  EXPECT_EQ(Call(2466, {4}), 9u);
  Call(2467, {2, 5, 0, 0});
  ASSERT_NE(globalPlayers[2], nullptr);
  EXPECT_FALSE(globalPlayers[2]->IsComputer());

  Call(2453, {2, 10, 7});
  // Writing index 10 grows the array to 11 values. The untouched index 5 reads 0, and so does
  // index 11, one past the end.
  EXPECT_EQ(globalPlayers[2]->scriptData.GetSize(), 11);
  EXPECT_EQ(Call(2454, {2, 10}), 7u);
  EXPECT_EQ(Call(2454, {2, 5}), 0u);
  EXPECT_EQ(Call(2454, {2, 11}), 0u);
  Call(2453, {2, u32(-1), 7});
  // The two numbers just outside slots 0 to 15: writes do nothing and reads give 0.
  for (u32 player : {u32(-1), 16u}) {
    Call(2453, {player, 1, 1});
    Call(2465, {player, 1});
    EXPECT_EQ(Call(2466, {player}), 0u);
    EXPECT_EQ(Call(2454, {player, 1}), 0u);
  }
  Call(2448, {1, 0});
  Call(2448, {2, 0});
  Call(2448, {2, Text("NoSuchResearch")});
  EXPECT_EQ(Call(2449, {2, 25, 0}), 0u) << "no mission has ended";
  EXPECT_EQ(Call(2450, {2, 0}), 0u);
}

TEST_F(CampaignMissionStartTest, StatisticsReadCountersAndTablesByTheirOwnForms) {
  ASSERT_EQ(Start(), 1);
  CPlayer* part = globalPlayers[1]->GetWorldPlayer(0);
  ASSERT_NE(part, nullptr);
  // Each field gets a different value from the others read with it, so a result shows which field
  // a statistic number reached.
  part->statistics.counters[0] = 5;
  part->statistics.buildingsDestroyed[3] = 2;
  part->statistics.humansByLevel[8] = 4;
  part->statistics.score = 11;
  part->statistics.playerNumber = 1;
  // Statistic 0 is the first counter, 29 the score, and 25 and 28 are tables that need an index as
  // fourth word.
  EXPECT_EQ(Call(2452, {1, 0, 0}), 5u);
  EXPECT_EQ(Call(2452, {1, 0, 29}), 11u);
  EXPECT_EQ(Call(2452, {1, 0, 25}), 0u) << "a table needs the four-word form";
  EXPECT_EQ(Call(2451, {1, 0, 25, 3}), 2u);
  EXPECT_EQ(Call(2451, {1, 0, 28, 8}), 4u);
  // Index 8 is the last level the table answers for; 9 reads 0.
  EXPECT_EQ(Call(2451, {1, 0, 28, 9}), 0u);
  EXPECT_EQ(Call(2451, {1, 0, 0, 0}), 0u) << "a counter is no table";
  EXPECT_EQ(Call(2452, {1, 1, 0}), 0u) << "no part in world 1";
  EXPECT_EQ(Call(2452, {1, 7, 0}), 0u);
  EXPECT_EQ(Call(2450, {1, 0}), 0u);
  // The result natives read 0 until the players' mission is finished, and afterwards return the
  // same numbers the live statistics held.
  FinishMissionPlayers(1, -1);
  EXPECT_EQ(Call(2450, {1, 0}), 5u);
  EXPECT_EQ(Call(2449, {1, 25, 3}), 2u);
  EXPECT_EQ(Call(2450, {1, 25}), 0u);

  // An interface of a world that is not loaded shows the player in world 0.
  DestroyLocalInterface();
  Call(2470, {1, 2});
  ASSERT_NE(GameSession().localGameInterface, nullptr);
  EXPECT_EQ(GameSession().localGameInterface->playerNumber, 1);
  EXPECT_EQ(GameSession().localGameInterface->player, part);
  Call(2470, {0, 0});
  EXPECT_EQ(GameSession().localGameInterface->playerNumber, 1) << "the first stays local";
  DestroyLocalInterface();
  // Slot 9 has no player here, so the interface falls back to player 0.
  Call(2470, {9, 0});
  EXPECT_EQ(GameSession().localGameInterface->playerNumber, 0) << "player 0 stands in";
}

}  // namespace campaign_mission_start_test
