// The campaign manager with an assembled campaign script: its start, timers, chosen missions,
// a mission's end with its save and the removal of world 0, delayed sounds, queued mission
// starts, its end, and the campaign state's stream form.
#include "app/campaign_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/campaign_records.h"
#include "app/game_session.h"
#include "app/world_tables.h"
#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "frontend/front_end_state.h"
#include "event_log_script.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "gamedata/worlds.h"
#include "script/builtin_natives.h"
#include "script/script_class_fixture.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"
#include "script/script_stream.h"
#include "support/campaign_form_writer.h"
#include "support/recorded_music_stream.h"
#include "support/recorded_subsystems.h"
#include "support/scoped_service.h"
#include "support/stream_buffers.h"

namespace {

using app_testing::LoggedEntry;
using testing_support::OwnedBuffer;
using Log = std::vector<std::string>;

// These words stand clear of the event numbers 0 to 11, so a start or a state step can't be
// mistaken for an event in the log.
constexpr u32 kStart = 103;
constexpr u32 kStartWithArgument = 104;
constexpr u32 kStep = 200;

// Each entry is a function's name, the word it logs and how many arguments it logs after that
// word: event_1 called with 2 and 3 leaves 1, 2, 3.
std::vector<LoggedEntry> CampaignEntries() {
  std::vector<LoggedEntry> entries = {{"function_3", kStart, 0},
                                      {"function_4", kStartWithArgument, 1},
                                      {"state_0", kStep, 0},
                                      {"event_0", 0, 1},
                                      {"event_1", 1, 2},
                                      {"event_2", 2, 2},
                                      {"event_3", 3, 3}};
  // Events 4 to 11 belong to the eight campaign timers: timer n fires event n + 4, without
  // arguments.
  for (u32 n = 4; n < 12; ++n) entries.push_back({"event_" + std::to_string(n), n, 0});
  return entries;
}

// The campaign's log without its state steps.
std::vector<u32> CampaignEvents() {
  // After EndCampaign there is no script to read, which counts as an empty log.
  if (!campaign.script) return {};
  std::vector<u32> words = app_testing::LoggedWords(*campaign.script);
  // This removes every word equal to kStep, arguments included, so the tests must not pass 200 to
  // an event whose log they read through here.
  words.erase(std::remove(words.begin(), words.end(), kStep), words.end());
  return words;
}

// The hooks and world 0's host write into this one list, so their entries also show the order in
// which the two were called.
Log hooksLog;

// The overrides only note the call and its arguments. Nothing is saved, played or started, so a
// test can drive the campaign without an interface or files.
class RecordedHooks : public ICampaignHooks {
 public:
  void WriteEndOfMissionSave(i32 n) override { hooksLog.push_back("end save " + std::to_string(n)); }
  void WriteCampaignAutosave() override { hooksLog.push_back("autosave"); }
  void FinishMissionPlayers(i32 result) override {
    hooksLog.push_back("finish " + std::to_string(result));
  }
  void ShowEndOfMissionStatistics() override { hooksLog.push_back("statistics"); }
  void ClearPendingBriefing() override { hooksLog.push_back("briefing cleared"); }
  void SetGameViewsHidden(bool hidden) override {
    hooksLog.push_back(hidden ? "views hidden" : "views shown");
  }
  void StartRequestedMission(const CMissionRequest& r) override {
    hooksLog.push_back("start " + std::to_string(r.words[0]) + " " + std::to_string(r.words[1]) +
                       " " + std::to_string(r.words[2]));
  }
  void PlayDelayedSound(const char* name, i32 category) override {
    hooksLog.push_back(std::string("sound ") + name + " " + std::to_string(category));
  }
};

// World 0's host tells when its world goes and how far the campaign's log had come.
class WatchedHost : public CMissionScriptHost {
 public:
  // The length of the campaign's log at this moment tells between which events the world went. The
  // base class still gets the call, so the host's own work is done as usual.
  void Forward(i32 value) override {
    hooksLog.push_back("world removed after " + std::to_string(CampaignEvents().size()) +
                       " words");
    CMissionScriptHost::Forward(value);
  }
};

class CampaignManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script is mounted where a campaign's name leads, so "Test" finds it. It has to be there
    // before any test starts the campaign.
    archive = app_testing::MountLoggingScript("Scripts\\Campaigns\\Test.ubx", CampaignEntries(),
                                              kCampaignScriptClass, 5);
    hooksLog.clear();
    GameSession().campaignScriptTag = kCampaignScriptClass;
    GameSession().tickCounter = 1;  // the game tick counts before the campaign runs
  }
  // The campaign ends before its archive goes, and the registry is checked last: script code still
  // registered then means that something kept hold of the script.
  void TearDown() override {
    EndCampaign();
    ResetCampaignData();
    RemoveWorld(nullptr, 1);
    GameSession().campaignScriptTag = kNoCampaignScript;
    archive.reset();
    EXPECT_TRUE(ScriptCodeRegistry.IsEmpty());
  }
  // Starting logs words of its own, so both logs are cleared and a test sees only what it causes
  // afterwards.
  void StartTestCampaign() {
    ASSERT_EQ(StartCampaignScript("Test", 2), 1);
    ASSERT_NE(campaign.script, nullptr);
    app_testing::ClearLog(*campaign.script);
    hooksLog.clear();
  }
  // World 0 with a host whose mission ended with result.
  void PlaceWorldZero(i32 result) {
    worlds[0] = new CLevel;
    worlds[0]->weather.level = nullptr;
    auto* host = new WatchedHost;
    host->missionResult = result;
    worlds[0]->SetMissionHost(host);
    // The world keeps the host from SetMissionHost on, so the reference that came with new is
    // given up here.
    host->Release();
  }

  testing_support::RecordedSubsystems recorded;
  RecordedHooks hooks;
  // Declared after hooks, to which it refers: members are destroyed in reverse order, so the slot
  // goes before the object it was given.
  testing_support::ScopedService<ICampaignHooks> hooksSlot{campaignHooks, hooks};
  std::unique_ptr<script_testing::ScriptArchive> archive;
};

