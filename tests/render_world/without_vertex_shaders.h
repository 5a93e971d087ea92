// A device made while this lives reports no vertex shaders (a T&L card without them), so the
// renderer takes its fixed-function paths; afterwards the paths and caps the device chose are
// put back for the tests that follow in the same process. Make it before the scene.
#pragma once

#include <stdlib.h>

#include <algorithm>

#include "render/render_device.h"

namespace testing_support {

struct WithoutVertexShaders {
  WithoutVertexShaders() {
    std::copy_n(terrainPathFlags, 3, paths);
    setenv("ORVANTA_GFX_VS", "0", 1);
  }
  ~WithoutVertexShaders() {
    unsetenv("ORVANTA_GFX_VS");
    std::copy_n(paths, 3, terrainPathFlags);
    deviceCaps = caps;
  }
  WithoutVertexShaders(const WithoutVertexShaders&) = delete;
  WithoutVertexShaders& operator=(const WithoutVertexShaders&) = delete;

  u32 paths[3] = {};
  CDeviceCapabilities caps = deviceCaps;
};

}  // namespace testing_support
