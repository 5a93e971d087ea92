// The render-function table: which slots the fill writes, the fixed defaults and the pass
// hook selection.
#include "render/render_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/diagnostics.h"
#include "render/render_state_slots.h"
#include "support/null_render_device.h"

namespace {

// The table as 62 pointers: slots 1 to 56, the current pass hook, slots 57 to 61.
constexpr size_t kTableWords = 62;
// NullSlots copies the table as plain pointers, which works only while it holds exactly these 62.
// A new slot means changing the count and the numbering there.
static_assert(sizeof(CRenderDriver) == kTableWords * sizeof(void*));

// Lists the empty slots by number. Words 0 to 55 are slots 1 to 56, word 56 is the pass hook,
// reported as 0, and from word 57 on the index is the slot number itself.
std::set<u32> NullSlots() {
  void* words[kTableWords];
  std::memcpy(words, &RenderDriver, sizeof words);
  std::set<u32> slots;
  for (size_t i = 0; i < kTableWords; ++i) {
    if (words[i] != nullptr) continue;
    slots.insert(i < 56 ? u32(i + 1) : i == 56 ? 0u : u32(i));  // 0 names the pass hook
  }
  return slots;
}

// The reporter is a plain function and cannot capture a local list, so the lines collect here and
// a test must clear them first.
std::vector<std::string> reportedLines;
void KeepReport(const char* line) { reportedLines.emplace_back(line); }

class RenderDriverTest : public ::testing::Test {
 protected:
  // The table is global; emptying it after each test lets the next one start with every slot null,
  // as the first test checks.
  void TearDown() override { RenderDriver = CRenderDriver(); }
};

TEST_F(RenderDriverTest, TheFillLeavesTheCapabilitySlotsAndTheSecondTextureKindEmpty) {
  std::set<u32> all;
  for (u32 slot = 0; slot <= 61; ++slot) all.insert(slot);
  EXPECT_EQ(NullSlots(), all);
  FillRenderDriver();
  EXPECT_EQ(NullSlots(), (std::set<u32>{0, 1, 5, 14, 36, 37, 38}));
}

TEST_F(RenderDriverTest, DeviceCreationWritesTheCapabilitySlotsAndSlotOneLast) {
  testing_support::NullRenderDevice device;
  ASSERT_EQ(device.Create(), 1u);
  // Compared with the plain fill, creation has supplied slots 1, 5 and 14.
  EXPECT_EQ(NullSlots(), (std::set<u32>{0, 36, 37, 38}));
  EXPECT_EQ(RenderDriver.RenderSetCursorPosition, &RenderSetCursorPosition);
}

TEST_F(RenderDriverTest, FixedDefaultsAnswerTheirConstantsAndStubsShowTheirText) {
  FillRenderDriver();
  EXPECT_EQ(RenderDriver.RenderReserved1(), -1);
  EXPECT_EQ(RenderDriver.RenderReserved2(), -1);
  EXPECT_EQ(RenderDriver.RenderReserved3(), -1);
  EXPECT_EQ(RenderDriver.RenderReserved10(), 0);
  EXPECT_EQ(RenderDriver.RenderPassHookB(), 0);
  reportedLines.clear();
  platform::SetProblemReporter(KeepReport);
  // Called while the reporter is listening, so any text from it would break the exact comparison
  // at the end.
  EXPECT_EQ(RenderDriver.RenderDrawListEntry(7), 0);
  const struct {
    i32 (*slot)();
    const char* text;
  } stubs[] = {
      {RenderDriver.RenderReserved6, "D3D1"}, {RenderDriver.RenderReserved5, "D3D2"},
      {RenderDriver.RenderReserved8, "D3D3"}, {RenderDriver.RenderReserved9, "D3D4"},
      {RenderDriver.RenderReserved7, "D3D5"}, {RenderDriver.RenderPassHookA, "D3D6"},
      {RenderDriver.RenderReserved11, "D3D8"},
  };
  std::vector<std::string> expected;
  for (const auto& stub : stubs) {
    EXPECT_EQ(stub.slot(), 1) << stub.text;  // the headless box answers OK
    expected.push_back(std::string(": ") + stub.text);
  }
  // The reporter is removed before the comparison, so later problems do not end up in this test's
  // list.
  platform::SetProblemReporter(nullptr);
  EXPECT_EQ(reportedLines, expected);  // the list entry showed none
}

TEST_F(RenderDriverTest, PassOneSelectsHookAPassesZeroAndTwoHookBOthersNothing) {
  FillRenderDriver();
  // Each starting hook differs from the expected one where a change is due. Passes 3 and -1 start
  // from different hooks and must keep them, which rules out a fixed fallback.
  const struct {
    i32 pass;
    i32 (*before)();
    i32 (*after)();
  } cases[] = {
      {1, nullptr, RenderDriver.RenderPassHookA},
      {0, RenderDriver.RenderPassHookA, RenderDriver.RenderPassHookB},
      {1, RenderDriver.RenderPassHookB, RenderDriver.RenderPassHookA},
      {2, RenderDriver.RenderPassHookA, RenderDriver.RenderPassHookB},
      {3, RenderDriver.RenderPassHookB, RenderDriver.RenderPassHookB},
      {-1, RenderDriver.RenderPassHookA, RenderDriver.RenderPassHookA},
  };
  for (const auto& c : cases) {
    RenderDriver.currentPassHook = c.before;
    SelectPassHook(c.pass);
    EXPECT_EQ(RenderDriver.currentPassHook, c.after) << c.pass;
  }
}

}  // namespace