TEST_F(CampaignManagerTest, AMissingOrOutsideScriptLeavesTheStateResetAndAnswersZero) {
  // The state is dirtied first, so that the checks below can tell a reset from values that were
  // never touched.
  campaign.currentMission = 5;
  campaign.timers[2] = 9;
  campaign.endMissionWords[1] = 4;
  delayedSounds.Add({3, "Horn", -1});
  missionStartRequests.Add({{1, 2, 3}});
  // The second name would lead back to the mounted Test script, so its refusal comes from the path
  // in the name and not from a missing file.
  for (const char* name : {"Missing", "..\\Campaigns\\Test", "Sub/Test", ""}) {
    EXPECT_EQ(StartCampaignScript(name, 1), 0) << name;
    EXPECT_EQ(campaign.script, nullptr);
    EXPECT_EQ(campaign.currentMission, -1);
    // The start argument is kept even when the start fails; the rest goes back to its reset value,
    // with no world switch allowed.
    EXPECT_EQ(campaign.startArgument, 1);
    EXPECT_EQ(worldSwitchMask, 0u);
    for (i32 period : campaign.timers) EXPECT_EQ(period, kTimerOff);
    for (i32 word : campaign.endMissionWords) EXPECT_EQ(word, -1);
    EXPECT_TRUE(delayedSounds.IsEmpty());
    EXPECT_TRUE(missionStartRequests.IsEmpty());
  }
  EXPECT_EQ(FindCampaignScript("Missing"), nullptr);
  EXPECT_NE(FindCampaignScript("Test"), nullptr);
}

