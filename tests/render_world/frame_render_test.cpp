// The game frame as a log of its calls, with every pass and the driver's state slots replaced
// by recorders and a clock of the test's own: the view order and what each view draws, the
// gate, the start-up switch, the sky's load, the dialog frame, the view distance adaptation
// and the camera shake.
#include "render_world/frame_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/cpu_clock.h"
#include "core/processor.h"
#include "core/random.h"
#include "gamedata/session_state.h"
#include "mesh/camera.h"
#include "mesh/camera_settings.h"
#include "mesh/mesh_object.h"
#include "render/color_values.h"
#include "render/frame_capture.h"
#include "render/engine_setup.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "render/render_engine.h"
#include "render_world/engine_switches.h"
#include "render_world/level_environment.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "support/scoped_service.h"
#include "terrain/render_options.h"
#include "terrain/terrain_core.h"
#include "terrain/visible_cells.h"
#include "ui/input_system.h"

namespace {

// The recorders are lambdas without captures, stored in the slots of the steps and the driver, so
// they need a log they can reach without an object. It is built on first use and lives for the
// whole run, which is why SetUp clears it.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Values travel as doubles, so formats must use %g, even for integers. It prints whole numbers
// without a fraction and rounds to six digits, so a float depth of 0.999f reads "0.999" and
// entries can be compared as text. Anything past 127 characters is cut.
void Note(const char* format, double a = 0, double b = 0, double c = 0, double d = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  Log().push_back(text);
}

// The name is itself the format. A name without %g, such as "AlphaBlend", simply ignores the
// value. The success result lets the caller go on as if the device had taken the state.
GfxResult NoteState(const char* name, u32 value) {
  Note(name, value);
  return platform::gfx::kGfxOk;
}

// These variables steer the recorders from outside, since a lambda without captures can hold no
// settings. A beginAnswer of 0 plays a device that cannot begin a frame, and clockStep is the time
// that passes at each read of the clock.
u32 beginAnswer = 1;
u64 clockNow = 0;
u64 clockStep = 0;
bool shakeAskedInObjects = false;

class TSkyMesh : public CMeshObject {
 public:
  i32 Render(CMesh*, CGeneric*, i32, i32, i32) override {
    Note("sky");
    return 0;
  }
};

class FakeSession : public ISessionState {
 public:
  i32 GameMode() override { return mode; }
  bool IsGamePaused() override { return paused; }
  i32 mode = kGameModeSinglePlayer;
  bool paused = false;
};

// Stands in for the game's reaction to the first scene: it moves the session from start-up to the
// front end, so a later frame no longer finds the start-up mode. It keeps a reference to the
// session, which must outlive it.
class FakeFrameEvents : public IFrameEvents {
 public:
  explicit FakeFrameEvents(FakeSession& session) : session_(session) {}
  void OnSceneBegun() override {
    Note("scene begun");
    if (session_.mode == kGameModeStartup) session_.mode = kGameModeFrontEnd;
  }

