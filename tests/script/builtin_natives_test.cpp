// Built-in natives: Rand and Sqrt, printing, the reference natives and the serialising
// natives on an object archive stream in both directions.
#include "script/builtin_natives.h"

#include <gtest/gtest.h>

#include "builtin_test_support.h"
#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "core/random.h"
#include "script/native_slots.h"
#include "support/stream_buffers.h"

namespace {

using builtin_testing::NativesTest;
using builtin_testing::Reported;
using builtin_testing::TUnit;

// The numbers are indices into NativeTable, through which Call reaches a body as a script would,
// with plain 32-bit words as arguments. Results are seen in the returned word, in the lines caught
// by Reported, or in script variables read back with Word. Objects travel as handles, so the tests
// follow reference counts and whether a handle still resolves. The serialising natives take their
// stream from the current CScriptStreamScope, and the same calls save or load according to that
// stream's mode.
constexpr i32 kSqrt = 0;
constexpr i32 kRand = 7;
constexpr i32 kSerializeInt = 8;
constexpr i32 kPrintInt = 10;
constexpr i32 kPrintString = 12;
constexpr i32 kSerializeReference = 170;
constexpr i32 kAddReference = 171;
constexpr i32 kReleaseReference = 172;
constexpr i32 kSerializePlayerValue = 1356;

// A copy of the seed is stepped alongside, which checks both the answer and the state left behind.
// A range of 1 can only answer 0 but must still use up a draw; 0 and -3 must leave the seed at
// 12345.
TEST(ScriptRandTest, DrawsFromGameStateOnlyForPositiveRanges) {
  struct Case {
    i32 n;
    bool advances;
  };
  for (const Case& c : {Case{0, false}, Case{-3, false}, Case{1, true}, Case{100, true}}) {
    randomBank[kRandomGame] = 12345;
    u32 expected = 12345;
    const i32 want = c.advances ? i32(StepRandom(expected) % u32(c.n)) : 0;
    EXPECT_EQ(ScriptRand(c.n), want) << c.n;
    EXPECT_EQ(randomBank[kRandomGame], expected) << c.n;
  }
}

// The last case is the largest i32: 46340 squared is 2147395600, while 46341 squared is 2147488281
// and already too large.
TEST(ScriptSqrtTest, TruncatesAndRefusesNegatives) {
  const std::pair<i32, i32> cases[] = {{-1, 0}, {0, 0}, {15, 3}, {16, 4}, {2147483647, 46340}};
  for (const auto& [n, root] : cases) EXPECT_EQ(ScriptSqrt(n), root) << n;
}

TEST_F(NativesTest, InstalledBodiesAnswerThroughTheTable) {
  EXPECT_EQ(Call(kSqrt, {16}), 4u);
  randomBank[kRandomGame] = 1;
  EXPECT_EQ(Call(kRand, {u32(-3)}), 0u);
  EXPECT_EQ(randomBank[kRandomGame], 1u);
  EXPECT_TRUE(Reported().empty());
}

TEST_F(NativesTest, DoNothing1IsSilentAndAnswersZero) {
  // The shared empty body of the runtime, not a stand-in that reports.
  for (i32 index : {11, 13, 1357, 1358, 2317, 2495}) {
    EXPECT_TRUE(HasOwnBody(index)) << index;
    EXPECT_EQ(Call(index, {0x1234}), 0u) << index;
  }
  EXPECT_TRUE(Reported().empty());
}

TEST_F(NativesTest, PrintsTextAndNumbersWithoutLineFeed) {
  const u32 text = machine.NewText("hello");
  Call(kPrintString, {text});
  Call(kPrintInt, {u32(-42)});
  Call(kPrintString, {0x10});  // unmapped: prints nothing visible, no fault
  // Each call makes one report entry, the empty text included.
  ASSERT_EQ(Reported().size(), 3u);
  EXPECT_EQ(Reported()[0], "hello");
  EXPECT_EQ(Reported()[1], "-42");
  EXPECT_EQ(Reported()[2], "");
}

TEST_F(NativesTest, PrintedTextIsCutAtTheCap) {
  const std::string longText(5000, 'x');
  Call(kPrintString, {machine.NewText(longText.c_str())});
  ASSERT_EQ(Reported().size(), 1u);
  // Only an upper bound is checked, so the exact cap may change below it.
  EXPECT_LT(Reported()[0].size(), 1100u);
}

// The count goes 1, 2 after the add, 1 after the release, stays there through the calls with
// handle 0, and reaches zero with the last release, which destroys the unit. From then on the
// pointer serves only as a key for LiveUnits.
TEST_F(NativesTest, ReferenceNativesCountAndForgetDestroyedObjects) {
  TUnit* unit = new TUnit;  // handed to the script with its only count
  ASSERT_TRUE(AdoptScriptReference(machine, unit));
  const u32 handle = HandleOf(unit);
  Call(kAddReference, {handle});
  EXPECT_EQ(unit->GetRefCount(), 2u);
  Call(kReleaseReference, {handle});
  Call(kAddReference, {0});
  Call(kReleaseReference, {0});
  EXPECT_EQ(unit->GetRefCount(), 1u);
  Call(kReleaseReference, {handle});
  EXPECT_EQ(builtin_testing::LiveUnits().count(unit), 0u);
  EXPECT_EQ(ResolveScriptObject(machine, handle), nullptr);
  Call(kReleaseReference, {handle});  // stale: nothing happens
  EXPECT_TRUE(Reported().empty());
}

class SerializingNativesTest : public NativesTest {
 protected:
  // Runs the same routine as a script's function 1 would: int, counted object, player.
  void Routine(CStream& stream) {
    // The scope makes this the current script stream until Routine returns; the round trip checks
    // that none is left afterwards.
    CScriptStreamScope scope(stream);
    Call(kSerializeInt, {Variable(0)});
    Call(kSerializeReference, {Variable(1)});
    Call(kSerializePlayerValue, {Variable(2)});
  }
};

TEST_F(SerializingNativesTest, RoundTripRestoresValuesAndSavedCounts) {
  TUnit* unit = new TUnit;
  unit->value = 77;
  // Raises the count to 2, the number the loaded copy must show.
  unit->AddRef();  // the script's variable and one more holder
  TUnit* player = new TUnit;
  player->value = 5;
  SetWord(0, 0xDEADBEEF);
  SetWord(1, HandleOf(unit));
  SetWord(2, HandleOf(player));
  testing_support::OwnedBuffer buffer;
  {
    CArchiveStream writer(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    Routine(writer);
    // Closed explicitly so that a failed write shows here, before the buffer is read back.
    EXPECT_TRUE(writer.Close());
  }
  EXPECT_EQ(CurrentScriptStream(), nullptr);

  TUnit* held = new TUnit;
  SetWord(0, 0);
  SetWord(1, HandleOf(held));
  // Gives held a count of 2. Loading over the variable gives up one of them, and the remaining 1
  // keeps the object alive for the check.
  Call(kAddReference, {Word(1)});
  SetWord(2, 0);
  CArchiveStream reader(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  Routine(reader);
  EXPECT_TRUE(reader.IsGood());
  EXPECT_EQ(held->GetRefCount(), 1u);  // released before the read
  EXPECT_EQ(Word(0), 0xDEADBEEFu);
  auto* loaded = dynamic_cast<TUnit*>(ResolveScriptObject(machine, Word(1)));
  ASSERT_NE(loaded, nullptr);
  // The original still exists, so loading has to create a second object rather than find the
  // first.
  EXPECT_NE(loaded, unit);
  EXPECT_EQ(loaded->value, 77u);
  EXPECT_EQ(loaded->GetRefCount(), 2u);
  auto* loadedPlayer = dynamic_cast<TUnit*>(ResolveScriptObject(machine, Word(2)));
  ASSERT_NE(loadedPlayer, nullptr);
  EXPECT_EQ(loadedPlayer->value, 5u);
  // Destroy deletes whatever the count is, after removing the handle, so the counts left over here
  // do not matter.
  for (CObjectBase* object : {static_cast<CObjectBase*>(unit), static_cast<CObjectBase*>(player),
                              static_cast<CObjectBase*>(held), static_cast<CObjectBase*>(loaded),
                              static_cast<CObjectBase*>(loadedPlayer)}) {
    Destroy(object);
  }
}

// A saved 0 is loaded over a variable that holds a player. The player's count stays 1, whereas the
// reference native would have released it.
TEST_F(SerializingNativesTest, PlayerValueOverwritesWithoutReleasing) {
  TUnit* player = new TUnit;
  testing_support::OwnedBuffer buffer;
  {
    CArchiveStream writer(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    CScriptStreamScope scope(writer);
    SetWord(2, 0);
    Call(kSerializePlayerValue, {Variable(2)});
    EXPECT_TRUE(writer.Close());
  }
  SetWord(2, HandleOf(player));
  CArchiveStream reader(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  CScriptStreamScope scope(reader);
  Call(kSerializePlayerValue, {Variable(2)});
  EXPECT_EQ(Word(2), 0u);
  EXPECT_EQ(player->GetRefCount(), 1u);
  Destroy(player);
}

// With no scope open, the 9 must survive both calls, although it was never made a handle.
TEST_F(SerializingNativesTest, WithoutStreamNothingHappens) {
  SetWord(0, 9);
  Call(kSerializeInt, {Variable(0)});
  Call(kSerializeReference, {Variable(0)});
  EXPECT_EQ(Word(0), 9u);
}

TEST_F(SerializingNativesTest, ForeignObjectFailsTheStream) {
  // A reference whose class is not a counted object must not become a script handle.
  testing_support::OwnedBuffer buffer;
  {
    CMemoryStream raw(&buffer.data, &buffer.size, kModeWrite);
    // Written past the archive layer, straight into the buffer, since the archive reader is what
    // is being tested.
    raw.WriteU32(1).WriteU32(0xBAD0BAD0);
  }
  CArchiveStream reader(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
  CScriptStreamScope scope(reader);
  Call(kSerializeReference, {Variable(1)});
  // Both results matter: the stream must turn bad, and the variable must hold no handle.
  EXPECT_FALSE(reader.IsGood());
  EXPECT_EQ(Word(1), 0u);
}

}  // namespace
