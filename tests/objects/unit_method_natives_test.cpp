/*
 * Calls script natives the way a script does: NativeScript assembles small functions that each
 * pass their arguments on to one native, and the tests run them through a unit's script instance
 * and check the answers. Objects travel as handles made by HandleOf, texts as handles from the
 * script machine. The fixture hooks the machine's report line into a shared list, so a test can
 * also check which calls were reported as errors. One test needs no script and compares the table
 * of natives with the expected indexes and argument counts.
 */
#include "objects/unit_method_natives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Ahead of the fixtures: zlib's headers, which they bring in, define a macro named OF.
#include "sandbox/machine.h"

#include "commandable_fixture.h"
#include "gamedata/parameter_database.h"
#include "script/builtin_natives.h"
#include "script/native_slots.h"
#include "script/native_table.h"

namespace {

using namespace testing_support;

// A player with the relation masks a fresh player slot gets: the neutral player 14 is
// neutral to everyone, everyone else an enemy; to player 14 everyone is neutral.
class DefaultMaskOwner : public CObjectOwner {
 public:
  explicit DefaultMaskOwner(u32 number) {
    iffNumber = number;
    friendMask = GetPlayerBit();
  }
  // For player 0 this gives a neutral mask of 0x4000 and an enemy mask of 0xBFFE; for player 14 it
  // gives 0xBFFF and 0.
  u16 GetNeutralMask() const override {
    return iffNumber == 14 ? u16(~GetPlayerBit()) : u16(1u << 14);
  }
  u16 GetEnemyMask() const override {
    return iffNumber == 14 ? 0 : u16(~(GetPlayerBit() | (1u << 14)));
  }
};

// Function n calls one native with its first arguments (handles or numbers) in the order
// given and answers what the native answers; it declares at least as many as it passes on,
// since the host calls functions with 0, 1, 3, 4, 5 or 6 arguments.
std::string Caller(int n, int native, int arguments, int declared = -1) {
  if (declared < arguments) declared = arguments;
  std::string text = "function_" + std::to_string(n) + ":\n";
  // The last argument is pushed first. The arguments start at 8(%esp), behind the return address
  // and one leading word, and each push moves %esp down by 4, which the second term makes up for.
  // With two arguments both pushes therefore read 12(%esp).
  for (int i = arguments - 1; i >= 0; --i) {
    text += "  pushl " + std::to_string(8 + 4 * i + 4 * (arguments - 1 - i)) + "(%esp)\n";
  }
  text += "  call native_" + std::to_string(native) + "\n";
  // Nothing is popped after the call, so the native has to remove its own arguments. The function
  // then removes the leading word and all declared arguments: three declared give ret $16.
  return text + "  ret $" + std::to_string(4 + 4 * declared) + "\n";
}

// The first number is the one the tests pass to CallFunction, the second the index of the native;
// function 6, for example, asks native 143.
std::string NativeScript() {
  return "  .text\n  nop\n" + Caller(5, 2, 4) + Caller(6, 143, 2, 3) + Caller(7, 144, 2, 3) +
         Caller(8, 168, 1) + Caller(9, 156, 1) + Caller(10, 116, 1) + Caller(11, 3, 0) +
         Caller(12, 129, 2, 3) + Caller(13, 142, 2, 3) + Caller(14, 153, 2, 3) +
         Caller(15, 150, 1) + Caller(16, 1, 1) + Caller(17, 117, 2, 3);
}

class UnitNativesTest : public CommandableTest {
 protected:
  std::string ScriptText() const override { return NativeScript(); }
  void SetUp() override {
    CommandableTest::SetUp();
    // The hook is installed after the base has set up, and the list is emptied last so that
    // reports from an earlier test or from the setup do not count.
    ScriptMachine().SetReportHook(&Collect);
    reports().clear();
  }
  void TearDown() override {
    ScriptMachine().SetReportHook(nullptr);
    CommandableTest::TearDown();
  }
  // The list outlives a single test, because the hook is a plain function and cannot reach the
  // members of a fixture.
  static std::vector<std::string>& reports() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Collect(const char* line) { reports().push_back(line); }
  static u32 HandleOf(CObjectBase* object) { return ScriptObjectHandle(ScriptMachine(), object); }
};

TEST_F(UnitNativesTest, EveryNativeSitsAtItsIndexWithItsArguments) {
  struct Row {
    i32 index;
    i32 arguments;
    bool isStatic;
  };
  std::vector<Row> rows = {{1, 1, true}, {2, 4, true}, {3, 0, true}, {4, 1, true},
                           {5, 1, true}, {6, 1, true}, {14, 0, false}, {122, 1, true}};
  const i32 objectArguments[] = {124, 125, 126, 127, 128, 129, 141, 142, 143, 144};
  // Builds the rows from 116 to 169 with 0 arguments unless listed otherwise. For natives that are
  // not static the count leaves out the object itself: 143 has 1 here, while its caller passes 2
  // handles.
  for (i32 i = 116; i <= 169; ++i) {
    if (i == 122) continue;
    i32 count = 0;
    if (i == 117 || i == 119 || i == 151 || i == 153) count = 1;
    for (i32 object : objectArguments) count = i == object ? 1 : count;
    if (i >= 130 && i <= 132) count = 2;
    if (i >= 145 && i <= 147) count = 3;
    rows.push_back({i, count, false});
  }
  // 8 rows are written out and 53 come from the loop, which covers 54 indexes and skips 122.
  ASSERT_EQ(rows.size(), 61u);
  for (const Row& row : rows) {
    const NativeRow& native = NativeRows()[std::size_t(row.index)];
    EXPECT_TRUE(HasOwnBody(row.index)) << row.index;
    EXPECT_EQ(native.ArgumentCount(), row.arguments) << row.index;
    EXPECT_EQ(native.IsStatic(), row.isStatic) << row.index;
  }
  EXPECT_FALSE(HasOwnBody(115));
  EXPECT_FALSE(HasOwnBody(170 + 3)) << "the next class's natives stay with their owners";
}

TEST_F(UnitNativesTest, ScriptsMeasureAndCompareThroughTheSandbox) {
  RecordingUnit* unit = MakeUnit();
  RecordingUnit* neutral = MakeUnit();
  RecordingUnit* enemy = MakeUnit();
  DefaultMaskOwner player0(0);
  DefaultMaskOwner player1(1);
  DefaultMaskOwner player14(14);
  unit->player = &player0;
  enemy->player = &player1;
  neutral->player = &player14;
  CScriptInstance& script = *unit->GetScriptInstance();
  const u32 self = HandleOf(unit);

  EXPECT_EQ(script.CallFunction4(5, 0, 0, 3, 4), 5u);
  EXPECT_EQ(script.CallFunction4(5, 0x80000000u, 0, 0x7FFFFFFF, 0), u32(1 << 30))
      << "coordinates far out saturate instead of overflowing";
  // The answer is the matching player bit and not a plain 1: 0x4000 for player 14, and 2 for
  // player 1 below.
  EXPECT_EQ(script.CallFunction3(6, self, HandleOf(neutral), 0), 0x4000u);
  EXPECT_EQ(script.CallFunction3(7, self, HandleOf(neutral), 0), 0u);
  EXPECT_EQ(script.CallFunction3(7, self, HandleOf(enemy), 0), 2u);
  EXPECT_EQ(script.CallFunction3(6, self, HandleOf(enemy), 0), 0u);
  EXPECT_NE(script.CallFunction3(13, self, HandleOf(unit), 0), 0u) << "a unit is its own friend";
  EXPECT_EQ(script.CallFunction1(8, HandleOf(enemy)), 1u);
  EXPECT_EQ(script.CallFunction1(8, 0), u32(-1));
  EXPECT_EQ(script.CallFunction1(9, self), 0u);
  EXPECT_EQ(script.CallFunction1(10, self), self);
  EXPECT_EQ(script.CallFunction(11), u32(-1)) << "no player slot in use";
  EXPECT_TRUE(reports().empty());

  enemy->position.x = 5 * 256;
  enemy->position.y = 12 * 256;
  EXPECT_EQ(script.CallFunction3(12, self, HandleOf(enemy), 0), 14u);

  // The wait ordered through native 153 shows both in the unit's state and in the answer of native
  // 150.
  script.CallFunction3(14, self, 3, 0);
  EXPECT_EQ(unit->GetState(), kStateWaiting);
  EXPECT_EQ(script.CallFunction1(15, self), 1u);

  unit->player = nullptr;
  neutral->Release();
  enemy->Release();
  unit->Release();
}

// Text handles come from the machine and are freed by the test. An unknown name and a null text
// give the same answers, -1 as record and 0 as match, and neither is reported.
TEST_F(UnitNativesTest, RecordNamesAreLookedUpFromScriptText) {
  RecordingUnit* unit = MakeUnit();
  CScriptInstance& script = *unit->GetScriptInstance();
  const u32 tank = ScriptMachine().NewText("Tank");
  const u32 nothing = ScriptMachine().NewText("NoSuchRecord");
  ASSERT_NE(tank, 0u);
  struct Case {
    u32 text;
    u32 recordId;
    u32 isRecord;
  };
  const Case cases[] = {
      {tank, u32(GetRecordIdByName("Tank")), 1},
      {nothing, u32(-1), 0},
      {0, u32(-1), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(script.CallFunction1(16, c.text), c.recordId) << c.text;
    EXPECT_EQ(script.CallFunction3(17, HandleOf(unit), c.text, 0), c.isRecord) << c.text;
  }
  EXPECT_EQ(script.CallFunction3(17, 0, tank, 0), 0u) << "a null object";
  ScriptMachine().FreeText(tank);
  ScriptMachine().FreeText(nothing);
  EXPECT_TRUE(reports().empty());
  unit->Release();
}

// Every bad handle adds one report and the native goes on as if it had been given null, so
// IsTransport answers 0 and native 168 answers -1. Null itself adds no report.
TEST_F(UnitNativesTest, AHandleOfAnotherKindCountsAsNullAndIsReported) {
  RecordingUnit* unit = MakeUnit();
  CScriptInstance& script = *unit->GetScriptInstance();
  COrder* order = new COrder(kCommandMove);
  EXPECT_EQ(script.CallFunction1(9, HandleOf(order)), 0u);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_NE(reports()[0].find("IsTransport"), std::string::npos) << reports()[0];
  EXPECT_EQ(script.CallFunction1(8, 0x7777), u32(-1)) << "a handle never issued";
  EXPECT_EQ(reports().size(), 2u);
  EXPECT_EQ(script.CallFunction1(9, 0), 0u);
  EXPECT_EQ(reports().size(), 2u) << "null is no error";

  // The handle has to be taken while the unit still exists, to be tried again after its release.
  const u32 stale = HandleOf(unit);
  unit->Release();
  EXPECT_EQ(ResolveUnitHandle(ScriptMachine(), stale, 156), nullptr)
      << "a destroyed object's handle resolves to nothing";
  order->Release();
}

}  // namespace