 private:
  FakeSession& session_;
};

class TDialog : public IFrameDialog {
 public:
  void Show() override { Note("dialog"); }
};

// Builds the table of passes that RenderFrame calls, with each pass reduced to a log entry. The
// entry text is what the tests compare, so changing a format here changes the expected lists
// below.
CFrameSteps LoggingSteps() {
  CFrameSteps s;
  s.setViewport = [](const i32 r[4], float, float) { Note("viewport %g,%g,%g,%g", r[0], r[1], r[2], r[3]); };
  // Left empty so that the fog colours a test puts into environmentState are still there when the
  // frame uses them.
  s.updateEnvironment = [] {};
  s.loadMesh = [](const char*, i32) -> CMesh* {
    Note("load sky");
    return new TSkyMesh;
  };
  s.prepareTerrainView = [] { Note("PrepareTerrainView"); };
  s.collectVisibleObjects = [](i32 editor, i32 layer) { Note("CollectVisibleObjects %g %g", editor, layer); };
  s.drawTerrainPass = [](u32 flags) { Note("DrawTerrainPass %g", flags); };
  s.drawEffectLayers = [](i32 a, i32 b) { Note("DrawEffectLayers %g %g", a, b); };
  s.drawVisibleObjects = [](CRefPtr<CGeneric>*) {
    Note("DrawVisibleObjects");
    // Asks for a shake from inside the object pass, in the middle of a frame, as a game object
    // would. The flag is dropped in the same statement, so later object passes do not ask again.
    if (shakeAskedInObjects) CameraShakeRequest = 40, shakeAskedInObjects = false;
  };
  s.drawQueuedTerrainBatches = [] { Note("DrawQueuedTerrainBatches"); };
  s.clearQueuedTerrainBatches = [] { Note("ClearQueuedTerrainBatches"); };
  s.drawTerrainView = [] { Note("DrawTerrainView"); };
  s.setCullMode = [](u32 mode) { Note("CullMode %g", mode); };
  s.drawObjectLights = [] { Note("DrawObjectLights"); };
  s.drawTransparencyList = [] { Note("DrawTransparencyList"); };
  s.clearTransparencyList = [] { Note("ClearTransparencyList"); };
  s.drawGroundShadows = [] { Note("DrawGroundShadows"); };
  s.drawScreenShadows = [] { Note("DrawScreenShadows"); };
  s.drawQueuedLitBatches = [] { Note("DrawQueuedLitBatches"); };
  s.clearQueuedLitBatches = [] { Note("ClearQueuedLitBatches"); };
  s.drawTransparentObjects = [] { Note("DrawTransparentObjects"); };
  s.drawSelectionMarkers = [](CGeneric*) { Note("DrawSelectionMarkers"); };
  s.drawRainDrops = [] { Note("DrawRainDrops"); };
  s.drawSnowflakes = [] { Note("DrawSnowflakes"); };
  s.drawInterface = [] { Note("DrawInterface"); };
  s.adjustViewDistance = [](float delta) { Note("AdjustViewDistance %g", delta); };
  return s;
}

// Starts from a fresh driver and fills the slots the frame uses. The silent ones answer without an
// entry, so they do not show up in the expected pass order; a slot that starts to log would have
// to be added there.
void InstallLoggingDriver() {
  RenderDriver = CRenderDriver();
  RenderDriver.RenderBeginFrame = [](const CColor*, u32 clear) {
    Note("begin %g", clear);
    return beginAnswer;
  };
  RenderDriver.RenderEndFrame = [](u32 present) {
    Note("end %g", present);
    return 1u;
  };
  RenderDriver.RenderClearBatchCache = [] {};
  RenderDriver.RenderCaptureBackBuffer = [](i32, i32, i32, i32, u32*) {};
  RenderDriver.RenderBindTexture = [](CTextureImage*, u32) {};
  RenderDriver.RenderSetFiltering = [](u32) {};
  RenderDriver.RenderSetFogColor = [](const float*) { return platform::gfx::kGfxOk; };
  RenderDriver.RenderSetFog = [](u32 on) { return NoteState("Fog %g", on); };
  RenderDriver.RenderSetDepthWrite = [](u32 on) { return NoteState("DepthWrite %g", on); };
  RenderDriver.RenderSetDepthFunc = [](u32 on) { return NoteState("DepthFunc %g", on); };
  RenderDriver.RenderSetTextureAddress = [](u32 wrap) { return NoteState("TextureAddress %g", wrap); };
  RenderDriver.RenderSetAlphaBlend = [] { return NoteState("AlphaBlend", 0); };
  RenderDriver.RenderDisableBlend = [] { return NoteState("DisableBlend", 0); };
  RenderDriver.RenderUnbindTexture = [](void*) { Note("Unbind"); };
  // The horizontal span and the depth are enough to tell which view a quad belongs to and what it
  // is for, because the test views stand side by side with the same top and bottom.
  RenderDriver.RenderDrawQuad = [](float x0, float x1, float, float, float, float, float, float, u32, float z) {
    Note("quad %g..%g at %g", x0, x1, z);
  };
  RenderDriver.RenderDrawSprite = [](float x0, float x1, float, float, float, float, float, float, u32, float z) {
    Note("sprite %g..%g at %g", x0, x1, z);
  };
}

// Counts whole entries, not parts of them: "sky" does not count "load sky".
i32 CountOf(const std::string& entry) { return i32(std::count(Log().begin(), Log().end(), entry)); }

class FrameRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildMathTables();
    ResetCameraVariables();
    CCamera::InitCameras();
    CCamera::OnGameModeChange(1);
    // The copy must be taken before the recorders go in. TearDown puts back the whole driver,
    // which also undoes the slots that single tests replace.
    savedDriver = RenderDriver;
    InstallLoggingDriver();
    FrameSteps = LoggingSteps();
    activeRendererType = 1;
    // RenderFrame draws only while its window is the active one, so the fixture names the active
    // window as its own.
    SetFrameWindow(platform::GetActiveWindow());
    // The clock moves on by clockStep at each read, so frame times do not depend on the machine.
    // With 1000 ticks to the millisecond, the default step of 1000 is one millisecond.
    FrameClock = [] { return clockNow += clockStep; };
    clockNow = 0;
    clockStep = 1000;
    processorInfo.clock = 1000;  // ticks per millisecond
    FrameTimeWrite = FrameTimeRead = 0;
    MainViewIndex = 0;
    beginAnswer = 1;
    Log().clear();
  }
  void TearDown() override {
    RenderDriver = savedDriver;
    FrameSteps = DefaultFrameSteps();
    // The real clock has to come back, as the fake one would leave later tests with time that
    // moves only when it is read.
    FrameClock = ReadTimeStampCounter;
    activeRendererType = 0;
    SetFrameWindow(0);
    // A sky loaded in one test would otherwise still be there in the next, which would then log no
    // load.
    SkyMesh.Release();
    SkyMeshName = "";
    DialogFrameMode = 0;
    SoftwareCursor = 1;
    MainViewIndex = 0;
    CameraShakeRequest = 0;
    VisibleCells.viewReach = 0;
    ReleasePickedObject();
    CCamera::InitCameras();
    CurrentCamera = CCamera{};
    CurrentView = CCameraView{};
    CurrentViewIndex = -1;
    ResetCameraVariables();
    CTerrainX::BeginCursorPick();
    InputCursorPos.x = InputCursorPos.y = 0;
  }
  // Views side by side, 100 pixels wide, each with a camera of its own.
  void AddViews(i32 count) {
    // The table gets its size before the rectangles are set by index. View v covers 100 * v up to
    // 100 * v + 100, so view 2 spans 200..300.
    ViewTable.SetSize(count);
    for (i32 v = 0; v < count; ++v) {
      const i32 camera = AddCamera();
      CCamera::SetPosition(CameraTable[camera], 30.0f, 30.0f, 10.0f, 0.0f, 0.5f, 1);
      const i32 rect[4] = {100 * v, 0, 100 * v + 100, 100};
      CCamera::SetViewRectByIndex(v, rect, camera);
      CCamera::SetViewFlag(v, 1);
    }
  }
  std::vector<std::string> Viewports() const {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    for (const std::string& entry : Log())
      if (entry.rfind("viewport", 0) == 0) out.push_back(entry);
    return out;
  }

  // Members are destroyed in reverse order, so the two service slots go before the fakes they
  // point to, and the events go before the session they refer to. Keep this order.
  FakeSession session;
  FakeFrameEvents events{session};
  testing_support::ScopedService<ISessionState> sessionSlot{sessionState, session};
  testing_support::ScopedService<IFrameEvents> eventsSlot{frameEvents, events};
  CRenderDriver savedDriver;
};

