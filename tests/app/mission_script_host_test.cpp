// The mission script host: its start, timers in index order, the forwarded events, the world's
// removal, the players it collects per world, and its stream form inside a saved level.
// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include "gamedata/mission_host.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/game_classes.h"
#include "app/game_modes.h"
#include "app/game_session.h"
#include "app/world_tables.h"
#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "event_log_script.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_services.h"
#include "script/builtin_natives.h"
#include "script/script_class_fixture.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_stream.h"
#include "support/campaign_form_writer.h"
#include "support/object_form_writer.h"
#include "support/recorded_subsystems.h"
#include "support/scoped_service.h"
#include "support/stream_buffers.h"

namespace {

using app_testing::LoggedEntry;
using app_testing::LoggedWords;
using testing_support::OwnedBuffer;

constexpr u32 kHostEnd = 103;

// Each entry gives a function name, the word it logs when it runs and how many argument words it
// logs after that. So event_17 logs just 17, while event_14 logs 14, a unit handle and a number.
// The tests compare the log as one flat list of words, so a wrong count here would shift what they
// read.
std::vector<LoggedEntry> MissionEntries() {
  std::vector<LoggedEntry> entries = {{"function_3", kHostEnd, 0}};
  // Timer n calls event_n, so the eight timer events log nothing but their own index.
  for (u32 n = 0; n < 8; ++n) entries.push_back({"event_" + std::to_string(n), n, 0});
  entries.push_back({"event_11", 11, 2});
  entries.push_back({"event_12", 12, 1});
  entries.push_back({"event_13", 13, 1});
  entries.push_back({"event_14", 14, 2});
  entries.push_back({"event_15", 15, 2});
  entries.push_back({"event_16", 16, 0});
  entries.push_back({"event_17", 17, 0});
  return entries;
}

// Slots 0..3 exist; slot 2 plays in every world; slot n's player in world w is players[n][w].
class FakeSlots : public IMissionHostPlayers {
 public:
  // An unknown number gives null; the artefact test relies on this with slot 9.
  CGlobalPlayer* Slot(i32 number) override {
    return number >= 0 && number < 4 ? &slotObjects[number] : nullptr;
  }
  // The number is the slot's offset in slotObjects, so the argument has to be one of this fake's
  // own slots; an object from elsewhere would give a meaningless index into present.
  i32 SlotNumber(const CGlobalPlayer& slot) override {
    return i32(&slot - slotObjects);
  }
  bool InAllWorlds(const CGlobalPlayer& slot) override { return SlotNumber(slot) == 2; }
  // Null means the slot has no player in that world. A player counts as there once a test enters
  // it in present, not merely because it exists in players.
  CFlagObject* WorldPlayer(const CGlobalPlayer& slot, i32 world) override {
    return world >= 0 && world < 4 ? present[SlotNumber(slot)][world] : nullptr;
  }
  CGlobalPlayer slotObjects[4];
  // Players for the tests to point at; slot and world each have their own object, so an address
  // shows which pair the host picked.
  CFlagObject players[4][4];
  CFlagObject* present[4][4] = {};
};

// Mounts a script that logs its calls, so a test can check which events reached it, in what order
// and with which arguments.
class MissionScriptHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    archive =
        app_testing::MountLoggingScript("Scripts\\Missions\\Log.ubx", MissionEntries(), 15, 4);
    // The world table is global, so a level entered by an earlier test must not be found by this
    // one.
    for (CLevel*& world : worlds) world = nullptr;
  }
  void TearDown() override {
    // Tests enter levels that live on their own stack; by now those are gone, and the table must
    // not keep pointing at them.
    for (CLevel*& world : worlds) world = nullptr;
    archive.reset();
    // Script code that is still registered here means that a test, or the host under test, kept a
    // reference to a script or its code.
    EXPECT_TRUE(ScriptCodeRegistry.IsEmpty());
  }
  // Returns a new instance that the caller hands to a host. No test releases the script itself:
  // the host does so when it goes, which the registry check in TearDown confirms.
  CScriptInstance* NewScript() {
    CScriptCode* code = GetScriptCodeByName("Scripts\\Missions\\Log.ubx");
    EXPECT_NE(code, nullptr);
    if (!code) return nullptr;
    CScriptInstance* script = CScriptInstance::Create(code, 0);
    // Drops the reference that the lookup returned; the instance goes on using the code without
    // it.
    code->Release();
    return script;
  }
  std::unique_ptr<script_testing::ScriptArchive> archive;
};

