// The engine set-up on the null device: what it sets on success, where it stops on failure,
// the gamma setting, the tear-down; and the least frame as the device sees it.
#include "render/engine_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/registry_settings.h"
#include "platform/registry.h"
#include "render/engine_console.h"
#include "render/render_engine.h"
#include "support/null_render_device.h"
#include "support/scoped_service.h"
#include "support/temp_folder.h"

namespace {

using namespace platform::gfx;
using testing_support::NullRenderDevice;

// TearDown runs before the members are destroyed, so the engine shuts down while the null device
// is still there. It does so even after a failed set-up or an earlier shut-down, so
// ShutDownRenderEngine must accept having nothing to do.
class EngineSetupTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenRegistryRoots(); }
  void TearDown() override {
    ShutDownRenderEngine(0);
    sceneLight = CSceneLight();
    screenMetrics = CScreenMetrics();
    EngineTextureTable.RemoveAll();
    textureCalibrationPending = 1;
    CloseRegistryRoots();
  }
  static void StoreGraphics(const char* name, u32 value) {
    const std::string key = std::string(platform::kProductKey) + "\\Graphics";
    platform::RegistrySetDword(platform::RegistryRoot::CurrentUser, key.c_str(), name, value);
  }
  testing_support::TempFolder folder;
  NullRenderDevice device;
};

TEST_F(EngineSetupTest, ASetUpCreatesTheDeviceSizesTheTableAndPresetsTheLight) {
  device.AddDevice(1024, 768, 32, 0);
  // Set to 0 so that the 1 expected below can only come from the set-up.
  engineSetupSwitch = 0;
  ASSERT_EQ(InitRenderEngine(0, 0), 1u);
  EXPECT_EQ(activeRendererType, 3);
  EXPECT_NE(renderDevice, nullptr);
  EXPECT_EQ(EngineTextureTable.GetSize(), kEngineTextureTableSize);
  EXPECT_EQ(engineSetupSwitch, 1);
  EXPECT_EQ(deviceCreationValues[1], 0.8f);
  EXPECT_EQ(deviceCaps.additiveBlendAvailable, 1u);
  EXPECT_EQ(RenderDriver.currentPassHook, RenderDriver.RenderPassHookA);
  EXPECT_EQ(sceneLight.ambientCopy[2], 0.25f);
  EXPECT_EQ(sceneLight.direction[0], 0.707f);
  EXPECT_EQ(screenMetrics.heightF, 768.0f);
  EXPECT_EQ(screenMetrics.halfWidth, 512.0f);
  // The half sizes and their inverses are derived from the device's mode: 768 / 2 = 384.
  EXPECT_EQ(screenMetrics.inverseHalfHeight, 1.0f / 384.0f);
  EXPECT_EQ(gammaValues[0], 1.0f);

  ShutDownRenderEngine(1);
  EXPECT_EQ(activeRendererType, 0);
  EXPECT_EQ(renderDevice, nullptr);
  EXPECT_NE(RenderDriver.RenderBeginFrame, nullptr);  // the table keeps its slots
  EXPECT_EQ(EngineTextureTable.GetSize(), kEngineTextureTableSize);
}

TEST_F(EngineSetupTest, ASetUpWhileOneIsActiveTearsItDownFirst) {
  device.AddDevice(1024, 768, 32, 0);
  ASSERT_EQ(InitRenderEngine(0, 0), 1u);
  ASSERT_EQ(InitRenderEngine(0, 0), 1u);
  // Two devices were created, but only one system and one device are alive, so the first pair was
  // released.
  EXPECT_EQ(device.Calls("CreateDevice").size(), 2u);
  EXPECT_EQ(GfxLiveObjectCount(), 2u);  // one system and its device
}

TEST_F(EngineSetupTest, NoDeviceForTheIndexOrTypeOrCreationGivesZero) {
  const struct {
    const char* what;
    i32 index;
    u32 rendererType;
    bool failCreate;
    // The light preset tells how far the set-up came. It stays undone when no fitting device is
    // found, but is already done when the creation itself fails.
    bool lightPreset;
  } cases[] = {
      {"index past the list", 1, 3, false, false},
      {"negative index", -1, 3, false, false},
      {"another renderer type", 0, 2, false, false},
      {"creation fails", 0, 3, true, true},
  };
  for (const auto& c : cases) {
    // A fresh null device for each case, with its own list entry and failure switch. The light is
    // reset as well, so that a preset from an earlier case cannot be mistaken for this one's.
    NullRenderDevice local;
    local.fixture.failCreateDevice = c.failCreate;
    local.AddDevice(800, 600, 32, 0)->rendererType = c.rendererType;
    sceneLight = CSceneLight();
    EXPECT_EQ(InitRenderEngine(c.index, 0), 0u) << c.what;
    EXPECT_EQ(activeRendererType, 0) << c.what;
    EXPECT_EQ(renderDevice, nullptr) << c.what;
    EXPECT_EQ(sceneLight.diffuse[0] == 0.5f, c.lightPreset) << c.what;
  }
}

