// The effect object on the null device: techniques and their validation against the device's
// shader versions, parameters reaching the registers their passes bind, the states End puts
// back, named shaders, and broken files making no effect.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "effect_fixture.h"
#include "platform/gfx_effect.h"
#include "platform/gfx_null.h"
#include "platform/gfx_shader_check.h"

namespace {

using namespace platform::gfx;

// A null device with one effect slot, which records calls and constant registers in the members
// below. The fixture holds pointers to those members, so the object must stay where it was built
// for as long as the device lives.
struct NullEffectDevice {
  explicit NullEffectDevice(u32 vertexShaderVersion = VertexShaderVersion(1, 1)) {
    NullGfxFixture fixture = DefaultNullFixture();
    fixture.caps.vertexShaderVersion = vertexShaderVersion;
    fixture.log = &log;
    fixture.vertexConstants = &vertexConstants;
    fixture.pixelConstants = &pixelConstants;
    system = CreateNullGfxSystem(fixture);
    GfxPresentParameters parameters;
    parameters.backBufferWidth = 8;
    parameters.backBufferHeight = 8;
    parameters.backBufferFormat = kFormatX8R8G8B8;
    system->CreateDevice(0, kDeviceHal, 0, kCreateHardwareVertexProcessing, &parameters, &device);
    // Drops the calls made while the device was created. Entry 0 is then the first call of the
    // test, which the index arithmetic in the tests relies on.
    log.clear();
  }
  ~NullEffectDevice() {
    // Released from the inside out: the effect lives on the device and the device came from the
    // system. Both checks matter because a failed load leaves the effect null, and a test may have
    // released it already.
    if (effect != nullptr) effect->Release();
    if (device != nullptr) device->Release();
    system->Release();
  }
  GfxResult Load(const std::string& text) {
    return CreateEffect(device, text.data(), static_cast<u32>(text.size()), &effect, &errors);
  }
  // The registers are stored flat, four floats each, so c8 begins at index 32.
  const float* Register(u32 reg) const { return &vertexConstants[reg * 4]; }