TEST_F(MissionScriptHostTest, StartsItsScriptAndFiresTimersTogetherInIndexOrder) {
  CLevel level;
  level.weather.level = nullptr;
  CScriptInstance* script = NewScript();
  ASSERT_NE(script, nullptr);
  auto* host = new CMissionScriptHost(&level, script);
  EXPECT_EQ(script->ReadDataWord(1), kHostScriptDataWord1);
  EXPECT_EQ(script->GetOwner(), host->ScriptHandle());
  // Constructing the host has already run event_17, before the first tick.
  EXPECT_EQ(LoggedWords(*script), (std::vector<u32>{17}));
  EXPECT_EQ(host->missionResult, 1);
  for (i32 period : host->timerPeriods) EXPECT_EQ(period, kTimerOff);

  EXPECT_TRUE(host->SetTimer(3, 2));
  EXPECT_TRUE(host->SetTimer(1, 4));
  EXPECT_TRUE(host->SetTimer(5, 7));
  EXPECT_TRUE(host->SetTimer(5, 0)) << "0 switches it off";
  EXPECT_EQ(host->timerPeriods[5], kTimerOff);
  // Indices run from 0 to 7, so 8 and -1 are refused, as is a negative period; a refusal returns
  // false.
  EXPECT_FALSE(host->SetTimer(8, 1));
  EXPECT_FALSE(host->SetTimer(-1, 1));
  EXPECT_FALSE(host->SetTimer(0, -5));
  // Written straight into the array, because SetTimer would refuse -3 and turn 0 into kTimerOff.
  host->timerPeriods[6] = -3;  // as a damaged save holds it: off, never a division by zero
  host->timerPeriods[7] = 0;

  app_testing::ClearLog(*script);
  for (u32 tick = 1; tick <= 8; ++tick) {
    // The host reads the time from its level's tickCounter, and a timer fires when the counter is
    // a multiple of its period. With period 2 for timer 3 and period 4 for timer 1, tick 4 logs 1
    // and then 3, although timer 3 was set first.
    level.tickCounter = tick;
    host->Tick(0);
  }
  EXPECT_EQ(LoggedWords(*script), (std::vector<u32>{3, 1, 3, 3, 1, 3}))
      << "ticks 2, 4 (both, lower index first), 6, 8 (both)";
  EXPECT_EQ(host->ticked, 1u);

  host->Release();
}

TEST_F(MissionScriptHostTest, WithoutScriptItTicksAndForwardsNothing) {
  CMissionScriptHost host(nullptr, nullptr);
  host.Tick(0);
  EXPECT_EQ(host.ticked, 1u);
  CFlagObject object;
  // Filled by hand, so that the null after OnWorldRemoved shows a clearing that needs neither
  // script nor level.
  host.players[4] = &object;
  host.OnUnitAdded(nullptr);
  EXPECT_EQ(host.OnArtefactTaken(nullptr, 0), 0u);
  EXPECT_EQ(host.OnWorldRemoved(0), 1);
  EXPECT_EQ(host.players[4], nullptr);
}

TEST_F(MissionScriptHostTest, ForwardsTheGamesNotificationsAsEvents) {
  FakeSlots slots;
  testing_support::ScopedService<IMissionHostPlayers> served(missionHostPlayers, slots);
  CLevel level;
  level.weather.level = nullptr;
  // The level stands at index 1, so the host has to look up the slot's player in world 1; that is
  // the one entry of present filled below.
  worlds[1] = &level;
  slots.present[3][1] = &slots.players[3][1];
  CScriptInstance* script = NewScript();
  ASSERT_NE(script, nullptr);
  CMissionScriptHost host(&level, script);
  // Removes the 17 logged by the constructor, leaving the forwarded events alone in the log.
  app_testing::ClearLog(*script);

  CObjectBase unit;
  const u32 unitHandle = ScriptObjectHandle(ScriptMachine(), &unit);
  host.OnUnitAdded(&unit);
  host.OnBuildingAdded(&unit);
  host.OnUnitRemoved(&unit, 5);
  host.OnBuildingRemoved(&unit, 6);
  host.OnArtefactTaken(&unit, 3);
  EXPECT_EQ(host.OnArtefactTaken(&unit, 9), 0u) << "no such slot: no event";
  // The test looks this handle up without creating it, so a nonzero result shows that forwarding
  // the artefact event gave the player its handle.
  const u32 playerHandle = ScriptMachine().Handles().Find(&slots.players[3][1]);
  EXPECT_NE(playerHandle, 0u);
  EXPECT_EQ(LoggedWords(*script), (std::vector<u32>{12, unitHandle, 13, unitHandle, 14,
                                                     unitHandle, 5, 15, unitHandle, 6, 11,
                                                     unitHandle, playerHandle}));

  host.players[0] = &slots.players[0][1];
  app_testing::ClearLog(*script);
  EXPECT_EQ(host.OnWorldRemoved(1), 1);
  EXPECT_TRUE(LoggedWords(*script).empty()) << "kept silent";
  EXPECT_EQ(host.players[0], nullptr);
  host.players[0] = &slots.players[0][1];
  // Unlike OnWorldRemoved, this call does log event_16; both clear the collected players.
  host.Forward(0);
  EXPECT_EQ(LoggedWords(*script), (std::vector<u32>{16}));
  EXPECT_EQ(host.players[0], nullptr);
  // The handles name objects on this test's stack, so they are withdrawn before those objects go.
  ForgetScriptHandle(&unit);
  ForgetScriptHandle(&slots.players[3][1]);
}

