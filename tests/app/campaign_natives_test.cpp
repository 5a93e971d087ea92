// The campaign, player-slot and session natives as compiled scripts call them, with an
// assembled campaign script and mission scripts in worlds 0..3 that log what reaches them:
// the numbering, the mission table, the start queue, the campaign timers, sounds, user
// events, the clock, the loading screen, the hidden buttons and the world switch mask.
#include "sandbox/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/campaign_manager.h"
#include "app/campaign_natives.h"
#include "app/campaign_records.h"
#include "app/game_session.h"
#include "app/loading_screen.h"
#include "app/player_slot_natives.h"
#include "app/session_natives.h"
#include "app/world_tables.h"
#include "campaign_native_calls.h"
#include "event_log_script.h"
#include "frontend/player_profiles.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/worlds.h"
#include "script/builtin_natives.h"
#include "script/native_descriptor.h"
#include "script/native_slots.h"
#include "script/native_table.h"
#include "script/script_class_fixture.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"
#include "script/script_stream.h"
#include "support/scoped_service.h"

namespace campaign_natives_test {

using app_testing::LoggedEntry;
using Log = std::vector<std::string>;
using Words = std::vector<u32>;

// Code logged by state_0. Logged() strips it, because the number of times the state runs is of no
// interest to these tests.
constexpr u32 kStep = 200;

// Events from firstUserEvent on log their number and four arguments; the others, and the
// functions, their code alone.
std::vector<LoggedEntry> LoggingEntries(u32 firstEvent, u32 firstUserEvent, u32 lastEvent) {
  // The functions log 102 to 104, clear of the event numbers, and function_4 adds its single
  // argument.
  std::vector<LoggedEntry> entries = {{"function_2", 102, 0}, {"function_3", 103, 0},
                                      {"function_4", 104, 1}, {"state_0", kStep, 0}};
  // The range includes lastEvent. With (4, 12, 19), events 4 to 11 log one word each and events 12
  // to 19 log five: the number and four arguments.
  for (u32 n = firstEvent; n <= lastEvent; ++n)
    entries.push_back({"event_" + std::to_string(n), n, n >= firstUserEvent ? 4u : 0u});
  return entries;
}

// Returns the script's log without the state steps, and an empty list for a null script. The
// filter works on values, so an event argument of 200 would vanish too; tests should pass other
// numbers.
Words Logged(const CScriptInstance* script) {
  if (!script) return {};
  Words words = app_testing::LoggedWords(*script);
  words.erase(std::remove(words.begin(), words.end(), kStep), words.end());
  return words;
}

// The hook calls in the order they arrive, as text. It is shared by the whole file, so SetUp
// clears it, and tests that check one step at a time clear it in between.
Log hooksLog;

// Stands in for the campaign's outside effects and writes each call as a line, so tests can
// compare sounds, tracks, bar rebuilds and mission starts by text. A requested mission is only
// recorded here and no world is loaded.
class RecordedHooks : public ICampaignHooks {
 public:
  void PlayDelayedSound(const char* name, i32 category) override {
    hooksLog.push_back(std::string("sound ") + name + " " + std::to_string(category));
  }
  void PlayMusicTrack(const char* name) override { hooksLog.push_back(std::string("track ") + name); }
  void RebuildInterfaceBars() override { hooksLog.push_back("rebuild"); }
  void StartRequestedMission(const CMissionRequest& r) override {
    // The words are unsigned, and the casts make a third word of -1 print as "-1" instead of
    // 4294967295.
    hooksLog.push_back("start " + std::to_string(i32(r.words[0])) + " " +
                       std::to_string(i32(r.words[1])) + " " + std::to_string(i32(r.words[2])));
  }
};

// Its user event 0 sends user event 0 again with the same values.
constexpr const char* kEchoScript = R"(  .set instance_size, 16
  .text
  nop
event_12:
  pushl 20(%esp)
  pushl 20(%esp)
  pushl 20(%esp)
  pushl 20(%esp)
  pushl $0
  call native_525
  xorl %eax, %eax
  ret $20
)";

// Its start lays out mission 5, enables the group 0011 and queues the mission for world 1,
// each through the native of that number.
constexpr const char* kTableScript = R"(  .set instance_size, 16
  .data
name:
  .asciz "m2"
key:
  .asciz "missionKey"
  .text
  nop
function_3:
  pushl $6
  pushl $5
  pushl $4
  pushl $20
  pushl $10
  pushl $3
  pushl $key
  pushl $name
  pushl $name
  pushl $5
  call native_2489
  pushl $1
  pushl $3
  pushl $0x0F
  call native_2484
  pushl $5
  pushl $1
  call native_2473
  xorl %eax, %eax
  ret $4
)";