  GfxCallLog log;
  std::vector<float> vertexConstants, pixelConstants;
  IGfxSystem* system = nullptr;
  IGfxDevice* device = nullptr;
  IGfxEffect* effect = nullptr;
  std::string errors;
};

using StateKey = std::pair<i64, u32>;  // (-1 for render states, else the stage) and the state

// Every render and stage state as the calls in the log leave it, from the start values on.
std::map<StateKey, u32> StatesAfter(const GfxCallLog& log, size_t calls) {
  std::map<StateKey, u32> states;
  // Filling in every state first means that states no call mentions are compared too, and that two
  // results always hold the same keys.
  for (u32 state = 0; state < kRsStateCount; ++state) states[{-1, state}] = StartRenderState(state, true);
  for (u32 stage = 0; stage < kMaxTextureStages; ++stage) {
    for (u32 type = 0; type < kTssStateCount; ++type) states[{stage, type}] = StartStageState(stage, type);
  }
  // Replays the log up to the given count, a later write replacing an earlier one. A count of 0
  // gives the start values, and one beyond the end is cut to the log's size.
  for (size_t i = 0; i < calls && i < log.size(); ++i) {
    const GfxCall& call = log[i];
    if (std::strcmp(call.name, "SetRenderState") == 0) states[{-1, call.args[0]}] = call.args[1];
    if (std::strcmp(call.name, "SetTextureStageState") == 0) states[{call.args[0], call.args[1]}] = call.args[2];
  }
  return states;
}

TEST(GfxEffect, EndPutsBackEveryStateThePassesSet) {
  NullEffectDevice null;
  ASSERT_EQ(null.Load(EffectFixtureText("states.sha")), kGfxOk) << null.errors;
  u32 passes = 0;
  ASSERT_EQ(null.effect->Begin(&passes, 0), kGfxOk);
  ASSERT_EQ(passes, 2u);
  ASSERT_EQ(null.effect->Pass(0), kGfxOk);
  // A snapshot after the first pass alone, since the second may change the same states again.
  std::map<StateKey, u32> during = StatesAfter(null.log, null.log.size());
  EXPECT_EQ(during[StateKey(-1, kRsCullMode)], static_cast<u32>(kCullNone));
  EXPECT_EQ(during[StateKey(-1, kRsAlphaBlendEnable)], 1u);
  EXPECT_EQ(during[StateKey(-1, kRsZWriteEnable)], 0u);
  EXPECT_EQ(during[StateKey(-1, kRsAlphaRef)], 0x80u);
  ASSERT_EQ(null.effect->Pass(1), kGfxOk);
  const size_t beforeEnd = null.log.size();
  EXPECT_EQ(StatesAfter(null.log, beforeEnd)[StateKey(0, kTssAddressU)], static_cast<u32>(kAddressClamp));
  ASSERT_EQ(null.effect->End(), kGfxOk);

  // Comparing whole maps also catches a state that End would disturb although no pass had set it.
  EXPECT_EQ(StatesAfter(null.log, null.log.size()), StatesAfter(null.log, 0));
  // End writes the states the passes set and nothing else, each once.
  std::multiset<StateKey> setByPasses, setByEnd;
  for (size_t i = 0; i < null.log.size(); ++i) {
    const GfxCall& call = null.log[i];
    StateKey key;
    if (std::strcmp(call.name, "SetRenderState") == 0) key = {-1, call.args[0]};
    else if (std::strcmp(call.name, "SetTextureStageState") == 0) key = {call.args[0], call.args[1]};
    else continue;
    if (i < beforeEnd) {
      // The two sides are filled differently on purpose. Passes may set a state repeatedly, so it
      // is entered once, while every write by End is entered. If End wrote one state twice,
      // setByEnd would hold it twice and the sets would differ.
      if (setByPasses.count(key) == 0) setByPasses.insert(key);
    } else {
      setByEnd.insert(key);
    }
  }
  EXPECT_EQ(setByEnd, setByPasses);
  EXPECT_EQ(setByEnd.size(), 8u);
}

TEST(GfxEffect, BracketsRefuseMisuse) {
  NullEffectDevice null;
  ASSERT_EQ(null.Load(EffectFixtureText("states.sha")), kGfxOk) << null.errors;
  IGfxEffect* effect = null.effect;
  u32 passes = 0;
  // Nothing is open yet, so Pass and End are refused. Begin is refused with a nonzero second
  // argument or without a place for the pass count, and SetTechnique refuses index 1 in this file.
  // None of these may open the bracket, because the Begin that follows has to succeed.
  EXPECT_EQ(effect->Pass(0), kGfxInvalidCall);
  EXPECT_EQ(effect->End(), kGfxInvalidCall);
  EXPECT_EQ(effect->Begin(&passes, 1), kGfxInvalidCall);
  EXPECT_EQ(effect->Begin(nullptr, 0), kGfxInvalidCall);
  EXPECT_EQ(effect->SetTechnique(1), kGfxInvalidCall);
  ASSERT_EQ(effect->Begin(&passes, 0), kGfxOk);
  EXPECT_EQ(effect->Begin(&passes, 0), kGfxInvalidCall);
  // The file has two passes, numbered 0 and 1, so 2 is the first index out of range.
  EXPECT_EQ(effect->Pass(2), kGfxInvalidCall);
  // Inside the bracket even choosing the technique already in use is refused.
  EXPECT_EQ(effect->SetTechnique(0), kGfxInvalidCall);
  // The refused calls above must not have closed the bracket, so this End still succeeds; the next
  // one finds nothing open.
  EXPECT_EQ(effect->End(), kGfxOk);
  EXPECT_EQ(effect->End(), kGfxInvalidCall);
}

}  // namespace

