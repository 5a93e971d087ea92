/*
 * Keeps the texture offsets, gamma and processor switch, which the registry steps fill at set-up
 * and the console can change later. The colour and gamma commands parse into a local array first
 * and copy only on success, so unreadable text changes nothing. Gamma reaches the driver only
 * while gammaRampAvailable is set, so that flag must be right before ApplyGammaCorrection runs.
 */
#include "render/engine_settings.h"

#include "core/registry_settings.h"
#include "render/color_values.h"
#include "render/render_driver.h"

CTextureAdjust textureAdjust;
u32 textureCalibrationPending = 1;
float gammaValues[3] = {};
u32 gammaRampAvailable = 0;
i32 processorExtensionSwitch = 0;

namespace {

void CopyRgb(float to[3], const float from[3]) {
  for (int i = 0; i < 3; ++i) to[i] = from[i];
}

float AdjustFromStored(const CRegistryKeyPair& textures, const char* name) {
  // The stored value is unsigned but is read as signed, so offsets can be negative: 0xFFFFFF80 is
  // -128 and gives -0.5. A missing value gives 0.
  return float(i32(textures.ReadDword(name, 0))) / 256.0f;
}

}  // namespace

void ReadManualTextureAdjust() {
  CRegistryKeyPair textures("Graphics\\Textures");
  if (textures.ReadDword("ManualAdjust", 0) == 0) return;
  const char* const names[2][4] = {
      {"AdjustXYLeft", "AdjustXYRight", "AdjustUVLeft", "AdjustUVRight"},
      {"AdjustBluredXYLeft", "AdjustBluredXYRight", "AdjustBluredUVLeft", "AdjustBluredUVRight"}};
  for (int filter = 0; filter < 2; ++filter) {
    textureAdjust.xyLeft[filter] = AdjustFromStored(textures, names[filter][0]);
    textureAdjust.xyRight[filter] = AdjustFromStored(textures, names[filter][1]);
    textureAdjust.uvLeft[filter] = AdjustFromStored(textures, names[filter][2]);
    textureAdjust.uvRight[filter] = AdjustFromStored(textures, names[filter][3]);
  }
  textureCalibrationPending = 0;
}

void ReadProcessorSwitch() { processorExtensionSwitch = i32(CRegistryKeyPair("Processor").ReadDword("Katmai", 1)); }

void ApplyGammaCorrection() {
  const u32 correction = CRegistryKeyPair("Graphics").ReadDword("GammaCorrection", 1);
  // The values go back to 1.0 even when the correction is switched off or there is no ramp.
  for (float& g : gammaValues) g = 1.0f;
  if (correction != 0 && gammaRampAvailable) RenderDriver.RenderSetGamma(1.0f, 1.0f, 1.0f);
}

i32 ConsoleSetDiffuseColor(const char* text) {
  float rgb[3] = {};
  if (!ParseVector3Value(rgb, text)) return 0;
  CopyRgb(sceneLight.diffuse, rgb);
  return 1;
}

i32 ConsoleSetAmbientColor(const char* text) {
  float rgb[3] = {};
  if (!ParseVector3Value(rgb, text)) return 0;
  CopyRgb(sceneLight.ambient, rgb);
  // Both ambient colours are set together so that they stay equal after the command.
  CopyRgb(sceneLight.ambientCopy, rgb);
  return 1;
}

void ConsoleSetGamma(const char* text) {
  float rgb[3] = {};
  if (!ParseVector3Value(rgb, text)) return;
  CopyRgb(gammaValues, rgb);
  if (gammaRampAvailable) RenderDriver.RenderSetGamma(rgb[0], rgb[1], rgb[2]);
}