// Function 5 switches the missions of group bit 0 on 2,000 times, each call a walk of the
// whole table.
constexpr const char* kWalkerScript = R"(  .set instance_size, 16
  .text
  nop
function_5:
  pushl $2000
1:
  pushl $1
  pushl $1
  call native_2483
  subl $1, (%esp)
  jnz 1b
  addl $4, %esp
  movl $1, %eax
  ret $4
)";

// Packs the five scripts under one class tag, each with its own number. Test is the campaign
// script with user events from 12 on, and Mission is the world script with user events from 18 on.
// User event n therefore shows up as 12 + n in the campaign's log and 18 + n in a world's.
std::unique_ptr<script_testing::ScriptArchive> MountScripts() {
  const u32 tag = u32(kCampaignScriptClass);
  return std::make_unique<script_testing::ScriptArchive>(std::vector<script_testing::ScriptFile>{
      {"Scripts\\Campaigns\\Test.ubx",
       script_testing::Assemble(app_testing::EventLogScript(LoggingEntries(4, 12, 19))), tag, 5, ""},
      {"Scripts\\Campaigns\\Mission.ubx",
       script_testing::Assemble(app_testing::EventLogScript(LoggingEntries(17, 18, 25))), tag, 6,
       ""},
      {"Scripts\\Campaigns\\Echo.ubx", script_testing::Assemble(kEchoScript), tag, 7, ""},
      {"Scripts\\Campaigns\\Table.ubx", script_testing::Assemble(kTableScript), tag, 8, ""},
      {"Scripts\\Campaigns\\Walker.ubx", script_testing::Assemble(kWalkerScript), tag, 9, ""}});
}

// Lines from the script machine's report hook. The hook is a plain function and cannot capture
// anything, so the lines collect here, and a test clears them before it installs the hook.
std::vector<std::string> reportLines;
void CollectReport(const char* line) { reportLines.push_back(line); }

// Runs every test with the natives bound, the scripts mounted and the campaign script Test already
// started. The recorded hooks replace the campaign's own for the fixture's lifetime. Tests that
// need another campaign script end this one first.
class CampaignNativesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The natives are bound before any script starts, since the scripts call them by number.
    ASSERT_TRUE(app_testing::InstallCampaignNativeBodies());
    archive = MountScripts();
    hooksLog.clear();
    // The script tag is set before StartCampaignScript and matches the tag the archive entries
    // carry.
    GameSession().campaignScriptTag = kCampaignScriptClass;
    GameSession().tickCounter = 1;
    // The 2 is the campaign argument, which native 526 reads back later.
    ASSERT_EQ(StartCampaignScript("Test", 2), 1);
    // Drops whatever the start itself logged, so each test sees only the events it causes.
    app_testing::ClearLog(*campaign.script);
  }
  void TearDown() override {
    // The campaign and the worlds let go of their scripts first. The registry check after that
    // fails if a test leaked an instance or a code reference.
    EndCampaign();
    ResetCampaignData();
    RemoveWorld(nullptr, 1);
    GameSession().campaignScriptTag = kNoCampaignScript;
    archive.reset();
    EXPECT_TRUE(ScriptCodeRegistry.IsEmpty());
    app_testing::UninstallCampaignNativeBodies();
  }

  static u32 Call(i32 index, std::vector<u32> words) {
    return app_testing::CallNative(index, std::move(words));
  }
  static u32 Text(const char* text) { return app_testing::GuestText(text); }

  // World index with a mission script that logs its events (17, the start, comes first).
  static CScriptInstance* PlaceWorld(i32 index) {
    // The lookup returns a reference that is released once the instance exists, and the instance
    // then keeps the code alive. The level takes the instance as its mission script, so callers
    // use the returned pointer but do not delete it.
    CScriptCode* code = GetScriptCodeByName("Scripts\\Campaigns\\Mission.ubx");
    EXPECT_NE(code, nullptr);
    if (!code) return nullptr;
    CScriptInstance* script = CScriptInstance::Create(code, 0);
    code->Release();
    worlds[index] = new CLevel(nullptr, script);
    worlds[index]->weather.level = nullptr;
    // Creating the level already sends the start event 17; clearing the log leaves only what the
    // test sends.
    app_testing::ClearLog(*script);
    return script;
  }

  // AddMission's six-int overload: entry, file, script, key, mask, globe, three screen values.
  static void AddMission(i32 entry, const char* file, const char* script, u32 mask) {
    // With these words the record's values become 10, 20, 0, 4, 5, 6: the two globe values, one
    // value this overload does not set, and the three screen values.
    Call(2489, {u32(entry), Text(file), Text(script), Text("key"), mask, 10, 20, 4, 5, 6});
  }

  RecordedHooks hooks;
  // Declared after hooks, so it is destroyed first and the service slot stops pointing at the
  // recorder before the recorder goes.
  testing_support::ScopedService<ICampaignHooks> hooksSlot{campaignHooks, hooks};
  std::unique_ptr<script_testing::ScriptArchive> archive;
};

