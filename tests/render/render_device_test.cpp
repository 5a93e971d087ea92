// The device on the null graphics system: formats, vertex processing, the capability pass,
// the frame with its loss recovery as exact call lists, and the slots after the release.
#include "render/render_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/gamma_ramp.h"
#include "render/texture_formats.h"
#include "render/render_state_slots.h"
#include "render/water_resources.h"
#include "support/null_render_device.h"
#include "support/scoped_service.h"

namespace {

using namespace platform::gfx;
using Names = std::vector<std::string>;
using testing_support::NullRenderDevice;
using testing_support::ScopedService;

// The water simulation writes its own entries into the device's call log.
class LoggedWater : public IWaterResources {
 public:
  // Keeps a reference to the log, so the device that owns the log must outlive this object.
  explicit LoggedWater(GfxCallLog& log) : log_(log) {}
  bool Exists() override { return true; }
  void ReleaseDriverResources() override { log_.push_back({"WaterRelease", {}, kGfxOk}); }
  // The three arguments are stored in order, so that a test can check the values passed at
  // re-creation as well as the position of the call.
  void CreateDriverResources(u32 a, u32 b, u32 c) override { log_.push_back({"WaterCreate", {a, b, c}, kGfxOk}); }

 private:
  GfxCallLog& log_;
};

// What the capability pass calls on the device after reading the capabilities.
Names CapabilityPassCalls() {
  // The list has 4 + 9 + 7 + 1 = 21 calls. It holds only for a fixture that accepts the first
  // format of each of the four lists; each rejection would add another CheckDeviceFormat.
  Names names(4, "CheckDeviceFormat");  // opaque, one-bit, smooth, 16-bit: each accepted at once
  names.insert(names.end(), 9, "SetTextureStageState");
  names.insert(names.end(), 7, "SetRenderState");
  names.push_back("SetViewport");
  return names;
}

// The call order of a frame that clears on a working device. The recovery test reuses it without
// its first entry, because there the cooperative level is tested before the reset.
const Names kBeginWithClear = {"TestCooperativeLevel", "BeginScene", "Clear", "SetVertexShader"};

TEST(RenderDeviceFormats, A16BitModeWithout16BitFormatsFallsThroughInOrder) {
  NullRenderDevice device;
  // Only the last candidate is accepted, so every format before it is asked for and refused, which
  // exposes the whole search order: the 16-bit formats first, then the 32-bit, 24-bit and 8-bit
  // ones.
  device.fixture.backBufferFormats = {kFormatR3G3B2};
  ASSERT_EQ(device.Create(640, 480, 16, 1), 1u);
  std::vector<u32> tried;
  for (const GfxCall& call : device.log) {
    if (std::string(call.name) == "CheckDeviceType") tried.push_back(call.args[2]);
  }
  EXPECT_EQ(tried, (std::vector<u32>{kFormatR5G6B5, kFormatX1R5G5B5, kFormatX4R4G4B4, kFormatX8R8G8B8,
                                     kFormatR8G8B8, kFormatR3G3B2}));
  // The flags are compared over their whole low byte, so an extra flag there fails the test as
  // surely as a missing one.
  EXPECT_EQ(device.Calls("CreateDevice")[0][2] & 0xFF, kCreateHardwareVertexProcessing | kCreateMultithreaded);
}

// The back buffer follows the desktop, which is X8R8G8B8 here although the mode asks for 16 bits.
// The depth search still starts with D16, as the requested mode wants, and walks on to D24X8.
TEST(RenderDeviceFormats, WindowedTakesTheDesktopFormatAndTheModesDepthList) {
  NullRenderDevice device;
  device.fixture.formats.erase(device.fixture.formats.begin());  // no D16: the list walks on
  ASSERT_EQ(device.Create(640, 480, 16, 0), 1u);
  std::vector<u32> depths;
  u32 created = 0;
  for (const GfxCall& call : device.log) {
    const std::string name = call.name;
    if (name == "CheckDeviceType") ADD_FAILURE() << "windowed checks no back-buffer format";
    // Texture formats are checked through the same call, so the usage argument picks out the depth
    // checks.
    if (name == "CheckDeviceFormat" && call.args[0] == kUsageDepthStencil) depths.push_back(call.args[2]);
    if (name == "CreateDevice") created = call.args[3];
  }
  EXPECT_EQ(depths, (std::vector<u32>{kFormatD16, kFormatD15S1, kFormatD16Lockable, kFormatD32, kFormatD24S8,
                                      kFormatD24X8}));
  EXPECT_EQ(created, u32(kFormatX8R8G8B8));
}

TEST(RenderDeviceFormats, NoDepthFormatFailsAndReleasesEverything) {
  NullRenderDevice device;
  // The first two entries are the depth formats; the texture formats stay, so the depth search
  // alone causes the failure.
  device.fixture.formats.erase(device.fixture.formats.begin(), device.fixture.formats.begin() + 2);
  EXPECT_EQ(device.Create(), 0u);
  EXPECT_EQ(renderDevice, nullptr);
  EXPECT_EQ(gfxSystem, nullptr);
  EXPECT_EQ(RenderDriver.RenderBeginFrame, nullptr);  // a failed creation leaves the table
}

TEST(RenderDeviceCreation, VertexProcessingFollowsTransformAndLightAndShaderVersion) {
  // Without transform and light the flags are 0x24 even with vertex shader 1.1. With it, a shader
  // version below 1.1 gives 0x84 and one from 1.1 up gives 0x44; a pure device adds 0x10, which
  // makes 0x54. The terrain paths are {0, 1, 0} only in the 0x84 cases.
  const struct {
    u32 devCaps;
    u32 vertexShader;
    u32 flags;
    u32 paths[3];
  } cases[] = {
      {0, VertexShaderVersion(1, 1), 0x24, {1, 0, 1}},
      {kDevCapsHwTransformAndLight, VertexShaderVersion(1, 0), 0x84, {0, 1, 0}},
      {kDevCapsHwTransformAndLight, 0, 0x84, {0, 1, 0}},
      {kDevCapsHwTransformAndLight, VertexShaderVersion(1, 1), 0x44, {1, 0, 1}},
      {kDevCapsHwTransformAndLight | kDevCapsPureDevice, VertexShaderVersion(2, 0), 0x54, {1, 0, 1}},
  };
  for (const auto& c : cases) {
    // The capabilities are read while the device is created, so each case needs its own device,
    // with the fixture set up before Create.
    NullRenderDevice device;
    device.fixture.caps.devCaps = c.devCaps;
    device.fixture.caps.vertexShaderVersion = c.vertexShader;
    ASSERT_EQ(device.Create(), 1u);
    const auto created = device.Calls("CreateDevice");
    // Exactly one CreateDevice is expected, so the flags have to be right at the first attempt and
    // not after a fallback.
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0][1], u32(kDeviceHal));
    EXPECT_EQ(created[0][2], c.flags) << std::hex << c.devCaps << " " << c.vertexShader;
    EXPECT_EQ(std::vector<u32>(terrainPathFlags, terrainPathFlags + 3), std::vector<u32>(c.paths, c.paths + 3));
  }
}

