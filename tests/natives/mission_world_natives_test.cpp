// The mission natives' numbering, and the world natives through an assembled mission script:
// timers fired by the world's tick, the clock, the world's number, players, the end of the
// mission, the campaign message and the camera.
#include "mission_natives_fixture.h"

#include "app/event_log_script.h"
#include "gamedata/session_state.h"
#include "natives/script_interface.h"
#include "players/player.h"
#include "script/native_table.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"
#include "support/scoped_service.h"

namespace {

using mission_testing::MissionNativesTest;

struct NumberedNative {
  i32 index;
  const char* name;
  const char* signature;
};

// Writes a row as result, arguments and the static mark, such as PlayerScript(int) for GetPlayer.
// The host of a non-static native is not listed, so that call takes two words although one
// argument shows.
std::string SignatureOf(const NativeRow& row) {
  std::string text = std::string(ScriptTypeName(row.result)) + "(";
  for (i32 i = 0; i < row.ArgumentCount(); ++i)
    text += (i ? ", " : "") + std::string(ScriptTypeName(row.arguments[i]));
  return text + (row.IsStatic() ? ") static" : ")");
}

TEST_F(MissionNativesTest, TheFortyNineNativesSitAtTheirNumbersWithTheirOwnBodies) {
  const std::string i5 = "void(int, int, int, int, int)";
  const std::string i6 = "void(int, int, int, int, int, int)";
  // The rows keep bare pointers into i5 and i6, so both strings have to outlive the array.
  const NumberedNative natives[] = {
      {2241, "GetUnitHandle", "UnitHandle(CommandableScript) static"},
      {2242, "EnableProductionPoints", "void(int)"},
      {2243, "RegenerateAmmoInArea", i5.c_str()},
      {2244, "RegenerateHPInArea", i5.c_str()},
      {2245, "SetGameRect", "void(int, int, int, int)"},
      {2246, "RemoveWorldMapSign", "void(int, int, int)"},
      {2247, "AddWorldMapSign", i5.c_str()},
      {2259, "GetTerrainType", "int()"},
      {2260, "EnableBuildingSounds", "void(int)"},
      {2261, "EnableUnitSounds", "void(int)"},
      {2271, "CreatePassive", "UnitHandle(int, int, int, int, string)"},
      {2272, "RemoveArtefact", "void(int, int, int, string)"},
      {2273, "RemoveArtefact", "void(int, int, int)"},
      {2274, "CreateArtefact2", "UnitHandle(string, int, int, int, int, int)"},
      {2275, "CreateArtefact", "UnitHandle(string, int, int, int, int)"},
      {2276, "GetPointZ", "int(int)"},
      {2277, "GetPointY", "int(int)"},
      {2278, "GetPointX", "int(int)"},
      {2279, "PointExist", "int(int)"},
      {2280, "CallCamera", "void()"},
      {2285, "GetBottom", "int()"},
      {2286, "GetTop", "int()"},
      {2287, "GetRight", "int()"},
      {2288, "GetLeft", "int()"},
      {2289, "IsUnitNearPoint", "int(int, int, int, int, int)"},
      {2290, "GetUnit", "UnitHandle(int, int, int)"},
      {2291, "GetUnit", "UnitHandle(int, int)"},
      {2292, "HideArea", i5.c_str()},
      {2293, "ShowArea", i6.c_str()},
      {2294, "ShowArea", i5.c_str()},
      {2295, "DamageArea", i6.c_str()},
      {2296, "ClearAreaEx", i5.c_str()},
      {2297, "ClearArea", i5.c_str()},
      {2298, "KillAreaEx", i5.c_str()},
      {2299, "KillArea", i5.c_str()},
      {2300, "Meteor", "void(int, int, int)"},
      {2301, "Lighting", "void(int, int, int)"},
      {2302, "RemoveCloud", "void(int, int)"},
      {2303, "Wind", i5.c_str()},
      {2304, "MeteorRain", "void(int, int, int, int, int, int, int, int)"},
      {2305, "Storm", "void(int, int, int, int, int, int, int, int, int)"},
      {2306, "Snow", "void(int, int, int, int, int, int, int)"},
      {2307, "Rain", "void(int, int, int, int, int, int, int)"},
      {2311, "GetPlayer", "PlayerScript(int)"},
      {2312, "GetMissionTime", "int()"},
      {2313, "EndMission", "void(int)"},
      {2314, "SetTimer", "void(int, int)"},
      {2315, "SendCampaignEvent", "void(int, int) static"},
      {2316, "GetWorldNum", "int()"},
  };
  // The loop sees only the listed rows; without the count a dropped row would go unnoticed.
  EXPECT_EQ(std::size(natives), 49u);
  for (const NumberedNative& native : natives) {
    SCOPED_TRACE(native.index);
    const NativeRow& row = NativeRows()[std::size_t(native.index)];
    EXPECT_STREQ(row.name, native.name);
    EXPECT_EQ(row.owner, ScriptTypeId::kMissionScript);
    EXPECT_EQ(SignatureOf(row), native.signature);
    EXPECT_TRUE(HasOwnBody(native.index));
  }
}

// Counts what the campaign flow is asked.
class TRecordedSession : public ISessionState {
 public:
  void RequestMissionEnd() override { ++endRequests; }
  void SendMissionMessage(u32 a, u32 b) override { messages.push_back({a, b}); }
  i32 endRequests = 0;
  std::vector<std::pair<u32, u32>> messages;
};

// Switches the view when one exists.
class TRecordedView : public IScriptInterface {
 public:
  i32 ShownWorld() override { return shown; }
  void ShowWorld(i32 world) override { shown = world; }
  // At -1 no world is on show, the state in which CallCamera must leave the view alone.
  i32 shown = -1;
};

// Function 1000 + n calls native n with the words the test passes (CallFunction3's three);
// events 0..7 log their number.
std::string MissionScriptText() {
  std::vector<app_testing::LoggedEntry> timers;
  for (u32 n = 0; n < 8; ++n) timers.push_back({"event_" + std::to_string(n), n, 0});
  std::string text = app_testing::EventLogScript(timers);
  // The counts include the host, except for the static 2315, whose two words are both arguments.
  const std::pair<int, int> natives[] = {{2311, 2}, {2312, 1}, {2313, 2}, {2314, 3},
                                         {2315, 2}, {2316, 1}, {2280, 1}};
  for (auto [native, words] : natives) {
    text += "function_" + std::to_string(1000 + native) + ":\n";
    // One offset serves all pushes, since each push moves the stack by the four bytes that lead to
    // the next lower word. With three words, 16(%esp) yields the third, the second and then the
    // object.
    for (int i = 0; i < words; ++i) text += "  pushl " + std::to_string(8 + 4 * (words - 1)) + "(%esp)\n";
    // The return drops 16 bytes however many words the native takes, because Run uses the
    // three-word call throughout: the data pointer and three words.
    text += "  call native_" + std::to_string(native) + "\n  ret $16\n";
  }
  return text;
}

class MissionWorldNativesTest : public MissionNativesTest {
 protected:
  void SetUp() override {
    MissionNativesTest::SetUp();
    archive = std::make_unique<script_testing::ScriptArchive>(std::vector<script_testing::ScriptFile>{
        {"Scripts\\Missions\\World.ubx", script_testing::Assemble(MissionScriptText()), 15, 9, ""}});
    ASSERT_TRUE(BindScriptNatives());
    CScriptCode* code = GetScriptCodeByName("Scripts\\Missions\\World.ubx");
    ASSERT_NE(code, nullptr);
    script = CScriptInstance::Create(code, 0);
    code->Release();
    ASSERT_NE(script, nullptr);
    scripted = new CMissionScriptHost(&level, script);
    // From here the level keeps the host alive. The test gives up its own reference, and scripted
    // is only a borrowed pointer, good until the level lets go.
    level.SetMissionHost(scripted);
    scripted->Release();
    app_testing::ClearLog(*script);
  }
  void TearDown() override {
    // The level drops the host while the archive and the base fixture are still up; scripted must
    // not be used afterwards.
    level.SetMissionHost(nullptr);
    archive.reset();
    MissionNativesTest::TearDown();
  }
  // Native 2314 becomes function 3314. A static native has no host, so object then carries its
  // first argument.
  u32 Run(i32 native, u32 object, u32 a = 0, u32 b = 0) {
    return script->CallFunction3(u32(1000 + native), object, a, b);
  }
  u32 Scripted() { return scripted->ScriptHandle(); }

