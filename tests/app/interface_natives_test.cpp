// The camera, view and interface natives as a compiled script calls them: the numbering, the
// guards in front of the interface, the flights and stored cameras of the game views in two
// worlds, the input locks, the end of the game and its picture, the message box, DebugTrace,
// the two natives that play a cut-scene or a video, and the members of ShowMissionScreen.
#include "sandbox/machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/cutscene_natives.h"
#include "app/game_session.h"
#include "app/game_start.h"
#include "app/interface_natives.h"
#include "app/mission_message_natives.h"
#include "campaign_native_calls.h"
#include "core/file_system.h"
#include "core/memory_stream.h"
#include "core/translation.h"
#include "frontend/front_end_state.h"
#include "gamedata/level.h"
#include "gamedata/session_state.h"
#include "gamedata/worlds.h"
#include "hud/game_views.h"
#include "hud/script_camera.h"
#include "mesh/camera.h"
#include "natives/script_interface.h"
#include "script/native_slots.h"
#include "script/native_table.h"
#include "script/script_class_fixture.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"
#include "data_writers/lan_writer.h"
#include "support/recorded_hud.h"
#include "support/scoped_service.h"
#include "support/stream_buffers.h"
#include "support/wd_archive_writer.h"

namespace interface_natives_test {

using Log = std::vector<std::string>;
using testing_support::LanguageFile;
using testing_support::OwnedBuffer;

constexpr float kPi = 3.14159265f;
// The path as the file system knows it, with single backslashes. The archive holds the stage
// script under this name, and the end-of-game test names the same entry as an example of a file
// that is archived and not loose.
constexpr const char* kScriptName = "Scripts\\Campaigns\\Stage.ubx";

// One native call with its arguments as the script passes them: ints, or a string label.
struct Call {
  i32 native = 0;
  // Each entry is pasted behind "pushl $", so "64" becomes the number 64, "s0" becomes the address
  // of the first text and "0" passed for a string is a null pointer.
  std::vector<std::string> args;
};

std::string Int(i32 v) { return std::to_string(v); }

// Function 100 + i makes call i; strings are labels s0, s1, ... on the script's data.
// Function 99 calls DebugTrace 10,000 times and answers 1 when it got through.
std::string StageScript(const std::vector<Call>& calls, const std::vector<std::string>& texts) {
  // Builds assembler source rather than bytes. The texts are pasted into .asciz strings, so a
  // backslash has to reach the assembler doubled; that is why the C++ literals in the tests carry
  // four for each one in the final name.
  std::string text = "  .set instance_size, 16\n  .data\n";
  for (std::size_t i = 0; i < texts.size(); ++i)
    text += "s" + std::to_string(i) + ":\n  .asciz \"" + texts[i] + "\"\n";
  text += "  .text\n  nop\n";
  for (std::size_t i = 0; i < calls.size(); ++i) {
    text += "function_" + std::to_string(100 + i) + ":\n";
    // Pushing from the last argument to the first leaves the first on top of the stack, where the
    // native looks for it. No stack adjustment follows the call, so the native itself must remove
    // its arguments; the ret $4 drops the one argument of the function.
    for (auto a = calls[i].args.rbegin(); a != calls[i].args.rend(); ++a) text += "  pushl $" + *a + "\n";
    text += "  call native_" + std::to_string(calls[i].native) + "\n  xorl %eax, %eax\n  ret $4\n";
  }
  // The loop counter lives on top of the stack. It is counted down there after each call, from
  // 10000 to 0, which works because native 9 leaves the stack as it found it. The addl then drops
  // the counter, so that ret $4 finds the return address.
  text += R"(function_99:
  pushl $10000
1:
  call native_9
  subl $1, (%esp)
  jnz 1b
  addl $4, %esp
  movl $1, %eax
  ret $4
)";
  return text;
}

