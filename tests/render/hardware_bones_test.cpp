// The hardware blending chosen from the device's blend matrix count, its trace line and the
// 20 fresh transparency buckets every check gives.
#include "render/hardware_bones.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/transparency_queue.h"
#include "support/trace_lines.h"

namespace hardware_bones_test {

TEST(HardwareBones, TwoAndFourMatricesChooseTheBlendOthersLeaveIt) {
  testing_support::KeptTraceLines trace;
  std::vector<std::string>& traced = testing_support::KeptTraceLines::Lines();
  // A reference to the kept lines themselves, so clearing it below empties what the trace writes
  // into.
  const std::string blends = "\nEngineInitInfo: Device T&L module supports 2 bones per face";
  const std::string none = "\nEngineInitInfo: Device doesn't support hardware bones";
  const struct {
    u32 matrices;
    // For the supported counts vertexBlend is one less than the matrices: 2 gives 1 and 4 gives 3.
    u32 vertexBlend, vertexFormat, matrixCount;
    const std::string& line;
  } cases[] = {{2, 1, 0x1D6, 2, blends}, {4, 3, 0x1DA, 4, blends}, {3, 0, 0, 0, none},
               {1, 0, 0, 0, none},       {8, 0, 0, 0, none},       {0, 0, 0, 0, none}};
  for (const auto& c : cases) {
    // Starts each case from the defaults. The zeros expected for 3, 1, 8 and 0 matrices are these
    // defaults left alone, not values the check writes.
    HardwareBlend = CHardwareBlend();
    traced.clear();
    // Sets the queue up with other numbers first, so the 20 buckets found below must come from the
    // check.
    TransparencyQueue.Init(3, 7);
    CheckHardwareBones(c.matrices);
    EXPECT_EQ(HardwareBlend.vertexBlend, c.vertexBlend) << c.matrices;
    EXPECT_EQ(HardwareBlend.vertexFormat, c.vertexFormat) << c.matrices;
    EXPECT_EQ(HardwareBlend.matrixCount, c.matrixCount) << c.matrices;
    EXPECT_EQ(traced, std::vector<std::string>{c.line}) << c.matrices;
    EXPECT_EQ(TransparencyQueue.BucketCount(), 20u) << c.matrices;
  }
  CheckHardwareBones(2);
  CheckHardwareBones(3);
  EXPECT_EQ(HardwareBlend.matrixCount, 2u);  // an unsupported count keeps what was chosen
  // HardwareBlend is global; the blend chosen above must not reach later tests.
  HardwareBlend = CHardwareBlend();
}

}  // namespace hardware_bones_test