namespace {

// A vertex shader of n instructions in an effect with one technique that uses it.
std::string EffectWithInstructions(int count) {
  // The closing mov to oPos comes on top of the count, so 199 makes 200 instructions. The header
  // takes two lines, which puts instruction k on line k + 2.
  std::string text = "vertexshader vsLong = asm {\n  vs.1.1\n";
  for (int i = 0; i < count; ++i) text += "  mov r0, v0\n";
  return text + "  mov oPos, r0\n};\ntechnique t { pass p { VertexShader = <vsLong>; } }\n";
}

TEST(GfxEffect, BrokenFilesMakeNoEffectAndSayWhere) {
  struct Case {
    const char* what;
    std::string text;
    const char* where;   // "line:column:" of the refusal
    const char* reason;  // a word the reason holds
  };
  const Case cases[] = {
      {"unknown opcode", "pixelshader p = asm {\n  ps.1.1\n  frob r0, v0\n};", "3:3:", "frob"},
      {"constant past c95", "vertexshader v = asm {\n  vs.1.1\n  mov oPos, c96\n};", "3:13:", "c96"},
      {"temporary past r11", "vertexshader v = asm { vs.1.1\n mov r12, v0 };", "2:6:", "r12"},
      {"unclosed asm", "vertexshader v = asm {\n vs.1.1\n mov oPos, v0\n", "1:22:", "not closed"},
      {"missing ';'", "vector v = {1, 2, 3, 4}\ntechnique t { pass p { } }", "2:1:", "';'"},
      {"decl register twice", "vertexshader v = decl { float v0[3]; float v0[3]; } asm { vs.1.1 };", "1:44:",
       "twice"},
      {"deep nesting", "matrix m = {{{{{{{{1}}}}}}}};", "1:16:", "nested"},
      {"texture matrix without its last row", "pixelshader p = asm {\n  ps.1.1\n  tex t0\n  texm3x2pad t1, t0\n};",
       "4:3:", "last row"},
      {"200 vertex instructions", EffectWithInstructions(199), "131:3:", "more than 128 instructions"},
  };
  const u32 liveBefore = GfxLiveObjectCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built and destroyed within the iteration, so the live count after the loop covers whatever a
    // failed load might have left behind.
    NullEffectDevice null;
    EXPECT_EQ(null.Load(c.text), kGfxEffectInvalidText);
    EXPECT_EQ(null.effect, nullptr);
    // A reverse search limited to position 0 asks whether the message starts with the position,
    // not merely whether it contains it.
    EXPECT_EQ(null.errors.rfind(c.where, 0), 0u) << null.errors;
    EXPECT_NE(null.errors.find(c.reason), std::string::npos) << null.errors;
    EXPECT_NE(null.errors.find(':'), std::string::npos);
  }
  EXPECT_EQ(GfxLiveObjectCount(), liveBefore);
}

TEST(GfxEffect, FixtureEffectsAssemble) {
  for (const char* name : {"lit_quad.sha", "states.sha", "water.sha"}) {
    SCOPED_TRACE(name);
    NullEffectDevice null;
    EXPECT_EQ(null.Load(EffectFixtureText(name)), kGfxOk) << null.errors;
  }
}

}  // namespace