// What reaches the interface, one line a call.
class CRecordedInterface : public IScriptInterface {
 public:
  void SetCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world) override {
    // The -1 stands where the view methods write their view number, so a log line tells which of
    // the two entries was used: "set -1 ..." came without a view, "set 2 ..." named view 2.
    Add("set -1", {x, y, z, heading, angle, display, world});
  }
  void SetViewCamera(i32 view, i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display,
                     i32 world) override {
    Add("set " + Int(view), {x, y, z, heading, angle, display, world});
  }
  void MoveCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world, i32 ticks,
                  i32 turn) override {
    Add("move -1", {x, y, z, heading, angle, display, world, ticks, turn});
  }
  void MoveViewCamera(i32 view, i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display,
                      i32 world, i32 ticks, i32 turn) override {
    Add("move " + Int(view), {x, y, z, heading, angle, display, world, ticks, turn});
  }
  void SetInterfaceStateBits(u32 bits, bool on) override {
    // The mask is logged as a decimal number, so bit 23 appears as 8388608 in the expected lines.
    Add("bits", {i32(bits), on ? 1 : 0});
  }
  void SetInterfaceBarMode(i32 mode) override { Add("bar", {mode}); }
  void SelectInterfaceTab(i32 tab) override { Add("tab", {tab}); }
  void ShowMissionResultMessage(const CWideString& text) override {
    // Keeps just the fact whether there was a text. The EndGame test expects plain "end" for each
    // of its calls, including the ones whose picture is refused.
    Add(text.IsEmpty() ? "end" : "end with text", {});
  }
  void ShowMessageBox(const CWideString& text) override {
    std::string narrow;
    // Cuts each wide character down to one byte, which is enough for the plain ASCII text the
    // tests show.
    for (i32 i = 0; i < text.Length(); ++i) narrow += char(text[i]);
    log.push_back("box " + narrow);
  }

  Log log;

 private:
  void Add(const std::string& what, const std::vector<i32>& values) {
    std::string line = what;
    for (i32 v : values) line += " " + Int(v);
    log.push_back(line);
  }
};

// The hud's own camera path behind the two camera entries, as the game serves them.
class CCameraInterface : public CRecordedInterface {
 public:
  void SetCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world) override {
    // Zero ticks and zero turn place the camera at once; MoveCamera hands on the values of the
    // script instead and so starts a flight.
    ScriptPlaceCamera(x, y, z, heading, angle, display, world, 0, 0);
  }
  void SetViewCamera(i32 view, i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display,
                     i32 world) override {
    ScriptPlaceCamera(x, y, z, heading, angle, display, world, 0, 0, view);
  }
  void MoveCamera(i32 x, i32 y, i32 z, i32 heading, i32 angle, i32 display, i32 world, i32 ticks,
                  i32 turn) override {
    ScriptPlaceCamera(x, y, z, heading, angle, display, world, ticks, turn);
  }
};

class CMaskedSession : public ISessionState {
 public:
  i32 GameMode() override { return mode; }
  u32 WorldSwitchMask() override { return mask; }
  // One bit for each world: 15 allows worlds 0 to 3, and a test that sets 0x1 leaves world 0 alone
  // open to the camera.
  u32 mask = 15;
  // Starts as 1, the mode in which the screen natives act at once. Tests of the front end
  // overwrite it before they run their call.
  i32 mode = 1;
};

// Gives each test two loaded worlds, a selected game view and the native bodies. A test then calls
// Stage with its list of calls and Run with a position in that list.
class InterfaceNativesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_testing::InstallCampaignNativeBodies());
    ASSERT_TRUE(InstallInterfaceNatives());
    ASSERT_TRUE(InstallCutsceneNatives());
    ASSERT_TRUE(InstallMissionMessageNatives());
    // Follows the four installs, so that the binding finds the bodies they put in place.
    ASSERT_TRUE(BindScriptNatives());
    CCamera::InitCameras();
    for (i32 i : {0, 1}) {
      // The worlds lie side by side: world 0 covers x from 0 to 256 and world 1 from 256 to 512.
      // An x of 300 is therefore inside world 1 and outside world 0.
      levels[i].rect = {i * 256, 0, i * 256 + 256, 256};
      worlds[i] = &levels[i];
    }
    BuildGameViews(1);
    CCamera::OnGameModeChange(1);
    SelectGameView(0);
    EndPictureName.Clear();
  }
  void TearDown() override {
    // The instance goes before the archive its code was loaded from. The check on the registry
    // comes after both and fails if a test or Stage has kept a reference to the script code.
    delete script;
    script = nullptr;
    archive.reset();
    EXPECT_TRUE(ScriptCodeRegistry.IsEmpty());
    BuildGameViews(4);
    CCamera::InitCameras();
    // The global table points at members of this fixture, so the pointers must be gone before the
    // fixture is.
    worlds[0] = worlds[1] = nullptr;
    currentWorld = nullptr;
    EndPictureName.Clear();
    ClearScreenRequests();
    // The bodies come out in the reverse order of SetUp. Some tests have already uninstalled one
    // of these groups themselves, so each of the uninstall calls has to tolerate being made twice.
    UninstallMissionMessageNatives();
    UninstallCutsceneNatives();
    UninstallInterfaceNatives();
    app_testing::UninstallCampaignNativeBodies();
  }

  // Assembles the calls into the stage script and creates it; the archive holds it alone.
  void Stage(const std::vector<Call>& calls, const std::vector<std::string>& texts = {}) {
    // A test may stage several scripts in turn. The old instance is deleted first, since it still
    // uses code from the archive that is dropped next.
    delete script;
    script = nullptr;
    archive.reset();  // its end empties the file system
    // Built in a separate step after the reset. Assigning over a live archive would construct the
    // new one first and then end the old one, emptying the file system that had just been filled.
    archive = std::make_unique<script_testing::ScriptArchive>(std::vector<script_testing::ScriptFile>{
        {kScriptName, script_testing::Assemble(StageScript(calls, texts)), u32(kCampaignScriptClass), 5, ""}});
    CScriptCode* code = GetScriptCodeByName(kScriptName);
    ASSERT_NE(code, nullptr);
    script = CScriptInstance::Create(code, 0);
    // Gives back the reference from the lookup once the instance has been created. Without it the
    // code would stay registered and TearDown would report a registry that is not empty.
    code->Release();
    ASSERT_NE(script, nullptr);
  }
  void Run(i32 call) { script->CallFunction(u32(100 + call)); }
  void RunAll(i32 count) {
    for (i32 i = 0; i < count; ++i) Run(i);
  }

  // Asks for the current camera of the selected view on each call and returns the live object, not
  // a snapshot. A test that wants to compare with an earlier state must copy it.
  const CCamera& ViewCamera() { return *CameraAt(GetGameView(-1)->currentCamera); }

  CLevel levels[2];
  CMaskedSession session;
  // Declared after the session it points at: members are destroyed in reverse order, so the
  // service slot lets go before the session disappears.
  testing_support::ScopedService<ISessionState> sessionSlot{sessionState, session};
  std::unique_ptr<script_testing::ScriptArchive> archive;
  CScriptInstance* script = nullptr;
};