TEST_F(CampaignManagerTest, StartsItsScriptThenFiresTimersAndTheChosenMission) {
  ASSERT_EQ(StartCampaignScript("Test", 2), 1);
  CScriptInstance* script = campaign.script;
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->ReadDataWord(1), kHostScriptDataWord1);
  // The start runs function_3, then function_4 with the start argument 2, then one state step. The
  // log is read directly here because CampaignEvents would drop the step.
  EXPECT_EQ(app_testing::LoggedWords(*script),
            (std::vector<u32>{kStart, kStartWithArgument, 2, kStep}));
  app_testing::ClearLog(*script);

  // Timers are numbered 0 to 7 and a period can't be negative, so index 8 and period -1 are
  // refused.
  EXPECT_TRUE(SetCampaignTimer(0, 1));
  EXPECT_TRUE(SetCampaignTimer(2, 3));
  EXPECT_FALSE(SetCampaignTimer(8, 1));
  EXPECT_FALSE(SetCampaignTimer(1, -1));
  campaign.timers[5] = 0;  // as a damaged save holds it: off
  for (u32 tick = 1; tick <= 6; ++tick) {
    GameSession().tickCounter = tick;
    CampaignTick();
  }
  // Timer 0 with period 1 fires event 4 on each of the six ticks; timer 2 with period 3 fires
  // event 6 on ticks 3 and 6, after timer 0's. The refused timer 1 and timer 5 with period 0 stay
  // silent.
  EXPECT_EQ(CampaignEvents(), (std::vector<u32>{4, 4, 4, 6, 4, 4, 4, 6}));
  EXPECT_FALSE(TakeCampaignAutosaveRequest());

  SetCampaignTimer(0, 0);
  SetCampaignTimer(2, 0);
  app_testing::ClearLog(*script);
  chooseMissionOffer = 1;
  // The choice closes the offer at once but waits in pendingChoice until the next CampaignTick
  // hands it to event 0. Mission 0 is a valid choice, so "none" is -1.
  ChooseNextMission(0);
  EXPECT_EQ(chooseMissionOffer, 0u);
  CampaignTick();
  CampaignTick();
  // The two zeros are one call: the event's number, then the mission. The second tick adds
  // nothing.
  EXPECT_EQ(CampaignEvents(), (std::vector<u32>{0, 0})) << "mission 0, handed over once";
  EXPECT_EQ(campaign.pendingChoice, -1);
  // Handing over the choice asks for an autosave; taking the request also clears it, so the second
  // call answers false.
  EXPECT_TRUE(TakeCampaignAutosaveRequest());
  EXPECT_FALSE(TakeCampaignAutosaveRequest());

  app_testing::ClearLog(*script);
  campaign.currentMission = 4;
  // The message reaches event 3 with the current mission put before its two values: 3, then 4, 7,
  // 8.
  SendMissionMessage(7, 8);
  EXPECT_EQ(CampaignEvents(), (std::vector<u32>{3, 4, 7, 8}));
}

TEST_F(CampaignManagerTest, AnEndedMissionIsSavedUnlessItFailedThenItsWorldGoesBetweenEvents) {
  // The first case meets all the conditions for an end save and each other case breaks one: a
  // result other than 0, a save number other than -1, and the first kind of campaign script.
  struct Case {
    const char* what;
    i32 result;
    i32 saveNumber;
    i32 scriptTag;
    bool saved;
  } cases[] = {
      {"won", 3, 2, kCampaignScriptClass, true},
      {"result 0", 0, 2, kCampaignScriptClass, false},
      {"no save number", 3, -1, kCampaignScriptClass, false},
      {"second campaign kind", 3, 2, kCampaignScript2Class, false},
  };
  for (const Case& c : cases) {
    StartTestCampaign();
    // Set after the start, so in each case the script itself starts under the tag from SetUp.
    GameSession().campaignScriptTag = c.scriptTag;
    campaign.currentMission = 2;
    campaign.endMissionWords[0] = c.saveNumber;
    PlaceWorldZero(c.result);
    // This sound is still five ticks from due, so when the list is found empty below, the
    // mission's end dropped it.
    delayedSounds.Add({5, "Late", -1});
    RequestMissionEndWithSave();

    // The save tick has to come before the campaign tick, which removes the world and resets the
    // save number. It leaves both request flags standing, so the campaign tick still sees that the
    // mission has ended.
    CampaignSaveTick();
    EXPECT_EQ(hooksLog, c.saved ? Log{"end save 2"} : Log{}) << c.what;
    EXPECT_EQ(campaign.endMissionRequest, 1u) << c.what;
    EXPECT_EQ(campaign.endMissionSave, 1u) << c.what;

    hooksLog.clear();
    CampaignTick();
    const u32 result = u32(c.result);
    // Event 1 gets the mission and its result before the world goes and event 2 gets the same
    // after it: for result 3 the log is 1, 2, 3, 2, 2, 3. The removal noted after 3 words falls
    // between the two, and the players are finished before it.
    EXPECT_EQ(CampaignEvents(), (std::vector<u32>{1, 2, result, 2, 2, result})) << c.what;
    EXPECT_EQ(hooksLog, (Log{"finish " + std::to_string(c.result), "world removed after 3 words"}))
        << c.what;
    EXPECT_EQ(worlds[0], nullptr) << c.what;
    EXPECT_EQ(campaign.lastMissionResult, c.result) << c.what;
    EXPECT_EQ(campaign.endMissionRequest | campaign.endMissionSave, 0u) << c.what;
    EXPECT_EQ(campaign.endMissionWords[0], -1) << c.what;
    EXPECT_TRUE(delayedSounds.IsEmpty()) << c.what;

    hooksLog.clear();
    // The ended mission has left an autosave request, even where no end save was written, and the
    // next save tick carries it out.
    CampaignSaveTick();
    EXPECT_EQ(hooksLog, Log{"autosave"}) << c.what;
    EndCampaign();
  }
}

