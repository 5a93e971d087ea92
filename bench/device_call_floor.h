// The floor of work done through the null device: its every call but a state read checks the
// calling thread with system calls, which on a virtual machine costs more than most of the
// engine's work between them. A pass recorded once gives its calls' count; replaying as many
// calls alone (a render state read for each read, a render state set for each other call)
// measures what any implementation making those calls pays.
#pragma once

#include <cstring>

#include "platform/gfx_null.h"
#include "render/render_device.h"

struct CDeviceCallFloor {
  size_t reads = 0, others = 0;

  static CDeviceCallFloor Of(const platform::gfx::GfxCallLog& log) {
    CDeviceCallFloor floor;
    for (const platform::gfx::GfxCall& call : log) {
      if (std::strncmp(call.name, "Get", 3) == 0) ++floor.reads;
      else ++floor.others;
    }
    return floor;
  }
  void Replay() const {
    u32 value = 0;
    for (size_t i = 0; i < reads; ++i) renderDevice->GetRenderState(platform::gfx::kRsAlphaBlendEnable, &value);
    for (size_t i = 0; i < others; ++i) renderDevice->SetRenderState(platform::gfx::kRsAlphaBlendEnable, u32(i & 1));
  }
  size_t Calls() const { return reads + others; }
};
