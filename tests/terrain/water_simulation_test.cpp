// The water simulation on the null device: the step schedule under a test clock, the passes of
// each phase with their targets, sources and constants, the droplets, the debug view, a saved
// target read back as the initial image, a device reset, and missing bitmaps.
#include "terrain/water_simulation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/file_system.h"
#include "core/virtual_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gfx_math.h"
#include "render/render_device.h"
#include "render/shader_effects.h"
#include "render/water_resources.h"
#include "data_writers/bitmap_file_writer.h"
#include "support/null_render_device.h"
#include "support/source_tree.h"
#include "support/texture_files.h"
#include "terrain/terrain_console.h"
#include "terrain/terrain_core.h"

namespace {

using namespace platform::gfx;
using testing_support::NullRenderDevice;

// The simulated clock starts at this tick. SetUp sets it and `now` begins from it, so the times
// passed to StepAfter are offsets from one known point.
constexpr u32 kStart = 1000;
// Must lie outside the target indexes 0 to 6 that the expectations use, so that a draw into the
// frame's own target cannot be taken for a draw into a simulation target.
constexpr u32 kNoTarget = 99;

// If the demo file cannot be opened the iterators end at once and the result is empty, so a wrong
// source path shows up later, as missing shaders, and not here.
fixture::Bytes DemoWaterEffect() {
  std::ifstream in(testing_support::SourceTreePath("data/demo/shaders/water_effects.sha"), std::ios::binary);
  return fixture::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fixture::Bytes GreyBitmap(u32 side, u32 grey) {
  // The multiplication copies the grey byte into three channels: 64 (0x40) becomes 0x404040. It
  // needs grey to be at most 255, or the bytes would carry into one another.
  return testing_support::BuildBitmapFile(i32(side), i32(side), std::vector<u32>(size_t(side) * side, grey * 0x010101u));
}

// One draw as the log shows it: the pixel shader, the target drawn into and stage 0's texture.
struct Draw {
  // Zero stands for a draw made with no pixel shader set. The droplet test finds the droplets by
  // it.
  u32 shader = 0;
  u32 target = kNoTarget;
  u32 stage0 = 0;
  // Member-wise equality lets a test compare a whole vector of draws with its expected sequence in
  // one EXPECT_EQ.
  bool operator==(const Draw&) const = default;
};
// GoogleTest prints draws with this when a comparison fails. The order is the one used in the
// expected tables: shader, target, stage 0.
std::ostream& operator<<(std::ostream& out, const Draw& d) {
  return out << "{" << d.shader << ", " << d.target << ", " << d.stage0 << "}";
}

// Runs the simulation without a graphics card. Data files come from memory, time from a simulated
// tick count, and the null device writes its calls into a log and the shader constants into
// vectors the tests read back. The usual order in a test is Start, then StepAfter, then a look at
// the log or the constants.
class WaterSimulationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.Put("shaders\\water_effects.sha", DemoWaterEffect());
    files.Put("WaterResources\\w_droplet.bmp", GreyBitmap(16, 64));
    files.Put("WaterResources\\w_initial.bmp", GreyBitmap(256, 128));
    // The device is told before Create that it supports X8R8G8B8 textures as render targets; the
    // simulation's targets are of that kind.
    device.fixture.formats.push_back({kUsageRenderTarget, kResourceTexture, kFormatX8R8G8B8});
    // The device writes shader constants through these pointers, so Vertex() and Pixel() show the
    // last value written to a register, whichever pass wrote it.
    device.fixture.vertexConstants = &vertex;
    device.fixture.pixelConstants = &pixel;
    ASSERT_EQ(device.Create(), 1u);
    platform::SetSimulatedTickCount(kStart);
    // This flag is static and would let the first Step run whatever the time. Clearing it makes
    // the step counts in the tests depend on elapsed time alone; TearDown sets it again.
    CWaterSimulation::firstStep = false;
  }
  // The simulation and the shader effects are released here, while the device still exists. The
  // effect slots and settings are globals that outlive the fixture, so they go back to their usual
  // values for the next test.
  void TearDown() override {
    simulation.Release();
    platform::ReleaseSimulatedTickCount();
    CWaterSimulation::firstStep = true;
    WaterRestartSteps = 100;
    WaterDebugTexture = 8;
    for (CRefPtr<CShaderEffect>& slot : ShaderEffects) slot.Release();
    CurrentShaderEffect.Release();
    CurrentShaderEffectIndex = kNoShaderEffect;
  }
  // May be called several times in one test, to initialise again after the files or settings have
  // changed. The serials are read anew each time because Init may have made new textures.
  void Start() {
    ASSERT_EQ(simulation.Init(256, 256, 15), kGfxOk);
    // Without this the first interval would not begin at the current tick. A test that calls
    // StepAfter(67) next expects one step, since 67 ms is just over 1000 / 15 = 66.7 ms.
    simulation.RestartClock();
    ASSERT_TRUE(simulation.HasTargets());
    for (u32 i = 0; i < kWaterTargetCount; ++i) serials[i] = SerialOf(simulation.targets[i]);
    // SerialOf itself adds SetTexture calls to the log, so the log is emptied last and a test sees
    // just what its own steps do.
    device.log.clear();
  }
  // The null device's serial of a texture, as SetTexture logs it.
  u32 SerialOf(IGfxBaseTexture* texture) {
    // Stage 7 is borrowed so that the stage 0 texture, which Draws reports, is not disturbed. Two
    // calls stay in the log afterwards; clear it before checking what the simulation binds.
    renderDevice->SetTexture(7, texture);
    const u32 serial = device.log.back().args[1];
    renderDevice->SetTexture(7, nullptr);
    return serial;
  }
  // Turns a logged serial back into an index of `targets`, so expected tables can use indexes that
  // do not depend on creation order. Valid after Start has filled `serials`.
  u32 TargetOf(u32 serial) const {
    for (u32 i = 0; i < kWaterTargetCount; ++i)
      if (serials[i] == serial) return i;
    return kNoTarget;
  }
  // Advances the clock by ms and steps; the steps run.
  i32 StepAfter(u32 ms) {
    // The time adds up over calls, so two calls of 67 ms end 134 ms after the first one began.
    now += ms;
    platform::SetSimulatedTickCount(now);
    return simulation.Step();
  }
  // Replays the log as a small state machine: target, shader and stage 0 texture keep their last
  // value until changed, and a DrawPrimitive takes a snapshot of them. It empties the log, so a
  // test that needs the calls again must copy the log first.
  std::vector<Draw> Draws() {
    std::vector<Draw> draws;
    u32 target = kNoTarget, shader = 0, stage0 = 0;
    for (const GfxCall& call : device.log) {
      const std::string name = call.name;
      if (name == "SetRenderTarget") target = TargetOf(call.args[0]);
      if (name == "SetPixelShader") shader = call.args[0];
      if (name == "SetTexture" && call.args[0] == 0) stage0 = call.args[1];
      if (name == "DrawPrimitive") draws.push_back({shader, target, stage0});
    }
    device.log.clear();
    return draws;
  }
  // A register is four floats, so register 30 is read from floats 120 to 123. The device must have
  // filled the vector that far.
  std::vector<float> Vertex(u32 reg) const { return {vertex.begin() + reg * 4, vertex.begin() + reg * 4 + 4}; }
  std::vector<float> Pixel(u32 reg) const { return {pixel.begin() + reg * 4, pixel.begin() + reg * 4 + 4}; }
  u32 Shader(u32 which) const { return simulation.shaders[which]; }
  // Counts the logged Clear calls whose third argument is the given colour. The tests recognise a
  // phase-0 start by its mid-grey clear.
  u32 Clears(u32 colour) {
    u32 n = 0;
    for (const std::vector<u32>& call : device.Calls("Clear")) n += call[2] == colour ? 1 : 0;
    return n;
  }