  std::unique_ptr<script_testing::ScriptArchive> archive;
  CScriptInstance* script = nullptr;
  CMissionScriptHost* scripted = nullptr;
};

TEST_F(MissionWorldNativesTest, TimersFireOnTheWorldsTicksAndTheClockStartsAtOne) {
  level.tickCounter = 0;
  level.Tick(0);
  EXPECT_EQ(Run(2312, Scripted()), 1u) << "the first tick of a new world";
  Run(2314, Scripted(), 3, 20);
  Run(2314, Scripted(), 5, 7);
  // Period 0 switches timer 5 off before its first turn at 7, so the log may hold no 5.
  Run(2314, Scripted(), 5, 0);
  EXPECT_EQ(scripted->timerPeriods[5], kTimerOff);
  // 59 more ticks bring the counter to 60. The period is measured on the counter and not from the
  // call: timer 3, set at 1, fires three times, where counting from the call would give only 21
  // and 41.
  for (i32 tick = 1; tick < 60; ++tick) level.Tick(0);
  EXPECT_EQ(level.tickCounter, 60u);
  EXPECT_EQ(app_testing::LoggedWords(*script), (std::vector<u32>{3, 3, 3})) << "ticks 20, 40, 60";
  EXPECT_TRUE(Lines().empty());

  // A negative period and timer numbers outside 0 to 7 are refused with a line, and the period 20
  // set before stays.
  Run(2314, Scripted(), 3, u32(-1));
  Run(2314, Scripted(), 8, 10);
  Run(2314, Scripted(), u32(-1), 10);
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line(Scripted(), "SetTimer(3,-1)"),
                                               Line(Scripted(), "SetTimer(8,10)"),
                                               Line(Scripted(), "SetTimer(-1,10)")}));
  EXPECT_EQ(scripted->timerPeriods[3], 20);
}

