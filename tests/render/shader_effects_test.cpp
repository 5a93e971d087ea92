// The effect slots on the null device: loading with its trace lines, selection counting, the
// fog factor floor, technique switching, the stepped read and software vertex processing.
#include "render/shader_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/null_render_device.h"
#include "support/texture_files.h"

namespace {

using namespace platform::gfx;
using testing_support::NullRenderDevice;

// Three techniques of one pass each; the pass binds the fog vector to c7.
const char* const kThreeTechniques =
    "vector vLocalAmbientAndFogFactor;\n"
    "technique First { pass P0 { VertexShaderConstant[7] = <vLocalAmbientAndFogFactor>; } }\n"
    "technique Second { pass P0 { Lighting = True; } }\n"
    "technique Third { pass P0 { Lighting = False; } }\n";

// The trace hook is a plain function with nowhere to keep state, so the lines it receives are
// gathered in this global.
std::vector<std::string> traced;

// Render state 153's values as set since the last look.
std::vector<u32> SoftwareProcessingSwitches(NullRenderDevice& device) {
  std::vector<u32> values;
  for (const std::vector<u32>& call : device.Calls("SetRenderState")) {
    if (call[0] == kRsSoftwareVertexProcessing) values.push_back(call[1]);
  }
  return values;
}
// Copies the text, so the caller's buffer may change as soon as this returns.
void KeepTrace(const char* line) { traced.emplace_back(line); }

class ShaderEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    traced.clear();
    debugTraceReader = KeepTrace;
  }
  // The slots and the current reference each hold a count on an effect, so both must let go. This
  // runs before the device member is destroyed, while the effects' device still exists. The hook
  // is cleared first, which keeps lines traced during the release out of the list.
  void TearDown() override {
    debugTraceReader = nullptr;
    for (CRefPtr<CShaderEffect>& slot : ShaderEffects) slot.Release();
    CurrentShaderEffect.Release();
    CurrentShaderEffectIndex = kNoShaderEffect;
    ShaderEffectChangeCount = 0;
  }
  // A device with the given vertex shader version; the file system has no effect files yet.
  void CreateDevice(u32 vertexShaderVersion = VertexShaderVersion(1, 1)) {
    // The version has to be in the caps before creation. Log and trace are emptied afterwards, so
    // a test sees only what its own calls cause.
    device.fixture.caps.vertexShaderVersion = vertexShaderVersion;
    ASSERT_EQ(device.Create(), 1u);
    device.log.clear();
    traced.clear();
  }
  void PutEffect(u32 slot, const std::string& text) {
    files.Put(std::string("shaders\\") + ShaderEffectFileName(slot), fixture::Bytes(text.begin(), text.end()));
  }

  fixture::TextureFiles files;
  NullRenderDevice device;
};

TEST_F(ShaderEffectsTest, LoadingTracesWhatFailedAndLeavesTheSlotWithoutAnEffect) {
  CreateDevice();
  // Slot 0 gets no file, slot 1 an empty one, slot 2 a text with a missing semicolon and slot 3 a
  // valid one. The first four trace lines follow in the same order.
  PutEffect(1, "");
  PutEffect(2, "vector v = {1, 2, 3, 4}\ntechnique t { pass p { } }");
  PutEffect(3, kThreeTechniques);
  LoadAllShaderEffects();
  ASSERT_EQ(traced.size(), 16u);
  EXPECT_EQ(traced[0], "\n shaders file 'shaders\\hier_diff_pv.sha' not found");
  EXPECT_EQ(traced[1], "\n shaders file 'shaders\\hier_diff_pp.sha' empty");
  EXPECT_EQ(traced[2].substr(0, 5), "\n2:1:") << traced[2];
  EXPECT_EQ(traced[3], "\nTechnique First valideated OK!");
  for (u32 slot = 0; slot < kShaderEffectSlots; ++slot) {
    // A failed load still leaves an object in the slot, so callers may use the slot without a null
    // check and ask HasEffect instead.
    ASSERT_TRUE(ShaderEffects[slot]) << slot;
    EXPECT_EQ(ShaderEffects[slot]->HasEffect(), slot == 3) << slot;
  }
  // A direct load reports what the slots only trace. A missing and an empty file share one code,
  // and a text that doesn't parse has its own.
  CShaderEffect direct;
  EXPECT_EQ(direct.Load("shaders\\nothing.sha", renderDevice), kGfxInvalidCall);
  EXPECT_EQ(direct.Load("shaders\\hier_diff_pp.sha", renderDevice), kGfxInvalidCall);
  EXPECT_EQ(direct.Load("shaders\\hier_spec_pv.sha", renderDevice), kGfxEffectInvalidText);
  EXPECT_EQ(direct.Load("shaders\\hier_spec_pp.sha", renderDevice), kGfxOk);
  EXPECT_EQ(direct.technique.passes, 1u);
}