  fixture::TextureFiles files;
  // Declared before the device, which holds pointers to them, so they are destroyed after it. The
  // simulation comes after the device for the same reason and goes first.
  std::vector<float> vertex, pixel;
  NullRenderDevice device;
  CWaterSimulation simulation;
  u32 serials[kWaterTargetCount] = {};
  u32 now = kStart;
};

TEST_F(WaterSimulationTest, StepsFollowTheClockNotTheFrames) {
  Start();
  // Turns back on what SetUp switched off, so that the unconditional first step can be tested.
  CWaterSimulation::firstStep = true;
  EXPECT_EQ(StepAfter(0), 1) << "the first call runs one step whatever the time";
  EXPECT_EQ(StepAfter(0), 0);
  // 60 frames a second for a second at 15 steps a second: every fourth frame or so, the
  // remainder of each interval dropped.
  std::vector<u32> stepFrames;
  const u32 base = now;
  for (u32 frame = 1; frame <= 60; ++frame) {
    // Integer division puts frame 4 at 66 ms and frame 5 at 83 ms, on either side of the 66.7 ms a
    // step lasts, which is why a gap of four or five frames is accepted.
    platform::SetSimulatedTickCount(now = base + frame * 1000 / 60);
    const i32 ran = simulation.Step();
    ASSERT_LE(ran, 1);
    if (ran == 1) stepFrames.push_back(frame);
  }
  // Twelve is 60 / 5, the number of steps if every gap were five frames long.
  ASSERT_GE(stepFrames.size(), 12u);
  EXPECT_TRUE(stepFrames[0] == 4 || stepFrames[0] == 5) << stepFrames[0];
  for (size_t i = 1; i < stepFrames.size(); ++i) EXPECT_TRUE(stepFrames[i] - stepFrames[i - 1] == 4 || stepFrames[i] - stepFrames[i - 1] == 5) << i;
  // 2000 ms at 15 steps a second is 30. The few frames left over since the last step add less than
  // one whole step, so they do not change the count.
  EXPECT_EQ(StepAfter(2000), 30) << "a two-second stall";
  EXPECT_EQ(simulation.lastStepTime, now);
  EXPECT_EQ(StepAfter(3600000), 60) << "an hour's stall runs four seconds of steps";
  // With unsigned ticks, now minus the last step time would wrap to a huge interval here, and a
  // burst of steps would follow. The expected answer is no step.
  platform::SetSimulatedTickCount(now - 500);
  EXPECT_EQ(simulation.Step(), 0) << "a clock behind the last step";
}

