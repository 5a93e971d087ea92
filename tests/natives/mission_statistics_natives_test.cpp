// The statistics natives through an assembled mission script: each reaches the tables, the
// picture or the delay; indices out of range change nothing; a missing host prints its line.
#include "mission_natives_fixture.h"

#include "frontend/statistics.h"
#include "natives_fixture.h"
#include "script/native_table.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"
#include "script/script_instance.h"

namespace {

using mission_testing::MissionNativesTest;

// Drives the statistics natives from guest code and compares what they leave behind in the
// mission-end statistics. One table of native numbers and word counts shapes both sides: it
// generates the script's functions and tells Run which host call fits them. The fixture assembles
// the script, starts an instance and puts a host around it, whose handle goes in as the first
// argument. The statistics live outside the fixture, so they are reset before and after a test.
struct StatisticsNative {
  i32 index;
  const char* name;
  int words;  // the host and the arguments
};
constexpr StatisticsNative kStatisticsNatives[] = {
    {2248, "StatisticSetSortOrder", 4}, {2249, "StatisticSetUserData", 5}, {2250, "StatisticAddColumn_5", 6},
    {2251, "StatisticAddColumn_4", 5},  {2252, "StatisticAddColumn_3", 6}, {2253, "StatisticAddColumn_2", 5},
    {2254, "StatisticAddColumn_1", 4},  {2255, "StatisticAddTab", 4},      {2256, "StatisticReset", 1},
    {2257, "SetStatisticBitmap", 2},    {2258, "SetStatisticShowDelay", 2},
};

// Function n calls native n; function 1 adds 300 tabs without a name in a loop and answers
// the last index.
std::string StatisticsScript() {
  std::string text = "  .set instance_size, 32\n  .text\n  nop\n";
  for (const StatisticsNative& native : kStatisticsNatives)
    text += natives_testing::NativeCaller(native.index, native.index, native.words);
  // The native takes its own words off the stack, so the host sits at the same offset on each
  // round: 8(%esp) on entry, 12 after the push of %ebx, 24 after three arguments. The last answer
  // stays in %eax, and ret $8 drops the data pointer and the one argument of CallFunction1.
  text += R"(function_1:
  pushl %ebx
  movl $300, %ebx
again:
  pushl $1
  pushl $9
  pushl $0
  pushl 24(%esp)
  call native_2255
  decl %ebx
  jnz again
  popl %ebx
  ret $8
)";
  return text;
}

class MissionStatisticsNativesTest : public MissionNativesTest {
 protected:
  // The archive has to be in place before the code can be looked up by name. The lookup's
  // reference is given back once the instance exists.
  void SetUp() override {
    MissionNativesTest::SetUp();
    archive = std::make_unique<script_testing::ScriptArchive>(std::vector<script_testing::ScriptFile>{
        {"Scripts\\Missions\\Statistics.ubx", script_testing::Assemble(StatisticsScript()), 15, 9, ""}});
    ASSERT_TRUE(BindScriptNatives());
    CScriptCode* code = GetScriptCodeByName("Scripts\\Missions\\Statistics.ubx");
    ASSERT_NE(code, nullptr);
    script = CScriptInstance::Create(code, 0);
    code->Release();
    ASSERT_NE(script, nullptr);
    scripted = new CMissionScriptHost(&level, script);
    Reset();
    Lines().clear();
  }
  // The host goes first, while the script's archive is still there. It is not handed to the level
  // here, so the fixture itself holds the reference from new.
  void TearDown() override {
    scripted->Release();
    archive.reset();
    Reset();
    MissionNativesTest::TearDown();
  }
  // The picture and the delay lie beside the table, so resetting the table alone would carry them
  // into the next test.
  static void Reset() {
    MissionEndStatistics().table.Reset();
    MissionEndStatistics().picture.Clear();
    MissionEndStatistics().showDelay = 0;
  }
  // Through the call of as many words as the script's function takes.
  i32 Run(i32 native, u32 object, u32 a = 0, u32 b = 0, u32 c = 0, u32 d = 0, u32 e = 0) {
    int words = 0;
    for (const StatisticsNative& row : kStatisticsNatives)
      if (row.index == native) words = row.words;
    const u32 n = u32(native);
    switch (words) {
      case 1: return i32(script->CallFunction1(n, object));
      // The host has no two-word call, so SetStatisticBitmap goes through CallFunction3 with b
      // unread. Its generated function ends in ret $16 to match: 4 bytes for the data pointer and
      // 12 for three words.
      case 2:
      case 3: return i32(script->CallFunction3(n, object, a, b));
      case 4: return i32(script->CallFunction4(n, object, a, b, c));
      case 5: return i32(script->CallFunction5(n, object, a, b, c, d));
      default: return i32(script->CallFunction6(n, object, a, b, c, d, e));
    }
  }
  u32 Scripted() { return scripted->ScriptHandle(); }
  static CStatistics& Tables() { return MissionEndStatistics().table; }