TEST_F(InterfaceNativesTest, TheFourteenNativesAndDebugTraceHaveTheirOwnBodiesAtTheirNumbers) {
  ASSERT_EQ(InterfaceNatives().size(), 14u);
  for (const CNamedNative& native : InterfaceNatives()) {
    // The native's number is used directly as the row index. A body registered under the wrong
    // number would meet a row with another name.
    EXPECT_STREQ(NativeRows()[std::size_t(native.index)].name, native.name) << native.index;
    EXPECT_TRUE(HasOwnBody(native.index)) << native.index;
  }
  EXPECT_TRUE(HasOwnBody(9));
  UninstallInterfaceNatives();
  EXPECT_FALSE(HasOwnBody(538));
}

// Eleven calls, five log lines: the six that name a missing world or view must be dropped before
// the interface sees them. The script passes the view as its last argument, while the interface
// takes it first, so a final "2" becomes "set 2". Ticks of 0 or -3 arrive as 1.
TEST_F(InterfaceNativesTest, CameraCallsReachTheInterfaceOnlyForALoadedWorldAndAView) {
  CRecordedInterface recorded;
  testing_support::ScopedService<IScriptInterface> served(scriptInterface, recorded);
  Stage({
      {538, {"10", "20", "30", "64", "0", "0", "1"}},
      {538, {"10", "20", "30", "64", "0", "0", "2"}},  // world 2 not loaded
      {538, {"10", "20", "30", "64", "0", "0", "-1"}},
      {537, {"10", "20", "30", "64", "0", "1", "0", "2"}},
      {537, {"10", "20", "30", "64", "0", "1", "0", "3"}},  // view 3 does not exist
      {537, {"10", "20", "30", "64", "0", "1", "0", "-2"}},
      {536, {"5", "6", "-1", "0", "-1", "0", "0", "40", "1"}},
      {536, {"5", "6", "-1", "0", "-1", "0", "0", "0", "0"}},  // no ticks: one step
      {535, {"5", "6", "7", "8", "9", "0", "1", "-3", "1", "1"}},
      {535, {"5", "6", "7", "8", "9", "0", "1", "4", "1", "5"}},  // view 5
      {535, {"5", "6", "7", "8", "9", "0", "4", "4", "1", "0"}},  // world 4
  });
  // Must equal the number of calls staged above; a higher count would ask the script for a
  // function it does not have.
  RunAll(11);
  EXPECT_EQ(recorded.log, (Log{"set -1 10 20 30 64 0 0 1", "set 2 10 20 30 64 0 1 0",
                               "move -1 5 6 -1 0 -1 0 0 40 1", "move -1 5 6 -1 0 -1 0 0 1 0",
                               "move 1 5 6 7 8 9 0 1 1 1"}));
}