TEST_F(MissionScriptHostTest, CollectsEverySlotInWorldZeroAndAllWorldSlotsElsewhere) {
  FakeSlots slots;
  testing_support::ScopedService<IMissionHostPlayers> served(missionHostPlayers, slots);
  CLevel first, second;
  first.weather.level = second.weather.level = nullptr;
  worlds[0] = &first;
  worlds[2] = &second;
  for (i32 n = 0; n < 4; ++n) {
    slots.present[n][0] = &slots.players[n][0];
    // Slots 0 and 3 do have a player in world 2. Their null entries below therefore come from the
    // all-worlds rule, not from a missing player.
    if (n != 1) slots.present[n][2] = &slots.players[n][2];
  }
  CMissionScriptHost zero(&first, nullptr), other(&second, nullptr);
  CFlagObject stale;
  other.players[1] = &stale;
  zero.BindWorldPlayers(&first);
  other.BindWorldPlayers(&second);
  for (i32 n = 0; n < 4; ++n) EXPECT_EQ(zero.players[n], &slots.players[n][0]) << n;
  EXPECT_EQ(other.players[0], nullptr);
  EXPECT_EQ(other.players[1], &stale) << "a slot without a player here leaves its entry";
  EXPECT_EQ(other.players[2], &slots.players[2][2]) << "the all-worlds slot";
  EXPECT_EQ(other.players[3], nullptr);

  other.OnPlayerRemoved(slots.Slot(2));
  EXPECT_EQ(other.players[2], nullptr);
  other.OnPlayerAdded(slots.Slot(2));
  // Slot 3 has a player in this world but does not play in all worlds, so announcing it must leave
  // its entry empty.
  other.OnPlayerAdded(slots.Slot(3));
  EXPECT_EQ(other.players[2], &slots.players[2][2]);
  EXPECT_EQ(other.players[3], nullptr);
  // An index past either end of the player array gives null instead of reading outside it.
  EXPECT_EQ(other.PlayerOf(16), nullptr);
  EXPECT_EQ(other.PlayerOf(-1), nullptr);
}

