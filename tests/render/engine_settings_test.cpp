// The engine set-up's registry values: the processor switch, gamma and the hand-set texture
// offsets.
#include "render/engine_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "core/registry_settings.h"
#include "platform/registry.h"
#include "support/temp_folder.h"

namespace {

using platform::RegistryRoot;
using testing_support::TempFolder;

const std::string kTexturesKey = std::string(platform::kProductKey) + "\\Graphics\\Textures";

// The tests change shared settings, so TearDown brings back the starting state: zero offsets,
// calibration pending and zero gamma. The registry roots are closed last.
class EngineSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenRegistryRoots(); }
  void TearDown() override {
    textureAdjust = CTextureAdjust();
    textureCalibrationPending = 1;
    for (float& g : gammaValues) g = 0.0f;
    CloseRegistryRoots();
  }
  static void Store(const char* name, u32 value) {
    platform::RegistrySetDword(RegistryRoot::CurrentUser, kTexturesKey.c_str(), name, value);
  }
  TempFolder folder;
};

TEST_F(EngineSettingsTest, ManualAdjustReadsTheEightOffsetsIn256ths) {
  Store("ManualAdjust", 1);
  Store("AdjustXYLeft", 128);
  // Stored as the unsigned 0xFFFFFFFC, it has to be read as signed: -4 / 256 = -0.015625.
  Store("AdjustUVLeft", u32(-4));
  Store("AdjustBluredUVRight", 64);
  ReadManualTextureAdjust();
  EXPECT_EQ(textureAdjust.xyLeft[0], 0.5f);
  EXPECT_EQ(textureAdjust.uvLeft[0], -0.015625f);
  // Index 1 holds the blurred offset and index 0 the plain one; 64 / 256 = 0.25.
  EXPECT_EQ(textureAdjust.uvRight[1], 0.25f);
  EXPECT_EQ(textureAdjust.xyRight[0], 0.0f);
  // Offsets set by hand take the place of the calibration, so it is no longer pending.
  EXPECT_EQ(textureCalibrationPending, 0u);
  u32 value = 9;
  ASSERT_TRUE(platform::RegistryQueryDword(RegistryRoot::CurrentUser, kTexturesKey.c_str(),
                                           "AdjustBluredXYLeft", &value));  // its default written
  EXPECT_EQ(value, 0u);
}

TEST_F(EngineSettingsTest, WithoutManualAdjustTheOffsetsAreNeitherReadNorWritten) {
  // A value that is neither zero nor stored, to show that the offsets in memory stay untouched.
  textureAdjust.xyLeft[1] = 0.75f;
  Store("AdjustXYLeft", 128);
  ReadProcessorSwitch();
  ApplyGammaCorrection();
  ReadManualTextureAdjust();
  // 128 is stored for this offset, but without ManualAdjust it must not be read.
  EXPECT_EQ(textureAdjust.xyLeft[0], 0.0f);
  EXPECT_EQ(textureAdjust.xyLeft[1], 0.75f);
  EXPECT_EQ(textureCalibrationPending, 1u);
  u32 value = 0;
  EXPECT_FALSE(platform::RegistryQueryDword(RegistryRoot::CurrentUser, kTexturesKey.c_str(),
                                            "AdjustXYRight", &value));
  // With nothing stored, gamma becomes 1.0 and the processor switch 1.
  EXPECT_EQ(gammaValues[1], 1.0f);
  EXPECT_EQ(processorExtensionSwitch, 1);
}

}  // namespace