TEST_F(ShaderEffectsTest, OnlyRealSwitchesCountAndARestoreForgetsTheCurrentSlot) {
  CreateDevice();
  const struct {
    std::vector<u32> slots;
    u32 changes;
  } cases[] = {{{6, 6}, 1}, {{6, 9}, 2}, {{6, 9, 9, 6}, 3}};
  // In the last case 6, 9 and the return to 6 count while the repeated 9 doesn't, which makes 3.
  // Resetting the index each round makes the first selection count again.
  for (const auto& c : cases) {
    CurrentShaderEffectIndex = kNoShaderEffect;
    ShaderEffectChangeCount = 0;
    for (u32 slot : c.slots) SelectShaderEffect(slot);
    EXPECT_EQ(ShaderEffectChangeCount, c.changes);
    EXPECT_EQ(CurrentShaderEffect.Get(), ShaderEffects[c.slots.back()].Get());
  }
  CShaderEffect* before = CurrentShaderEffect.Get();
  // The slots get new objects, but the current reference isn't touched. The old effect therefore
  // lives on with one count until the next selection replaces it.
  EXPECT_EQ(RestoreShaderEffects(), 0u);
  EXPECT_EQ(CurrentShaderEffectIndex, kNoShaderEffect);
  EXPECT_EQ(before->GetRefCount(), 1u);  // only the current reference keeps the old object
  ShaderEffectChangeCount = 0;
  // The same slot number counts as a switch here because the restore forgot the index. Had it been
  // kept, the selection would be skipped as a repeat and the old object would stay in use.
  SelectShaderEffect(6);
  EXPECT_EQ(ShaderEffectChangeCount, 1u);
  EXPECT_NE(CurrentShaderEffect.Get(), before);
  EXPECT_EQ(ReloadShaderEffectsCommand(), 1);
  EXPECT_EQ(CurrentShaderEffectIndex, kNoShaderEffect);
}

TEST_F(ShaderEffectsTest, TheFogFactorIsRaisedToItsFloorInsideAPass) {
  std::vector<float> constants;
  device.fixture.vertexConstants = &constants;
  CreateDevice();
  PutEffect(0, kThreeTechniques);
  LoadAllShaderEffects();
  SelectShaderEffect(0);
  const float nan = std::nanf("");
  // Values below 0.07 are raised to it, negative ones too. A NaN compares false with the floor and
  // is passed on as it is.
  const struct {
    float w, sent;
  } cases[] = {{0.01f, 0.07f}, {0.5f, 0.5f}, {0.07f, 0.07f}, {-3.0f, 0.07f}, {nan, nan}};
  for (const auto& c : cases) {
    CShaderEffect& effect = CurrentEffect();
    effect.Begin();
    effect.Pass(0);
    effect.SetLocalAmbientAndFogFactor(0.2f, 0.3f, 0.4f, c.w);
    effect.End();
    // Register c7 starts at float 7 x 4 = 28, so the fog factor, the fourth component, is at 31
    // and at least 32 floats must have arrived.
    ASSERT_GE(constants.size(), 32u);
    EXPECT_EQ(constants[28], 0.2f);
    EXPECT_EQ(constants[30], 0.4f);
    if (std::isnan(c.sent)) {
      EXPECT_TRUE(std::isnan(constants[31]));
    } else {
      EXPECT_EQ(constants[31], c.sent) << c.w;
    }
  }
}

