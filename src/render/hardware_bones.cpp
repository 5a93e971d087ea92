#include "render/hardware_bones.h"

#include "core/base_objects.h"
#include "platform/gfx_device.h"
#include "render/transparency_queue.h"

CHardwareBlend HardwareBlend;

void CheckHardwareBones(u32 maxVertexBlendMatrices) {
  using namespace platform::gfx;
  // Both blending counts report the same line: the batch blends two bones per vertex either way.
  if (maxVertexBlendMatrices == 2) {
    DebugTrace("\nEngineInitInfo: Device T&L module supports 2 bones per face");
    HardwareBlend = {kVertexBlend1Weight, 0x1D6, 2};
  } else if (maxVertexBlendMatrices == 4) {
    DebugTrace("\nEngineInitInfo: Device T&L module supports 2 bones per face");
    HardwareBlend = {kVertexBlend3Weights, 0x1DA, 4};
  } else {
    DebugTrace("\nEngineInitInfo: Device doesn't support hardware bones");
  }
  TransparencyQueue.Init(20, 1000);
}