TEST(RenderDeviceCreation, WithoutDestBlendOneAdditiveBecomesAlphaBlendingForGood) {
  NullRenderDevice device;
  device.fixture.caps.destBlendCaps = kBlendCapsAll & ~0x2u;
  device.fixture.cooperativeScript = {kGfxDeviceNotReset};
  // Set to 1 beforehand, so that the zero found after the creation proves that the capability pass
  // cleared it.
  deviceCaps.additiveBlendAvailable = 1;
  ASSERT_EQ(device.Create(), 1u);
  EXPECT_EQ(RenderDriver.RenderSetAdditiveBlend, &RenderSetAlphaBlend);
  EXPECT_EQ(deviceCaps.additiveBlendAvailable, 0u);
  device.log.clear();
  // Callers keep using the additive slot without knowing of the replacement; the three states it
  // sets are those of ordinary alpha blending.
  RenderDriver.RenderSetAdditiveBlend();
  EXPECT_EQ(device.Calls("SetRenderState"),
            (std::vector<std::vector<u32>>{{kRsAlphaBlendEnable, 1, 0}, {kRsSrcBlend, kBlendSrcAlpha, 0},
                                           {kRsDestBlend, kBlendInvSrcAlpha, 0}}));
  // The first frame takes the scripted not-reset answer and so goes through the recovery, which
  // must not bring the additive function back.
  const CColor black;
  ASSERT_EQ(RenderBeginFrame(&black, 0), 1u);  // the reset reruns the capability pass
  EXPECT_EQ(RenderDriver.RenderSetAdditiveBlend, &RenderSetAlphaBlend);
}