TEST_F(ShaderEffectsTest, NextTechniqueWrapsAndTakesTheTechniquesPassCount) {
  CreateDevice();
  PutEffect(0, kThreeTechniques);
  LoadAllShaderEffects();
  CShaderEffect& effect = *ShaderEffects[0];
  // Loading starts on First, so the first step gives Second, and the step after Third wraps back
  // to First.
  const char* expected[] = {"Second", "Third", "First", "Second"};
  for (const char* name : expected) {
    effect.NextTechnique();
    EXPECT_EQ(effect.technique.name, name);
    EXPECT_EQ(effect.currentTechnique, effect.technique.index);
  }
}

TEST_F(ShaderEffectsTest, SoftwareVertexProcessingGoesOnOnlyBelowShaderVersionOneOne) {
  // Below 1.1, loading and a Begin to End stretch each switch software processing on and then off.
  // From 1.1 on, loading sends just the off value and drawing sends nothing.
  const struct {
    u32 version;
    std::vector<u32> load, beginEnd;
  } cases[] = {{VertexShaderVersion(1, 0), {1, 0}, {1, 0}},
               {0, {1, 0}, {1, 0}},
               {VertexShaderVersion(1, 1), {0}, {}}};
  for (const auto& c : cases) {
    NullRenderDevice local;
    local.fixture.caps.vertexShaderVersion = c.version;
    PutEffect(0, kThreeTechniques);
    ASSERT_EQ(local.Create(), 1u);
    local.log.clear();
    LoadAllShaderEffects();
    EXPECT_EQ(SoftwareProcessingSwitches(local), c.load) << std::hex << c.version;
    ShaderEffects[0]->Begin();
    ShaderEffects[0]->Pass(0);
    ShaderEffects[0]->End();
    EXPECT_EQ(SoftwareProcessingSwitches(local), c.beginEnd) << std::hex << c.version;
    // The effects must go before the local device does, at the end of this round.
    for (CRefPtr<CShaderEffect>& slot : ShaderEffects) slot.Release();
  }
}

TEST_F(ShaderEffectsTest, AnEffectThatFailedOrWasReleasedTouchesNothing) {
  // At this version a live effect would switch software processing in Begin and End, so the empty
  // call list below really shows that these effects do nothing.
  CreateDevice(VertexShaderVersion(1, 0));
  PutEffect(0, kThreeTechniques);
  LoadAllShaderEffects();
  ReleaseAllShaderEffects();
  device.log.clear();
  // Slot 0 had a working effect until the release, and slot 5 never had a file. Both objects must
  // behave alike.
  for (u32 slot : {0u, 5u}) {
    CShaderEffect& effect = *ShaderEffects[slot];
    EXPECT_FALSE(effect.HasEffect());
    effect.Begin();
    effect.Pass(0);
    effect.SetFogColor(1, 2, 3);
    effect.NextTechnique();
    effect.End();
    u32 handle = 7;
    EXPECT_NE(effect.GetVertexShader("vsAny", &handle), kGfxOk);
    // On failure the caller's handle keeps its old value.
    EXPECT_EQ(handle, 7u);
  }
  EXPECT_TRUE(device.Names().empty());
  EXPECT_EQ(RestoreShaderEffects(), 0u);
  EXPECT_TRUE(ShaderEffects[0]->HasEffect());
}

TEST(ShaderSourceRead, ReadsInStepsOf512UntilAStepComesShort) {
  // Reading ends only at a step that returns fewer than 512 bytes. A source of exactly 1024
  // therefore needs a third step that returns 0, while 511 ends after one.
  const struct {
    u32 size;
    std::vector<u32> steps;
  } cases[] = {{1200, {512, 512, 176}}, {1024, {512, 512, 0}}, {511, {511}}, {0, {0}}};
  for (const auto& c : cases) {
    std::string source(c.size, '\0');
    // The letters repeat every 26 bytes, which doesn't divide 512, so a step stored in the wrong
    // place would show.
    for (u32 i = 0; i < c.size; ++i) source[i] = char('a' + i % 26);
    std::vector<u32> steps;
    u32 at = 0;
    // Old contents must be replaced, not added to.
    std::string into = "left over";
    ReadInSteps(into, [&](char* data, u32 count) {
      const u32 got = std::min(count, c.size - at);
      std::copy(source.begin() + at, source.begin() + at + got, data);
      at += got;
      steps.push_back(got);
      return got;
    });
    EXPECT_EQ(steps, c.steps) << c.size;
    EXPECT_EQ(into, source) << c.size;
  }
}

}  // namespace
