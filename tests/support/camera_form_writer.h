// The saved cameras laid out from their field table: a u32 count, then per camera world,
// ordinal, layer (i32), x, y, yaw, distance, requested pitch (f32) and the followed object's
// reference, here always the null token.
#pragma once

#include <vector>

#include "platform/types.h"

namespace testing_support {

struct SavedCameraFields {
  i32 world = -1;
  i32 ordinal = -1;
  i32 layer = 0;
  float x = 0.0f, y = 0.0f, yaw = 0.0f, distance = 0.0f, pitch = 0.0f;
};

std::vector<u8> SavedCamerasBytes(const std::vector<SavedCameraFields>& cameras);

}  // namespace testing_support