TEST_F(FrameRenderTest, ViewsDrawSecondaryOnesFirstAndTheMainViewLastOverTheScreen) {
  AddViews(3);
  // The main view is the middle one, so its place in the drawing order differs from its place in
  // the table: 0, 2, then 1. The empty viewport after them belongs to the interface over the whole
  // screen.
  MainViewIndex = 1;
  ASSERT_TRUE(RenderFrame(0));
  const std::vector<std::string> expected = {"viewport 0,0,100,100", "viewport 200,0,300,100",
                                             "viewport 100,0,200,100", "viewport 0,0,0,0"};
  EXPECT_EQ(Viewports(), expected);
  // The first view drawn is cleared by the device; the later ones fill their rectangle.
  EXPECT_EQ(CountOf("quad 0..100 at 0.999"), 0);
  EXPECT_EQ(CountOf("quad 200..300 at 0.999"), 1);
  EXPECT_EQ(CountOf("quad 100..200 at 0.999"), 1);
  // The fills pass the depth test, which spares the rectangles protected before them.
  for (size_t i = 1; i < Log().size(); ++i)
    if (Log()[i].rfind("quad", 0) == 0 && Log()[i].find("at 0.999") != std::string::npos) {
      EXPECT_EQ(Log()[i - 1], "DepthFunc 1") << Log()[i];
    }
  // Secondary views are protected from the main view by a near-depth sprite; the main is not.
  EXPECT_EQ(CountOf("sprite 0..100 at 0.001"), 1);
  EXPECT_EQ(CountOf("sprite 200..300 at 0.001"), 1);
  EXPECT_EQ(CountOf("sprite 100..200 at 0.001"), 0);
  EXPECT_EQ(CountOf("DrawInterface"), 1);
  EXPECT_EQ(Log().back(), "end 1");
}

