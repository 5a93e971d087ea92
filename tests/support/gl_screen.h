// The engine's device on GL (software rendering) for the drawing tests: made as the set-up
// makes it, read back as RGB, and released with the factory and metrics put back. The
// texture offsets stay as the test sets them: the frames do not measure them (as with
// "ManualAdjust").
#pragma once

#include <stdlib.h>

#include <vector>

#include "core/base_objects.h"
#include "render/display_device_list.h"
#include "render/engine_settings.h"
#include "render/engine_setup.h"
#include "render/render_device.h"
#include "render/render_driver.h"
#include "support/golden_image.h"

namespace testing_support {

class GlScreen {
 public:
  explicit GlScreen(u32 bitDepth, u32 width = 640, u32 height = 480) : width_(width), height_(height) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    previousFactory = gfxSystemFactory;
    savedMetrics = screenMetrics;
    savedCalibration = textureCalibrationPending;
    textureCalibrationPending = 0;
    gfxSystemFactory = platform::gfx::CreateGlGfxSystem;
    CRefPtr<CDisplayDevice> device;
    device.Attach(new CDisplayDevice);
    CDisplayMode* mode = new CDisplayMode;
    mode->width = width_;
    mode->height = height_;
    mode->bitDepth = bitDepth;
    device->modes.Attach(mode);
    device->chosenMode = device->modes;
    created = CreateRenderDevice(device.Get(), 0) != 0;
    screenMetrics.width = width_;
    screenMetrics.height = height_;
    screenMetrics.widthF = float(width_);
    screenMetrics.heightF = float(height_);
  }
  ~GlScreen() {
    RenderReleaseDevice(0);
    gfxSystemFactory = previousFactory;
    screenMetrics = savedMetrics;
    textureCalibrationPending = savedCalibration;
    RenderDriver = CRenderDriver();
  }
  GlScreen(const GlScreen&) = delete;
  GlScreen& operator=(const GlScreen&) = delete;

  testing_support::RgbImage Capture() {
    std::vector<u32> pixels(width_ * height_);
    RenderDriver.RenderCaptureBackBuffer(0, 0, width_ - 1, height_ - 1, pixels.data());
    testing_support::RgbImage image;
    image.width = width_;
    image.height = height_;
    for (u32 pixel : pixels) {
      image.rgb.push_back(u8(pixel));
      image.rgb.push_back(u8(pixel >> 8));
      image.rgb.push_back(u8(pixel >> 16));
    }
    return image;
  }

  bool created = false;

 private:
  const u32 width_;
  const u32 height_;
  GfxSystemFactory previousFactory = nullptr;
  CScreenMetrics savedMetrics;
  u32 savedCalibration = 0;
};

}  // namespace testing_support