// Writes a native's row as a declaration, for example "int CampaignScript::GetPlayerColor(int)
// static", so a wrong type, owner, name or argument count shows up as a readable text difference.
std::string Describe(const NativeRow& row) {
  std::string text = std::string(ScriptTypeName(row.result)) + " " + ScriptTypeName(row.owner) +
                     "::" + row.name + "(";
  for (i32 i = 0; i < row.ArgumentCount(); ++i)
    text += (i ? ", " : "") + std::string(ScriptTypeName(row.arguments[i]));
  return text + (row.IsStatic() ? ") static" : ")");
}

TEST_F(CampaignNativesTest, TheSixtyRowsCarryTheirSignaturesAndOwnBodies) {
  struct Row {
    i32 index;
    const char* signature;
  };
  // Keep the rows in ascending order, because they are compared one by one with a sorted list.
  // Numbers 528 and 2455 are absent since none of the three native lists serves them.
  const Row rows[] = {
    {516, "void GameScriptBase::DisableCampaign(string) static"},
    {517, "void GameScriptBase::EnableCampaign(string) static"},
    {518, "void GameScriptBase::SetLoadingScreenPicture(string) static"},
    {519, "void GameScriptBase::HideInterfaceButtons(int, int) static"},
    {520, "void GameScriptBase::PlayCategorySoundDelayed(string, int, int) static"},
    {521, "void GameScriptBase::PlayCategorySound(string, int) static"},
    {522, "void GameScriptBase::PlaySoundDelayed(string, int) static"},
    {523, "void GameScriptBase::PlaySound(string) static"},
    {524, "void GameScriptBase::PlayTrack(string) static"},
    {525, "void GameScriptBase::SendUserEvent(int, int, int, int, int) static"},
    {526, "int GameScriptBase::GetCampaignArgument() static"},
    {527, "void GameScriptBase::SetDayTime(int) static"},
    {529, "int GameScriptBase::GetWorldSwitchMask() static"},
    {530, "void GameScriptBase::SetWorldSwitchMask(int) static"},
    {2448, "void CampaignScript::AddPlayerResearch(int, string) static"},
    {2449, "int CampaignScript::GetResultStatistic(int, int, int) static"},
    {2450, "int CampaignScript::GetResultStatistic(int, int) static"},
    {2451, "int CampaignScript::GetPlayerStatistic(int, int, int, int) static"},
    {2452, "int CampaignScript::GetPlayerStatistic(int, int, int) static"},
    {2453, "void CampaignScript::SetPlayerScriptData(int, int, int) static"},
    {2454, "int CampaignScript::GetPlayerScriptData(int, int) static"},
    {2456, "void CampaignScript::SetParameterFiles(string, string, string, string, string) static"},
    {2457, "void CampaignScript::SetParameterFiles(string, string, string, string) static"},
    {2458, "void CampaignScript::SetParameterFiles(string, string, string) static"},
    {2459, "void CampaignScript::SetParameterFiles(string, string) static"},
    {2460, "void CampaignScript::SetParameterFiles(string) static"},
    {2461, "int CampaignScript::GetMissionState(int) static"},
    {2462, "void CampaignScript::SetMissionState(int, int) static"},
    {2463, "void CampaignScript::SetCampaignStage(int) static"},
    {2464, "int CampaignScript::GetCampaignStage() static"},
    {2465, "void CampaignScript::SetPlayerColor(int, int) static"},
    {2466, "int CampaignScript::GetPlayerColor(int) static"},
    {2467, "void CampaignScript::CreatePlayer(int, int, int, string) static"},
    {2468, "void CampaignScript::EnableChooseMission(int) static"},
    {2469, "void CampaignScript::SetCampaignTimer(int, int) static"},
    {2470, "void CampaignScript::CreatePlayerInterface(int, int) static"},
    {2471, "void CampaignScript::CloseScreensWithLoading() static"},
    {2472, "void CampaignScript::SetLoadingScreenCount(int) static"},
    {2473, "void CampaignScript::StartMissionEx(int, int) static"},
    {2474, "void CampaignScript::StartMission(int, int) static"},
    {2475, "int CampaignScript::GetCurrentMission() static"},
    {2476, "int CampaignScript::GetMissionValue(int, int) static"},
    {2477, "int CampaignScript::IsMissionGroupEnabled(int, int) static"},
    {2478, "int CampaignScript::IsMissionGroupShown(int, int) static"},
    {2479, "int CampaignScript::IsAnyMissionEnabled(int) static"},
    {2480, "int CampaignScript::IsAnyMissionShown(int) static"},
    {2481, "int CampaignScript::IsMissionEnabled(int) static"},
    {2482, "int CampaignScript::IsMissionShown(int) static"},
    {2483, "void CampaignScript::EnableMissions(int, int) static"},
    {2484, "void CampaignScript::EnableMissionGroup(int, int, int) static"},
    {2485, "void CampaignScript::ShowMissions(int, int) static"},
    {2486, "void CampaignScript::ShowMissionGroup(int, int, int) static"},
    {2487, "void CampaignScript::EnableMission(int, int) static"},
    {2488, "void CampaignScript::ShowMission(int, int) static"},
    {2489, "void CampaignScript::AddMission(int, string, string, string, int, int, int, int, int, int) static"},
    {2490, "void CampaignScript::AddMission(int, string, string, string, int, int, int, int, int, int, int) static"},
    {2491, "void CampaignScript::AddMission(int, string, string, string, int, int, int, int, int, int, int, int) static"},
    {2492, "void CampaignScript::AddMission(int, string, string, string, int, int, int, int, int, int, int, int, int) static"},
    {2493, "void CampaignScript::AddMission(int, string, string, string, int, int, int, int, int, int, int, int, int, int) static"},
    {2494, "int CampaignScript::GetGameTime() static"},
  };
  std::vector<i32> served;
  // Gathers the numbers from all three lists. Sorting makes the result independent of their order,
  // and a number served twice would break the count or the comparison below.
  for (auto natives : {CampaignNatives(), PlayerSlotNatives(), SessionNatives()})
    for (const CNamedNative& native : natives) served.push_back(native.index);
  std::sort(served.begin(), served.end());
  // This has to stop the test on a mismatch, since the loop uses the same index into both lists.
  ASSERT_EQ(served.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    EXPECT_EQ(served[i], row.index);
    EXPECT_EQ(Describe(NativeRows()[std::size_t(row.index)]), row.signature);
    EXPECT_TRUE(HasOwnBody(row.index)) << row.index;
  }
  // Uninstalling takes the body away again. TearDown then uninstalls the same natives once more,
  // so doing it twice has to be harmless.
  UninstallCampaignNatives();
  EXPECT_FALSE(HasOwnBody(2489));
}