TEST_F(CampaignManagerTest, DueSoundsPlayInArrayOrderAndTheRestCountDown) {
  // A countdown of 0 or below is due now. "Later" stands at 1, so the first tick only lowers it to
  // 0 and the second plays it. No campaign script runs here: the sounds don't need one.
  delayedSounds.Add({0, "First", -1});
  delayedSounds.Add({1, "Later", 0});
  delayedSounds.Add({-4, "Second", 2});
  CampaignTick();
  EXPECT_EQ(hooksLog, (Log{"sound First -1", "sound Second 2"}));
  ASSERT_EQ(delayedSounds.GetSize(), 1);
  EXPECT_EQ(delayedSounds[0].countdown, 0);
  CampaignTick();
  EXPECT_EQ(hooksLog.back(), "sound Later 0");
  EXPECT_TRUE(delayedSounds.IsEmpty());
}

TEST_F(CampaignManagerTest, QueuedMissionStartsRunOnceWithTheViewsHiddenWhileNoWorldExists) {
  missionStartRequests.Add({{0, 1, 2}});
  missionStartRequests.Add({{3, 4, 5}});
  CampaignRequestsTick();
  // The views are hidden and shown once around the whole queue, not once for each start.
  EXPECT_EQ(hooksLog, (Log{"views hidden", "start 0 1 2", "start 3 4 5", "views shown"}));
  EXPECT_TRUE(missionStartRequests.IsEmpty());
  EXPECT_TRUE(TakeCampaignAutosaveRequest());

  hooksLog.clear();
  CampaignRequestsTick();
  EXPECT_TRUE(hooksLog.empty());
  // With world 0 in place the views are left alone and only the start is logged.
  PlaceWorldZero(1);
  missionStartRequests.Add({{1, 1, 1}});
  CampaignRequestsTick();
  EXPECT_EQ(hooksLog, Log{"start 1 1 1"});
}

TEST_F(CampaignManagerTest, EndingReleasesTheScriptAndTheWorldMap) {
  StartTestCampaign();
  EnsureWorldMapMission(2);
  // Any value but 0 would do; the three must be cleared by EndCampaign.
  chooseMissionOffer = campaignStage = campaignInterfaceLockMask = 5;
  EndCampaign();
  EXPECT_EQ(campaign.script, nullptr);
  EXPECT_TRUE(worldMapMissions.IsEmpty());
  // Without a campaign all four low bits are set again, unlike the mask of 0 that a campaign's
  // start leaves.
  EXPECT_EQ(worldSwitchMask, 15u);
  EXPECT_EQ(GetWorldSwitchMask(), 15u);
  EXPECT_EQ(chooseMissionOffer | campaignStage | campaignInterfaceLockMask, 0u);
  EXPECT_EQ(hooksLog, Log{"briefing cleared"});
}

// The memory stream writes through pointers to the buffer's data and size, so the bytes are copied
// only after the archive is closed and destroyed.
std::vector<u8> SavedState() {
  OwnedBuffer buffer;
  {
    CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    EXPECT_EQ(SaveCampaignState(out), 1);
    EXPECT_TRUE(out.IsGood());
    out.Close();
  }
  return buffer.Bytes();
}

i32 LoadedState(const std::vector<u8>& bytes) {
  OwnedBuffer buffer(bytes);
  CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  const i32 loaded = LoadCampaignState(in);
  // Both signs count: a load that answers 1 on a stream that has gone bad is still a failure here.
  return loaded && in.IsGood() ? 1 : 0;
}