TEST(RenderDeviceCreation, TheGammaSlotIsTheRampOnlyFullScreenWithRampSupport) {
  // The ramp needs both conditions, so each of the last two cases takes one of them away.
  const struct {
    u32 fullScreen;
    bool rampCaps;
    bool ramp;
  } cases[] = {{1, true, true}, {0, true, false}, {1, false, false}};
  for (const auto& c : cases) {
    NullRenderDevice device;
    device.fixture.caps = StandardCaps(c.rampCaps);
    ASSERT_EQ(device.Create(1024, 768, 32, c.fullScreen), 1u);
    EXPECT_EQ(RenderDriver.RenderSetGamma == &RenderSetGamma, c.ramp);
    EXPECT_EQ(gammaRampAvailable, c.ramp ? 1u : 0u);
    device.log.clear();
    // The slot can be called in every case; without the ramp it simply makes no SetGammaRamp call.
    RenderDriver.RenderSetGamma(2.0f, 1.0f, 1.0f);
    EXPECT_EQ(device.Calls("SetGammaRamp").size(), c.ramp ? 1u : 0u);
  }
}

TEST(RenderDeviceCreation, VertexFogFollowsTheDevice) {
  // The first pass has only the vertex fog bit set and the second has no raster capability at all,
  // so the answer depends on that bit.
  for (const u32 raster : {u32(kRasterCapsFogVertex), 0u}) {
    NullRenderDevice device;
    device.fixture.caps.rasterCaps = raster;
    ASSERT_EQ(device.Create(), 1u);
    EXPECT_EQ(RenderDriver.RenderSupportsVertexFog(), raster ? 1u : 0u);
  }
}

TEST(RenderDeviceCreation, TextureFormatsAreTheFirstAcceptedOfEachList) {
  NullRenderDevice device;
  // With a single opaque and a single alpha format left, both alpha choices fall through to
  // A4R4G4B4, and the general and the 16-bit opaque choices both end at R5G6B5.
  device.fixture.formats.resize(2);  // the depth formats only
  device.fixture.formats.push_back({0, kResourceTexture, kFormatR5G6B5});
  device.fixture.formats.push_back({0, kResourceTexture, kFormatA4R4G4B4});
  ASSERT_EQ(device.Create(), 1u);
  EXPECT_EQ(textureFormats.opaque, u32(kFormatR5G6B5));
  EXPECT_EQ(textureFormats.oneBitAlpha, u32(kFormatA4R4G4B4));
  EXPECT_EQ(textureFormats.smoothAlpha, u32(kFormatA4R4G4B4));
  EXPECT_EQ(textureFormats.opaque16, u32(kFormatR5G6B5));
}

TEST(RenderDeviceCreation, FailingCapabilitiesEndTheCreationWithNothingLeft) {
  NullRenderDevice device;
  // The first read serves the choice of vertex processing, before the device is made. The
  // capability pass then fails on the second, so a device that already exists has to be released
  // again.
  device.fixture.deviceCapsAnswers = 1;  // the vertex-processing read only
  EXPECT_EQ(device.Create(), 0u);
  EXPECT_EQ(renderDevice, nullptr);
  EXPECT_EQ(RenderDriver.RenderFlushVertexBatch, nullptr);
}

TEST(RenderDeviceFrame, BeginAndEndAreExactCallLists) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  device.log.clear();
  // Channels are truncated and not rounded: 16.9 becomes 0x10, 32 becomes 0x20 and 48 becomes
  // 0x30. With the alpha of 255 the clear colour is 0xFF102030.
  const CColor colour{16.9f, 32.0f, 48.0f, 255.0f};
  ASSERT_EQ(RenderDriver.RenderBeginFrame(&colour, 1), 1u);
  // The entries are inspected before Names is called, because Names empties the log. Entry 2 is
  // the Clear and entry 3 the SetVertexShader.
  ASSERT_EQ(device.log.size(), 4u);
  EXPECT_EQ(device.log[2].args[0], 1u);
  EXPECT_EQ(device.log[2].args[1], u32(kClearTarget | kClearZBuffer));
  EXPECT_EQ(device.log[2].args[2], 0xFF102030u);
  EXPECT_EQ(device.log[3].args[0], 0x1C4u);
  EXPECT_EQ(device.Names(), kBeginWithClear);
  EXPECT_EQ(RenderDriver.RenderEndFrame(1), 1u);
  EXPECT_EQ(device.Names(), (Names{"EndScene", "Present"}));
  // A zero flag leaves out the Clear here and the Present at the end of the frame, while the scene
  // is still begun and ended.
  ASSERT_EQ(RenderDriver.RenderBeginFrame(&colour, 0), 1u);
  EXPECT_EQ(device.Names(), (Names{"TestCooperativeLevel", "BeginScene", "SetVertexShader"}));
  EXPECT_EQ(RenderDriver.RenderEndFrame(0), 1u);
  EXPECT_EQ(device.Names(), (Names{"EndScene"}));
}