  std::unique_ptr<script_testing::ScriptArchive> archive;
  CScriptInstance* script = nullptr;
  CMissionScriptHost* scripted = nullptr;
};

TEST_F(MissionStatisticsNativesTest, TheElevenNativesHaveTheirOwnBodies) {
  for (const StatisticsNative& native : kStatisticsNatives) {
    EXPECT_STREQ(NativeRows()[std::size_t(native.index)].name, native.name);
    EXPECT_TRUE(HasOwnBody(native.index)) << native.name;
  }
}

TEST_F(MissionStatisticsNativesTest, AScriptShapesTheTablesThePictureAndTheDelay) {
  // The answer is the new tab's index. This tab comes with five columns although the script adds
  // none, while the tab added with 9 starts empty, so its first column gets index 0.
  EXPECT_EQ(Run(2255, Scripted(), 0, 1, 1), 0) << "a null key: the money tab's own name";
  EXPECT_EQ(Run(2255, Scripted(), Text("translateOwn"), 9, 0), 1);
  EXPECT_EQ(Run(2254, Scripted(), 1, Text("translateGroup"), 2), 0);
  // The adding calls answer 0 to 4 in turn, and those numbers serve as parents: 2252 ends in
  // parent 1 and 2250 in parent 3. 2253 takes no parent, which leaves -1.
  EXPECT_EQ(Run(2253, Scripted(), 1, 3, kStatisticsUserValue, 0x2c), 1);
  EXPECT_EQ(Run(2252, Scripted(), 1, 4, 4, 0x17, 1), 2);
  EXPECT_EQ(Run(2251, Scripted(), 1, Text("translateScore"), 4, 7), 3);
  EXPECT_EQ(Run(2250, Scripted(), 1, 0, 6, 0x97, 3), 4) << "a null key: no name";
  Run(2249, Scripted(), 1, 1, 3, 250);
  Run(2248, Scripted(), 1, 3, 0);

  const CStatistics& tables = Tables();
  ASSERT_EQ(tables.GetTabCount(), 2);
  EXPECT_EQ(tables.tabs[0].columns.GetSize(), 5);
  const CStatisticsTab& own = tables.tabs[1];
  EXPECT_EQ(std::u16string(own.name.Text()), u"translateOwn");
  ASSERT_EQ(own.columns.GetSize(), 5);
  EXPECT_EQ(own.columns[0].kind, kStatisticsGroupColumn);
  EXPECT_EQ(own.columns[0].groupSize, 2);
  EXPECT_EQ(std::u16string(own.columns[0].name.Text()), u"translateGroup");
  EXPECT_EQ(own.columns[1].player, 3);
  EXPECT_EQ(own.columns[1].parent, -1);
  EXPECT_EQ(own.columns[1].userData[3], 250);
  EXPECT_EQ(own.columns[2].parent, 1);
  EXPECT_EQ(own.columns[2].flags, 0x17);
  EXPECT_EQ(std::u16string(own.columns[3].name.Text()), u"translateScore");
  EXPECT_EQ(own.columns[3].player, -1);
  EXPECT_TRUE(own.columns[4].name.IsEmpty());
  EXPECT_EQ(own.columns[4].parent, 3);
  EXPECT_EQ((std::vector<i32>{tables.sortTab, tables.sortColumn, tables.sortOrder}), (std::vector<i32>{1, 3, 0}));

  Run(2257, Scripted(), Text("Statistics.tex"));
  Run(2258, Scripted(), 40);
  EXPECT_STREQ(MissionEndStatistics().picture.Text(), "Statistics.tex");
  EXPECT_EQ(MissionEndStatistics().showDelay, 40);
  // A null text takes the picture away instead of being ignored.
  Run(2257, Scripted(), 0);
  EXPECT_TRUE(MissionEndStatistics().picture.IsEmpty());

  Run(2256, Scripted());
  EXPECT_FALSE(Tables().HasTabs());
  EXPECT_EQ(Tables().sortTab, -1);
  EXPECT_EQ(MissionEndStatistics().showDelay, 40) << "the reset keeps the delay";
  EXPECT_TRUE(Lines().empty());
}