// Returns the bytes of the host written as an object reference, so that two hosts can be compared
// byte for byte. The inner block closes and destroys the stream before the buffer is read.
std::vector<u8> SavedLevelHost(CMissionScriptHost* host) {
  OwnedBuffer buffer;
  {
    CArchiveStream out(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    out.WriteObjectRef(host);
    EXPECT_TRUE(out.IsGood());
    out.Close();
  }
  return buffer.Bytes();
}

TEST_F(MissionScriptHostTest, StreamFormFollowsTheFieldTable) {
  RegisterGameClasses();
  auto* host = new CMissionScriptHost;
  host->ticked = 1;
  // One goal with a growth step of 2. The step is part of the stream too, which is why the form
  // sets goalsGrowBy.
  host->goals.SetSize(1, 2);
  host->goals[0].text = u"Hold";
  host->goals[0].first = 3;
  host->goals[0].second = 4;
  host->wideTexts.Add(CWideString(u"Brief"));
  host->narrowTexts.Add(CNarrowString("Intro"));
  host->interfaceSwitches = kEndMissionButton | kMissionGoalsButton;
  host->missionResult = -2;
  for (i32 i = 0; i < kMissionTimerCount; ++i) host->timerPeriods[i] = i == 0 ? 0 : 10 * i;
  host->gameRect = {16, 32, 224, 0};

  // The expected bytes come from a separate writer, so a mistake made alike in the host's saving
  // and loading still shows up.
  testing_support::MissionHostForm form;
  form.ticked = 1;
  form.goals = {{u"Hold", 3, 4}};
  form.goalsGrowBy = 2;
  form.wideTexts = {u"Brief"};
  form.narrowTexts = {"Intro"};
  form.interfaceSwitches = 3;
  form.missionResult = -2;
  form.timers = {0, 10, 20, 30, 40, 50, 60, 70};
  form.gameRect = {16, 32, 224, 0};
  const std::vector<u8> expected =
      testing_support::FirstReference(1, kClassMissionScriptHost, MissionHostData(form));
  const std::vector<u8> bytes = SavedLevelHost(host);
  EXPECT_EQ(bytes, expected);
  host->Release();

  OwnedBuffer buffer(bytes);
  CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  auto* loaded = ReadObjectAs<CMissionScriptHost>(in, kClassMissionScriptHost);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(in.IsGood());
  // Saving the loaded host must give the same bytes again, so no field may be lost or altered on
  // the way in.
  EXPECT_EQ(SavedLevelHost(loaded), expected);
  loaded->Tick(0);  // a period of 0 from the file is off
  loaded->Release();

  // A plain stream cannot carry the object references.
  OwnedBuffer plain;
  CMemoryStream out(&plain.data, &plain.size, kModeWrite);
  CMissionScriptHost bare;
  EXPECT_FALSE(bare.Save(out));
}

TEST_F(MissionScriptHostTest, ItsScriptTravelsWithIt) {
  RegisterGameClasses();
  CScriptInstance* script = NewScript();
  ASSERT_NE(script, nullptr);
  auto* host = new CMissionScriptHost(nullptr, script);
  host->SetTimer(0, 1);
  const std::vector<u8> bytes = SavedLevelHost(host);
  host->Release();

  OwnedBuffer buffer(bytes);
  CArchiveStream in(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  auto* loaded = ReadObjectAs<CMissionScriptHost>(in, kClassMissionScriptHost);
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->GetScript(), nullptr);
  // The loaded script has to belong to the new host, as the one that was saved has already been
  // released.
  EXPECT_EQ(loaded->GetScript()->GetOwner(), loaded->ScriptHandle());
  EXPECT_EQ(SavedLevelHost(loaded), bytes);
  loaded->Release();

  // Cut short inside the script's part: the load fails and leaves nothing behind.
  OwnedBuffer cut(std::vector<u8>(bytes.begin(), bytes.begin() + 8 + 16 * 4 + 6));
  // The stream holds the first 8 + 64 + 6 = 78 bytes. If the failed load kept a half-read script,
  // its code would still be registered when TearDown checks.
  CArchiveStream shortIn(new CMemoryStream(&cut.data, &cut.size, kModeRead));
  EXPECT_EQ(ReadObjectAs<CMissionScriptHost>(shortIn, kClassMissionScriptHost), nullptr);
  EXPECT_FALSE(shortIn.IsGood());
}

// Through the players' own slots: the all-worlds flag decides which worlds' hosts hold a slot.
TEST(MissionScriptHostPlayers, WorldZeroHoldsEverySlotOtherWorldsOnlyAllWorldSlots) {
  testing_support::RecordedSubsystems recorded;
  RegisterPlayerServices();
  GameSession().gameMode = kGameModeFrontEnd;
  // Clears whatever an earlier test left in the global game state, as this test does not use the
  // fixture.
  gameTearDown->TearDownGame();
  CGlobalPlayer* local = CreateGlobalPlayer(0, 0, 0, 1, 0, 0, u"");
  CGlobalPlayer* everywhere = CreateGlobalPlayer(3, 1, 0, 16, 0, 0, u"");
  ASSERT_TRUE(local && everywhere);
  // Has to be set before the worlds are added, because AddWorld is what makes the hosts collect
  // their players.
  everywhere->persistent = 1;
  CMissionScriptHost* hosts[2] = {};
  for (i32 w = 0; w < 2; ++w) {
    auto* level = new CLevel;
    level->SetRectangle(64 * w, 0, 64 * w + 64, 80);
    hosts[w] = new CMissionScriptHost(level, nullptr);
    level->SetMissionHost(hosts[w]);
    // The level holds its own reference from SetMissionHost on, so the pointers in hosts stay
    // usable until TearDownGame removes the worlds.
    hosts[w]->Release();
    ASSERT_EQ(AddWorld(level, w, 0), 1);
  }
  EXPECT_EQ(hosts[0]->players[0], local->GetWorldPlayer(0));
  EXPECT_EQ(hosts[0]->players[3], everywhere->GetWorldPlayer(0));
  // The comparison above would also hold if both sides were null, so the player's existence is
  // checked separately.
  EXPECT_NE(hosts[0]->players[3], nullptr);
  EXPECT_EQ(hosts[1]->players[0], nullptr);
  EXPECT_EQ(hosts[1]->players[3], everywhere->GetWorldPlayer(1));
  EXPECT_NE(hosts[1]->players[3], nullptr);
  gameTearDown->TearDownGame();
}

}  // namespace