// The first step starts phase 0, and so does each full run of restartSteps. In 200 steps that
// gives 1 + 200 / 100 = 3 starts for 100 and 1 + 200 / 150 = 2 for 150, while 0 switches restarts
// off and leaves the first one.
TEST_F(WaterSimulationTest, RestartStepsBringBackPhaseZero) {
  const struct {
    u32 restartSteps;
    u32 restarts;  // phase-0 starts in 200 steps
  } cases[] = {{100, 3}, {0, 1}, {150, 2}};
  for (const auto& c : cases) {
    WaterRestartSteps = c.restartSteps;
    Start();
    // 20 steps last 1333.3 ms, so 1334 ms is the shortest whole interval that gives 20. Ten runs
    // make the 200 steps, well below the limit of 60 steps a call.
    for (i32 run = 0; run < 10; ++run) ASSERT_EQ(StepAfter(1334), 20);
    EXPECT_EQ(Clears(kWaterMidGrey), c.restarts) << c.restartSteps;
    // Zero is handled apart because it cannot be a divisor. For 150 the counter should stand at
    // 50.
    EXPECT_EQ(simulation.stepCounter, c.restartSteps == 0 ? 200 : 200 % c.restartSteps) << c.restartSteps;
  }
}

TEST_F(WaterSimulationTest, EachPhaseDrawsTheFivePassesIntoTheRolesOfItsPhase) {
  // Without droplets a step makes exactly the five draws of the table.
  simulation.dropletChance = 0.0f;
  Start();
  const u32 initial = SerialOf(simulation.initial);
  device.log.clear();
  const u32 f1 = Shader(kWaterPsF1), f2 = Shader(kWaterPsF2), af = Shader(kWaterPsAF), av = Shader(kWaterPsAV),
            normal = Shader(kWaterPsGenNormal);
  // If the shaders had failed to load, the expected table would hold the same failure value as the
  // draws and could match by accident.
  ASSERT_NE(f1, kNoWaterShader);
  ASSERT_NE(normal, kNoWaterShader);
  const u32* s = serials;
  // Rows are shader, target, stage 0. AF swaps targets 1 and 2 between its source and its
  // destination, and AV does the same with 0 and 4, so a pass does not read the texture it writes.
  // Phase 2 is phase 0 with target 4 in place of the initial image; the normal pass reads what AV
  // has just written.
  const std::vector<Draw> phases[3] = {
      {{f1, 3, initial}, {f2, 5, initial}, {af, 2, s[1]}, {av, 0, initial}, {normal, 6, s[0]}},
      {{f1, 3, s[0]}, {f2, 5, s[0]}, {af, 1, s[2]}, {av, 4, s[0]}, {normal, 6, s[4]}},
      {{f1, 3, s[4]}, {f2, 5, s[4]}, {af, 2, s[1]}, {av, 0, s[4]}, {normal, 6, s[0]}},
  };
  for (u32 p = 0; p < 3; ++p) {
    ASSERT_EQ(StepAfter(67), 1);
    const GfxCallLog log = device.log;
    EXPECT_EQ(Draws(), phases[p]) << "phase " << p;
    // Draws emptied the log, so the copy is put back for the check of the target calls.
    device.log = log;
    const std::vector<std::vector<u32>> targets = device.Calls("SetRenderTarget");
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(targets.back()[0], 0u) << "the frame's target is back";
    EXPECT_EQ(targets.back()[1], 1u) << "with its depth surface";
  }
  EXPECT_EQ(simulation.OutputTexture(), simulation.targets[6]);
}