TEST_F(CampaignNativesTest, EnablingACampaignTakesItOffTheDisabledListAndBack) {
  // The profile is shared state, so it is reset before and after; otherwise a disabled campaign
  // would carry over into other tests.
  ResetPlayerProfiles();
  DisableCampaign("Demo");
  // The lower-case name finds "Demo", and the upper-case one below disables it again, so names are
  // matched without regard to case.
  Call(517, {Text("demo")});
  EXPECT_EQ(IsCampaignEnabled("Demo"), 1);
  EXPECT_EQ(IsCampaignDisabled("Demo"), 0);
  Call(516, {Text("DEMO")});
  EXPECT_EQ(IsCampaignEnabled("Demo"), 0);
  EXPECT_EQ(IsCampaignDisabled("Demo"), 1);
  Call(516, {0});  // no readable name: nothing changes
  // Still the one entry for Demo: the null name added nothing.
  EXPECT_EQ(PlayerProfile().disabledCampaigns.GetSize(), 1);
  ResetPlayerProfiles();
}

TEST_F(CampaignNativesTest, ACampaignScriptReachesTheTableAndTheQueueByNativeNumber) {
  // Ends the script that SetUp started, so that Table runs as the campaign script. The mission
  // record and the request come from its own calls.
  EndCampaign();
  ASSERT_EQ(StartCampaignScript("Table", 0), 1);
  ASSERT_EQ(worldMapMissions.GetSize(), 6);
  EXPECT_STREQ(worldMapMissions[5].missionScript.Text(), "m2");
  // The script gives mission 5 the mask 3 and then enables the missions where mask & 0x0F equals
  // 3, which sets this flag.
  EXPECT_EQ(worldMapMissions[5].state, kMissionStateFlag4);
  // The script pushes its arguments last to first, so finding the 6 in the last value shows that
  // all ten words arrived in their places.
  EXPECT_EQ(worldMapMissions[5].values[5], 6);
  ASSERT_EQ(missionStartRequests.GetSize(), 1);
  EXPECT_EQ((Words(missionStartRequests[0].words, missionStartRequests[0].words + 3)),
            (Words{1, 5, 0}));
  EXPECT_EQ(campaign.currentMission, -1) << "only world 0's start is the current mission";
}

