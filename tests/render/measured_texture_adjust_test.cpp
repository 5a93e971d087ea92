// The measured texture offsets kept for the device that showed the calibration: a later set-up
// on that device takes them and skips the pauses; another device, an unseen one or damaged
// values measure again.
#include "render/measured_texture_adjust.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/registry_settings.h"
#include "platform/registry.h"
#include "render/engine_settings.h"
#include "render/engine_setup.h"
#include "render/render_engine.h"
#include "render/texture_calibration.h"
#include "support/null_render_device.h"
#include "support/temp_folder.h"

namespace {

using testing_support::NullRenderDevice;

std::vector<u32> waits;
// Takes the place of the calibration's wait: the length is noted and the test does not pause.
void RecordWait(u32 ms) { waits.push_back(ms); }

const std::string kMeasuredKey = std::string(platform::kProductKey) + "\\Graphics\\Textures\\Measured";

// Plays several process starts within one test. The registry carries over from one to the next,
// while Start sets the offsets and the pending flag back to their starting values.
class MeasuredTextureAdjustTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Opened first and closed last in TearDown, so the engine's set-up and shutdown both run with
    // the roots open.
    OpenRegistryRoots();
    savedWait = textureCalibrationWait;
    textureCalibrationWait = RecordWait;
    waits.clear();
  }
  void TearDown() override {
    ShutDownRenderEngine(0);
    textureCalibrationWait = savedWait;
    textureAdjust = CTextureAdjust();
    // The flag is 1 before a first calibration; Start leaves it at 0, so it has to be raised again
    // for the next test.
    textureCalibrationPending = 1;
    // The remembered device name is a global as well and would otherwise outlive the test that set
    // it.
    measuredAdjustDevice.clear();
    screenMetrics = CScreenMetrics();
    EngineTextureTable.RemoveAll();
    CloseRegistryRoots();
  }
  // A process start on the device: the set-up, then the first frame's calibration.
  void Start() {
    textureAdjust = CTextureAdjust();
    textureCalibrationPending = 1;
    waits.clear();
    ASSERT_EQ(InitRenderEngine(0, 0), 1u);
    CalibrateTextureOffsets();
    // The flag ends at 0 whether the offsets were measured or recalled, so the tests tell the two
    // apart by waits.
    EXPECT_EQ(textureCalibrationPending, 0u);
  }
  testing_support::TempFolder folder;
  NullRenderDevice device;
  void (*savedWait)(u32) = nullptr;
};

TEST_F(MeasuredTextureAdjustTest, OnlyTheFirstStartOfAShownDeviceMeasures) {
  device.fixture.showsBackBuffer = true;
  device.AddDevice(1024, 768, 32, 0);
  Start();
  // Measuring shows in two pauses of 1000 ms each.
  EXPECT_EQ(waits, (std::vector<u32>{1000, 1000}));
  // A copy, because the next Start overwrites textureAdjust.
  const CTextureAdjust measured = textureAdjust;
  Start();
  EXPECT_TRUE(waits.empty()) << "the second start pauses";
  EXPECT_EQ(textureAdjust.uvLeft[1], measured.uvLeft[1]);
  EXPECT_EQ(textureAdjust.xyRight[0], measured.xyRight[0]);
  // Hand-set offsets still win over the kept ones.
  platform::RegistrySetDword(platform::RegistryRoot::CurrentUser,
                             (std::string(platform::kProductKey) + "\\Graphics\\Textures").c_str(),
                             "ManualAdjust", 1);
  Start();
  // ManualAdjust is 1 and the test writes no offsets of its own, so this one is 0 and not the kept
  // value.
  EXPECT_EQ(textureAdjust.xyLeft[0], 0.0f);
}

TEST_F(MeasuredTextureAdjustTest, WhatIsKeptServesOnlyItsOwnDeviceAndOnlyWhole) {
  device.fixture.showsBackBuffer = true;
  device.AddDevice(1024, 768, 32, 0);
  Start();
  // The cases run in order on one registry, each changing what the Start before it left there. In
  // the third, 0.3 is the value that spoils the set; the fourth stores 2 floats, 8 bytes, where a
  // whole set has 8 floats.
  const struct {
    const char* what;
    const char* device;
    std::vector<float> offsets;  // written over the kept ones when not empty
  } cases[] = {
      {"the device it was measured on", nullptr, {}},
      {"another device", "Another Adapter", {}},
      {"an offset no calibration measures", nullptr, {0.3f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0}},
      {"too few offsets", nullptr, {0.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    if (c.device)
      platform::RegistrySetString(platform::RegistryRoot::CurrentUser, kMeasuredKey.c_str(), "Device", c.device);
    if (!c.offsets.empty())
      platform::RegistrySetBinary(platform::RegistryRoot::CurrentUser, kMeasuredKey.c_str(), "Offsets",
                                  c.offsets.data(), u32(c.offsets.size() * sizeof(float)));
    // True for the first case alone, the one that changes neither the device nor the offsets.
    const bool kept = c.device == nullptr && c.offsets.empty();
    Start();
    EXPECT_EQ(waits.empty(), kept) << c.what;
  }
}

TEST_F(MeasuredTextureAdjustTest, AnUnseenDeviceKeepsNothing) {
  device.fixture.showsBackBuffer = false;
  device.AddDevice(1024, 768, 32, 0);
  Start();
  platform::RegistryValueType type{};
  u32 size = 0;
  // The device name is not stored at all, so no later start can match it.
  EXPECT_FALSE(platform::RegistryQueryInfo(platform::RegistryRoot::CurrentUser, kMeasuredKey.c_str(), "Device",
                                           &type, &size));
  // Start left the flag at 0; it is raised by hand to show that a failed recall does not clear it.
  textureCalibrationPending = 1;
  EXPECT_FALSE(RecallMeasuredTextureAdjust());
  EXPECT_EQ(textureCalibrationPending, 1u);
}

}  // namespace