namespace {

TEST(GfxEffect, TechniquesAreAsDeclaredAndValidatedAgainstTheVertexShaderVersion) {
  // Loading succeeds even though the device's version is too low for the vertex shader; the
  // version counts only when a technique is validated.
  NullEffectDevice null(VertexShaderVersion(1, 0));
  ASSERT_EQ(null.Load(EffectFixtureText("lit_quad.sha")), kGfxOk) << null.errors;
  GfxEffectDesc desc;
  ASSERT_EQ(null.effect->GetDesc(&desc), kGfxOk);
  EXPECT_EQ(desc.techniques, 2u);
  EXPECT_EQ(desc.parameters, 9u);
  EXPECT_EQ(desc.vertexShaders, 1u);
  EXPECT_EQ(desc.pixelShaders, 1u);
  struct Expected {
    const char* name;
    u32 passes;
  };
  const Expected expected[] = {{"LitShader", 1}, {"LitFixed", 1}};
  for (u32 t = 0; t < 2; ++t) {
    GfxTechniqueDesc technique;
    ASSERT_EQ(null.effect->GetTechniqueDesc(t, &technique), kGfxOk);
    EXPECT_EQ(technique.name, expected[t].name);
    EXPECT_EQ(technique.index, t);
    EXPECT_EQ(technique.passes, expected[t].passes);
  }
  GfxTechniqueDesc unused;
  EXPECT_EQ(null.effect->GetTechniqueDesc(2, &unused), kGfxInvalidCall);

  // A device with vertex shaders 1.0 runs only the fixed-function technique ...
  GfxTechniqueDesc found;
  // The search starts at index 0, passes over LitShader and stops at the next technique that
  // validates.
  ASSERT_EQ(null.effect->FindNextValidTechnique(0, &found), kGfxOk);
  EXPECT_EQ(found.name, "LitFixed");
  // ... until software vertex processing is on around the search.
  null.device->SetRenderState(kRsSoftwareVertexProcessing, 1);
  ASSERT_EQ(null.effect->FindNextValidTechnique(0, &found), kGfxOk);
  EXPECT_EQ(found.name, "LitShader");
  null.device->SetRenderState(kRsSoftwareVertexProcessing, 0);
  // Starting past the last technique means that nothing was found, a different result from the
  // invalid call GetTechniqueDesc gives for the same index.
  EXPECT_EQ(null.effect->FindNextValidTechnique(2, &found), kGfxNotAvailable);

  // A device without vertex shaders runs the fixed-function technique only.
  NullEffectDevice bare(0);
  // Version 0 stands for no vertex shaders at all. The effect still loads, and the search again
  // ends at index 1.
  ASSERT_EQ(bare.Load(EffectFixtureText("lit_quad.sha")), kGfxOk) << bare.errors;
  ASSERT_EQ(bare.effect->FindNextValidTechnique(0, &found), kGfxOk);
  EXPECT_EQ(found.index, 1u);
}

TEST(GfxEffect, ParametersReachTheRegistersTheirPassBinds) {
  NullEffectDevice null;
  ASSERT_EQ(null.Load(EffectFixtureText("lit_quad.sha")), kGfxOk) << null.errors;
  IGfxEffect* effect = null.effect;
  ASSERT_EQ(effect->SetTechnique(0), kGfxOk);
  const char* names[] = {"vDiffuseDirection", "vDiffuseLightColor", "vAmbientLightColor",
                         "vLocalAmbientAndFogFactor", "vFogColor", "vSpecularColorAndPower",
                         "vViewerPosition", "vWaterFogColor"};  // bound to c4 onwards, in order
  for (u32 i = 0; i < 8; ++i) {
    // The first and last components carry the index, so two parameters that swapped registers
    // would be noticed. vFogColor has index 4 and must arrive in c8 as 4, 0.5, -1, 14.
    const GfxVector4 value{float(i), 0.5f, -1.0f, 10.0f + float(i)};
    ASSERT_EQ(effect->SetVector(names[i], &value), kGfxOk) << names[i];
  }
  // The value 9 is used by no other write in this test, which lets the scan of all registers
  // further down find a refused value that got through.
  const GfxVector4 ignored{9, 9, 9, 9};
  EXPECT_EQ(effect->SetVector("vNotDeclared", &ignored), kGfxInvalidCall);
  // tDiffuse exists but is a texture, so setting a vector on it is refused like an unknown name.
  EXPECT_EQ(effect->SetVector("tDiffuse", &ignored), kGfxInvalidCall);
  u32 passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), kGfxOk);
  const float caller[4] = {7, 7, 7, 7};
  // Written between Begin and Pass, as a caller does with its matrices; the pass must leave it
  // alone.
  null.device->SetVertexShaderConstant(0, caller, 1);
  const size_t beforePass = null.log.size();
  ASSERT_EQ(effect->Pass(0), kGfxOk);
  for (u32 i = 0; i < 8; ++i) {
    SCOPED_TRACE(names[i]);
    const float* reg = null.Register(4 + i);
    EXPECT_EQ(reg[0], float(i));
    EXPECT_EQ(reg[1], 0.5f);
    EXPECT_EQ(reg[2], -1.0f);
    EXPECT_EQ(reg[3], 10.0f + float(i));
  }
  EXPECT_EQ(null.Register(12)[1], 1.0f);  // the pass's own literal
  // The pass writes c4-c12 and nothing of what the caller owns.
  std::set<u32> written;
  for (size_t i = beforePass; i < null.log.size(); ++i) {
    if (std::strcmp(null.log[i].name, "SetVertexShaderConstant") == 0) {
      // One call may write several registers: the first argument is the start and the second the
      // count. The range is spread out so that the comparison holds however the pass groups its
      // writes.
      for (u32 r = 0; r < null.log[i].args[1]; ++r) written.insert(null.log[i].args[0] + r);
    }
  }
  EXPECT_EQ(written, (std::set<u32>{4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(null.Register(0)[0], 7.0f);

  // Inside the pass a parameter writes through to its register; the caller's c92 stays.
  const float c92[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  null.device->SetVertexShaderConstant(92, c92, 1);
  const GfxVector4 later{-2, -3, -4, -5};
  // vFogColor is the fifth name in the list, bound to c8, and has to change there at once without
  // another Pass.
  ASSERT_EQ(effect->SetVector("vFogColor", &later), kGfxOk);
  EXPECT_EQ(null.Register(8)[3], -5.0f);
  EXPECT_EQ(effect->SetVector("vNotDeclared", &ignored), kGfxInvalidCall);
  EXPECT_EQ(null.Register(92)[1], 0.5f);
  for (u32 reg = 0; reg < 96; ++reg) EXPECT_NE(null.Register(reg)[0], 9.0f) << reg;
  ASSERT_EQ(effect->End(), kGfxOk);
  // After End a parameter waits for the next pass.
  ASSERT_EQ(effect->SetVector("vFogColor", &ignored), kGfxOk);
  // c8 still holds the -5 written inside the pass. The 9 set after End is kept in the effect and
  // has not reached the device.
  EXPECT_EQ(null.Register(8)[3], -5.0f);
}

// Names are looked up again when a caller's buffer holds another name at the same address,
// and without regard to case.
TEST(GfxEffect, ANameBufferReusedForAnotherNameSetsThatParameter) {
  NullEffectDevice null;
  ASSERT_EQ(null.Load(EffectFixtureText("lit_quad.sha")), kGfxOk) << null.errors;
  IGfxEffect* effect = null.effect;
  ASSERT_EQ(effect->SetTechnique(0), kGfxOk);
  // The same buffer is used for all four steps, so the address never changes while the text does.
  // A lookup remembered by pointer alone would set the wrong parameter.
  char name[32];
  const struct {
    const char* text;
    GfxResult result;
  } steps[] = {{"vFogColor", kGfxOk}, {"vViewerPosition", kGfxOk}, {"VFOGCOLOR", kGfxOk}, {"vNotDeclared", kGfxInvalidCall}};
  for (u32 i = 0; i < 4; ++i) {
    std::snprintf(name, sizeof name, "%s", steps[i].text);
    // The step number is the value. vFogColor first gets 1 and then 3 through its spelling in
    // capitals, vViewerPosition gets 2, and the 4 is refused with its unknown name.
    const GfxVector4 value{float(i + 1), 0, 0, 0};
    EXPECT_EQ(effect->SetVector(name, &value), steps[i].result) << steps[i].text;
  }
  u32 passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), kGfxOk);
  ASSERT_EQ(effect->Pass(0), kGfxOk);
  EXPECT_EQ(null.Register(8)[0], 3.0f);   // vFogColor, set last in capitals
  EXPECT_EQ(null.Register(10)[0], 2.0f);  // vViewerPosition
  ASSERT_EQ(effect->End(), kGfxOk);
}

TEST(GfxEffect, NamedShadersAreFetchedByNameAndAnUnknownNameLeavesTheHandle) {
  NullEffectDevice null;
  ASSERT_EQ(null.Load(EffectFixtureText("water.sha")), kGfxOk) << null.errors;
  GfxEffectDesc desc;
  ASSERT_EQ(null.effect->GetDesc(&desc), kGfxOk);
  EXPECT_EQ(desc.vertexShaders, 1u);
  EXPECT_EQ(desc.pixelShaders, 6u);
  u32 vertex = 0;
  ASSERT_EQ(null.effect->GetVertexShader("vsWaterGenShader", &vertex), kGfxOk);
  // As in Direct3D 8, an odd value marks a vertex shader handle and sets it apart from a
  // fixed-function vertex format, which goes through the same SetVertexShader call.
  EXPECT_EQ(vertex & 1, 1u);
  EXPECT_EQ(null.device->SetVertexShader(vertex), kGfxOk);
  std::set<u32> pixelHandles;
  for (const char* name : {"psWaterGenShader_F1", "psWaterGenShader_F2", "psWaterGenShader_AF",
                           "psWaterGenShader_AV", "psEqAvg", "psGenNormal"}) {
    u32 handle = 0;
    ASSERT_EQ(null.effect->GetPixelShader(name, &handle), kGfxOk) << name;
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(null.device->SetPixelShader(handle), kGfxOk);
    // A set keeps equal handles once, so a size of 6 shows that each name has a shader of its own.
    pixelHandles.insert(handle);
  }
  EXPECT_EQ(pixelHandles.size(), 6u);
  u32 again = 0;
  ASSERT_EQ(null.effect->GetVertexShader("VSWATERGENSHADER", &again), kGfxOk);
  EXPECT_EQ(again, vertex);  // made once

  // A recognisable value that must survive the three refusals: a name that does not exist, a
  // vertex shader asked for as a pixel shader, and the reverse.
  u32 handle = 0x1234;
  EXPECT_EQ(null.effect->GetVertexShader("vsMissing", &handle), kGfxInvalidCall);
  EXPECT_EQ(null.effect->GetPixelShader("vsWaterGenShader", &handle), kGfxInvalidCall);
  EXPECT_EQ(null.effect->GetVertexShader("psEqAvg", &handle), kGfxInvalidCall);
  EXPECT_EQ(handle, 0x1234u);

  // Releasing the effect deletes what it made on the device.
  null.log.clear();
  null.effect->Release();
  // Keeps the fixture's destructor from releasing the effect again.
  null.effect = nullptr;
  size_t deleted = 0;
  for (const GfxCall& call : null.log) {
    deleted += std::strcmp(call.name, "DeletePixelShader") == 0 || std::strcmp(call.name, "DeleteVertexShader") == 0;
  }
  // One vertex shader and six pixel shaders. Fetching the vertex shader twice made no second one,
  // so there is no eighth deletion.
  EXPECT_EQ(deleted, 7u);
  EXPECT_EQ(null.device->SetVertexShader(vertex), kGfxInvalidCall);
}

}  // namespace

