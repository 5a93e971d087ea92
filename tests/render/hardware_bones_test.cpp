// The hardware blending chosen from the device's blend matrix count.
#include "render/hardware_bones.h"

#include <gtest/gtest.h>

namespace {

TEST(HardwareBones, TwoAndFourMatricesChooseTheBlendOthersLeaveIt) {
  const struct {
    u32 matrices;
    u32 vertexBlend, vertexFormat, matrixCount;
  } cases[] = {{2, 1, 0x1D6, 2}, {4, 3, 0x1DA, 4}, {3, 0, 0, 0}, {1, 0, 0, 0}, {8, 0, 0, 0}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    HardwareBlend = CHardwareBlend();
    CheckHardwareBones(c.matrices);
    EXPECT_EQ(HardwareBlend.vertexBlend, c.vertexBlend) << c.matrices;
    EXPECT_EQ(HardwareBlend.vertexFormat, c.vertexFormat) << c.matrices;
    EXPECT_EQ(HardwareBlend.matrixCount, c.matrixCount) << c.matrices;
  }
  CheckHardwareBones(2);
  CheckHardwareBones(3);
  EXPECT_EQ(HardwareBlend.matrixCount, 2u);  // an unsupported count keeps what was chosen
  HardwareBlend = CHardwareBlend();
}

}  // namespace