TEST(RenderDeviceFrame, AFailedPresentAnswersZero) {
  NullRenderDevice device;
  device.fixture.failPresent = true;
  ASSERT_EQ(device.Create(), 1u);
  const CColor black;
  // The frame begins normally, so the zero that follows can only come from the end of the frame,
  // and LastRenderResult keeps the reason.
  ASSERT_EQ(RenderBeginFrame(&black, 1), 1u);
  EXPECT_EQ(RenderEndFrame(1), 0u);
  EXPECT_EQ(LastRenderResult, kGfxDeviceLost);
}

TEST(RenderDeviceFrame, TheDepthRangeLastsUntilTheNextBeginFrame) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  // The scale is far minus near, 0.75 - 0.25 = 0.5, and the offset is near. These values are exact
  // in binary, so plain equality holds.
  RenderDriver.RenderSetDepthRange(0.25f, 0.75f);
  EXPECT_EQ(depthMapping.scale, 0.5f);
  EXPECT_EQ(depthMapping.offset, 0.25f);
  const CColor black;
  // Beginning a frame puts the range back to 0 to 1 even when nothing is cleared, so a caller has
  // to set its own range again in each frame.
  ASSERT_EQ(RenderBeginFrame(&black, 0), 1u);
  EXPECT_EQ(depthMapping.nearDepth, 0.0f);
  EXPECT_EQ(depthMapping.farDepth, 1.0f);
  EXPECT_EQ(depthMapping.scale, 1.0f);
  EXPECT_EQ(depthMapping.offset, 0.0f);
}

TEST(RenderDeviceFrame, TheCaptureConvertsTheBackBufferFormatRedInTheLowByte) {
  // In 32 bits the bytes 30 20 10 FF are blue, green, red and alpha; the result 0x302010 has red
  // lowest and no alpha. In 16 bits 00 F8 is the word 0xF800, full red, which comes back as 0xF8
  // because the three missing low bits are filled with zeros.
  const struct {
    u32 bitDepth, fullScreen;
    std::vector<u8> firstPixels;  // the back buffer's first two pixels as stored
    std::vector<u32> expected;
  } cases[] = {
      {32, 0, {0x30, 0x20, 0x10, 0xFF, 0x01, 0x02, 0x03, 0x04}, {0x302010, 0x010203}},
      {16, 1, {0x00, 0xF8, 0x1F, 0x00}, {0x0000F8, 0xF80000}},
  };
  for (const auto& c : cases) {
    NullRenderDevice device;
    device.fixture.backBufferBytes = c.firstPixels;
    ASSERT_EQ(device.Create(640, 480, c.bitDepth, c.fullScreen), 1u);
    std::vector<u32> out(2, 0xDEAD);
    // Both corners belong to the rectangle, so 0 to 1 covers two pixels. The 0xDEAD put in
    // beforehand shows up if one is not written.
    RenderDriver.RenderCaptureBackBuffer(0, 0, 1, 0, out.data());
    EXPECT_EQ(out, c.expected) << c.bitDepth;
  }
}

