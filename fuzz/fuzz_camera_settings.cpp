// Fuzz target for the camera settings file: any bytes as "Interface\Camera.dat" are read into
// the settings records, and the first record, if any, is applied to the camera variables.
#include <cstddef>
#include <cstdint>

#include "fuzz_installation.h"
#include "mesh/camera_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  fuzz_support::ReadAsGameFile("Interface\\Camera.dat", data, size, [] {
    const i32 read = LoadCameraSettings("Interface\\Camera.dat");
    if (read != 0 && read != 1) __builtin_trap();
    for (i32 i = 0; i < CameraSettingsTable.GetSize(); ++i) ApplyCameraSettings(i);
  });
  CameraSettingsTable.RemoveAll();
  ResetCameraVariables();
  return 0;
}
