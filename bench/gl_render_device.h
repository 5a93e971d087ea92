// The engine's own device on GL (software rendering) through the display device list, as the
// set-up makes it, for the render benchmarks.
#pragma once

#include <stdlib.h>
#include <time.h>

#include "platform/gfx_device.h"
#include "render/display_device_list.h"
#include "render/render_device.h"

namespace bench_support {

// Gives a benchmark a 640 x 480, 32-bit render device for the lifetime of one GlRenderDevice, and
// a per-thread clock to time calls on it. Check created before drawing, since construction can
// fail without throwing.
inline double ThreadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

template <typename Call>
double NsPerCall(Call call, int calls) {
  const double start = ThreadMs();
  for (int i = 0; i < calls; ++i) call();
  return (ThreadMs() - start) * 1e6 / calls;
}

struct GlRenderDevice {
  GlRenderDevice() {
    // The final 0 leaves a value already in the environment alone.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // Chosen before CreateRenderDevice is called, so that the device is made on GL.
    gfxSystemFactory = platform::gfx::CreateGlGfxSystem;
    CRefPtr<CDisplayDevice> device;
    device.Attach(new CDisplayDevice);
    CDisplayMode* mode = new CDisplayMode;
    mode->width = 640;
    mode->height = 480;
    mode->bitDepth = 32;
    device->modes.Attach(mode);
    device->chosenMode = device->modes;
    created = CreateRenderDevice(device.Get(), 0) != 0;
  }
  ~GlRenderDevice() { RenderReleaseDevice(0); }
  // A copy would release the same global device a second time.
  GlRenderDevice(const GlRenderDevice&) = delete;
  GlRenderDevice& operator=(const GlRenderDevice&) = delete;
  bool created = false;
};

}  // namespace bench_support
