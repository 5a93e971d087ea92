// The order natives through the script bridge: where each row lands on its three classes,
// the orders they build for every argument pattern, the objects they refuse, and a full
// order pool.
#include "natives/unit_command_natives.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "natives_fixture.h"
#include "players/player.h"
#include "script/native_descriptor.h"
#include "script/native_table.h"

namespace {

using namespace natives_testing;

using CommandNativesTest = NativesTest;

// The tests cast the same index to CommandClass, so these entries must stand in that enumeration's
// order: handle, command script, platoon script.
constexpr ScriptTypeId kOwners[] = {ScriptTypeId::kUnitHandle, ScriptTypeId::kUnitCommandScript,
                                    ScriptTypeId::kPlatoonScript};

TEST_F(CommandNativesTest, EveryRowSitsOnItsThreeClassesWithItsPatternAndOneBody) {
  const std::span<const NativeRow> rows = NativeRows();
  for (int c = 0; c < 3; ++c) {
    // A target argument is typed as the commandable script only on the command script's class; the
    // handle and platoon classes both take a unit handle.
    const ScriptTypeId objectType =
        c == 1 ? ScriptTypeId::kCommandableScript : ScriptTypeId::kUnitHandle;
    // One counter walks two tables end to end: below kCommandNativeCount it picks a command
    // native, and from there on the count is subtracted to index the record natives.
    for (int k = 0; k < kCommandNativeCount + kRecordNativeCount; ++k) {
      const bool command = k < kCommandNativeCount;
      const CCommandNative& native =
          command ? CommandNatives()[std::size_t(k)] : RecordNatives()[std::size_t(k - kCommandNativeCount)];
      const i32 index = command ? CommandNativeIndex(CommandClass(c), k)
                                : RecordNativeIndex(CommandClass(c), k - kCommandNativeCount);
      const NativeRow& row = rows[std::size_t(index)];
      EXPECT_STREQ(row.name, native.name) << index;
      EXPECT_EQ(row.owner, kOwners[c]) << index;
      EXPECT_EQ(row.result, ScriptTypeId::kVoid) << index;
      ASSERT_EQ(row.ArgumentCount(), i32(ArgumentWords(native.pattern))) << index;
      for (i32 a = 0; a < row.ArgumentCount(); ++a) {
        const ScriptTypeId want =
            native.pattern == ArgumentPattern::kTarget ? objectType : ScriptTypeId::kInt;
        EXPECT_EQ(row.arguments[a], want) << index;
      }
      EXPECT_TRUE(HasOwnBody(index)) << index;
      // The unit handle's row is the reference. For c == 0 the comparison is with itself; for the
      // other two classes it shows that their rows share its function.
      const i32 first = command ? CommandNativeIndex(CommandClass::kUnitHandle, k)
                                : RecordNativeIndex(CommandClass::kUnitHandle, k - kCommandNativeCount);
      EXPECT_EQ(NativeTable[index], NativeTable[first]) << index << ": one function on all three";
    }
  }
  // The loop takes its indices from the very functions it checks, so these literals pin the
  // numbers themselves. RowOf gives the position within the command table, which is the k the
  // index functions expect.
  const int move = RowOf("CommandMove");
  EXPECT_EQ(move, 2);
  EXPECT_EQ(CommandNativeIndex(CommandClass::kUnitHandle, move), 2606);
  EXPECT_EQ(CommandNativeIndex(CommandClass::kUnitCommandScript, move), 2750);
  EXPECT_EQ(CommandNativeIndex(CommandClass::kPlatoonScript, move), 461);
  EXPECT_STREQ(RecordNatives()[5].name, "BeginRecord");
  EXPECT_EQ(RecordNativeIndex(CommandClass::kPlatoonScript, 5), 473);
  // Without this, the sharing check above would also pass on a table filled with one single
  // function.
  EXPECT_NE(NativeTable[2496], NativeTable[2497]) << "each row has its own body";
}

// The goal (9, 17) differs from the arguments given to Scripted (5, 12), so a getter that reads
// the wrong one of the two shows up in the literals at the end.
TEST_F(CommandNativesTest, TheCommandScriptsLocationGettersAnswerAsTheCommandableOnes) {
  CUnit* unit = Scripted(5, 12);
  unit->goalX = 9;
  unit->goalY = 17;
  const u32 self = HandleOf(unit);
  // Command script row first, commandable row second. The distance is not constant, because 80 has
  // no partner here: 2755 goes with 79, but 2756 with 81.
  const std::pair<int, int> pairs[] = {{2753, 77}, {2754, 78}, {2755, 79},
                                       {2756, 81}, {2757, 82}, {2758, 83}};
  for (auto [second, first] : pairs) {
    EXPECT_TRUE(HasOwnBody(second)) << second;
    EXPECT_STREQ(NativeRows()[std::size_t(second)].name, NativeRows()[std::size_t(first)].name);
    EXPECT_EQ(Script().CallFunction1(u32(NativeFunction(second)), self),
              Script().CallFunction1(u32(NativeFunction(first)), self))
        << second;
  }
  // Two getters that both answered 0 would still agree with each other, so real values are checked
  // as well, and then the null object, which answers 0.
  EXPECT_EQ(Script().CallFunction1(u32(NativeFunction(2755)), self), 9u);
  EXPECT_EQ(Script().CallFunction1(u32(NativeFunction(2758)), self), 5u);
  EXPECT_EQ(Script().CallFunction1(u32(NativeFunction(2758)), 0), 0u);
}

// Every command native on every class with the same words: the order's id, cells, parameter,
// record ids and target as its pattern says.
TEST_F(CommandNativesTest, EachNativeHandsItsObjectOneOrderOfItsPattern) {
  TOrderSink* sink = new TOrderSink;
  TOrderSink* target = new TOrderSink;
  // The baseline is taken before any order exists, so later growth in the count comes from orders
  // that hold the target.
  const u32 targetCount = target->GetRefCount();
  const u32 object = HandleOf(sink);
  std::size_t calls = 0;
  std::size_t targets = 0;
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < kCommandNativeCount; ++k) {
      const CCommandNative& native = CommandNatives()[std::size_t(k)];
      const bool aimed = native.pattern == ArgumentPattern::kTarget;
      // The same five words go to every pattern without a target or single value, and the
      // expectations show which of them it uses. 300 and -1 do not fit a byte, so the second cell
      // also shows the narrowing.
      std::vector<u32> words = {10, 20, 1, 300, u32(-1)};
      if (aimed) words = {HandleOf(target)};
      if (native.pattern == ArgumentPattern::kValue) words = {0x1234};
      CallRow(c, k, object, words);
      // The assertion counts the call and guards the back() below, which must not run on an empty
      // list.
      ASSERT_EQ(sink->received.size(), ++calls) << native.name;
      const COrder& order = *sink->received.back();
      EXPECT_EQ(order.commandId, native.command) << native.name;
      const std::vector<u8> first = {order.firstPoint[0], order.firstPoint[1], order.firstPoint[2]};
      const std::vector<u8> second = {order.secondPoint[0], order.secondPoint[1],
                                      order.secondPoint[2]};
      std::vector<u8> wantFirst = {0, 0, 0};
      std::vector<u8> wantSecond = {0, 0, 0};
      // An order keeps its points as bytes, so of the value 0x1234 just the low byte 0x34 stays,
      // in the first coordinate.
      if (native.pattern == ArgumentPattern::kValue) wantFirst = {0x34, 0, 0};
      if (native.pattern == ArgumentPattern::kCell) wantFirst = {10, 20, 1};
      if (native.pattern == ArgumentPattern::kTwoCells) {
        wantFirst = {10, 20, 1};
        // 300 is 0x12C and leaves 44, and -1 leaves 255. The pattern has no word for the third
        // coordinate; the native fills in 511, whose low byte is 255.
        wantSecond = {44, 255, 255};
      }
      EXPECT_EQ(first, wantFirst) << native.name;
      EXPECT_EQ(second, wantSecond) << native.name;
      EXPECT_EQ(order.parameter, 0u) << native.name;
      EXPECT_EQ(order.firstRecordId, -1) << native.name;
      EXPECT_EQ(order.secondRecordId, -1) << native.name;
      EXPECT_EQ(order.GetTarget(), aimed ? target : nullptr) << native.name;
      EXPECT_EQ(sink->merges.back(), 0) << native.name;
      // The single reference left is the one held by the sink's list.
      EXPECT_EQ(order.GetRefCount(), 1u) << native.name << ": the native kept no reference";
      targets += aimed;
    }
  }
  // 339 is three classes times 113 command natives, so a native added to or dropped from the table
  // shows here.
  EXPECT_EQ(calls, 339u);
  EXPECT_EQ(target->GetRefCount(), targetCount + targets);
  // Each aimed order holds one reference to the target. Clearing the list ends the orders, and the
  // count must fall back to the baseline.
  sink->received.clear();
  EXPECT_EQ(target->GetRefCount(), targetCount);
  EXPECT_TRUE(Lines().empty());
  sink->Release();
  target->Release();
}