// The write is the capture's inverse in every back-buffer format: what a 16-bit format keeps of
// the channels comes back.
TEST(RenderDeviceFrame, PixelsWrittenToTheBackBufferCaptureAsWritten) {
  // Red and blue keep five bits and green six. Of 0x070707, red and blue lose everything (7 >> 3 =
  // 0), while green keeps 7 >> 2 = 1, which returns as 4 and gives 0x000400. 0x030303 is below the
  // smallest step of each channel and returns as 0.
  const struct {
    u32 bitDepth, fullScreen;
    std::vector<u32> written, captured;
  } cases[] = {
      {32, 0, {0x302010, 0x010203, 0xFFFFFF}, {0x302010, 0x010203, 0xFFFFFF}},
      {16, 1, {0x0000F8, 0xF80000, 0x00FC00}, {0x0000F8, 0xF80000, 0x00FC00}},
      {16, 1, {0x070707, 0x030303}, {0x000400, 0x000000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bitDepth);
    NullRenderDevice device;
    ASSERT_EQ(device.Create(640, 480, c.bitDepth, c.fullScreen), 1u);
    // The right edge is inclusive, so three pixels written from column 2 end at column 4.
    const i32 right = i32(c.written.size()) - 1;
    RenderDriver.RenderWriteBackBuffer(2, 3, right + 2, 3, c.written.data());
    std::vector<u32> out(c.written.size(), 0xDEAD);
    RenderDriver.RenderCaptureBackBuffer(2, 3, right + 2, 3, out.data());
    EXPECT_EQ(out, c.captured);
    // The starting value differs from zero, so the check proves both that the capture wrote the
    // pixel and that the earlier write stayed inside its rectangle.
    u32 untouched = 0xDEAD;
    RenderDriver.RenderCaptureBackBuffer(1, 3, 1, 3, &untouched);
    EXPECT_EQ(untouched, 0u) << "the pixel left of the rectangle";
  }
}

TEST(RenderDeviceLoss, LostFramesMakeNoOtherCall) {
  NullRenderDevice device;
  // After the two scripted answers the device reports itself as working, so the third frame draws.
  // While the device is lost no Reset is tried.
  device.fixture.cooperativeScript = {kGfxDeviceLost, kGfxDeviceLost};
  ASSERT_EQ(device.Create(), 1u);
  device.log.clear();
  const CColor black;
  EXPECT_EQ(RenderBeginFrame(&black, 1), 0u);
  EXPECT_EQ(RenderBeginFrame(&black, 1), 0u);
  EXPECT_EQ(device.Names(), (Names{"TestCooperativeLevel", "TestCooperativeLevel"}));
  EXPECT_EQ(RenderBeginFrame(&black, 1), 1u);
  EXPECT_EQ(device.Names(), kBeginWithClear);
}

TEST(RenderDeviceLoss, NotResetReleasesResetsRestoresAndDrawsThatFrame) {
  NullRenderDevice device;
  // Declared after the device, whose log it writes to, and so destroyed before it.
  LoggedWater water(device.log);
  ScopedService<IWaterResources> waterSlot(waterResources, water);
  device.fixture.cooperativeScript = {kGfxDeviceNotReset};
  ASSERT_EQ(device.Create(), 1u);
  device.log.clear();
  const CColor black;
  ASSERT_EQ(RenderBeginFrame(&black, 1), 1u);
  // The water has to let go of its resources before Reset, which fails while resources in the
  // default pool are still held. They are made again only after the capability pass has run on the
  // reset device.
  Names expected = {"TestCooperativeLevel", "WaterRelease", "Reset", "GetDeviceCaps"};
  const Names pass = CapabilityPassCalls();
  expected.insert(expected.end(), pass.begin(), pass.end());
  expected.push_back("WaterCreate");
  // The first entry is skipped because the cooperative level is not tested a second time; the same
  // call goes on to begin the frame.
  expected.insert(expected.end(), kBeginWithClear.begin() + 1, kBeginWithClear.end());
  // The arguments are read before Names empties the log, which would leave this iterator dangling.
  const auto created = std::find_if(device.log.begin(), device.log.end(),
                                    [](const GfxCall& call) { return std::string(call.name) == "WaterCreate"; });
  ASSERT_NE(created, device.log.end());
  EXPECT_EQ(std::vector<u32>(created->args, created->args + 3), (std::vector<u32>{256, 256, 15}));
  EXPECT_EQ(device.Names(), expected);
}

// Each frame tests the level and tries one Reset, with no capability pass and no drawing after a
// failure. The device is kept, since a later frame can still succeed.
TEST(RenderDeviceLoss, AFailedResetAnswersZeroAndIsTriedAgainNextFrame) {
  NullRenderDevice device;
  device.fixture.cooperativeScript = {kGfxDeviceNotReset, kGfxDeviceNotReset};
  device.fixture.failReset = true;
  ASSERT_EQ(device.Create(), 1u);
  device.log.clear();
  const CColor black;
  EXPECT_EQ(RenderBeginFrame(&black, 1), 0u);
  EXPECT_EQ(RenderBeginFrame(&black, 1), 0u);
  EXPECT_EQ(device.Names(), (Names{"TestCooperativeLevel", "Reset", "TestCooperativeLevel", "Reset"}));
  EXPECT_NE(renderDevice, nullptr);
}

TEST(RenderDeviceLoss, FailingCapabilitiesAfterTheResetAnswerZeroAndReleaseTheDevice) {
  NullRenderDevice device;
  device.fixture.cooperativeScript = {kGfxDeviceNotReset};
  // Creation uses up both answers, so the read after the successful Reset is the first to fail.
  device.fixture.deviceCapsAnswers = 2;  // creation's two reads
  ASSERT_EQ(device.Create(), 1u);
  device.log.clear();
  const CColor black;
  EXPECT_EQ(RenderBeginFrame(&black, 1), 0u);
  EXPECT_EQ(device.Names(), (Names{"TestCooperativeLevel", "Reset", "GetDeviceCaps"}));
  EXPECT_EQ(renderDevice, nullptr);
  // With the device already released the frame answers zero at once, without even testing the
  // cooperative level.
  EXPECT_EQ(RenderBeginFrame(&black, 1), 0u);
  EXPECT_TRUE(device.Names().empty());
}

TEST(RenderDeviceRelease, TheSlotsStayFilledAndTouchNothing) {
  NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  RenderReleaseDevice(1);
  EXPECT_EQ(renderDevice, nullptr);
  EXPECT_EQ(gfxSystem, nullptr);
  device.log.clear();
  // A reference to the global table, so the calls below go through the slots as the release left
  // them.
  const CRenderDriver& d = RenderDriver;
  ASSERT_NE(d.RenderFlushVertexBatch, nullptr);
  const CColor black;
  const float rgb[3] = {1, 2, 3};
  CTextureImage image;
  // A recognisable value that the capture must leave alone when there is no back buffer to read.
  u32 pixel = 7;
  EXPECT_EQ(d.RenderBeginFrame(&black, 1), 0u);
  EXPECT_EQ(d.RenderEndFrame(1), 0u);
  EXPECT_EQ(d.RenderSetAdditiveBlend(), kGfxInvalidCall);
  EXPECT_EQ(d.RenderDisableBlend(), kGfxInvalidCall);
  EXPECT_EQ(d.RenderSetAlphaBlend(), kGfxInvalidCall);
  EXPECT_EQ(d.RenderSetModulatedAdditiveBlend(), kGfxInvalidCall);
  EXPECT_EQ(d.RenderSetDepthWrite(1), kGfxInvalidCall);
  EXPECT_EQ(d.RenderSetDepthFunc(1), kGfxInvalidCall);
  EXPECT_EQ(d.RenderSetTextureAddress(1), kGfxInvalidCall);
  EXPECT_EQ(d.RenderSetFog(1), kGfxInvalidCall);
  EXPECT_EQ(d.RenderSetSpecular(1), kGfxInvalidCall);
  EXPECT_EQ(d.RenderSetDither(1), kGfxInvalidCall);
  EXPECT_EQ(d.RenderSetFogColor(rgb), kGfxInvalidCall);
  d.RenderSetCursorPosition(1, 2);
  d.RenderSetFiltering(1);
  d.RenderSetFilter(1, 1);
  d.RenderSetGamma(1, 1, 1);
  d.RenderUnbindTexture(nullptr);
  d.RenderBindTexture(&image, 0);
  d.RenderReleaseTexture(&image);
  d.RenderCaptureBackBuffer(0, 0, 0, 0, &pixel);
  d.RenderClearBatchCache();
  d.RenderFlushVertexBatch();
  const i32 rect[4] = {0, 0, 4, 4};
  // Called directly and not through the table; it too must do nothing without a device.
  RenderSetViewport(rect, 0, 1);
  EXPECT_EQ(pixel, 7u);
  EXPECT_TRUE(device.Names().empty());
}

}  // namespace
