#include "render/texture_calibration.h"

#include "render/engine_settings.h"

// The measuring draws its test sprites and reads them back, which needs the sprite drawing
// and texture images: until they arrive the offsets keep their values (0.0, or those set by
// hand) and the calibration counts as done, so that no frame waits for it.
void CalibrateTextureOffsets() {
  if (textureCalibrationPending == 0) return;
  textureCalibrationPending = 0;
}