TEST_F(InterfaceNativesTest, SetCameraLooksAQuarterTurnRoundInTheWorldItNames) {
  CCameraInterface cameras;
  testing_support::ScopedService<IScriptInterface> served(scriptInterface, cameras);
  // Headings count 256 to the full turn, so 64 is 64 * pi / 128, or pi / 2. The x of 300 lies in
  // the rectangle of world 1.
  Stage({{538, {"300", "30", "20", "64", "0", "0", "1"}},
         {538, {"10", "10", "20", "0", "0", "0", "2"}}});
  Run(0);
  EXPECT_EQ(ScriptShownWorld(), 1);
  EXPECT_NEAR(ViewCamera().yaw, kPi / 2.0f, 1e-4f);
  EXPECT_FLOAT_EQ(ViewCamera().x, 300.0f);
  // A copy, because ViewCamera returns the live camera and a reference would change along with it.
  const CCamera before = ViewCamera();
  Run(1);  // world 2 is not loaded
  session.mask = 0x1;
  Run(0);  // world 1 may not be shown now
  EXPECT_EQ(ScriptShownWorld(), 1);
  EXPECT_FLOAT_EQ(ViewCamera().x, before.x);
  EXPECT_FLOAT_EQ(ViewCamera().yaw, before.yaw);
}

TEST_F(InterfaceNativesTest, AFlightMovesXAndYInFortyStepsAndKeepsTheOthers) {
  CCameraInterface cameras;
  testing_support::ScopedService<IScriptInterface> served(scriptInterface, cameras);
  // The flight gives -1 for z and for the angle, which means keep what is there. Those two
  // arguments stand behind the camera's distance and pitch, whose values are noted before the
  // flight starts.
  Stage({{538, {"30", "30", "20", "32", "0", "0", "0"}},
         {536, {"70", "50", "-1", "0", "-1", "0", "0", "40", "1"}}});
  Run(0);
  const float distance = ViewCamera().distance, pitch = ViewCamera().pitch;
  Run(1);
  // Halfway through the forty steps: x goes from 30 to 70 at 1 a step and y from 30 to 50 at 0.5,
  // which gives 50 and 40 after twenty.
  for (i32 step = 0; step < 20; ++step) CCamera::StepAll();
  EXPECT_NEAR(ViewCamera().x, 50.0f, 1e-3f);
  EXPECT_NEAR(ViewCamera().y, 40.0f, 1e-3f);
  for (i32 step = 0; step < 20; ++step) CCamera::StepAll();
  EXPECT_NEAR(ViewCamera().x, 70.0f, 1e-3f);
  EXPECT_NEAR(ViewCamera().y, 50.0f, 1e-3f);
  EXPECT_FLOAT_EQ(ViewCamera().distance, distance);
  EXPECT_FLOAT_EQ(ViewCamera().pitch, pitch);
  EXPECT_EQ(ViewCamera().moving, 0);
  EXPECT_FLOAT_EQ(ViewCamera().yaw, 0.0f) << "turned the long way round, onto heading 0";
}

TEST_F(InterfaceNativesTest, TheTurnChoosesTheWayRoundAndNoTicksIsOneStep) {
  CCameraInterface cameras;
  testing_support::ScopedService<IScriptInterface> served(scriptInterface, cameras);
  struct Case {
    const char* ticks;
    const char* turn;
    i32 steps;
    // Signed size of the whole turn. From heading 10 to 250 it is 240 one way and, across zero,
    // -16 the other; turn 1 is expected to take the first and turn 0 the second.
    float turned;  // in 256ths
  };
  const Case cases[] = {{"40", "1", 40, 240.0f}, {"40", "0", 40, -16.0f}, {"0", "1", 1, 240.0f},
                        {"-7", "0", 1, -16.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ticks) + " ticks, turn " + c.turn);
    // The flight changes the heading alone; each other camera value is -1 and stays.
    Stage({{538, {"30", "30", "20", "10", "0", "0", "0"}},
           {536, {"-1", "-1", "-1", "250", "-1", "0", "0", c.ticks, c.turn}}});
    Run(0);
    Run(1);
    const CCamera& camera = ViewCamera();
    EXPECT_EQ(camera.stepsLeft, c.steps);
    // The fourth move step is the yaw added on each tick, in radians. Multiplied by the steps it
    // must give the whole signed turn: 240 over 40 steps is 6 of 256 a step, and with a single
    // step the entire turn is in it.
    EXPECT_NEAR(camera.moveStep[3] * float(c.steps), c.turned * kPi / 128.0f, 1e-3f);
    for (i32 step = 0; step < c.steps; ++step) CCamera::StepAll();
    EXPECT_FALSE(std::isnan(ViewCamera().yaw));
    // Both ways round must end on the same yaw. Going down from 10 by 16 reaches -6, so the result
    // has to be brought back into the circle as 250.
    EXPECT_NEAR(ViewCamera().yaw, 250.0f * kPi / 128.0f, 1e-3f);
  }
}

