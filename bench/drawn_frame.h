// Waiting for the driver between timed frames, for the GL frame benchmarks.
#pragma once

#include "platform/gfx_device.h"

namespace bench_support {

// Reading one pixel back waits until the driver has drawn everything submitted: a frame timed
// after it starts on an idle rasteriser, as a game's frames paced by the display do. Frames
// sent back to back instead pile up in the software driver, and each new one's binning memory
// is fresh pages faulted in on the calling thread. The back buffer must be lockable.
inline void WaitForDrawnFrame(platform::gfx::IGfxDevice* device) {
  using namespace platform::gfx;
  IGfxSurface* back = nullptr;
  if (device == nullptr || device->GetBackBuffer(0, 0, &back) != kGfxOk) return;
  GfxLockedRect locked;
  const GfxRect pixel{0, 0, 1, 1};
  if (back->LockRect(&locked, &pixel, kLockReadOnly) == kGfxOk) back->UnlockRect();
  back->Release();
}

}  // namespace bench_support
