// The shader effect slots, their loading from "shaders\" and the effect operations.
#include "render/shader_effects.h"

#include "core/console_entry.h"
#include "core/virtual_file.h"
#include "render/render_device.h"

using namespace platform::gfx;

CRefPtr<CShaderEffect> ShaderEffects[kShaderEffectSlots];
CRefPtr<CShaderEffect> CurrentShaderEffect;
// Starts at a value no slot has, so the first selection of a real slot takes effect.
u32 CurrentShaderEffectIndex = kNoShaderEffect;
u32 ShaderEffectChangeCount = 0;

namespace {

// The position is the slot number, so the order must match the kEffect constants in the header: 6
// is the sky, 9 the trees, 14 the transparencies.
constexpr const char* kEffectFiles[kShaderEffectSlots] = {
    "hier_diff_pv.sha",  "hier_diff_pp.sha",  "hier_spec_pv.sha", "hier_spec_pp.sha",
    "skin_diff_pv.sha",  "skin_spec_pv.sha",  "hier_sky_pv.sha",  "std_terrain.sha",
    "bmp_terrain.sha",   "trees_pv.sha",      "water_effects.sha", "mappedTree_pv.sha",
    "bmp_terrain_uw.sha", "TL_pv.sha",        "transparencies.sha", "bmp_terrain_A.sha"};

// The engine's trace, not the render table's empty fill of the same name.
void (*const TraceEffectLine)(const char*, ...) = DebugTrace;

// Shared by all loads, emptied at the start of each.
std::string effectSource;

void SetSoftwareVertexProcessing(u32 on) {
  if (renderDevice != nullptr) renderDevice->SetRenderState(platform::gfx::kRsSoftwareVertexProcessing, on);
}

}  // namespace

// A slot past the table gives an empty string, not null.
const char* ShaderEffectFileName(u32 slot) { return slot < kShaderEffectSlots ? kEffectFiles[slot] : ""; }

CShaderEffect::~CShaderEffect() { ReleaseEffect(); }

// Can be called repeatedly, since the pointer is cleared after the release. Clearing
// techniqueValid makes Drawable() false at once.
void CShaderEffect::ReleaseEffect() {
  if (effect != nullptr) effect->Release();
  effect = nullptr;
  techniqueValid = false;
}

// Does nothing on devices whose vertex shaders run in hardware, which spares them the state
// change.
void CShaderEffect::SoftwareProcessing(u32 on) {
  if (softwareVertexProcessing == 1) SetSoftwareVertexProcessing(on);
}

// Releases the old effect first, so any failure leaves the object without one.
GfxResult CShaderEffect::Load(const char* path, IGfxDevice* device) {
  ReleaseEffect();
  CVirtualFile file;
  if (!file.Open(path, kModeRead | kModeText) || !file.IsGood()) {
    TraceEffectLine("\n shaders file '%s' not found", path);
    return kGfxInvalidCall;
  }
  // A short step ends the reading. A source of exactly 1024 bytes needs a third step that gives 0;
  // got starts at 0 for that case.
  ReadInSteps(effectSource, [&file](char* data, u32 count) {
    u32 got = 0;
    file.ReadCounted(data, count, &got);
    return got;
  });
  file.Close();
  if (effectSource.empty()) {
    TraceEffectLine("\n shaders file '%s' empty", path);
    return kGfxInvalidCall;
  }
  std::string errors;
  const GfxResult result = CreateEffect(device, effectSource.data(), u32(effectSource.size()), &effect, &errors);
  if (result != kGfxOk) {
    // Keeps HasEffect() false after a refusal, so ReleaseEffect has nothing to release.
    effect = nullptr;
    TraceEffectLine("\n%s", errors.c_str());
    return result;
  }
  // Must precede the search, so that techniques are validated under the same vertex processing
  // that Begin will use.
  SoftwareProcessing(1);
  // When no technique is valid, the effect is kept but not drawable, and the result is still
  // kGfxOk.
  if (effect->FindNextValidTechnique(0, &technique) == kGfxOk) {
    effect->SetTechnique(technique.index);
    currentTechnique = technique.index;
    techniqueValid = true;
    TraceEffectLine("\nTechnique %s valideated OK!", technique.name.c_str());
  }
  // Switched off whatever the device: the device state must not depend on the caps here.
  SetSoftwareVertexProcessing(0);
  return kGfxOk;
}

// Software processing stays on until End, so each Begin needs its End. The pass count is not
// handed back; callers choose the pass numbers.
void CShaderEffect::Begin() {
  if (!Drawable()) return;
  SoftwareProcessing(1);
  u32 passes = 0;
  effect->Begin(&passes, 0);
}

void CShaderEffect::Pass(u32 pass) {
  if (Drawable()) effect->Pass(pass);
}

// Finishes the effect before leaving software processing, the reverse of Begin.
void CShaderEffect::End() {
  if (!Drawable()) return;
  effect->End();
  SoftwareProcessing(0);
}

