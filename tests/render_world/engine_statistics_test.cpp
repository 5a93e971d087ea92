// The statistics overlay over set process figures: the rows and their columns, the byte
// counts, the shares in tenths, the sampling on every 51st call, the rows left out without
// memory figures, and nothing at all while the switch is off.
#include "render_world/engine_statistics.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/process_stats.h"
#include "render/debug_text.h"
#include "render_world/engine_switches.h"
#include "support/debug_text_reading.h"

namespace {

using testing_support::DebugTextFrom;

constexpr u64 kSecond = 10'000'000;  // in 100 ns
constexpr u64 kCreation = 100 * kSecond;

class EngineStatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearDebugText();
    ResetEngineStatistics();
    ShowEngineStatistics = 1;
    figures.memory.workingSetSize = 5000000;
    figures.memory.peakWorkingSetSize = 1024001;
    figures.memory.pageFaultCount = 4321;
    figures.memory.pagefileUsage = 1024;
    figures.memory.peakPagefileUsage = 1025;
    figures.times.creation = kCreation;
    Set(10 * kSecond, 1 * kSecond, 4 * kSecond);  // 10% kernel, 40% user so far
  }
  void TearDown() override {
    platform::SetProcessStatsFigures(nullptr);
    ShowEngineStatistics = 0;
    ResetEngineStatistics();
    ClearDebugText();
  }
  // The process has run for elapsed and spent kernel and user time.
  void Set(u64 elapsed, u64 kernel, u64 user) {
    figures.now = kCreation + elapsed;
    figures.times.kernel = kernel;
    figures.times.user = user;
    platform::SetProcessStatsFigures(&figures);
  }
  static std::string Row(i32 row) { return DebugTextFrom(30, row); }

  platform::ProcessStatsFigures figures;
};

TEST(FormatByteCount, BytesKilobytesAndThousandsOfKilobytes) {
  const struct {
    u64 bytes;
    const char* text;
  } cases[] = {{0, "0B"},           {1024, "1024B"},          {1025, "1kB"},
               {1024000, "1000kB"}, {1024001, "1.000kB"},     {5000000, "4.882kB"},
               {u64(6) << 30, "6291.456kB"}};
  for (const auto& c : cases) EXPECT_EQ(FormatByteCount(c.bytes), c.text) << c.bytes;
}

TEST_F(EngineStatisticsTest, TheRowsSitAtColumn30WithTheirFiguresAndTrailingSpaces) {
  UpdateEngineStatistics();
  EXPECT_TRUE(DebugTextFrom(0, 5).empty());  // nothing left of column 30
  EXPECT_EQ(Row(5).rfind("CGeneric count =", 0), 0u) << Row(5);
  EXPECT_EQ(Row(5).substr(Row(5).size() - 5), "     ");
  const std::string tail = "             ";
  const struct {
    i32 row;
    std::string text;
  } rows[] = {{6, "GetProcessMemoryInfo:"},
              {7, "WorkingSetSize=              4.882kB" + tail},
              {8, "PeakWorkingSetSize=          1.000kB" + tail},
              {9, "PageFaultCount=              4321" + tail},
              {10, "PagefileUsage=               1024B" + tail},
              {11, "PeakPagefileUsage=           1kB" + tail},
              {12, "QuotaPagedPoolUsage=         0B" + tail},
              {15, "PeakQuotaNonPagedPoolUsage=  0B" + tail},
              {16, ""},
              {17, "CPU:"},
              {18, "Average CPU usage=  40.0% User + 10.0% Kernel" + tail},
              // The first sample measures from the start: the average so far.
              {19, "Current CPU usage=  40.0% User + 10.0% Kernel" + tail}};
  for (const auto& r : rows) EXPECT_EQ(Row(r.row), r.text) << "row " << r.row;
}

TEST_F(EngineStatisticsTest, TheCurrentShareIsSampledOnEvery51stCall) {
  UpdateEngineStatistics();  // call 1: a sample
  // From now on the process is busier: 45.7% user and 12.3% kernel over the next 10 s.
  Set(20 * kSecond, 1 * kSecond + 1'230'000 * 10, 4 * kSecond + 4'570'000 * 10);
  for (int call = 2; call <= 51; ++call) UpdateEngineStatistics();
  EXPECT_EQ(Row(19).find("Current CPU usage=  40.0% User + 10.0% Kernel"), 0u) << Row(19);
  UpdateEngineStatistics();  // call 52: the next sample
  EXPECT_EQ(Row(19).find("Current CPU usage=  45.7% User + 12.3% Kernel"), 0u) << Row(19);
  // The average is over the whole life: (4 + 4.57) s of 20 s.
  EXPECT_EQ(Row(18).find("Average CPU usage=  42.8% User + 11.1% Kernel"), 0u) << Row(18);
  // The clock standing still gives no sample and no division.
  for (int call = 53; call <= 103; ++call) UpdateEngineStatistics();
  EXPECT_EQ(Row(19).find("Current CPU usage=  45.7% User"), 0u) << Row(19);
}

TEST_F(EngineStatisticsTest, WithoutMemoryFiguresTheirRowsAreLeftOutForGood) {
  figures.memoryReadable = false;
  platform::SetProcessStatsFigures(&figures);
  UpdateEngineStatistics();
  figures.memoryReadable = true;  // not asked again
  platform::SetProcessStatsFigures(&figures);
  UpdateEngineStatistics();
  for (i32 row = 6; row <= 15; ++row) EXPECT_EQ(Row(row), "") << "row " << row;
  EXPECT_EQ(Row(17), "CPU:");
  EXPECT_EQ(Row(5).rfind("CGeneric count =", 0), 0u);
}

TEST_F(EngineStatisticsTest, SwitchedOffItPrintsNothingAndTakesNoSample) {
  ShowEngineStatistics = 0;
  UpdateEngineStatistics();
  for (i32 row = 0; row < 24; ++row) EXPECT_EQ(DebugTextFrom(0, row), "") << "row " << row;
  // Had that call sampled, this one would not: it shows the first sample's figures.
  ShowEngineStatistics = 1;
  Set(20 * kSecond, 3 * kSecond, 6 * kSecond);
  UpdateEngineStatistics();
  EXPECT_EQ(Row(19).find("Current CPU usage=  30.0% User + 15.0% Kernel"), 0u) << Row(19);
}

}  // namespace