// Native 542 stores the camera of the selected view and 541 brings it back; 539 does the latter
// for a view given by number. The calls run one at a time, so the camera can be checked between
// them.
TEST_F(InterfaceNativesTest, AStoredCameraComesBackAndBadViewsDoNothing) {
  CCameraInterface cameras;
  testing_support::ScopedService<IScriptInterface> served(scriptInterface, cameras);
  Stage({{538, {"30", "32", "20", "32", "0", "0", "0"}},
         {541, {}},                                       // never stored: nothing
         {540, {"3"}},                                    // no view 3
         {542, {}},
         {538, {"60", "64", "20", "96", "0", "0", "0"}},
         {539, {"-2"}},                                   // no view -2
         {541, {}},
         {538, {"80", "80", "20", "0", "0", "0", "0"}},
         {539, {"0"}}});
  Run(0);
  Run(1);
  // Coming back to a camera that was not stored leaves the view at the place the first call gave
  // it.
  EXPECT_FLOAT_EQ(ViewCamera().x, 30.0f);
  Run(2);
  Run(3);
  Run(4);
  Run(5);
  // The refused view -2 must not fall back to the selected one, which by now has a stored camera
  // at x 30.
  EXPECT_FLOAT_EQ(ViewCamera().x, 60.0f);
  Run(6);
  EXPECT_FLOAT_EQ(ViewCamera().x, 30.0f);
  EXPECT_FLOAT_EQ(ViewCamera().y, 32.0f);
  EXPECT_NEAR(ViewCamera().yaw, kPi / 4.0f, 1e-4f);
  // Coming back does not use up the stored camera: after another move, asking for view 0 finds the
  // same one again, because view 0 was selected when it was stored.
  Run(7);
  Run(8);
  EXPECT_FLOAT_EQ(ViewCamera().x, 30.0f);
}

TEST_F(InterfaceNativesTest, TheInputLocksTheBarAndTheTabGoToTheInterface) {
  CRecordedInterface recorded;
  testing_support::ScopedService<IScriptInterface> served(scriptInterface, recorded);
  // The lock natives turn their argument round: 0 switches the bit on, and 1 or another value such
  // as 7 switches it off. Native 533 drives bit 23 and 534 bit 24.
  Stage({{533, {"0"}}, {533, {"1"}}, {534, {"0"}}, {534, {"7"}}, {514, {"2"}}, {515, {"3"}}});
  RunAll(6);
  EXPECT_EQ(recorded.log, (Log{"bits 8388608 1", "bits 8388608 0", "bits 16777216 1",
                               "bits 16777216 0", "bar 2", "tab 3"}));
}

TEST_F(InterfaceNativesTest, EndGameTakesOnlyALooseConfinedPictureAndAlwaysEndsTheGame) {
  CRecordedInterface recorded;
  testing_support::ScopedService<IScriptInterface> served(scriptInterface, recorded);
  // The first name will be a loose file. The second exists, but inside the archive, which is not
  // enough for a picture.
  Stage({{528, {"s0"}}, {528, {"s1"}}, {528, {"0"}}, {528, {"s2"}}, {528, {"s3"}}},
        {"Pictures\\\\End.tex", "Scripts\\\\Campaigns\\\\Stage.ubx", "..\\\\x.tex", "Pictures\\\\None.tex"});
  fixture::TempFolder folder;
  fixture::HeaderParts header;
  header.name = "Pictures\\End.tex";
  fixture::WriteHostFile(folder.HostOf(header.name), fixture::LooseFile(header, {1, 2, 3}),
                         fixture::FileTimeFromUnix(1600000000));
  // Has to come after Stage and be the last change to the file system; staging again would end the
  // held archive and lose this entry with it.
  FileSystem().AddFile(folder.Game().c_str(), header.name.c_str());

  Run(0);
  EXPECT_STREQ(EndPictureName.Text(), "Pictures\\End.tex");
  EXPECT_EQ(recorded.log, (Log{"bits 2097152 1", "end"}));
  // Emptied so that a name taken by one of the four refused calls would show up, instead of being
  // mistaken for the accepted one.
  EndPictureName.Clear();
  recorded.log.clear();
  for (i32 call : {1, 2, 3, 4}) Run(call);  // archived, null, climbing out, missing
  EXPECT_TRUE(EndPictureName.IsEmpty());
  // With no picture accepted the bit 2097152 is not set either, yet the end of the game is still
  // reported once for each call.
  EXPECT_EQ(recorded.log, (Log{"end", "end", "end", "end"}));
}