TEST_F(FrameRenderTest, ViewOrderByMainView) {
  struct Case {
    i32 views, main;
    std::vector<std::string> viewports;
  };
  const Case cases[] = {
      {1, 0, {"viewport 0,0,100,100", "viewport 0,0,0,0"}},
      {2, 0, {"viewport 100,0,200,100", "viewport 0,0,100,100", "viewport 0,0,0,0"}},
      {2, 2, {}},  // no main view: the interface alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.main);
    // Repeats the camera steps of SetUp, so a case starts from the same state as a fresh test and
    // not from the views of the case before.
    CCamera::InitCameras();
    CCamera::OnGameModeChange(1);
    AddViews(c.views);
    MainViewIndex = c.main;
    Log().clear();
    ASSERT_TRUE(RenderFrame(0));
    EXPECT_EQ(Viewports(), c.viewports);
    EXPECT_EQ(CountOf("DrawInterface"), 1);
    // A single view is neither filled nor protected.
    if (c.views == 1) {
      EXPECT_EQ(CountOf("sprite 0..100 at 0.001") + CountOf("quad 0..100 at 0.999"), 0);
    }
  }
}

TEST_F(FrameRenderTest, AViewRunsTheWorldPassesInTheirOrder) {
  AddViews(1);
  ASSERT_TRUE(RenderFrame(0));
  // Cuts the log down to the world passes, leaving out the clear and the viewport before them and
  // the interface after them.
  const auto first = std::find(Log().begin(), Log().end(), "PrepareTerrainView");
  const auto last = std::find(Log().begin(), Log().end(), "DrawSnowflakes");
  // Must stop the test when the entry is missing, since last + 1 would then step past the end.
  ASSERT_NE(last, Log().end());
  const std::vector<std::string> passes(first, last + 1);
  // Effect layers 0 to 3 come before the objects, the higher ones after the transparent objects.
  // The terrain batches and the transparency list are both drawn twice in a view, and the clear
  // after each drawing keeps the second from repeating the first. The fog switches belong to the
  // order too, because a state left by one pass would carry into the next.
  const std::vector<std::string> expected = {
      "PrepareTerrainView", "CollectVisibleObjects 0 0", "DrawTerrainPass 6", "Fog 0", "DrawEffectLayers 0 3",
      "DrawVisibleObjects", "DrawQueuedTerrainBatches", "ClearQueuedTerrainBatches", "DrawTerrainPass 1",
      "DrawTerrainView", "CullMode 1", "DrawObjectLights", "DrawTransparencyList", "ClearTransparencyList", "Fog 1",
      "DrawGroundShadows", "DrawScreenShadows", "DrawQueuedLitBatches", "ClearQueuedLitBatches", "CullMode 1", "Fog 0",
      "DrawTransparentObjects", "Fog 1", "Fog 0", "Fog 0", "DrawEffectLayers 3 4", "DrawEffectLayers 4 8",
      "DrawEffectLayers 8 12", "DrawQueuedTerrainBatches", "ClearQueuedTerrainBatches", "Fog 0",
      "DrawTransparencyList", "ClearTransparencyList", "DrawSelectionMarkers", "DrawRainDrops", "DrawSnowflakes"};
  EXPECT_EQ(passes, expected);
}

