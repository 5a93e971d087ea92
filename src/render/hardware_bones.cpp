#include "render/hardware_bones.h"

#include "platform/gfx_device.h"
#include "render/transparency_queue.h"

CHardwareBlend HardwareBlend;

// The rest of the check arrives with the skinned batches.
void CheckHardwareBones(u32 maxVertexBlendMatrices) {
  using namespace platform::gfx;
  TransparencyQueue.Init(20, 1000);
  if (maxVertexBlendMatrices == 2) HardwareBlend = {kVertexBlend1Weight, 0x1D6, 2};
  if (maxVertexBlendMatrices == 4) HardwareBlend = {kVertexBlend3Weights, 0x1DA, 4};
}