TEST_F(CampaignNativesTest, AddMissionGrowsTheTableAndFillsTheRecordByOverload) {
  // Starting from an empty table makes the growth visible: adding entry 5 creates six records at
  // once.
  worldMapMissions.SetSize(0);
  AddMission(5, "m5", "s5", 0x3);
  ASSERT_EQ(worldMapMissions.GetSize(), 6);
  for (i32 e = 0; e < 5; ++e) {
    EXPECT_TRUE(worldMapMissions[e].missionScript.IsEmpty()) << e;
    EXPECT_EQ(Call(2476, {u32(e), 0}), 0u) << "an empty record's values are 0";
  }
  // The reference stays good for the rest of the test because the table does not grow again: later
  // calls write entries below 6 or are refused.
  const CWorldMapMission& m = worldMapMissions[5];
  EXPECT_STREQ(m.missionFile.Text(), "m5");
  EXPECT_STREQ(m.missionScript.Text(), "s5");
  EXPECT_EQ(m.groupMask, 3u);
  EXPECT_EQ((std::vector<i32>(m.values, m.values + 6)), (std::vector<i32>{10, 20, 0, 4, 5, 6}));
  // Native 2476 reads the four links. An entry added without free values has -1 in each, while the
  // records created only to fill the gap hold 0.
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(i32(Call(2476, {5, k})), -1) << "six ints: no free values";
  EXPECT_EQ(i32(Call(2476, {5, 4})), -1);
  // Entry 9 is past the end of the table and gives -1, as link number 4 does above.
  EXPECT_EQ(i32(Call(2476, {9, 0})), -1);

  // The ten-int overload sets the four free values; value 3 keeps what the record held.
  worldMapMissions[5].values[2] = 77;
  // Leaves both a state and flags behind, to show that adding an entry again starts its state from
  // 0.
  worldMapMissions[5].state = 0x31;
  Call(2493, {5, Text("f"), Text("s"), 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  EXPECT_EQ(m.state, 0u);
  EXPECT_EQ(m.values[2], 77);
  // The ints after the mask 1 are 2 and 3 for the globe, 4 to 6 for the screen and 7 to 10 for the
  // links. The 4 lands in values[3], because values[2] is skipped.
  EXPECT_EQ(m.values[3], 4);
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(Call(2476, {5, k}), 7 + k);
  EXPECT_TRUE(m.description.IsEmpty()) << "a null key is an empty text";
  // This overload carries two free values, 11 and 12; the other two links are set to -1.
  Call(2491, {2, Text("f"), Text("s"), Text("k"), 0, 0, 0, 0, 0, 0, 11, 12});
  EXPECT_EQ((std::vector<i32>(worldMapMissions[2].links, worldMapMissions[2].links + 4)),
            (std::vector<i32>{11, 12, -1, -1}));

  // Entries outside 0..65535 and names outside the campaign folder leave the table as it was.
  AddMission(-1, "m", "s", 1);
  AddMission(70000, "m", "s", 1);
  // Here the script name leads outside, and in the next call the file name has a drive prefix.
  // Either one refuses the whole record, which is why entry 1 is still blank at the end.
  AddMission(1, "m", "..\\m", 1);
  AddMission(1, "C:\\m", "s", 1);
  EXPECT_EQ(worldMapMissions.GetSize(), 6);
  EXPECT_TRUE(worldMapMissions[1].missionScript.IsEmpty());
}

TEST_F(CampaignNativesTest, StatesFlagsAndGroupsSelectByMask) {
  // The low four bits of entries 0, 1 and 4 are all 3, while entries 2 and 3 give 7 and 1. Bits
  // 0x04, 0x10 and 0x20 each belong to one entry alone.
  const u32 masks[] = {0x03, 0x13, 0x07, 0x01, 0x23};
  for (u32 e = 0; e < 5; ++e) AddMission(i32(e), "m", "s", masks[e]);
  Call(2462, {1, 7});
  EXPECT_EQ(Call(2461, {1}), 7u);
  // States run from 0 to 15 because they share a word with the flags 0x10 and 0x20; 16 would set a
  // flag instead.
  Call(2462, {1, 16});
  EXPECT_EQ(Call(2461, {1}), 7u) << "a state above 15 changes nothing";
  Call(2462, {9, 3});
  EXPECT_EQ(Call(2461, {9}), 0u);

  // The words are mask, wanted value and on. An entry is chosen when its mask & 0x0F equals 3:
  // 0x13 and 0x23 give 3 and match, but 0x07 gives 7 and 0x01 gives 1.
  Call(2484, {0x0F, 0x03, 1});
  std::vector<u32> enabled;
  for (u32 e = 0; e < 5; ++e) enabled.push_back(Call(2481, {e}));
  // The single-entry query returns the flag bit itself, 0x10, and not 1. Script code should test
  // it for non-zero.
  EXPECT_EQ(enabled, (std::vector<u32>{0x10, 0x10, 0, 0, 0x10}));
  EXPECT_EQ(Call(2477, {0x0F, 0x03}), 1u);
  // Only entry 2 has low bits equal to 7, and it was not enabled.
  EXPECT_EQ(Call(2477, {0x0F, 0x07}), 0u);
  // The "any" form needs just one shared bit. Bit 0x04 is found only in the disabled entry 2,
  // while 0x02 is also in the enabled entries.
  EXPECT_EQ(Call(2479, {0x04}), 0u);
  EXPECT_EQ(Call(2479, {0x02}), 1u);

  Call(2488, {3, 1});
  EXPECT_EQ(Call(2482, {3}), 0x20u);
  EXPECT_EQ(Call(2480, {0x01}), 1u);
  // Under the mask 0x07 only entry 3 equals 1, and it was just shown.
  EXPECT_EQ(Call(2478, {0x07, 0x01}), 1u);
  // Every entry carries bit 0x01, so this hides them all, entry 3 included.
  Call(2485, {0x01, 0});
  EXPECT_EQ(Call(2482, {3}), 0u);
  Call(2485, {0x04, 1});
  EXPECT_EQ(Call(2482, {2}), 0x20u);
  // 0x23 & 0xF0 is 0x20, so entry 4 alone is shown.
  Call(2486, {0xF0, 0x20, 1});
  EXPECT_EQ(Call(2482, {4}), 0x20u);
  // Only entry 1 has bit 0x10 in its group mask. That bit is unrelated to the enabled flag, which
  // has the same value in the state word.
  Call(2483, {0x10, 0});
  EXPECT_EQ(Call(2481, {1}), 0u);
  Call(2487, {3, 1});
  EXPECT_EQ(Call(2481, {3}), 0x10u);
  EXPECT_EQ(Call(2482, {99}), 0u);
  EXPECT_EQ(worldMapMissions[1].state & 0x0F, 7u) << "the flags leave the state";

  Call(2463, {9});
  // A stage of 256 is refused, so the 9 from the call before is still there.
  Call(2463, {256});
  EXPECT_EQ(Call(2464, {}), 9u);
  Call(2468, {1});
  EXPECT_EQ(chooseMissionOffer, 1u);
  GameSession().tickCounter = 1234;
  // The game time is the session's tick counter as it stands, with no conversion.
  EXPECT_EQ(Call(2494, {}), 1234u);
}

TEST_F(CampaignNativesTest, StartsQueueValidEntriesOfTheFourWorlds) {
  for (i32 e = 0; e < 10; ++e) AddMission(e, "m", "s", 1);
  // Worlds are numbered 0 to 3. A start for 4 or -1 is dropped and does not name a current mission
  // either.
  Call(2474, {4, 0});
  Call(2474, {u32(-1), 0});
  EXPECT_EQ(campaign.currentMission, -1);
  // Entry 99 does not exist, so nothing is queued, yet world 0's current mission still becomes 99.
  Call(2474, {0, 99});
  EXPECT_EQ(Call(2475, {}), 99u);
  EXPECT_TRUE(missionStartRequests.IsEmpty());
  // A start for world 1 leaves the current mission alone; the following one for world 0 sets it to
  // 3.
  Call(2473, {1, 2});
  Call(2474, {0, 3});
  EXPECT_EQ(Call(2475, {}), 3u);
  CampaignRequestsTick();
  // Requests are served in the order they were queued. The third word tells the two natives apart:
  // 0 from 2473 and -1 from 2474.
  EXPECT_EQ(hooksLog, (Log{"start 1 2 0", "start 0 3 -1"}));
  EXPECT_TRUE(missionStartRequests.IsEmpty());
}

// Each walk of a table of 65,536 entries costs the script as many: 2,000 of them are far past
// its budget, where 2,000 plain calls are not.
TEST_F(CampaignNativesTest, WalkingTheMissionTableChargesEveryEntryToTheScriptsBudget) {
  // One call with the highest allowed entry grows the table to its full 65,536 records.
  AddMission(kHighestMissionEntry, "m", "s", 1);
  ASSERT_EQ(worldMapMissions.GetSize(), kHighestMissionEntry + 1);
  CScriptCode* code = GetScriptCodeByName("Scripts\\Campaigns\\Walker.ubx");
  ASSERT_NE(code, nullptr);
  CScriptInstance* walker = CScriptInstance::Create(code, 0);
  code->Release();
  ASSERT_NE(walker, nullptr);
  reportLines.clear();
  ScriptMachine().SetReportHook(&CollectReport);
  // The function returns 1 if it completes all 2,000 rounds, so 0 means it was cut off. The full
  // run would visit 2,000 × 65,536, about 131 million records.
  EXPECT_EQ(walker->CallFunction(5), 0u) << "ended before its last walk";
  ScriptMachine().SetReportHook(nullptr);
  EXPECT_EQ(ScriptMachine().LastFault().kind, sandbox::FaultKind::kBudget);
  EXPECT_EQ(reportLines.size(), 1u);
  // No world owns this instance, so the test deletes it. Left alive, it would keep its code
  // registered and fail the check in TearDown.
  delete walker;
}

// Past the cap a start is refused whole: it neither queues nor names the current mission.
TEST_F(CampaignNativesTest, TheStartQueueStopsAtItsCap) {
  for (i32 e = 0; e < 10; ++e) AddMission(e, "m", "s", 1);
  // The 40 calls past the cap return 0 just like the accepted ones, so a script cannot tell from
  // the result that its start was refused.
  for (i32 n = 0; n < kMaxQueuedMissionStarts + 40; ++n) EXPECT_EQ(Call(2473, {1, 2}), 0u);
  EXPECT_EQ(missionStartRequests.GetSize(), kMaxQueuedMissionStarts);
  Call(2474, {0, 3});
  EXPECT_EQ(missionStartRequests.GetSize(), kMaxQueuedMissionStarts);
  EXPECT_NE(campaign.currentMission, 3);
  CampaignRequestsTick();
  // One tick serves the whole queue, which makes room for the next start.
  EXPECT_EQ(i32(hooksLog.size()), kMaxQueuedMissionStarts);
  Call(2474, {0, 3});
  EXPECT_EQ(campaign.currentMission, 3) << "served, the queue takes starts again";
}

TEST_F(CampaignNativesTest, TimersFireTheirEventOnTicksDivisibleByThePeriod) {
  // The words are timer and period. Timer 2 sends event 4 + 2 = 6. Timers are numbered 0 to 7, so
  // the call for timer 8 is ignored; with period 1 it would otherwise have fired on every tick.
  Call(2469, {2, 40});
  Call(2469, {8, 1});
  for (u32 tick : {40u, 41u, 80u}) {
    GameSession().tickCounter = tick;
    CampaignTick();
  }
  // Ticks 40 and 80 divide by 40 and 41 does not, hence two events.
  EXPECT_EQ(Logged(campaign.script), (Words{6, 6}));
  // A period of 0 switches the timer off, which also keeps zero out of the divisibility test.
  Call(2469, {2, 0});
  EXPECT_EQ(campaign.timers[2], kTimerOff);
}

TEST_F(CampaignNativesTest, SoundsPlayNowOrAfterTheirDelayInTheirCategory) {
  // Native 522 takes a name and a delay and plays without a category, recorded as -1. Native 520
  // puts the category between the two, and category 10 is refused.
  Call(522, {Text("zero"), 0});
  Call(522, {Text("two"), 2});
  Call(522, {Text("minus"), u32(-3)});
  Call(520, {Text("cat"), 3, 0});
  Call(520, {Text("bad"), 10, 0});
  Call(522, {0, 0});
  Log played;
  // Each line is prefixed with the step on which it played. A delay of n plays on tick n + 1, so
  // delay 0 comes on the first tick and delay 2 on the third; the negative delay counts as 0.
  for (i32 step = 1; step <= 3; ++step) {
    CampaignTick();
    for (const std::string& line : hooksLog) played.push_back(std::to_string(step) + " " + line);
    hooksLog.clear();
  }
  EXPECT_EQ(played, (Log{"1 sound zero -1", "1 sound minus -1", "1 sound cat 3", "3 sound two -1"}));

  // These natives play at once and need no tick. Category 10 and the null name add no line.
  Call(523, {Text("now")});
  Call(521, {Text("fx"), 4});
  Call(521, {Text("none"), 10});
  Call(524, {Text("Track1")});
  Call(523, {0});
  EXPECT_EQ(hooksLog, (Log{"sound now -1", "sound fx 4", "track Track1"}));

  // The five sounds past the cap are dropped. The delay of 100 only keeps the others waiting.
  for (i32 i = 0; i < kMaxDelayedSounds + 5; ++i) Call(522, {Text("x"), 100});
  EXPECT_EQ(delayedSounds.GetSize(), kMaxDelayedSounds);
}

TEST_F(CampaignNativesTest, UserEventsReachTheCampaignFirstThenEachWorldInOrder) {
  CScriptInstance* missions[4] = {};
  // The worlds are placed out of order and world 2 stays empty, so sending has to step over a gap.
  for (i32 w : {3, 0, 1}) missions[w] = PlaceWorld(w);
  // User events are numbered 0 to 7, so 8 reaches nobody.
  Call(525, {8, 1, 2, 3, 4});
  EXPECT_TRUE(Logged(campaign.script).empty());
  Call(525, {0, 1, 2, 3, 4});
  EXPECT_EQ(Logged(campaign.script), (Words{12, 1, 2, 3, 4}));
  for (i32 w : {0, 1, 3}) EXPECT_EQ(Logged(missions[w]), (Words{18, 1, 2, 3, 4})) << w;
  // The last valid number, 7, arrives in the worlds as 18 + 7 = 25. The log was not cleared, so it
  // follows the first event's words.
  Call(525, {7, 5, 6, 7, 8});
  EXPECT_EQ(Logged(missions[3]), (Words{18, 1, 2, 3, 4, 25, 5, 6, 7, 8}));
}


TEST_F(CampaignNativesTest, AHandlerThatSendsAgainEndsWithOneFaultLine) {
  // Echo replaces Test as the campaign script, and its handler for event 12 sends user event 0
  // again without end.
  EndCampaign();
  ASSERT_EQ(StartCampaignScript("Echo", 0), 1);
  CScriptInstance* mission = PlaceWorld(0);
  reportLines.clear();
  ScriptMachine().SetReportHook(&CollectReport);
  Call(525, {0, 1, 2, 3, 4});
  ScriptMachine().SetReportHook(nullptr);
  ASSERT_EQ(reportLines.size(), 1u) << "the nested sends share one call depth";
  EXPECT_NE(reportLines[0].find("calls nested too deeply"), std::string::npos) << reportLines[0];
  // The fault ends the call but not the campaign: the script instance is still in place.
  EXPECT_NE(campaign.script, nullptr);
  // A single delivery is logged. The nested sends are cut off before they get as far as the
  // worlds, and only the outermost one carries on to them.
  EXPECT_EQ(Logged(mission), (Words{18, 1, 2, 3, 4})) << "the worlds hear it after the fault";
}

TEST_F(CampaignNativesTest, ClockArgumentLoadingScreenButtonsAndWorldMask) {
  EXPECT_EQ(Call(526, {}), 2u);
  GameSession().tickCounter = 5;
  // Day times run from 0 to 597, so 598 and -1 leave the counter at 5.
  Call(527, {598});
  Call(527, {u32(-1)});
  EXPECT_EQ(GameSession().tickCounter, 5u);
  Call(527, {597});
  // One unit of day time is 64 ticks, so 597 sets the counter to 38,208.
  EXPECT_EQ(GameSession().tickCounter, 597u * 64) << "the clock moved on";

  Call(2472, {2});
  EXPECT_EQ(loadingScreen.startCount, 2);
  Call(2471, {});
  EXPECT_TRUE(IsCloseScreensAfterLoadRequested());
  // The close request and the start count are global and TearDown does not reset them, so both are
  // put back by hand here.
  GameSession().loading.closeScreensAfterLoad = 0;
  SetLoadingStartCount(1);
  Call(518, {Text("Pictures\\Dune")});
  EXPECT_STREQ(GameSession().loading.loadingBackgroundName.Text(), "Pictures\\Dune");
  // A path leading out of the folder is ignored and the earlier picture stays, whereas the null
  // name below clears it.
  Call(518, {Text("..\\secret")});
  EXPECT_STREQ(GameSession().loading.loadingBackgroundName.Text(), "Pictures\\Dune");
  Call(518, {0});
  EXPECT_TRUE(GameSession().loading.loadingBackgroundName.IsEmpty());
  Call(518, {Text("Pictures\\Dune")});
  Call(518, {Text("")});
  EXPECT_TRUE(GameSession().loading.loadingBackgroundName.IsEmpty());

  campaignInterfaceLockMask = 0;
  // Bit 0x400000 is not a button that can be hidden. With no usable bit left the mask stays 0 and
  // the bars are not rebuilt.
  Call(519, {0x400000, 1});
  EXPECT_EQ(campaignInterfaceLockMask, 0u);
  EXPECT_TRUE(hooksLog.empty());
  Call(519, {3, 1});
  EXPECT_EQ(campaignInterfaceLockMask, 3u);
  EXPECT_EQ(hooksLog, Log{"rebuild"});
  // The unusable bit is dropped and the rest still counts: clearing bit 0 turns the mask from 3
  // into 2.
  Call(519, {0x400001, 0});
  EXPECT_EQ(campaignInterfaceLockMask, 2u);

  Call(530, {5});
  EXPECT_EQ(worldSwitchMask, 5u);
  EXPECT_EQ(Call(529, {}), 5u);
}

}  // namespace campaign_natives_test