TEST_F(InterfaceNativesTest, ShowMessageShowsTheTranslationOfItsKeyAndNothingForNull) {
  CRecordedInterface recorded;
  testing_support::ScopedService<IScriptInterface> served(scriptInterface, recorded);
  OwnedBuffer buffer(LanguageFile({{"translateStageHello", u"Hello, commander"}}));
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(stream));
  // The first call passes a null pointer and must open no box, so the one line in the log belongs
  // to the second.
  Stage({{531, {"0"}}, {531, {"s0"}}}, {"translateStageHello"});
  RunAll(2);
  EXPECT_EQ(recorded.log, (Log{"box Hello, commander"}));
  ClearTranslationTable();
}

TEST_F(InterfaceNativesTest, DebugTraceAnswersZeroAndTenThousandCallsFitTheBudget) {
  CRecordedInterface recorded;
  testing_support::ScopedService<IScriptInterface> served(scriptInterface, recorded);
  // No calls of its own are needed: function 99 is part of each stage script.
  Stage({});
  EXPECT_EQ(app_testing::CallNative(9, {}), 0u);
  // A fault partway through would stop the loop before it loads 1 into eax, so the answer of 1
  // shows that all 10,000 calls returned.
  EXPECT_EQ(script->CallFunction(99), 1u);
  EXPECT_EQ(ScriptMachine().LastFault().kind, sandbox::FaultKind::kNone);
  EXPECT_TRUE(recorded.log.empty());
}

std::string Narrow(const CWideString& text) { return text.ToNarrow().Text(); }

// The cut-scenes the natives open, one line a call: video, background ("null" for none), keep,
// watched, picture byte, next screen; and the mission screens: start caption, start inactive,
// quit caption, quit inactive, picture, sound and text between bars.
class CRecordedScreens : public IFrontEndScreens {
 public:
  CDialog* ShowMissionScreen(const CWideString& startText, i32 startInactive, const CWideString& quitText,
                             i32 quitInactive, const char* pictureName, const char* soundName,
                             const CWideString& text) override {
    // A picture or sound that was not given is expected as an empty string, so its place between
    // the bars is blank.
    log.push_back(Narrow(startText) + "|" + Int(startInactive) + "|" + Narrow(quitText) + "|" +
                  Int(quitInactive) + "|" + pictureName + "|" + soundName + "|" + Narrow(text));
    // No dialog is made here, so the natives have to cope with getting none back.
    return nullptr;
  }
  CDialog* PlayCutscene(const char* videoName, const char* backgroundName, i32 keepBackground,
                        i32 addToWatched, i32 backgroundLowByte, i32 nextScreen) override {
    log.push_back(std::string(videoName) + " " + (backgroundName ? backgroundName : "null") + " " +
                  Int(keepBackground) + " " + Int(addToWatched) + " " + Int(backgroundLowByte) +
                  " " + Int(nextScreen));
    return nullptr;
  }
  Log log;
};

TEST_F(InterfaceNativesTest, TheTwoVideoNativesHaveTheirOwnBodiesAtTheirNumbers) {
  ASSERT_EQ(CutsceneNatives().size(), 2u);
  for (const CNamedNative& native : CutsceneNatives()) {
    EXPECT_STREQ(NativeRows()[std::size_t(native.index)].name, native.name) << native.index;
    EXPECT_TRUE(HasOwnBody(native.index)) << native.index;
  }
  UninstallCutsceneNatives();
  EXPECT_FALSE(HasOwnBody(513));
  EXPECT_FALSE(HasOwnBody(532));
}

TEST_F(InterfaceNativesTest, ShowCutscenePlaysAtOnceInAGameWithItsBackgroundAndKeepFlag) {
  CRecordedScreens screens;
  testing_support::ScopedService<IFrontEndScreens> served(frontEndScreens, screens);
  // The second call passes a null background. It reaches the screens as an empty string, not as
  // null, which is why its expected line has two spaces after the name.
  Stage({{513, {"s0", "s1", "1"}}, {513, {"s0", "0", "0"}}, {513, {"s2", "s1", "1"}}},
        {"cutscene01", "Bkg0011", "..\\\\x"});
  RunAll(3);
  EXPECT_EQ(screens.log, (Log{"cutscene01 Bkg0011 1 1 -1 -1", "cutscene01  0 1 -1 -1"}))
      << "a name climbing out of its folder plays nothing";
  EXPECT_FALSE(PendingCutscene().pending);
}

