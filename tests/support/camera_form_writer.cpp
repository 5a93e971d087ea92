/*
 * Lays out saved cameras as a count and then nine 32-bit words each, the last one zero for the
 * followed object.
 */
#include "support/camera_form_writer.h"

#include <cstring>

#include "data_writers/le_bytes.h"

namespace testing_support {

namespace {

void PutFloatBits(std::vector<u8>& out, float value) {
  u32 bits = 0;
  // Copying the bits keeps the float exact: 1.0f goes out as 0x3F800000, where a cast would write
  // 1.
  std::memcpy(&bits, &value, 4);
  PutU32(out, bits);
}

}  // namespace

std::vector<u8> SavedCamerasBytes(const std::vector<SavedCameraFields>& cameras) {
  std::vector<u8> out;
  PutU32(out, u32(cameras.size()));
  for (const SavedCameraFields& c : cameras) {
    PutU32(out, u32(c.world));
    PutU32(out, u32(c.ordinal));
    PutU32(out, u32(c.layer));
    for (float value : {c.x, c.y, c.yaw, c.distance, c.pitch}) PutFloatBits(out, value);
    PutU32(out, 0);  // null object token
  }
  return out;
}

}  // namespace testing_support