// Finishes with software processing off, so calling it between Begin and End would take that state
// away from the remaining passes.
void CShaderEffect::NextTechnique() {
  if (!Drawable()) return;
  SoftwareProcessing(1);
  GfxEffectDesc desc;
  effect->GetDesc(&desc);
  // With three techniques, 2 steps to 3 and wraps to 0.
  u32 next = currentTechnique + 1;
  if (next >= desc.techniques) next = 0;
  effect->SetTechnique(next);
  currentTechnique = next;
  effect->GetTechniqueDesc(next, &technique);
  SetSoftwareVertexProcessing(0);
}

void CShaderEffect::SetVector(const char* name, float x, float y, float z, float w) {
  if (!Drawable()) return;
  const GfxVector4 value{x, y, z, w};
  effect->SetVector(name, &value);
}

void CShaderEffect::SetLocalAmbientAndFogFactor(float x, float y, float z, float w) {
  // Raises only values below the floor: 0.02 becomes 0.07, while 0.5 passes unchanged.
  if (w < kLeastFogFactor) w = kLeastFogFactor;
  SetVector("vLocalAmbientAndFogFactor", x, y, z, w);
}
void CShaderEffect::SetAmbientLightColor(float r, float g, float b) { SetVector("vAmbientLightColor", r, g, b, 1.0f); }
void CShaderEffect::SetDiffuseLightColor(float r, float g, float b) { SetVector("vDiffuseLightColor", r, g, b, 1.0f); }
// The power travels in the fourth component, where the plain colours carry 1.
void CShaderEffect::SetSpecularColorAndPower(float r, float g, float b, float power) {
  SetVector("vSpecularColorAndPower", r, g, b, power);
}
void CShaderEffect::SetFogColor(float r, float g, float b) { SetVector("vFogColor", r, g, b, 1.0f); }
void CShaderEffect::SetWaterFogColor(float r, float g, float b) { SetVector("vWaterFogColor", r, g, b, 1.0f); }
void CShaderEffect::SetDiffuseDirection(float x, float y, float z) { SetVector("vDiffuseDirection", x, y, z, 1.0f); }
void CShaderEffect::SetViewerPosition(float x, float y, float z) { SetVector("vViewerPosition", x, y, z, 1.0f); }

// Asks only for a compiled effect, so it also works when no technique was valid.
GfxResult CShaderEffect::GetVertexShader(const char* name, u32* handle) {
  return effect != nullptr ? effect->GetVertexShader(name, handle) : kGfxInvalidCall;
}

GfxResult CShaderEffect::GetPixelShader(const char* name, u32* handle) {
  return effect != nullptr ? effect->GetPixelShader(name, handle) : kGfxInvalidCall;
}

void LoadAllShaderEffects() {
  // Decided once per load from the device caps and given to every slot.
  const u32 software = deviceCaps.vertexShaderVersion < VertexShaderVersion(1, 1) ? 1 : 0;
  for (u32 slot = 0; slot < kShaderEffectSlots; ++slot) {
    CRefPtr<CShaderEffect> fresh;
    fresh.Attach(new CShaderEffect);
    // Must be set before Load, which already consults it while looking for a technique.
    fresh->softwareVertexProcessing = software;
    const std::string path = std::string("shaders\\") + kEffectFiles[slot];
    if (renderDevice != nullptr) {
      fresh->Load(path.c_str(), renderDevice);
    }
    // Stored even when the load failed or there was no device. CurrentShaderEffect may still hold
    // the replaced object until the next selection.
    ShaderEffects[slot] = fresh;
  }
}

u32 RestoreShaderEffects() {
  LoadAllShaderEffects();
  // SelectShaderEffect returns early on an unchanged index; without this reset, selecting the same
  // slot again would keep the object from before the reload.
  CurrentShaderEffectIndex = kNoShaderEffect;
  return 0;
}

i32 ReloadShaderEffectsCommand() {
  RestoreShaderEffects();
  return 1;
}

// The current effect shares its object with a slot, so it normally stops being drawable here too,
// and its setters then do nothing.
void ReleaseAllShaderEffects() {
  for (CRefPtr<CShaderEffect>& slot : ShaderEffects) {
    if (slot && slot->HasEffect()) slot->ReleaseEffect();
  }
}

void SelectShaderEffect(u32 slot) {
  // Repeated selections cost nothing and are not counted.
  if (CurrentShaderEffectIndex == slot) return;
  CurrentShaderEffectIndex = slot;
  ++ShaderEffectChangeCount;
  if (slot < kShaderEffectSlots) {
    CurrentShaderEffect = ShaderEffects[slot];
  } else {
    // A number past the slots means no effect, and CurrentEffect() then answers the inert object.
    CurrentShaderEffect.Release();
  }
}

CShaderEffect& CurrentEffect() {
  // Never loaded here, so Drawable() is false and callers can use the reference without a null
  // check.
  static CShaderEffect inert;
  return CurrentShaderEffect ? *CurrentShaderEffect : inert;
}

i32 RegisterShaderCommand() {
  static constexpr CScrambledConsoleName kReloadName("ReloadShaders");
  CConsoleEntry entry;
  entry.InitFunction(kReloadName.text, ReloadShaderEffectsCommand)
      .SetDescription("reads the shader effects anew");
  return entry.Register();
}