TEST_F(CommandNativesTest, TheOrdersOfTheNamedCases) {
  TOrderSink* sink = new TOrderSink;
  struct Case {
    const char* native;
    std::vector<u32> words;
    u16 command;
    std::vector<u8> first;
    std::vector<u8> second;
  };
  // Each row gives the argument words, the order's id and the bytes of both points. Out-of-range
  // words are cut to their low byte, as -2 to 254, and a two-cell order ends its second point with
  // 255.
  const Case cases[] = {
      {"CommandMove", {10, 20, 1}, 7, {10, 20, 1}, {0, 0, 0}},
      {"CommandMove", {300, u32(-1), 0}, 7, {44, 255, 0}, {0, 0, 0}},
      {"CommandBuildTrench", {5, 6, 0, 9, 6}, 29, {5, 6, 0}, {9, 6, 255}},
      {"CommandUserArea3", {1, 2, 0, 7, 8}, 125, {1, 2, 0}, {7, 8, 255}},
      {"CommandUserPoint9", {3, 4, 1}, 101, {3, 4, 1}, {0, 0, 0}},
      {"CommandUserNoParam0", {}, 62, {0, 0, 0}, {0, 0, 0}},
      {"CommandUserObject0", {0}, 82, {0, 0, 0}, {0, 0, 0}},
      {"CommandAttack", {0}, 10, {0, 0, 0}, {0, 0, 0}},
      {"CommandBuildingSetGateMode", {u32(-2)}, 263, {254, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that received[0] is the order this case built.
    sink->received.clear();
    CallRow(0, RowOf(c.native), HandleOf(sink), c.words);
    ASSERT_EQ(sink->received.size(), 1u) << c.native;
    const COrder& order = *sink->received[0];
    EXPECT_EQ(order.commandId, c.command) << c.native;
    EXPECT_EQ(std::vector<u8>(order.firstPoint, order.firstPoint + 3), c.first) << c.native;
    EXPECT_EQ(std::vector<u8>(order.secondPoint, order.secondPoint + 3), c.second) << c.native;
    EXPECT_EQ(order.GetTarget(), nullptr) << c.native << ": a null target is handed on as null";
  }
  EXPECT_TRUE(Lines().empty());
  sink->Release();
}

// Each refused object prints one line in its pattern's format with the handles the script
// passed, builds no order and leaves the script running.
TEST_F(CommandNativesTest, ObjectsThatAreNoOwnedObjectsGetTheLineAndNoOrder) {
  TKind passive(kClassPassive);
  TKind human(kClassHuman);
  TKind shot(kClassProjectile);
  // The handle is taken while the object lives and used after its release, which makes it a handle
  // to something gone.
  TOrderSink* gone = new TOrderSink;
  const u32 stale = HandleOf(gone);
  gone->Release();
  TOrderSink* target = new TOrderSink;
  const u32 aim = HandleOf(target);
  COrder* order = new COrder(kCommandMove);
  CPlayer player;
  const u32 objects[] = {0,
                         HandleOf(&passive),
                         HandleOf(target),
                         HandleOf(order),
                         HandleOf(&human),
                         PlayerHandle(ScriptMachine(), &player),
                         HandleOf(target),
                         HandleOf(&shot),
                         stale};
  struct Case {
    const char* native;
    std::vector<u32> words;
    std::string rest;
  };
  const std::string aimed = Hex(aim);
  // Numbers print as signed, so u32(-5) reads -5. The trench line shows six numbers for five
  // words, since the 511 the native adds is printed too.
  const Case cases[] = {
      {"CommandStop", {}, "()"},
      {"CommandAttack", {aim}, aimed},
      {"CommandTurnByAngle", {u32(-5)}, "(-5)"},
      {"CommandMove", {300, 2, 1}, "(300,2,1)"},
      {"CommandBuildTrench", {5, 6, 0, 9, 6}, "(5,6,0,9,6,511)"},
  };
  // The owned target between the others: a refusal never sticks to the kind seen last.
  for (u32 object : objects) {
    for (const Case& c : cases) {
      Lines().clear();
      CallRow(2, RowOf(c.native), object, c.words);
      // The target takes each order, CommandAttack aimed at itself included, and must print
      // nothing.
      if (object == HandleOf(target)) {
        EXPECT_TRUE(Lines().empty()) << c.native;
        continue;
      }
      ASSERT_EQ(Lines().size(), 1u) << c.native << " on " << object;
      EXPECT_EQ(Lines()[0], Line(c.native, object, c.rest));
    }
  }
  // The target's handle stands twice in the list of objects, hence two orders for each case.
  EXPECT_EQ(target->received.size(), 2 * std::size(cases));
  // The attack orders in this list refer to the target that holds them. They must go first, or the
  // count of 1 checked below could not be reached.
  target->received.clear();
  order->Release();
  Lines().clear();
  // The other lines are compared with what the Line helper builds; this one is spelled out, so the
  // format itself is pinned, with the null handle as eight zeros.
  CallRow(0, 0, 0, {});
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0], "\nError in script -> (00000000)->CommandStop()");
  EXPECT_EQ(target->GetRefCount(), 1u);
  target->Release();
}

TEST_F(CommandNativesTest, AFullOrderPoolBuildsNothingAndPrintsTheLine) {
  TOrderSink* sink = new TOrderSink;
  // The loop ends when the pool is exhausted, because new on this class then yields null instead
  // of throwing. Each order is kept so that it can be released later.
  std::vector<COrder*> held;
  while (COrder* order = new COrder(kCommandMove)) held.push_back(order);
  ASSERT_GT(held.size(), 0u);
  CallRow(0, RowOf("CommandMove"), HandleOf(sink), {1, 2, 0});
  EXPECT_TRUE(sink->received.empty());
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0], Line("CommandMove", HandleOf(sink), "(1,2,0)"));
  // Releasing the held orders gives the pool its room back, and the same call with the same words
  // then succeeds.
  for (COrder* order : held) order->Release();
  CallRow(0, RowOf("CommandMove"), HandleOf(sink), {1, 2, 0});
  EXPECT_EQ(sink->received.size(), 1u);
  sink->Release();
}

}  // namespace