TEST_F(WaterSimulationTest, APassSetsTheOffsetSetsTheFixedRegistersAndThePixelConstants) {
  simulation.dropletChance = 0.0f;
  Start();
  ASSERT_EQ(StepAfter(67), 1);
  // t is one texel of a 256-texel target and h half of one, the shift that puts a sample at a
  // texel's centre.
  const float t = 1.0f / 256.0f, h = t / 2.0f;
  // Entry [j][k] is expected in vertex register 8 + 5 * j + k, so sets[1][2], {h, h - t}, is read
  // from register 15. The four sets fill registers 8 to 27.
  const float sets[4][5][2] = {
      {{h, h}, {h, h}, {h, h}, {h + t, h}, {h - t, h}},
      {{h, h}, {h - t, h}, {h, h - t}, {h - t, h}, {h + t, h}},
      {{h, h}, {h + t, h}, {h, h}, {h, h + t}, {h, h + t}},
      {{h, h}, {h, h + t}, {h, h}, {h, h - t}, {h, h - t}},
  };
  for (u32 j = 0; j < 4; ++j)
    for (u32 k = 0; k < 5; ++k)
      EXPECT_EQ(Vertex(8 + 5 * j + k), (std::vector<float>{sets[j][k][0], sets[j][k][1], 0, 0})) << j << " " << k;
  EXPECT_EQ(Vertex(30), (std::vector<float>{0, 0.5f, 1, 2}));
  EXPECT_EQ(Vertex(31), (std::vector<float>{0, 1, 0, 0}));
  EXPECT_EQ(Vertex(50), (std::vector<float>{4, 1, 0, 0})) << "the normal pass is the last";
  EXPECT_EQ(Pixel(0), (std::vector<float>{0.5f, 0.5f, 0.5f, 1})) << "the velocity constant of the last pass to set it";
  EXPECT_EQ(Pixel(1), (std::vector<float>{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(Pixel(2), (std::vector<float>{1, 1, 1, 1}));
  EXPECT_EQ(Pixel(5), (std::vector<float>{0.8f, 0, 0, 0}));
  EXPECT_EQ(Pixel(6), (std::vector<float>{0, 0.8f, 0, 0}));
  // c2..c5 hold the transposed quad transform, which maps the quad's corners onto the target's.
  for (const float corner : {-1.0f, 1.0f}) {
    float out[4] = {};
    for (u32 r = 0; r < 4; ++r) {
      const std::vector<float> row = Vertex(2 + r);
      // The matrix is stored transposed, so the dot product of a register with the position gives
      // one output component. The third term is left out because the quad lies at z = 0, and the
      // position's w is 1.
      out[r] = row[0] * corner + row[1] * corner + row[3];
    }
    EXPECT_NEAR(out[0] / out[3], corner, 1e-5f);
    EXPECT_NEAR(out[1] / out[3], corner, 1e-5f);
  }
}

TEST_F(WaterSimulationTest, DropletsAddToTheVelocityBetweenTheForceAndTheHeightPasses) {
  const struct {
    bool dropletFile;
    float chance;
    size_t dropletDraws;
  } cases[] = {{true, 1.0f, 30}, {true, 0.0f, 0}, {false, 1.0f, 0}};
  for (const auto& c : cases) {
    // Two signature bytes with no header or pixels behind them make a bitmap that cannot be
    // loaded. The bad file stays in place, so this case has to come last.
    if (!c.dropletFile) files.Put("WaterResources\\w_droplet.bmp", fixture::Bytes{'B', 'M'});
    simulation.dropletChance = c.chance;
    Start();
    ASSERT_EQ(StepAfter(2000), 30);
    size_t droplets = 0;
    const std::vector<Draw> draws = Draws();
    for (size_t i = 0; i < draws.size(); ++i) {
      // Looking at the draws before and after is possible because a droplet is neither the first
      // nor the last draw of a step. It also proves there is at most one droplet a step, as a
      // second would have a droplet and not AF before it.
      if (draws[i].shader != 0) continue;
      ++droplets;
      EXPECT_EQ(draws[i - 1].shader, Shader(kWaterPsAF));
      EXPECT_EQ(draws[i].target, draws[i - 1].target) << "into velocity out";
      EXPECT_EQ(draws[i + 1].shader, Shader(kWaterPsAV));
    }
    EXPECT_EQ(droplets, c.dropletDraws) << c.dropletFile << " " << c.chance;
    // Droplets still in the list would be drawn again in the next step.
    EXPECT_EQ(simulation.droplets.GetSize(), 0);
  }
}

TEST_F(WaterSimulationTest, TheSecondInitialImageIsCopiedElseTheVelocityStartsMidGrey) {
  Start();
  ASSERT_EQ(StepAfter(67), 1);
  EXPECT_EQ(Clears(kWaterMidGrey), 1u);
  files.Put("WaterResources\\w_initial2.bmp", GreyBitmap(256, 100));
  Start();
  ASSERT_EQ(StepAfter(67), 1);
  const GfxCallLog log = device.log;
  EXPECT_EQ(Clears(kWaterMidGrey), 0u);
  // Gives the second query the same calls as the first.
  device.log = log;
  EXPECT_EQ(device.Calls("CopyRects").size(), 2u);
}

TEST_F(WaterSimulationTest, TheDebugViewShowsTheChosenTexture) {
  Start();
  // The choice is not a plain target index: 3 shows target 4 and 7 shows target 5. The value 200
  // is out of range and falls back to target 0.
  const struct {
    u32 choice;
    IGfxBaseTexture* shown;
  } cases[] = {{8, simulation.targets[6]}, {200, simulation.targets[0]}, {0, simulation.droplet},
               {1, simulation.initial},   {3, simulation.targets[4]},   {7, simulation.targets[5]}};
  for (const auto& c : cases) {
    WaterDebugTexture = c.choice;
    const u32 expected = SerialOf(c.shown);
    // Finding the expected serial has logged bindings of its own. They must go, or front() would
    // return one of them.
    device.log.clear();
    simulation.DrawDebugView();
    const std::vector<std::vector<u32>> bound = device.Calls("SetTexture");
    ASSERT_FALSE(bound.empty());
    EXPECT_EQ(bound.front()[1], expected) << c.choice;
  }
}

TEST_F(WaterSimulationTest, ASavedTargetIsA24BitBitmapThatInitReadsBackAsTheInitialImage) {
  Start();
  // A pattern in target 0, copied from a texture the test fills.
  IGfxTexture* pattern = nullptr;
  ASSERT_EQ(renderDevice->CreateTexture(256, 256, 1, 0, kFormatX8R8G8B8, kPoolManaged, &pattern), kGfxOk);
  GfxLockedRect locked;
  ASSERT_EQ(pattern->LockRect(0, &locked, nullptr, 0), kGfxOk);
  std::vector<u32> expected(256 * 256);
  for (u32 y = 0; y < 256; ++y)
    for (u32 x = 0; x < 256; ++x) {
      // Red holds x, green y and blue their sum, so a flipped row order or swapped channels would
      // change the file.
      const u32 argb = 0xFF000000u | (x << 16) | (y << 8) | ((x + y) & 0xFF);
      // The pitch is in bytes and may be larger than the row's pixels, hence the division by 4 to
      // step in u32 units.
      static_cast<u32*>(locked.bits)[y * (u32(locked.pitch) / 4) + x] = argb;
      // The builder's pixels hold red in the low byte.
      expected[y * 256 + x] = ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
    }
  pattern->UnlockRect(0);
  IGfxSurface* from = nullptr;
  ASSERT_EQ(pattern->GetSurfaceLevel(0, &from), kGfxOk);
  ASSERT_EQ(renderDevice->CopyRects(from, nullptr, 0, simulation.targetSurfaces[0], nullptr), kGfxOk);
  from->Release();
  pattern->Release();

  // Without an output folder setting the test program's own folder is the output folder.
  const std::string output = FileSystem().GetOutputFolder().Text();
  const std::string folder = output + "WaterResources";
  // True when the test is about to make the folder itself in the working directory. A folder that
  // was there before must not be deleted.
  const bool made = output.empty() && !std::filesystem::exists("WaterResources");
  ASSERT_TRUE(platform::CreateFolder(folder.c_str())) << folder;
  // A destructor does the cleanup because a failing ASSERT returns from the test early.
  struct Tidy {
    bool made;
    ~Tidy() {
      if (made) std::filesystem::remove_all("WaterResources");
    }
  } tidy{made};
  ASSERT_EQ(simulation.SaveTargetBitmap("WaterResources\\w_initial.bmp", 0), 1);
  const u8* bytes = nullptr;
  u32 size = 0;
  // The same name also stands for the grey bitmap from SetUp. The comparison below shows that the
  // saved file is the one found.
  ASSERT_EQ(CTerrainX::LoadFile("WaterResources\\w_initial.bmp", &bytes, &size, 0), 1);
  // 14 + 40 bytes of headers and 256 * 256 * 3 = 196608 bytes of pixels.
  ASSERT_EQ(size, 196662u);
  EXPECT_EQ(std::vector<u8>(bytes, bytes + size), testing_support::BuildBitmapFile(256, 256, expected));
  EXPECT_EQ(simulation.SaveTargetBitmap("..\\outside.bmp", 0), 0) << "nothing outside the output folder";

  Start();
  GfxLockedRect read;
  ASSERT_NE(simulation.initial, nullptr);
  ASSERT_EQ(simulation.initial->LockRect(0, &read, nullptr, kLockReadOnly), kGfxOk);
  // The pixel at x = 5, y = 3: red 5, green 3, blue 8. It confirms both row order and channel
  // order after the round trip.
  EXPECT_EQ(static_cast<const u32*>(read.bits)[3 * (u32(read.pitch) / 4) + 5], 0xFF050308u);
  simulation.initial->UnlockRect(0);
}

// The device asks for a reset at its first frame.
class WaterDeviceResetTest : public WaterSimulationTest {
 protected:
  void SetUp() override {
    // Has to be set before the base SetUp, which creates the device.
    device.fixture.cooperativeScript = {kGfxDeviceNotReset};
    WaterSimulationTest::SetUp();
  }
};

TEST_F(WaterDeviceResetTest, AfterADeviceResetTheSimulationIsMadeAgainAndStepsOn) {
  Start();
  CWaterSimulation* saved = WaterSimulationObject;
  // The registered water resources reach the simulation through this global, so it must point to
  // the test's object while the reset runs. The old pointer is put back at the end because the
  // object dies with the fixture.
  WaterSimulationObject = &simulation;
  IWaterResources* previous = waterResources.Install(nullptr);
  RegisterWaterResources();
  simulation.ReleaseTargets();
  EXPECT_FALSE(simulation.HasTargets());
  EXPECT_EQ(StepAfter(200), 0) << "between the release and the re-creation nothing steps";
  simulation.Init(256, 256, 15);
  device.log.clear();
  const CColor black;
  ASSERT_EQ(RenderBeginFrame(&black, 1), 1u) << "the reset needs every default-pool target released first";
  EXPECT_TRUE(simulation.HasTargets());
  // The 200 ms without targets are not made up for: counted in, 267 ms would give 4 steps.
  EXPECT_EQ(StepAfter(67), 1);
  waterResources.Install(previous);
  WaterSimulationObject = saved;
}

}  // namespace