// The device takes colours on its 0..255 scale: the clear, the fog colour and the fill behind a
// second view all carry the environment's fog colour at that scale, not at 0..1 (black).
TEST_F(FrameRenderTest, TheClearFogAndViewFillCarryTheFogColourOnTheDeviceScale) {
  // Static variables can be used in a lambda without a capture. They outlive the test, so they are
  // emptied before use.
  static std::vector<float> clear, fog;
  static std::vector<u32> fills;
  clear.clear();
  fog.clear();
  fills.clear();
  RenderDriver.RenderBeginFrame = [](const CColor* colour, u32) {
    clear = {colour->red, colour->green, colour->blue, colour->alpha};
    return 1u;
  };
  RenderDriver.RenderSetFogColor = [](const float* rgb) {
    fog.assign(rgb, rgb + 3);
    return platform::gfx::kGfxOk;
  };
  RenderDriver.RenderDrawQuad = [](float, float, float, float, float, float, float, float, u32 colour, float) {
    fills.push_back(colour);
  };
  const float savedFull = ColorFullValue;
  const u32 savedVertexFog = vertexFogAvailable;
  ColorFullValue = 255.0f;  // as the device sets it when it is made
  vertexFogAvailable = 1;
  SetFogDetail(2);
  const CEnvironmentState savedEnvironment = environmentState;
  environmentState.blackFog = 0;
  environmentState.fogColor[0] = 0.5f;
  environmentState.fogColor[1] = 0.25f;
  environmentState.fogColor[2] = 1.0f;
  AddViews(2);
  const bool drawn = RenderFrame(0);
  // The globals are put back before the ASSERT, which leaves the function at once when it fails
  // and would skip any restoring below it.
  environmentState = savedEnvironment;
  ColorFullValue = savedFull;
  vertexFogAvailable = savedVertexFog;
  ASSERT_TRUE(drawn);
  // Only the three colour channels are scaled: 0.5 * 255 = 127.5 and 0.25 * 255 = 63.75, while the
  // alpha stays 1.
  EXPECT_EQ(clear, (std::vector<float>{127.5f, 63.75f, 255.0f, 1.0f}));
  EXPECT_EQ(fog, (std::vector<float>{127.5f, 63.75f, 255.0f}));
  // The fill is one packed value with red in the lowest byte and alpha in the highest. Fractions
  // are dropped: 127.5 gives 7F, 63.75 gives 3F and 255 gives FF. There is one fill for two views,
  // as the first is cleared by the device.
  EXPECT_EQ(fills, (std::vector<u32>{0xFFFF3F7Fu}));
}

