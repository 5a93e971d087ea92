// The 16 shader effect slots: one effect file each, compiled for the device at its creation and
// after each reset, and the current effect the drawing code selects by slot number.
//
// - Every (re)load puts a new CShaderEffect in every slot, compiled or not; a file that is
//   missing, empty or refused leaves its object without an effect, with one trace line.
// - An object without an effect, or without a valid technique, ignores Begin, Pass, End and
//   the setters, so callers need not check; Drawable() says which it is.
// - On a device below vertex shader 1.1, render state 153 (software vertex processing) is on
//   only inside Begin/End and while a technique is looked for.
#pragma once

#include <string>

#include "core/base_objects.h"
#include "platform/gfx_effect.h"
#include "platform/types.h"

inline constexpr u32 kShaderEffectSlots = 16;
inline constexpr u32 kNoShaderEffect = 16;  // CurrentShaderEffectIndex when none is selected
inline constexpr float kLeastFogFactor = 0.07f;

// Slot numbers the drawing code selects.
inline constexpr u32 kEffectHierDiffusePerVertex = 0;
inline constexpr u32 kEffectHierDiffusePerPixel = 1;
inline constexpr u32 kEffectHierSpecularPerVertex = 2;
inline constexpr u32 kEffectHierSpecularPerPixel = 3;
inline constexpr u32 kEffectSkinDiffusePerVertex = 4;
inline constexpr u32 kEffectSkinSpecularPerVertex = 5;
inline constexpr u32 kEffectSky = 6;
inline constexpr u32 kEffectTrees = 9;
inline constexpr u32 kEffectTransparencies = 14;

// The slot's file name under "shaders\".
const char* ShaderEffectFileName(u32 slot);

class CShaderEffect : public CRefCounted {
 public:
  CShaderEffect() = default;
  ~CShaderEffect() override;

  // 0 when the text compiled (with or without a valid technique), the compiler's code when it
  // refused it, kGfxInvalidCall when the file is missing or empty.
  platform::gfx::GfxResult Load(const char* path, platform::gfx::IGfxDevice* device);
  void ReleaseEffect();

  bool HasEffect() const { return effect != nullptr; }
  bool Drawable() const { return effect != nullptr && techniqueValid; }

  void Begin();
  void Pass(u32 pass);
  void End();
  // The next technique, wrapping to the first; for the console's technique switches.
  void NextTechnique();

  void SetLocalAmbientAndFogFactor(float x, float y, float z, float w);
  void SetAmbientLightColor(float r, float g, float b);
  void SetDiffuseLightColor(float r, float g, float b);
  void SetSpecularColorAndPower(float r, float g, float b, float power);
  void SetFogColor(float r, float g, float b);
  void SetWaterFogColor(float r, float g, float b);
  void SetDiffuseDirection(float x, float y, float z);
  void SetViewerPosition(float x, float y, float z);

  platform::gfx::GfxResult GetVertexShader(const char* name, u32* handle);
  platform::gfx::GfxResult GetPixelShader(const char* name, u32* handle);

  platform::gfx::IGfxEffect* effect = nullptr;  // owned
  platform::gfx::GfxTechniqueDesc technique;
  u32 softwareVertexProcessing = 0;
  u32 currentTechnique = 0;
  bool techniqueValid = false;

 private:
  void SetVector(const char* name, float x, float y, float z, float w);
  void SoftwareProcessing(u32 on);
};

extern CRefPtr<CShaderEffect> ShaderEffects[kShaderEffectSlots];
extern CRefPtr<CShaderEffect> CurrentShaderEffect;
extern u32 CurrentShaderEffectIndex;
// Selections that changed the current effect; the frame sets it to 0 at its start.
extern u32 ShaderEffectChangeCount;

void LoadAllShaderEffects();
// Loads all slots and forgets the current index; answers 0. The device calls it after each
// creation and reset.
u32 RestoreShaderEffects();
// The console's reload: as RestoreShaderEffects, answering 1.
i32 ReloadShaderEffectsCommand();
// Drops every compiled effect, keeping the objects; before a reset, on loss and at release.
void ReleaseAllShaderEffects();
void SelectShaderEffect(u32 slot);
// The effect of the current slot; a slot without an object answers an inert one.
CShaderEffect& CurrentEffect();
i32 RegisterShaderCommand();

// Reads a source whole in steps of 512 bytes, as long as each step fills its 512; read(data,
// count) answers the bytes it gave.
template <class Read>
void ReadInSteps(std::string& into, Read&& read) {
  constexpr u32 kStep = 512;
  into.clear();
  for (;;) {
    const std::size_t at = into.size();
    into.resize(at + kStep);
    const u32 got = read(into.data() + at, kStep);
    into.resize(at + (got < kStep ? got : kStep));
    if (got < kStep) return;
  }
}