TEST_F(InterfaceNativesTest, ShowCutsceneInTheFrontEndOnlyQueuesItForTheCampaignStart) {
  CRecordedScreens screens;
  testing_support::ScopedService<IFrontEndScreens> served(frontEndScreens, screens);
  session.mode = kGameModeFrontEnd;
  Stage({{513, {"s0", "s1", "1"}}}, {"cutscene01", "Bkg0011"});
  Run(0);
  EXPECT_TRUE(screens.log.empty());
  // The request has general fields: text carries the background name and value the keep flag.
  const CCutsceneRequest& request = PendingCutscene();
  ASSERT_TRUE(request.pending);
  EXPECT_STREQ(request.name.Text(), "cutscene01");
  EXPECT_STREQ(request.text.ToNarrow().Text(), "Bkg0011");
  EXPECT_EQ(request.value, 1);
}

TEST_F(InterfaceNativesTest, PlayVideoPlaysAnExistingVideoOnlyBesideTheLocalInterface) {
  CRecordedScreens screens;
  testing_support::ScopedService<IFrontEndScreens> served(frontEndScreens, screens);
  // Seen from the Video folder the last name would lead back to the file that exists, so it is the
  // climb itself that must get it refused.
  Stage({{532, {"s0"}}, {532, {"s1"}}, {532, {"0"}}, {532, {"s2"}}},
        {"clip", "missing", "..\\\\Video\\\\clip"});
  fixture::TempFolder folder;
  fixture::HeaderParts header;
  header.name = "Video\\clip.kvq";
  fixture::WriteHostFile(folder.HostOf(header.name), fixture::LooseFile(header, {1, 2, 3}),
                         fixture::FileTimeFromUnix(1600000000));
  FileSystem().AddFile(folder.Game().c_str(), header.name.c_str());

  Run(0);
  // The same call succeeds a few lines later, when the one thing that has changed is the local
  // game interface.
  EXPECT_TRUE(screens.log.empty()) << "no interface, no video";
  testing_support::RecordedGameInterface gameInterface;
  GameSession().localGameInterface = &gameInterface;
  RunAll(4);  // the video, a missing one, null, a name climbing out
  // The interface is a local of this test while the session lives on, so the pointer is cleared
  // before the checks.
  GameSession().localGameInterface = nullptr;
  EXPECT_EQ(screens.log, (Log{"clip null 0 1 -1 -1"}));
}

TEST_F(InterfaceNativesTest, TheMissionScreensMembersHaveTheirOwnBodiesAtTheirNumbers) {
  std::vector<i32> indices;
  for (const CNamedNative& native : MissionMessageNatives()) {
    EXPECT_STREQ(NativeRows()[std::size_t(native.index)].name, "ShowMissionScreen") << native.index;
    EXPECT_TRUE(HasOwnBody(native.index)) << native.index;
    indices.push_back(native.index);
  }
  std::vector<i32> expected;
  // The members with values are numbered without a gap from 2318 to 2447, which makes 130; 2455
  // stands apart and takes no values, giving 131 in total.
  for (i32 index = 2318; index <= 2447; ++index) expected.push_back(index);
  expected.push_back(2455);
  // The order of the table does not matter, so the numbers are sorted before they are compared
  // with the rising list.
  std::sort(indices.begin(), indices.end());
  EXPECT_EQ(indices, expected);
  UninstallMissionMessageNatives();
  for (i32 index : expected) EXPECT_FALSE(HasOwnBody(index)) << index;
}

// Texts: s0 start key, s1 quit key, s2 picture, s3 sound, s4 the pair message, s5 the ten
// message, s6 the plain one, s7 "North", s8 a name climbing out, s9 empty.
const std::vector<std::string> kMessageTexts = {
    "translateMissionGo", "translateMissionLeave", "Pictures\\\\Brief.tex", "Sounds\\\\Horn.wav",
    "translateMissionPair", "translateMissionTen", "translateMissionPlain", "North", "..\\\\x", ""};

void LoadMissionTexts() {
  OwnedBuffer buffer(LanguageFile({{"translateMissionGo", u"Go"},
                                   {"translateMissionLeave", u"Leave"},
                                   {"translateMissionPair", u"<%0>, <%1>"},
                                   {"translateMissionTen", u"<%0><%1><%2><%3><%4><%5><%6><%7><%8><%9><%10>"},
                                   {"translateMissionPlain", u"Brief <%0>"}}));
  CMemoryStream stream(&buffer.data, &buffer.size, kModeRead);
  ASSERT_TRUE(LoadLanguageFile(stream));
  // Both the table and the hook are global. A test that calls this must end with
  // ForgetMissionTexts, or later tests would translate with these texts.
  SetTranslationHook(&TranslateHook);
}

void ForgetMissionTexts() {
  SetTranslationHook(nullptr);
  ClearTranslationTable();
}