namespace {

// The stages and texture serials a pass bound, in order.
std::vector<std::pair<u32, u32>> TexturesBound(const GfxCallLog& log, size_t from) {
  std::vector<std::pair<u32, u32>> bound;
  for (size_t i = from; i < log.size(); ++i) {
    // Records the stage and the texture's serial, with 0 standing for no texture.
    if (std::strcmp(log[i].name, "SetTexture") == 0) bound.push_back({log[i].args[0], log[i].args[1]});
  }
  return bound;
}

TEST(GfxEffect, ATextureParameterBindsOnceSetAndNullUnbinds) {
  NullEffectDevice null;
  const std::string text =
      "texture tBase;\ntechnique t { pass p { Texture[0] = <tBase>; Texture[1] = NULL; } }\n";
  ASSERT_EQ(null.Load(text), kGfxOk) << null.errors;
  IGfxTexture* texture = nullptr;
  ASSERT_EQ(null.device->CreateTexture(2, 2, 1, 0, kFormatA8R8G8B8, kPoolManaged, &texture), kGfxOk);
  u32 passes = 0;
  size_t from = null.log.size();
  null.effect->Begin(&passes, 0);
  null.effect->Pass(0);
  null.effect->End();
  // tBase has no value yet, so the pass makes no call for stage 0 and leaves it as it is. The
  // literal NULL on stage 1 does make a call, which unbinds.
  EXPECT_EQ(TexturesBound(null.log, from), (std::vector<std::pair<u32, u32>>{{1, 0}}));
  ASSERT_EQ(null.effect->SetTexture("TBASE", texture), kGfxOk);
  EXPECT_EQ(null.effect->SetTexture("tMissing", texture), kGfxInvalidCall);
  // The mark is moved up so that the bindings of the first run are not counted again.
  from = null.log.size();
  null.effect->Begin(&passes, 0);
  null.effect->Pass(0);
  null.effect->End();
  const std::vector<std::pair<u32, u32>> bound = TexturesBound(null.log, from);
  ASSERT_EQ(bound.size(), 2u);
  EXPECT_EQ(bound[0].first, 0u);
  EXPECT_NE(bound[0].second, 0u);
  EXPECT_EQ(bound[1], (std::pair<u32, u32>{1, 0}));
  // The effect keeps its own reference: the caller's release leaves the texture alive.
  const u32 live = GfxLiveObjectCount();
  texture->Release();
  EXPECT_EQ(GfxLiveObjectCount(), live);
}

}  // namespace
