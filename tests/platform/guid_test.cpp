// GUIDs from the system's randomness in the Windows layout.
#include "platform/guid.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Guid, VersionAndVariantBitsInWindowsLayout) {
  u8 first[16], second[16];
  ASSERT_TRUE(platform::NewGuid(first));
  ASSERT_TRUE(platform::NewGuid(second));
  EXPECT_NE(std::memcmp(first, second, 16), 0);
  for (const u8* guid : {first, second}) {
    // The third field is little-endian, so its version nibble lives in byte 7.
    const u16 data3 = static_cast<u16>(guid[6] | (guid[7] << 8));
    EXPECT_EQ(data3 >> 12, 4);
    EXPECT_EQ(guid[8] & 0xC0, 0x80);
  }
}

}  // namespace