// The seven arguments all members share, in the order of the native, followed by the values that
// differ from member to member.
std::vector<std::string> Fixed(const std::string& start, const std::string& startInactive,
                               const std::string& quit, const std::string& quitInactive,
                               const std::string& picture, const std::string& sound,
                               const std::string& message, std::vector<std::string> values) {
  std::vector<std::string> args{start, startInactive, quit, quitInactive, picture, sound, message};
  args.insert(args.end(), values.begin(), values.end());
  return args;
}

TEST_F(InterfaceNativesTest, EachMemberFormatsItsValuesIntoTheMissionScreenItOpensInAGame) {
  struct Case {
    i32 native;
    std::vector<std::string> args;
    const char* shown;  // null: no screen
  };
  // Member 2455 leaves its placeholder as it stands. In the others a placeholder without a value
  // becomes <null>, and surplus values are dropped: six strings fill just two places. Ten values
  // end at <%9>, so <%10> must be read as the eleventh and not as <%1> with a 0 behind it. Names
  // that climb out turn into empty ones, but the screen still opens.
  const Case cases[] = {
      {2455, Fixed("s0", "0", "s1", "0", "s2", "s3", "s6", {}),
       "Go|0|Leave|0|Pictures\\Brief.tex|Sounds\\Horn.wav|Brief <%0>"},
      {2455, Fixed("s0", "1", "s1", "1", "s2", "s3", "0", {}), nullptr},
      // (string, int): the second quit inactive with no caption of its own.
      {2443, Fixed("0", "0", "0", "1", "0", "0", "s4", {"s7", "7"}), "|0||1|||North, 7"},
      {2444, Fixed("s9", "0", "s9", "0", "s9", "s9", "s4", {"3", "s7"}), "|0||0|||3, North"},
      // The first null string ends the values.
      {2443, Fixed("0", "0", "0", "0", "0", "0", "s4", {"0", "7"}), "|0||0|||<null>, <null>"},
      {2447, Fixed("0", "0", "0", "0", "s8", "s8", "s4", {"5"}), "|0||0|||5, <null>"},
      {2322, Fixed("0", "0", "0", "0", "0", "0", "s4", {"s7", "s7", "s7", "s7", "s7", "s7"}),
       "|0||0|||North, North"},
      {2318, Fixed("0", "0", "0", "0", "0", "0", "s5", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}),
       "|0||0|||0123456789<null>"},
      {2321, Fixed("0", "0", "0", "0", "0", "0", "s5", {"0", "1", "2", "3", "4", "5", "6"}),
       "|0||0|||0123456<null><null><null><null>"},
  };
  LoadMissionTexts();
  CRecordedScreens screens;
  testing_support::ScopedService<IFrontEndScreens> served(frontEndScreens, screens);
  std::vector<Call> calls;
  // Calls and cases keep the same order, so the position of a case is also the number of its
  // script function.
  for (const Case& c : cases) calls.push_back({c.native, c.args});
  Stage(calls, kMessageTexts);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    screens.log.clear();
    Run(i32(i));
    EXPECT_EQ(screens.log, cases[i].shown ? Log{cases[i].shown} : Log{}) << cases[i].native;
  }
  EXPECT_FALSE(PendingMissionScreen().pending);
  ForgetMissionTexts();
}

TEST_F(InterfaceNativesTest, AMissionScreenAskedForInTheFrontEndWaitsForTheCampaignStart) {
  LoadMissionTexts();
  CRecordedScreens screens;
  testing_support::ScopedService<IFrontEndScreens> served(frontEndScreens, screens);
  session.mode = kGameModeFrontEnd;
  Stage({{2443, Fixed("s0", "1", "0", "0", "s2", "s3", "s4", {"s7", "7"})}}, kMessageTexts);
  Run(0);
  EXPECT_TRUE(screens.log.empty());
  const CMissionScreenRequest& request = PendingMissionScreen();
  ASSERT_TRUE(request.pending);
  EXPECT_EQ(Narrow(request.startText), "Go");
  EXPECT_EQ(request.startInactive, 1);
  EXPECT_TRUE(request.quitText.IsEmpty());
  EXPECT_EQ(request.quitInactive, 0);
  EXPECT_STREQ(request.picture.Text(), "Pictures\\Brief.tex");
  EXPECT_STREQ(request.sound.Text(), "Sounds\\Horn.wav");
  // The values were put in when the screen was asked for: the waiting request holds the finished
  // text, not the pattern.
  EXPECT_EQ(Narrow(request.text), "North, 7");
  ForgetMissionTexts();
}

}  // namespace interface_natives_test