TEST_F(MissionStatisticsNativesTest, IndicesOutOfRangeChangeNothing) {
  // One tab with one column leaves tab 0 and column 0 as the only valid indices, so index 1 is
  // already the first past the end.
  ASSERT_EQ(Run(2255, Scripted(), 0, 9, 1), 0);
  ASSERT_EQ(Run(2253, Scripted(), 0, 1, 73, 0), 0);
  struct Case {
    i32 native;
    u32 tab;
  } columnCases[] = {{2250, 1}, {2251, 1}, {2252, u32(-1)}, {2253, 1}, {2254, 7}};
  for (const Case& c : columnCases) EXPECT_EQ(Run(c.native, Scripted(), c.tab, 0, 1, 1, 0), -1) << c.native;
  EXPECT_EQ(Tables().tabs[0].columns.GetSize(), 1);
  // A column has sixteen slots, 0 to 15. 16 and -1 miss the slot, the next two calls miss the
  // column and the tab, and slot 15 is then accepted.
  for (u32 slot : {16u, u32(-1)}) Run(2249, Scripted(), 0, 0, slot, 9);
  Run(2249, Scripted(), 0, 1, 0, 9);
  Run(2249, Scripted(), 1, 0, 0, 9);
  for (i32 value : Tables().tabs[0].columns[0].userData) EXPECT_EQ(value, 0);
  Run(2249, Scripted(), 0, 0, 15, 9);
  EXPECT_EQ(Tables().tabs[0].columns[0].userData[15], 9);

  Run(2248, Scripted(), 0, 0, 5);
  EXPECT_EQ(Tables().sortOrder, 5);
  // A refused column does not keep the earlier choice: tab and column fall back to -1 and the
  // order goes from 5 to 1.
  Run(2248, Scripted(), 0, 1, 5);  // the column count
  EXPECT_EQ((std::vector<i32>{Tables().sortTab, Tables().sortColumn, Tables().sortOrder}), (std::vector<i32>{-1, -1, 1}));
  EXPECT_TRUE(Lines().empty());
}

TEST_F(MissionStatisticsNativesTest, AScriptCannotGrowTheTablesWithoutEnd) {
  // This 1 is the loop's function, not a native number, so Run is bypassed. Indices 0 to 255 are
  // handed out and the remaining 44 calls get -1.
  EXPECT_EQ(i32(script->CallFunction1(1, Scripted())), -1) << "the last of 300 tabs is refused";
  EXPECT_EQ(Tables().GetTabCount(), 256);
  for (i32 c = 0; c < 256; ++c) EXPECT_EQ(Run(2253, Scripted(), 0, 1, 73, 0), c);
  EXPECT_EQ(Run(2253, Scripted(), 0, 1, 73, 0), -1);
  EXPECT_EQ(Tables().tabs[0].columns.GetSize(), 256);
}

TEST_F(MissionStatisticsNativesTest, WithoutAHostEachPrintsItsLineAndTheAddingOnesAnswerMinusOne) {
  for (const StatisticsNative& native : kStatisticsNatives) {
    SCOPED_TRACE(native.name);
    Lines().clear();
    const i32 answer = Run(native.index, 0, 0, Text("translateX"), 1, 1, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{Line(0, std::string(native.name) + "()")}));
    // These six answer an index, so -1 marks the failure; the answers of the others are not looked
    // at.
    if (native.index >= 2250 && native.index <= 2255) {
      EXPECT_EQ(answer, -1);
    }
  }
  EXPECT_FALSE(Tables().HasTabs());
  EXPECT_EQ(MissionEndStatistics().showDelay, 0);
}

}  // namespace