TEST_F(CampaignManagerTest, StateStreamFollowsTheFieldTableAndBringsTheScriptBack) {
  campaign.currentMission = 1;
  chooseMissionOffer = 1;
  CWorldMapMission* mission = EnsureWorldMapMission(0);
  mission->missionScript = "Dunes";
  mission->values[2] = 6;
  // The timers get 100 to 107, so one written in the wrong place shows in the bytes.
  for (i32 i = 0; i < kCampaignTimerCount; ++i) campaign.timers[i] = 100 + i;
  campaign.pendingChoice = 3;
  worldSwitchMask = 5;
  campaign.endMissionRequest = 1;
  campaign.startArgument = 2;
  campaign.endMissionWords[0] = 7;
  campaignStage = 9;
  campaign.lastMissionResult = -1;
  campaignInterfaceLockMask = 0x200000;
  missionStartRequests.Add({{2, 0, 1}});
  delayedSounds.Add({4, "Bell", 1});

  // The expected bytes come from a form filled in by hand, apart from the game's own save code, so
  // a field that moves in the save and the load alike is still noticed.
  testing_support::CampaignStateForm form;
  form.currentMission = 1;
  form.screenWordA = 1;
  form.missions = {{"Dunes", "", u"", 0, 0, {0, 0, 6, 0, 0, 0}, {0, 0, 0, 0}}};
  form.timers = {100, 101, 102, 103, 104, 105, 106, 107};
  form.pendingChoice = 3;
  form.worldSwitchMask = 5;
  form.endMissionRequest = 1;
  form.startArgument = 2;
  form.endMissionWords = {7, -1, -1, -1};
  form.screenWordB = 9;
  form.lastMissionResult = -1;
  form.interfaceLockMask = 0x200000;
  form.requests = {{2, 0, 1}};
  form.sounds = {{4, "Bell", 1}};
  const std::vector<u8> expected = testing_support::CampaignStateBytes(form);
  EXPECT_EQ(SavedState(), expected);
  // Everything is cleared before the load, so the second save can't pass on values left over from
  // the first.
  EndCampaign();
  ResetCampaignData();
  ASSERT_EQ(LoadedState(expected), 1);
  EXPECT_EQ(SavedState(), expected);

  // With its script: the loaded instance is a campaign's again and saves the same bytes.
  EndCampaign();
  StartTestCampaign();
  SetCampaignTimer(1, 4);
  const std::vector<u8> running = SavedState();
  // The script is released first, so the instance found after the load must have been made from
  // the saved bytes.
  EndCampaign();
  ASSERT_EQ(LoadedState(running), 1);
  ASSERT_NE(campaign.script, nullptr);
  EXPECT_EQ(campaign.script->ReadDataWord(1), kHostScriptDataWord1);
  EXPECT_EQ(campaign.timers[1], 4);
  EXPECT_EQ(SavedState(), running);

  // Cut inside the script instance: the load answers 0.
  EXPECT_EQ(LoadedState(std::vector<u8>(running.begin(), running.begin() + 60)), 0);
}

TEST(CampaignHooksDefault, AScriptsTrackPlaysAsGameMusicFromItsFile) {
  testing_support::CRecordingStream stream;
  testing_support::ScopedService<IMusicStream> slot{musicStream, stream};
  // The plain base class is used here, not the recorder, so this checks what the hook does by
  // default: it passes the name on unchanged with three zero arguments.
  ICampaignHooks hooks;
  hooks.PlayMusicTrack("Music\\Theme.ksq");
  EXPECT_EQ(stream.played, std::vector<std::string>{"Music\\Theme.ksq"});
  EXPECT_EQ(stream.lastArguments, (std::vector<i32>{0, 0, 0}));
}

TEST(CampaignHooksDefault, TheStatisticsAtAMissionsEndOpenDuringTheGameWithoutAnInterface) {
  struct TScreens : IFrontEndScreens {
    CDialog* ShowStatisticsScreen(i32 mode) override {
      modes.push_back(mode);
      // No dialog is given back, as when there is no interface, so the hook has to manage with a
      // null answer.
      return nullptr;
    }
    std::vector<i32> modes;
  } screens;
  testing_support::ScopedService<IFrontEndScreens> slot{frontEndScreens, screens};
  ICampaignHooks hooks;
  hooks.ShowEndOfMissionStatistics();
  EXPECT_EQ(screens.modes, std::vector<i32>{1});
}

}  // namespace