TEST_F(EngineSetupTest, GammaCorrectionResetsTheRampOnlyWhenSetAndOffered) {
  const struct {
    u32 correction;
    u32 fullScreen;
    size_t rampWrites;
  } cases[] = {{1, 1, 1}, {0, 1, 0}, {1, 0, 0}};
  for (const auto& c : cases) {
    NullRenderDevice local;
    local.AddDevice(1024, 768, 32, c.fullScreen);
    StoreGraphics("GammaCorrection", c.correction);
    ASSERT_EQ(InitRenderEngine(0, 0), 1u);
    const auto writes = local.Calls("SetGammaRamp");
    ASSERT_EQ(writes.size(), c.rampWrites);
    if (!writes.empty()) {
      EXPECT_EQ(writes[0], (std::vector<u32>{kGammaNoCalibration, 65280, 65280}));
    }
    EXPECT_EQ(gammaValues[2], 1.0f);
    // Two numbers are refused and must cause no ramp write, so any write counted below belongs to
    // the second command.
    ConsoleSetGamma("2.0,1.0");
    ConsoleSetGamma("2.0,1.0,0.5");
    // Reading the calls takes them off the log, so the set-up's own write is not counted again.
    // The command ignores the GammaCorrection setting, but a window still gets no ramp, though its
    // gamma values change.
    EXPECT_EQ(local.Calls("SetGammaRamp").size(), c.fullScreen ? 1u : 0u);  // the command's three numbers
    EXPECT_EQ(gammaValues[2], 0.5f);
    ShutDownRenderEngine(0);
  }
}

// The shell's scene event lands in the device's call log between begin and end.
class LoggedFrameEvents : public IFrameEvents {
 public:
  // Holds only a reference, so the log has to outlive this object.
  explicit LoggedFrameEvents(GfxCallLog& log) : log_(log) {}
  void OnSceneBegun() override { log_.push_back({"OnSceneBegun", {}, kGfxOk}); }

 private:
  GfxCallLog& log_;
};

TEST_F(EngineSetupTest, TheLeastFrameBeginsTellsTheShellAndEnds) {
  LoggedFrameEvents events(device.log);
  // Puts the listener into the engine's event slot for the length of this test. Declared after the
  // listener, it is destroyed first.
  testing_support::ScopedService<IFrameEvents> eventsSlot(frameEvents, events);
  IRenderEngine engine;
  EXPECT_FALSE(engine.RenderFrame(0));  // before the set-up
  device.AddDevice(1024, 768, 32, 0);
  ASSERT_TRUE(engine.LoadEngineResources(0, 0));
  device.log.clear();
  const u32 frame = RenderFrameNumber;
  // Any value but -1 will do: the frame must reset the word.
  renderStateWords[0] = 5;
  ASSERT_TRUE(engine.RenderFrame(0));
  using Names = std::vector<std::string>;
  // The event has to come after the clear and before the scene ends. The back buffer is fetched
  // and locked in this first frame only; the second list below goes without those three calls.
  EXPECT_EQ(device.Names(), (Names{"TestCooperativeLevel", "BeginScene", "Clear", "SetVertexShader", "OnSceneBegun",
                                   "GetBackBuffer", "LockRect", "UnlockRect", "EndScene", "Present"}));
  ASSERT_TRUE(engine.RenderFrame(0));
  EXPECT_EQ(device.Names(), (Names{"TestCooperativeLevel", "BeginScene", "Clear", "SetVertexShader", "OnSceneBegun",
                                   "EndScene", "Present"}));
  // Counted from after the refused frame, so each of the two drawn frames adds one.
  EXPECT_EQ(RenderFrameNumber, frame + 2);
  EXPECT_EQ(renderStateWords[0], -1);
  engine.ReleaseEngineResources(1);
  EXPECT_FALSE(engine.RenderFrame(0));
  // Once the resources are released, a frame must give up before it reaches the device.
  EXPECT_TRUE(device.Names().empty());
}

}  // namespace
