// The state setters as the device sees them: the calls each makes, in order, and the values.
#include "render/render_state_slots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/gfx_null.h"
#include "render/render_device.h"

namespace {

using namespace platform::gfx;

// One logged call cut down to its name and first three arguments. The defaulted comparison goes
// member by member, so whole call lists can be compared with EXPECT_EQ. SetRenderState has only
// two arguments, which is why its rows in the table below end in 0.
struct SlotCall {
  std::string name;
  u32 a, b, c;
  bool operator==(const SlotCall&) const = default;
};

class RenderStateSlotsTest : public ::testing::Test {
 protected:
  // The log has to be attached before the system is created from the fixture. The device lands in
  // the global renderDevice, which the setters under test use, and the log is emptied last so that
  // creation calls don't show up in a test's list.
  void SetUp() override {
    NullGfxFixture fixture = DefaultNullFixture();
    fixture.log = &log;
    system = CreateNullGfxSystem(fixture);
    GfxPresentParameters parameters;
    parameters.backBufferWidth = 8;
    parameters.backBufferHeight = 4;
    parameters.backBufferFormat = kFormatX8R8G8B8;
    ASSERT_EQ(system->CreateDevice(0, kDeviceHal, 0, kCreateHardwareVertexProcessing, &parameters,
                                   &renderDevice),
              kGfxOk);
    log.clear();
  }
  // The device is released before the system that made it. The depth mapping and the fog flag are
  // globals that outlive the fixture, so they go back to their defaults for the next test.
  void TearDown() override {
    renderDevice->Release();
    renderDevice = nullptr;
    system->Release();
    depthMapping = CDepthMapping();
    vertexFogAvailable = 0;
  }
  // Reading also empties the log, so each call returns just what happened since the one before.
  std::vector<SlotCall> Calls() {
    std::vector<SlotCall> calls;
    for (const GfxCall& call : log) calls.push_back({call.name, call.args[0], call.args[1], call.args[2]});
    log.clear();
    return calls;
  }
  GfxCallLog log;
  IGfxSystem* system = nullptr;
};

TEST_F(RenderStateSlotsTest, EachSetterMakesItsDeviceCallsInOrder) {
  // The fractions are cut off, not rounded: 255, 128.9 and 0 become FF, 80 and 00, packed as
  // 0x00FF8000.
  const float fog[3] = {255.0f, 128.9f, 0.0f};
  // Lambdas without captures convert to plain function pointers, so the fog colour has to come in
  // as a parameter. The cursor rows pin the float conversion at its edges: -0.5 gives 0, 10.99
  // gives 10, NaN gives 0 and 1e30 stops at the largest signed 32-bit value.
  const struct {
    void (*call)(const float*);
    std::vector<SlotCall> expected;
  } cases[] = {
      {[](const float*) { RenderSetDepthFunc(0); }, {{"SetRenderState", kRsZFunc, kCmpAlways, 0}}},
      {[](const float*) { RenderSetDepthFunc(7); }, {{"SetRenderState", kRsZFunc, kCmpLessEqual, 0}}},
      {[](const float*) { RenderSetDepthWrite(5); }, {{"SetRenderState", kRsZWriteEnable, 5, 0}}},
      {[](const float*) { RenderSetTextureAddress(0); },
       {{"SetTextureStageState", 0, kTssAddressU, kAddressClamp}, {"SetTextureStageState", 0, kTssAddressV, kAddressClamp}}},
      {[](const float*) { RenderSetTextureAddress(2); },
       {{"SetTextureStageState", 0, kTssAddressU, kAddressWrap}, {"SetTextureStageState", 0, kTssAddressV, kAddressWrap}}},
      {[](const float*) { RenderSetFiltering(0); },
       {{"SetTextureStageState", 0, kTssMinFilter, kFilterPoint}, {"SetTextureStageState", 0, kTssMagFilter, kFilterPoint}}},
      {[](const float*) { RenderSetAdditiveBlend(); },
       {{"SetRenderState", kRsAlphaBlendEnable, 1, 0}, {"SetRenderState", kRsSrcBlend, kBlendOne, 0},
        {"SetRenderState", kRsDestBlend, kBlendOne, 0}}},
      {[](const float*) { RenderSetAlphaBlend(); },
       {{"SetRenderState", kRsAlphaBlendEnable, 1, 0}, {"SetRenderState", kRsSrcBlend, kBlendSrcAlpha, 0},
        {"SetRenderState", kRsDestBlend, kBlendInvSrcAlpha, 0}}},
      {[](const float* rgb) { RenderSetFogColor(rgb); }, {{"SetRenderState", kRsFogColor, 0x00FF8000u, 0}}},
      {[](const float*) { RenderSetCursorPosition(-0.5f, 10.99f); },
       {{"SetCursorPosition", 0, 10, kCursorImmediateUpdate}}},
      {[](const float*) { RenderSetCursorPosition(NAN, 1e30f); },
       {{"SetCursorPosition", 0, 0x7FFFFFFF, kCursorImmediateUpdate}}},
  };
  for (const auto& c : cases) {
    c.call(fog);
    EXPECT_EQ(Calls(), c.expected);
  }
}

TEST_F(RenderStateSlotsTest, StoringSettersKeepTheResultOthersLeaveIt) {
  // A marker value shows who writes the result: it survives the fog and dither setters, while the
  // depth write and cull mode setters replace it with their device call's result.
  LastRenderResult = 0x1234;
  RenderSetFog(1);
  RenderSetDither(0);
  EXPECT_EQ(LastRenderResult, 0x1234u);
  RenderSetDepthWrite(1);
  EXPECT_EQ(LastRenderResult, kGfxOk);
  LastRenderResult = 0x1234;
  RenderSetCullMode(kCullNone);
  EXPECT_EQ(LastRenderResult, kGfxOk);
}

TEST_F(RenderStateSlotsTest, DepthRangeAndVertexFogAreKeptWithoutTheDevice) {
  // The scale is far minus near, 0.75 - 0.25 = 0.5, and the offset is near, 0.25. These values are
  // exact in binary, so plain equality holds.
  RenderSetDepthRange(0.25f, 0.75f);
  EXPECT_EQ(depthMapping.scale, 0.5f);
  EXPECT_EQ(depthMapping.offset, 0.25f);
  EXPECT_EQ(RenderSupportsVertexFog(), 0u);
  vertexFogAvailable = 1;
  EXPECT_EQ(RenderSupportsVertexFog(), 1u);
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