TEST_F(FrameRenderTest, TheGateAndTheStartUpSwitch) {
  AddViews(1);
  session.mode = kGameModeStartup;
  SetFrameWindow(platform::WindowHandle(0x7777));  // not the active window
  // The gate comes before everything else: no call is logged, no time is recorded and the session
  // stays in start-up mode.
  EXPECT_FALSE(RenderFrame(0));
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(FrameTimeWrite, 0u);

  SetFrameWindow(platform::GetActiveWindow());
  ASSERT_TRUE(RenderFrame(0));
  ASSERT_TRUE(RenderFrame(0));
  // Two frames are drawn but the event comes once, because it changed the mode in the first of
  // them.
  EXPECT_EQ(CountOf("scene begun"), 1);
  EXPECT_EQ(session.mode, kGameModeFrontEnd);
  EXPECT_TRUE(Viewports().empty());  // outside a game no view is drawn
  EXPECT_EQ(FrameTimeWrite, 2u);

  beginAnswer = 0;  // a lost device: the frame's time alone
  // When the frame cannot begin, RenderFrame returns false and nothing follows the begin, yet the
  // time counter still moves on to 3.
  EXPECT_FALSE(RenderFrame(0));
  EXPECT_EQ(Log().back(), "begin 1");
  EXPECT_EQ(FrameTimeWrite, 3u);
}

// While a capture runs the frames are not timed, so the view distance cannot follow the
// machine's speed into what the capture writes.
TEST_F(FrameRenderTest, ACapturedFrameIsNotTimed) {
  AddViews(1);
  SetFrameWindow(platform::GetActiveWindow());
  frameCaptureState.capturing = 1;
  // An EXPECT, so that the capture flag is reset below even if the frame fails; left set, it would
  // stop the timing in later tests.
  EXPECT_TRUE(RenderFrame(0));
  EXPECT_EQ(FrameTimeWrite, 0u);
  frameCaptureState.capturing = 0;
  ASSERT_TRUE(RenderFrame(0));
  EXPECT_EQ(FrameTimeWrite, 1u);
}

TEST_F(FrameRenderTest, TheSkyIsLoadedInOneViewAndDrawnFromTheNext) {
  AddViews(2);
  // The main view is view 0 and is drawn last, so view 1 comes first. It finds no sky mesh and
  // loads it without drawing it, and view 0 then draws it. In the second frame the mesh is there
  // for both views.
  SkyMeshName = "Sky";
  ASSERT_TRUE(RenderFrame(0));
  const std::vector<std::string> frame1 = Log();
  EXPECT_EQ(CountOf("load sky"), 1);
  EXPECT_EQ(CountOf("sky"), 1);  // loaded in view 1, drawn in view 0
  const auto load = std::find(frame1.begin(), frame1.end(), "load sky");
  const auto sky = std::find(frame1.begin(), frame1.end(), "sky");
  EXPECT_LT(load, sky);
  Log().clear();
  ASSERT_TRUE(RenderFrame(0));
  EXPECT_EQ(CountOf("load sky"), 0);
  EXPECT_EQ(CountOf("sky"), 2);
}

TEST_F(FrameRenderTest, TheDialogFramePrimesOnceUntilLeft) {
  AddViews(1);
  TDialog dialog;
  // The first call enters the dialog mode and draws two full frames before its dialog frame; the
  // second call draws the dialog frame alone. That makes two cleared frames and two uncleared
  // ones. The software cursor is off for as long as the mode lasts.
  RenderFrameWithDialog(1, &dialog);
  RenderFrameWithDialog(1, &dialog);
  EXPECT_EQ(CountOf("begin 1"), 2);  // two full frames, once
  EXPECT_EQ(CountOf("begin 0"), 2);  // a dialog frame each call, over the kept image
  EXPECT_EQ(CountOf("dialog"), 2);
  EXPECT_EQ(SoftwareCursor, 0);
  RenderFrameWithDialog(0, nullptr);
  EXPECT_EQ(SoftwareCursor, 1);
  EXPECT_EQ(DialogFrameMode, 0);
  Log().clear();
  // Leaving the mode has reset it, so entering again draws the two full frames once more. The
  // dialog may be null: its frame is still drawn, without the dialog.
  RenderFrameWithDialog(1, nullptr);
  EXPECT_EQ(CountOf("begin 1"), 2);
  EXPECT_EQ(CountOf("begin 0"), 1);
}

