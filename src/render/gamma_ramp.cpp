/*
 * Computes 256 ramp entries for each colour channel from its gamma value and hands the whole ramp
 * to the device; without a device it does nothing.
 */
#include "render/gamma_ramp.h"

#include <algorithm>
#include <cmath>

#include "render/float_to_int.h"
#include "render/render_device.h"

namespace {

// The top entry is 0xFF00, not 0xFFFF.
u16 RampEntry(u32 i, float gamma) {
  const float x = float(i) / 255.0f;
  // Gamma 1.0 puts entry 128 at about 32768; gamma 2.0 raises it to about 46250.
  const float value = std::clamp(std::pow(x, 1.0f / gamma) * 65280.0f, 0.0f, 65280.0f);
  return u16(TruncateToInt(value));
}

}  // namespace

void RenderSetGamma(float red, float green, float blue) {
  if (renderDevice == nullptr) return;
  platform::gfx::GfxGammaRamp ramp;
  renderDevice->GetGammaRamp(&ramp);
  for (u32 i = 0; i < 256; ++i) {
    ramp.red[i] = RampEntry(i, red);
    ramp.green[i] = RampEntry(i, green);
    ramp.blue[i] = RampEntry(i, blue);
  }
  renderDevice->SetGammaRamp(platform::gfx::kGammaNoCalibration, &ramp);
}
