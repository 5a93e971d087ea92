// The interface manager's saved block laid out from its field table: the saved cameras, then as
// u32 the world each of views 0..2 shows (0xFFFFFFFF none), the state word's bits 0x10, 0x40 and
// 0x80 as they stand, 1 while player input is free and 1 while camera control is free.
#pragma once

#include <vector>

#include "platform/types.h"
#include "support/camera_form_writer.h"

namespace testing_support {

struct InterfaceBlockFields {
  std::vector<SavedCameraFields> cameras;
  u32 viewWorlds[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  u32 objectPanel = 0, miniMap = 0, secondaryViews = 0;
  u32 inputFree = 1, cameraFree = 1;
};

std::vector<u8> InterfaceBlockBytes(const InterfaceBlockFields& block);

}  // namespace testing_support