TEST_F(FrameRenderTest, FrameTimesAdaptTheViewDistance) {
  struct Case {
    double seconds;
    i32 mode;
    i32 reachesEnd;
    std::vector<std::string> adjustments;  // over four frames
  };
  // A frame of 0.1 s shortens the view distance by 2.5 and one of 0.05 s lengthens it by 0.25,
  // while 0.07 s lies between the limits and changes nothing. With viewReach at 1 a fast frame no
  // longer lengthens it, and in the front end even a slow frame has no effect.
  const Case cases[] = {
      {0.1, kGameModeSinglePlayer, 0, {"AdjustViewDistance -2.5", "AdjustViewDistance -2.5"}},
      {0.05, kGameModeSinglePlayer, 0, {"AdjustViewDistance 0.25", "AdjustViewDistance 0.25"}},
      {0.05, kGameModeSinglePlayer, 1, {}},
      {0.07, kGameModeSinglePlayer, 0, {}},
      {0.1, kGameModeFrontEnd, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    session.mode = c.mode;
    VisibleCells.viewReach = c.reachesEnd;
    // At 1000 ticks to the millisecond a second has 1e6 ticks, so 0.1 s is a step of 100000.
    clockStep = u64(c.seconds * 1e6);
    // Without this the first frames of a case would be judged by the times of the case before.
    FrameTimeWrite = FrameTimeRead = 0;
    Log().clear();
    std::vector<std::string> adjustments;
    for (i32 frame = 0; frame < 4; ++frame) {
      ASSERT_TRUE(RenderFrame(0));
      for (const std::string& entry : Log())
        if (entry.rfind("AdjustViewDistance", 0) == 0) adjustments.push_back(entry + " in " + std::to_string(frame));
      Log().clear();
    }
    std::vector<std::string> expected;
    // The first adjustment comes in the third frame, number 2, so entry i is expected in frame i +
    // 2.
    for (size_t i = 0; i < c.adjustments.size(); ++i) expected.push_back(c.adjustments[i] + " in " + std::to_string(i + 2));
    EXPECT_EQ(adjustments, expected);
  }
}

TEST_F(FrameRenderTest, AShakeAskedInFrameKMovesTheCameraInFrameKPlus2Once) {
  AddViews(1);
  // The reference is taken after AddViews, because adding cameras may move the table's elements.
  CCamera& camera = CameraTable[0];
  std::vector<float> xs;
  shakeAskedInObjects = true;
  for (i32 frame = 0; frame < 4; ++frame) {
    ASSERT_TRUE(RenderFrame(0));
    xs.push_back(camera.x);
  }
  EXPECT_EQ(xs[0], 30.0f);
  EXPECT_EQ(xs[1], 30.0f);
  EXPECT_NE(xs[2], 30.0f);
  // The request of 40 bounds the shift to 40 / 18, about 2.2 units to either side. The next check
  // shows that the shift is applied once and that the camera stays where it was moved.
  EXPECT_LE(std::abs(xs[2] - 30.0f), 40.0f / 18.0f);
  EXPECT_EQ(xs[3], xs[2]);

  session.paused = true;  // a paused game keeps the camera still
  shakeAskedInObjects = true;
  // Three frames reach the frame k + 2 in which the shake would otherwise have moved the camera.
  for (i32 frame = 0; frame < 3; ++frame) ASSERT_TRUE(RenderFrame(0));
  EXPECT_EQ(camera.x, xs[3]);
}

// The terrain picks the cursor cell in a view only while picking is on; a view that misses
// the cursor picks (0, 0) as the terrain does when nothing is hit.
TEST_F(FrameRenderTest, TheCursorCellIsTheViewsThatHoldsTheCursorWhateverViewIsDrawnAfter) {
  // Plays the terrain's part in picking. View 0 hits the cell (29, 25) and any other view answers
  // (0, 0), so a pick made in the wrong view would show as a wrong cell.
  FrameSteps.prepareTerrainView = [] {
    Note("PrepareTerrainView");
    if (!CTerrainX::IsCursorPicking()) return;
    CTerrainX::SetCursorCell(CurrentViewIndex == 0 ? CCursorCell{29, 25, 0} : CCursorCell{0, 0, 0});
  };
  struct Case {
    i32 mouseX;
    CCursorCell cell;
  };
  // View 0 spans pixels 0..99, the main view 1 100..199 and is drawn last.
  for (const Case& c : {Case{50, {29, 25, 0}}, Case{150, {0, 0, 0}}, Case{250, {-1, -1, -1}}}) {
    SCOPED_TRACE(c.mouseX);
    CCamera::InitCameras();
    CCamera::OnGameModeChange(1);
    AddViews(2);
    MainViewIndex = 1;
    // The cursor position is held in eighths of a pixel, so pixel 50 is stored as 400.
    InputCursorPos.x = c.mouseX * 8;
    InputCursorPos.y = 50 * 8;
    CTerrainX::ResetCursorCell();
    ASSERT_TRUE(RenderFrame(0));
    EXPECT_EQ(CTerrainX::CursorCell().x, c.cell.x);
    EXPECT_EQ(CTerrainX::CursorCell().y, c.cell.y);
  }
}

std::vector<u32>& FillColours() {
  static std::vector<u32> colours;
  return colours;
}

// The fog colour comes from the level's files; the fill of a later view holds each channel to
// a byte, where out-of-range values would wrap or convert undefined.
TEST_F(FrameRenderTest, ALaterViewsFogFillHoldsHostileFogColoursToAByte) {
  const u32 storedVertexFog = vertexFogAvailable;
  const i32 storedDetail = GetStoredFogDetail();
  vertexFogAvailable = 1;
  SetFogDetail(2);
  const float savedFog[3] = {environmentState.fogColor[0], environmentState.fogColor[1],
                             environmentState.fogColor[2]};
  const float savedUnit = ColorFullValue;
  ColorFullValue = 255.0f;
  RenderDriver.RenderDrawQuad = [](float, float, float, float, float, float, float, float, u32 colour, float z) {
    // The depth keeps the background fills at 0.999 and drops quads drawn nearer to the viewer.
    if (z > 0.9f) FillColours().push_back(colour);
  };
  struct Case {
    float rgb[3];
    u32 colour;
  };
  // Red is the lowest byte. In the second case 1e30 is held to FF, while -2 and the NaN both
  // become 0, giving FF0000FF. In the third, 1.01 * 255 = 257.55 would wrap to 1 in a byte, but is
  // held to FF.
  const Case cases[] = {
      {{0.5f, 0.25f, 1.0f}, 0xFFFF3F7Fu},
      {{1e30f, -2.0f, std::nanf("")}, 0xFF0000FFu},
      {{1.01f, -1e30f, 300.0f}, 0xFFFF00FFu},
  };
  for (const Case& c : cases) {
    CCamera::InitCameras();
    CCamera::OnGameModeChange(1);
    AddViews(2);
    for (i32 k = 0; k < 3; ++k) environmentState.fogColor[k] = c.rgb[k];
    FillColours().clear();
    ASSERT_TRUE(RenderFrame(0));
    // Exactly one colour is expected, because the first of the two views is cleared by the device
    // and gets no fill.
    EXPECT_EQ(FillColours(), std::vector<u32>{c.colour}) << std::hex << c.colour;
  }
  for (i32 k = 0; k < 3; ++k) environmentState.fogColor[k] = savedFog[k];
  ColorFullValue = savedUnit;
  SetFogDetail(storedDetail);
  vertexFogAvailable = storedVertexFog;
}

}  // namespace