TEST_F(MissionWorldNativesTest, WorldNumberPlayersAndTheEndOfTheMission) {
  TRecordedSession session;
  testing_support::ScopedService<ISessionState> served(sessionState, session);
  CLevel second;
  // GetWorldNum answers the slot in which the host's level stands, here 2. Once the slot is
  // emptied the level still exists but stands in no slot, which gives -1; a host without a level
  // gives 0.
  worlds[2] = &second;
  CMissionScriptHost secondHost(&second, nullptr), homeless(nullptr, nullptr);
  EXPECT_EQ(Run(2316, secondHost.ScriptHandle()), 2u);
  EXPECT_EQ(Run(2316, homeless.ScriptHandle()), 0u) << "no world";
  worlds[2] = nullptr;
  EXPECT_EQ(Run(2316, secondHost.ScriptHandle()), u32(-1)) << "a world outside the table";

  CPlayer player;
  // Player numbers index the host's table. The pointer leads to a local object and is taken out
  // again below, since the host outlives this test body.
  scripted->players[4] = &player;
  const u32 handle = Run(2311, Scripted(), 4);
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(ResolvePlayer(ScriptMachine(), handle), &player);
  EXPECT_EQ(Run(2311, Scripted(), 5), 0u) << "player 5 plays no part here";
  EXPECT_EQ(Run(2311, Scripted(), 16), 0u);
  EXPECT_EQ(Run(2311, Scripted(), u32(-1)), 0u);
  EXPECT_TRUE(Lines().empty()) << "numbers outside 0..15 are null without a line";
  scripted->players[4] = nullptr;

  // Both calls reach the session, and the later result replaces the first: 7, then 9.
  Run(2313, Scripted(), 7);
  Run(2313, Scripted(), 9);
  EXPECT_EQ(scripted->missionResult, 9);
  EXPECT_EQ(session.endRequests, 2) << "the flow ends the mission once, at its next step";
  // A static call without a host: 1 and 2 are the message itself, and the third word goes unread.
  Run(2315, 1, 2);
  EXPECT_EQ(session.messages, (std::vector<std::pair<u32, u32>>{{1, 2}}));
}

TEST_F(MissionWorldNativesTest, ACallWithoutHostPrintsOneLineAndAnswersTheNeutralValue) {
  TRecordedSession session;
  testing_support::ScopedService<ISessionState> served(sessionState, session);
  TRecordedView view;
  testing_support::ScopedService<IScriptInterface> views(scriptInterface, static_cast<IScriptInterface&>(view));
  // A handle that is not zero and yet names no host must end the same way as a null one.
  const u32 stale = Scripted() + 0x100;
  EXPECT_EQ(Run(2311, 0, 3), 0u);
  EXPECT_EQ(Run(2312, 0), 0u);
  Run(2313, 0, 4);
  Run(2314, 0, 1, 5);
  EXPECT_EQ(Run(2316, 0), 0u);
  Run(2280, 0);
  EXPECT_EQ(Run(2312, stale), 0u) << "a stale handle is no host";
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line(0, "GetPlayer(3)"), Line(0, "GetMissionTime()"),
                                               Line(0, "EndMission(4)"), Line(0, "SetTimer(1,5)"),
                                               Line(0, "GetWorldNum()"), Line(0, "CallCamera()"),
                                               Line(stale, "GetMissionTime()")}));
  EXPECT_EQ(session.endRequests, 0);
  // The level's own host keeps the result it had; EndMission(4) reached neither it nor the
  // session.
  EXPECT_EQ(scripted->missionResult, 1);

  Run(2280, Scripted());
  EXPECT_EQ(view.shown, -1) << "no current view: no switch";
  // With world 3 on show the same call does switch, and the 0 found afterwards can only come from
  // ShowWorld.
  view.shown = 3;
  Run(2280, Scripted());
  EXPECT_EQ(view.shown, 0);
}

}  // namespace
