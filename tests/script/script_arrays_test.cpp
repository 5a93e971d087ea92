// Script arrays through their natives: clamping, the error lines, sorting, object counts,
// and the saved form with hostile counts.
#include "script/script_arrays.h"

#include <gtest/gtest.h>

#include <vector>

#include "builtin_test_support.h"
#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "script/script_code.h"
#include "script/script_instance.h"
#include "script_pack/script_assembly.h"
#include "support/stream_buffers.h"

namespace {

using builtin_testing::NativesTest;
using builtin_testing::Reported;
using builtin_testing::TUnit;

// Exercises the script array natives, first called directly from the host and then from compiled
// x86 code on the script machine. Arrays live behind handles that script variables hold: some
// natives take a variable's address and change it, others take the handle itself. The stream tests
// save and load arrays through the current stream set by a scope, and track how the units'
// reference counts come through. The last tests check that growing or sorting too much faults the
// call, and that memory is charged to the script instance that allocated it.
constexpr i32 kInts = 0;
constexpr i32 kUnits = 1;  // CommandableArray

class ScriptArraysTest : public NativesTest {
 protected:
  // Natives are numbered in blocks, one block per element type, so the same k reaches the same
  // operation for ints and for units.
  u32 Array(i32 type, ArrayNative k, std::initializer_list<u32> args) {
    return Call(kFirstScriptArrayNative + type * kScriptArrayNativesPerType + k, args);
  }
  // A new array of type in variable slot, holding values.
  u32 Make(i32 type, u32 slot, const std::vector<u32>& values) {
    // Create gets the variable's address and leaves the new handle there, which is why the handle
    // is read back with Word. An array already in the slot is released, so tests can reuse a slot.
    Array(type, kCreate, {Variable(slot), 0});
    const u32 array = Word(slot);
    for (u32 v : values) Array(type, kAdd, {array, v});
    return array;
  }
  std::vector<i32> Ints(u32 array) {
    std::vector<i32> out;
    const u32 size = Array(kInts, kGetSize, {array});
    for (u32 i = 0; i < size; ++i) out.push_back(i32(Array(kInts, kGetAt, {array, i})));
    return out;
  }
};

TEST_F(ScriptArraysTest, SizesAndPositionsAreClamped) {
  const u32 a = Make(kInts, 0, {});
  Array(kInts, kSetAtGrow, {a, u32(-5), 9});
  EXPECT_EQ(Ints(a), std::vector<i32>{9});
  // Sizes clamp to the range 0 to 65535: 100000 becomes 65535, -1 becomes 0, and Create treats its
  // 70000 the same way.
  Array(kInts, kSetSize, {a, 100000});
  EXPECT_EQ(Array(kInts, kGetSize, {a}), 65535u);
  Array(kInts, kSetSize, {a, u32(-1)});
  EXPECT_EQ(Array(kInts, kGetSize, {a}), 0u);
  Array(kInts, kCreate, {Variable(0), 70000});
  EXPECT_EQ(Array(kInts, kGetSize, {Word(0)}), 65535u);
  EXPECT_EQ(ResolveScriptObject(machine, a), nullptr);  // the old array went
  EXPECT_TRUE(Reported().empty());
}

TEST_F(ScriptArraysTest, InsertAtBeyondTheEndGrows) {
  const u32 a = Make(kInts, 0, {1, 2, 3});
  // Position 10 in an array of three first fills 3 to 9 with zeros, then places the 7, for a size
  // of 11. Inside the array, as in the next call, insertion shifts the later elements up by one.
  Array(kInts, kInsertAt, {a, 10, 7});
  EXPECT_EQ(Ints(a), (std::vector<i32>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 7}));
  Array(kInts, kInsertAt, {a, 1, 5});
  EXPECT_EQ(Ints(a)[1], 5);
  EXPECT_EQ(Ints(a)[2], 2);
  Array(kInts, kRemoveAt, {a, 0});
  EXPECT_EQ(Ints(a)[0], 5);
}

TEST_F(ScriptArraysTest, BadIndexAndNullArrayPrintTheirLines) {
  const u32 a = Make(kInts, 0, {1, 2, 3});
  struct Case {
    ArrayNative native;
    std::initializer_list<u32> args;
    const char* line;
  };
  // Index 3 is the first one past three elements, and -1 prints signed. Append's null is its
  // source array, and Delete finds the null inside variable 5, which was not given an array.
  const Case cases[] = {
      {kGetAt, {a, 3}, "\nError in script -> wrong array index 3 in call 'GetAt'"},
      {kSetAt, {a, u32(-1), 4}, "\nError in script -> wrong array index -1 in call 'SetAt'"},
      {kRemoveAt, {a, 9}, "\nError in script -> wrong array index 9 in call 'RemoveAt'"},
      {kGetSize, {0}, "\nError in script -> NULL array in call 'GetSize'"},
      {kGetAt, {0, 0}, "\nError in script -> NULL array in call 'GetAt'"},
      {kAppend, {a, 0}, "\nError in script -> NULL array in call 'Append'"},
      {kDelete, {Variable(5)}, "\nError in script -> NULL array in call 'Delete'"},
  };
  for (const Case& c : cases) {
    Reported().clear();
    EXPECT_EQ(Array(kInts, c.native, c.args), 0u) << c.line;
    ASSERT_EQ(Reported().size(), 1u) << c.line;
    EXPECT_EQ(Reported()[0], c.line);
  }
  EXPECT_EQ(Ints(a), (std::vector<i32>{1, 2, 3}));
  EXPECT_EQ(Array(kInts, kIsValid, {0}), 0u);
  EXPECT_EQ(Array(kInts, kIsValid, {a}), 1u);
  EXPECT_EQ(Array(kUnits, kIsValid, {a}), 0u);  // an array of another type is none
}

TEST_F(ScriptArraysTest, SortIsSelectionSortOnSignedValues) {
  struct Case {
    u32 ascending;
    std::vector<i32> sorted;
  };
  // Compared as signed, -1 sorts below 2; as an unsigned word it would be 0xFFFFFFFF and come last
  // in the ascending case.
  for (const Case& c : {Case{1, {-1, -1, 2, 3}}, Case{0, {3, 2, -1, -1}}}) {
    const u32 a = Make(kInts, 0, {3, u32(-1), 2, u32(-1)});
    Array(kInts, kSort, {a, c.ascending});
    EXPECT_EQ(Ints(a), c.sorted);
  }
}

TEST_F(ScriptArraysTest, HostileArgumentsChangeNothingOutsideTheArrays) {
  const u32 ints = Make(kInts, 0, {1, 2, 3});
  TUnit* unit = new TUnit;
  const u32 units = Make(kUnits, 1, {HandleOf(unit)});
  // Mixes small numbers, the edges of the signed range and real handles and addresses, so a value
  // that is valid for one parameter also turns up where another is expected.
  const u32 words[] = {0, 1, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x10, ints, units,
                       Variable(2), HandleOf(unit)};
  for (i32 type = 0; type < kScriptArrayTypes; ++type) {
    for (i32 k = 0; k < kScriptArrayNativesPerType; ++k) {
      if (k == kDelete || k == kCreate || k == kReleaseArray) continue;  // would free the fixture
      for (u32 a : words) {
        for (u32 b : words) Array(type, ArrayNative(k), {a, b, b ^ 1, a});
      }
    }
  }
  Array(kUnits, kReleaseArray, {Variable(1)});
  EXPECT_EQ(unit->GetRefCount(), 1u);  // every reference the array took went with it
  unit->Release();
  EXPECT_TRUE(builtin_testing::LiveUnits().empty());
}

TEST_F(ScriptArraysTest, GrowthStopsAtTheElementLimit) {
  const u32 a = Make(kInts, 0, {});
  Array(kInts, kSetSize, {a, 65535});
  // Doubles while twice the size still fits. The Append after the loop then asks for more than the
  // limit and is cut to exactly that many elements.
  while (Array(kInts, kGetSize, {a}) * 2 <= u32(kScriptArrayMaxElements)) {
    Array(kInts, kAppend, {a, a});
  }
  Array(kInts, kAppend, {a, a});
  EXPECT_EQ(Array(kInts, kGetSize, {a}), u32(kScriptArrayMaxElements));
  EXPECT_EQ(i32(Array(kInts, kAdd, {a, 1})), -1);
  Array(kInts, kInsertAt, {a, 0, 1});
  EXPECT_EQ(Array(kInts, kGetSize, {a}), u32(kScriptArrayMaxElements));
}

TEST_F(ScriptArraysTest, AppendToItselfDoubles) {
  const u32 a = Make(kInts, 0, {1, 2});
  // The source is the array being grown, so its length must be fixed before the growth starts or
  // the copy would feed on itself. The answer 2 is here both the old size and the number added.
  EXPECT_EQ(Array(kInts, kAppend, {a, a}), 2u);
  EXPECT_EQ(Ints(a), (std::vector<i32>{1, 2, 1, 2}));
  const u32 b = Make(kInts, 1, {9});
  Array(kInts, kCopy, {b, a});
  EXPECT_EQ(Ints(b), Ints(a));
}

TEST_F(ScriptArraysTest, ObjectArraysSortByKeysAndKeepCounts) {
  TUnit* units[3] = {new TUnit, new TUnit, new TUnit};
  const u32 arr = Make(kUnits, 0, {HandleOf(units[0]), HandleOf(units[1]), HandleOf(units[2])});
  for (TUnit* u : units) EXPECT_EQ(u->GetRefCount(), 2u);
  const u32 keys = Make(kInts, 1, {2, 0, 1});
  // Ascending keys 0, 1, 2 belong to units 1, 2 and 0, which gives the order above. The last
  // argument decides whether the keys move along: 0 leaves them as 2, 0, 1, and the second call
  // with 1 sorts them too.
  Array(kUnits, kSortWithKeys, {arr, keys, 1, 0});
  const u32 order[] = {1, 2, 0};
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(Array(kUnits, kGetAt, {arr, i}), HandleOf(units[order[i]]));
  }
  EXPECT_EQ(Ints(keys), (std::vector<i32>{2, 0, 1}));
  Array(kUnits, kSortWithKeys, {arr, keys, 1, 1});
  EXPECT_EQ(Ints(keys), (std::vector<i32>{0, 1, 2}));
  for (TUnit* u : units) EXPECT_EQ(u->GetRefCount(), 2u);

  Array(kUnits, kSort, {arr, 1});
  ASSERT_EQ(Reported().size(), 1u);
  EXPECT_EQ(Reported()[0], "\nError in script -> can't sort units array");

  for (TUnit* u : units) u->Release();
  Array(kUnits, kSetSize, {arr, 1});  // drops the last references of two units
  EXPECT_EQ(builtin_testing::LiveUnits().size(), 1u);
  Array(kUnits, kReleaseArray, {Variable(0)});
  EXPECT_TRUE(builtin_testing::LiveUnits().empty());
  EXPECT_EQ(Word(0), 0u);
}

class ArrayStreamTest : public ScriptArraysTest {
 protected:
  std::vector<u8> Save(u32 slot) {
    testing_support::OwnedBuffer buffer;
    {
      CArchiveStream writer(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
      // The serialize native takes no stream argument; it works on the stream this scope makes
      // current.
      CScriptStreamScope scope(writer);
      Array(kInts, kSerializeArray, {Variable(slot)});
      EXPECT_TRUE(writer.Close());
    }
    return buffer.Bytes();
  }
  // Loads into slot; answers whether the stream stayed good.
  bool Load(i32 type, u32 slot, const std::vector<u8>& bytes) {
    testing_support::OwnedBuffer buffer(bytes);
    CArchiveStream reader(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    CScriptStreamScope scope(reader);
    Array(type, kSerializeArray, {Variable(slot)});
    return reader.IsGood();
  }
  static std::vector<u8> Words(std::initializer_list<u32> words) {
    std::vector<u8> bytes;
    for (u32 w : words) {
      for (int i = 0; i < 4; ++i) bytes.push_back(u8(w >> (8 * i)));
    }
    return bytes;
  }
};

TEST_F(ArrayStreamTest, SavedFormIsPresenceCountElements) {
  EXPECT_EQ(Save(3), Words({0}));
  Make(kInts, 0, {5, 6});
  // 1 for present, a count of 2, then the elements 5 and 6.
  EXPECT_EQ(Save(0), Words({1, 2, 5, 6}));
  ASSERT_TRUE(Load(kInts, 4, Words({1, 2, 5, 6})));
  EXPECT_EQ(Ints(Word(4)), (std::vector<i32>{5, 6}));
  // A saved absence does not clear the variable: the 0x1234 put there beforehand survives the
  // load.
  SetWord(6, 0x1234);
  ASSERT_TRUE(Load(kInts, 6, Words({0})));
  EXPECT_EQ(Word(6), 0x1234u);
}

TEST_F(ArrayStreamTest, HostileCountsFailTheStream) {
  struct Case {
    std::vector<u8> bytes;
    bool good;
  };
  // A count fails by exceeding the element limit or by promising more words than follow, as with a
  // count of 3 and one element; the lone 1 lacks even its count. In the last case two elements are
  // read and the 4 stays in the stream.
  const Case cases[] = {
      {Words({1, 0xFFFFFFFF}), false},
      {Words({1, u32(kScriptArrayMaxElements) + 1}), false},
      {Words({1, u32(kScriptArrayMaxElements)}), false},  // promises more than it holds
      {Words({1, 3, 1}), false},
      {Words({1}), false},
      {Words({1, 2, 8, 9, 4}), true},  // what follows belongs to the next variable
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(kInts, 0, c.bytes), c.good);
    EXPECT_LE(Array(kInts, kGetSize, {Word(0)}), 2u);
  }
}

TEST_F(ArrayStreamTest, ObjectElementsRoundTripWithSavedCounts) {
  TUnit* unit = new TUnit;
  unit->value = 31;
  Make(kUnits, 0, {HandleOf(unit), 0});
  // Leaves the array with the only reference, so the unit's saved count is 1.
  unit->Release();
  testing_support::OwnedBuffer buffer;
  {
    CArchiveStream writer(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
    CScriptStreamScope scope(writer);
    Array(kUnits, kSerializeArray, {Variable(0)});
    EXPECT_TRUE(writer.Close());
  }
  Array(kUnits, kReleaseArray, {Variable(0)});
  EXPECT_TRUE(builtin_testing::LiveUnits().empty());
  ASSERT_TRUE(Load(kUnits, 1, buffer.Bytes()));
  const u32 loaded = Word(1);
  ASSERT_EQ(Array(kUnits, kGetSize, {loaded}), 2u);
  auto* copy = dynamic_cast<TUnit*>(ResolveScriptObject(machine, Array(kUnits, kGetAt, {loaded, 0})));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->value, 31u);
  // The loaded element takes over the one saved reference; an extra one here would keep the unit
  // alive after Delete.
  EXPECT_EQ(copy->GetRefCount(), 1u);
  EXPECT_EQ(Array(kUnits, kGetAt, {loaded, 1}), 0u);
  Array(kUnits, kDelete, {Variable(1)});
  EXPECT_TRUE(builtin_testing::LiveUnits().empty());
}

// A host's reference to a unit, then (with variable) a script variable naming it, then a units
// array of three elements naming it; the unit's saved count is the case's.
class SavedUnitArrayTest : public ArrayStreamTest {
 protected:
  // 170 is SerializeReference of CommandableScript, which writes or reads depending on the current
  // stream, so saving and loading call the same number.
  static constexpr i32 kSerializeReferenceNative = 170;
  static constexpr i32 kReleaseReferenceNative = 172;

  std::vector<u8> SaveForm(u32 savedCount, bool variable) {
    TUnit* unit = new TUnit;
    const u32 handle = HandleOf(unit);
    Make(kUnits, 0, {handle, handle, handle});
    SetWord(2, handle);
    // The true count is put aside while the forged one is written, and put back before the array
    // is released, since that release counts down for real.
    const u32 held = unit->GetRefCount();
    unit->refCount = savedCount;
    testing_support::OwnedBuffer buffer;
    {
      CArchiveStream writer(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
      CScriptStreamScope scope(writer);
      writer.WriteObjectRef(unit);
      if (variable) Call(kSerializeReferenceNative, {Variable(2)});
      Array(kUnits, kSerializeArray, {Variable(0)});
      EXPECT_TRUE(writer.Close());
    }
    unit->refCount = held;
    Array(kUnits, kReleaseArray, {Variable(0)});
    SetWord(2, 0);
    Destroy(unit);
    return buffer.Bytes();
  }
  // The unit the host read, or null; the array lands in slot 1, the variable in slot 2.
  TUnit* LoadForm(const std::vector<u8>& bytes, bool variable, bool& good) {
    testing_support::OwnedBuffer buffer(bytes);
    CArchiveStream reader(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    CScriptStreamScope scope(reader);
    // The reads must follow the order of SaveForm: host reference, variable if there is one, then
    // the array.
    TUnit* host = ReadObjectAs<TUnit>(reader, 0);
    if (variable) Call(kSerializeReferenceNative, {Variable(2)});
    Array(kUnits, kSerializeArray, {Variable(1)});
    good = reader.IsGood();
    return host;
  }
};

TEST_F(SavedUnitArrayTest, ElementsTakeOnlyTheReferencesTheSavedCountsCover) {
  struct Case {
    const char* name;
    u32 savedCount;
    bool variable;
    bool good;
    u32 countAfter;  // once the array is released
  };
  // The saved count has to cover what scripts claim. With 4, three elements fit and the host keeps
  // 1 after the release; with 3, a variable plus three elements need 4 and the load fails. Counts
  // from 2^31 up are refused as negative, while 2^31 - 1 passes and drops to 0x7FFFFFFC.
  const Case cases[] = {
      {"three elements, a count of 1", 1, false, false, 1},
      {"three elements, a count of 2", 2, false, false, 2},
      {"three elements and the host's", 4, false, true, 1},
      {"a variable and three elements, a count of 3", 3, true, false, 3},
      {"a variable, three elements and the host's", 5, true, true, 2},
      {"three elements, a forged negative count", 0xFFFFFFFFu, false, false, 0xFFFFFFFFu},
      {"three elements, a count of 2^31", 0x80000000u, false, false, 0x80000000u},
      {"three elements, a count of 2^31 - 1", 0x7FFFFFFFu, false, true, 0x7FFFFFFCu},
  };
  for (const Case& c : cases) {
    const std::vector<u8> bytes = SaveForm(c.savedCount, c.variable);
    Reported().clear();
    bool good = false;
    TUnit* unit = LoadForm(bytes, c.variable, good);
    EXPECT_EQ(good, c.good) << c.name;
    ASSERT_NE(unit, nullptr) << c.name;
    ASSERT_EQ(builtin_testing::LiveUnits().size(), 1u) << c.name;
    // Loading takes references over from the saved count and adds none, so the count stays as
    // saved whether the load succeeds or fails.
    EXPECT_EQ(unit->GetRefCount(), c.savedCount) << c.name;
    EXPECT_EQ(Array(kUnits, kGetSize, {Word(1)}), c.good ? 3u : 0u) << c.name;
    if (c.good) {
      EXPECT_TRUE(Reported().empty()) << c.name;
    } else {
      ASSERT_EQ(Reported().size(), 1u) << c.name;
      EXPECT_NE(Reported()[0].find("saved CommandableArray at 0x"), std::string::npos)
          << Reported()[0];
    }
    Array(kUnits, kReleaseArray, {Variable(1)});
    // A refused array is empty and gives nothing back, so in the failing cases countAfter equals
    // savedCount.
    EXPECT_EQ(unit->GetRefCount(), c.countAfter) << c.name;
    // The variable gives back what it took; the rest is the host's, and frees it once.
    const u32 handle = HandleOf(unit);
    for (u32 n = machine.Handles().ScriptReferences(handle); n > 0; --n) {
      Call(kReleaseReferenceNative, {handle});
    }
    SetWord(2, 0);
    if (unit->GetRefCount() > 16) unit->refCount = 1;  // a huge count: the host frees it at once
    // The live set is asked first, so Release is not called on a unit that is already gone.
    while (builtin_testing::LiveUnits().count(unit) && unit->Release() > 0) {
    }
    EXPECT_TRUE(builtin_testing::LiveUnits().empty()) << c.name;
    machine.Handles().Unregister(static_cast<CSerializable*>(unit));
  }
}

// The load routine reads a units array holding the only reference to a unit (twice, for a
// second array in its variable), then lets it go: the stream's table still names the unit.
TEST_F(SavedUnitArrayTest, DroppingALoadedObjectsLastReferenceFailsTheLoad) {
  enum Then { kRemoveAllAfter, kReleaseAfter, kSetSizeAfter, kReadAgain };
  const std::pair<const char*, Then> cases[] = {
      {"RemoveAll", kRemoveAllAfter},
      {"ReleaseArray", kReleaseAfter},
      {"SetSize 0", kSetSizeAfter},
      {"read into the same variable again", kReadAgain},
  };
  for (const auto& [name, then] : cases) {
    TUnit* unit = new TUnit;
    Make(kUnits, 0, {HandleOf(unit)});
    unit->Release();
    testing_support::OwnedBuffer buffer;
    {
      CArchiveStream writer(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
      CScriptStreamScope scope(writer);
      // Written twice because the last case reads twice; the other cases stop after the first
      // array.
      Array(kUnits, kSerializeArray, {Variable(0)});
      Array(kUnits, kSerializeArray, {Variable(0)});
      EXPECT_TRUE(writer.Close());
    }
    Array(kUnits, kReleaseArray, {Variable(0)});
    ASSERT_TRUE(builtin_testing::LiveUnits().empty()) << name;
    {
      CArchiveStream reader(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
      CScriptStreamScope scope(reader);
      Array(kUnits, kSerializeArray, {Variable(1)});
      ASSERT_TRUE(reader.IsGood()) << name;
      // RemoveAll and SetSize act on the array, so they take its handle; ReleaseArray and the
      // second read act on the variable and take its address. Each one drops the unit's last
      // reference while the reader is still open.
      if (then == kRemoveAllAfter) Array(kUnits, kRemoveAll, {Word(1)});
      if (then == kReleaseAfter) Array(kUnits, kReleaseArray, {Variable(1)});
      if (then == kSetSizeAfter) Array(kUnits, kSetSize, {Word(1), 0});
      if (then == kReadAgain) Array(kUnits, kSerializeArray, {Variable(1)});
      EXPECT_FALSE(reader.IsGood()) << name;
    }
    ASSERT_EQ(builtin_testing::LiveUnits().size(), 1u) << name;  // kept, not freed under the table
    auto* kept = static_cast<TUnit*>(const_cast<void*>(*builtin_testing::LiveUnits().begin()));
    EXPECT_EQ(kept->GetRefCount(), 1u) << name;
    Array(kUnits, kReleaseArray, {Variable(1)});
    Destroy(kept);
  }
}

// Compiled code reaches the array natives through the sandbox's native bridge: Create into
// data word 2, two Adds, GetSize as the result, ReleaseArray.
constexpr const char* kArrayScript = R"(
  .text
  nop
function_1:
  pushl %esi
  movl 8(%esp), %esi
  leal 8(%esi), %eax
  pushl $0
  pushl %eax
  call native_2783
  pushl $5
  pushl 8(%esi)
  call native_2777
  pushl $-9
  pushl 8(%esi)
  call native_2777
  pushl $1
  pushl 8(%esi)
  call native_2787
  pushl %eax
  pushl 8(%esi)
  call native_2780
  popl %ecx
  addl %ecx, %eax
  leal 8(%esi), %ecx
  pushl %eax
  pushl %ecx
  call native_2784
  popl %eax
  popl %esi
  ret $4
)";

// Compiled code run on the script machine with the built natives bound, its argument a
// page of variables.
class CompiledScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    natives_testing::EnsureBuilt();
    ASSERT_TRUE(InstallBuiltinNatives(&CurrentScriptStream));
    ASSERT_TRUE(BindScriptNatives());
    data = ScriptMachine().Memory().Map(sandbox::kPageSize, sandbox::kRead | sandbox::kWrite);
    ASSERT_NE(data, 0u);
  }
  void TearDown() override {
    ScriptMachine().Memory().Unmap(data);
    if (code) {
      EXPECT_EQ(code->Release(), 0);
    }
    UninstallBuiltinNatives();
    BindScriptNatives();
  }
  // Runs function 1 with the address of the variable page as its only argument. The code is kept
  // in the member for TearDown to release, so a test that runs twice must release and clear it in
  // between.
  u32 Run(const char* text) {
    const ScriptAssembly script = AssembleScript(text);
    EXPECT_TRUE(script.Ok()) << script.error;
    code = new CScriptCode;
    script.ToImage(*code);
    EXPECT_TRUE(code->Link());
    const u32 args[] = {data};
    return ScriptMachine().Call(code->GetFunction(1), args);
  }
  u32 Variable(u32 slot) const {
    u32 value = 0;
    ScriptMachine().Memory().Read32(data + 4 * slot, value);
    return value;
  }
  // What the script left in its first slots goes, as its clean-up would free it.
  void ReleaseIntArrays(u32 slots) {
    // Calls the host function from the table directly, without guest code, passing each slot's
    // address. Ints are type 0, so no block offset is needed.
    for (u32 slot = 0; slot < slots; ++slot) {
      const u32 args[] = {data + 4 * slot};
      NativeTable[kFirstScriptArrayNative + kReleaseArray](ScriptMachine(), std::span<const u32>(args));
    }
  }

  CScriptCode* code = nullptr;
  u32 data = 0;
};

TEST_F(CompiledScriptTest, CompiledCodeCallsTheArrayNatives) {
  // The script adds 5 and -9, fetches element 1, which is -9, and adds the size 2, giving -7.
  // Natives take their arguments off the stack themselves, or the popl after GetSize would not
  // find the saved -9.
  EXPECT_EQ(i32(Run(kArrayScript)), 2 - 9);
  EXPECT_EQ(Variable(2), 0u);
}

// Create(65535) into slot 0, then Sort it: the sort's comparisons pass the default budget.
constexpr const char* kLongSortScript = R"(
  .text
  nop
function_1:
  pushl $65535
  pushl 8(%esp)
  call native_2783
  movl 4(%esp), %eax
  pushl $1
  pushl (%eax)
  call native_2771
  movl $7, %eax
  ret $4
)";

// A routine's body: 32 arrays of 500 elements in slots 0..31 of its argument, each appended to
// itself ten times.
constexpr const char* kGrowArraysBody = R"(
  pushl %ebx
  pushl %esi
  pushl %edi
  movl 16(%esp), %esi
  xorl %ebx, %ebx
1:
  leal (%esi,%ebx,4), %eax
  pushl $500
  pushl %eax
  call native_2783
  incl %ebx
  cmpl $32, %ebx
  jne 1b
  movl $10, %edi
2:
  xorl %ebx, %ebx
3:
  movl (%esi,%ebx,4), %eax
  pushl %eax
  pushl %eax
  call native_2773
  incl %ebx
  cmpl $32, %ebx
  jne 3b
  decl %edi
  jnz 2b
  popl %edi
  popl %esi
  popl %ebx
  ret $4
)";

// Ten doublings would take each array from 500 to 512,000 elements; at 8 bytes each, 32 of them
// come to 131,072,000 bytes, which is what runs into the cap. The body is a separate text so that
// a later script can use it under another function label.
const std::string kGrowingArraysScript = std::string("\n  .text\n  nop\nfunction_1:") + kGrowArraysBody;

TEST_F(CompiledScriptTest, ProportionalWorkFaultsTheCall) {
  struct Case {
    const char* name;
    const char* text;
    u32 arrays;
    sandbox::FaultKind fault;
    const char* reported;
  };
  const Case cases[] = {
      {"sort of 65535", kLongSortScript, 1, sandbox::FaultKind::kBudget,
       "instruction budget exhausted in Sort"},
      {"32 arrays doubling", kGrowingArraysScript.c_str(), 32, sandbox::FaultKind::kHostMemory,
       "Append takes script objects over their memory cap"},
  };
  sandbox::Machine& machine = ScriptMachine();
  for (const Case& c : cases) {
    Reported().clear();
    // Both outlets lead to the same capture, so the check for one line covers what either of them
    // reports.
    platform::SetProblemReporter(&builtin_testing::Capture);
    machine.SetReportHook(&builtin_testing::Capture);
    // A faulted call answers 0; had the sort script finished, it would have answered 7.
    EXPECT_EQ(Run(c.text), 0u) << c.name;
    EXPECT_EQ(machine.LastFault().kind, c.fault) << c.name;
    ASSERT_EQ(Reported().size(), 1u) << c.name;
    EXPECT_NE(Reported()[0].find(c.reported), std::string::npos) << Reported()[0];
    EXPECT_LE(machine.HostMemoryUsed(), machine.GetLimits().hostMemoryCap) << c.name;
    // A fault does not undo what the script had allocated, so its arrays still hold memory and go
    // back by hand.
    ReleaseIntArrays(c.arrays);
    EXPECT_EQ(machine.HostMemoryUsed(), 0u) << c.name;
    // Released and cleared inside the loop, because the next Run overwrites the member and
    // TearDown would otherwise release it again.
    EXPECT_EQ(code->Release(), 0) << c.name;
    code = nullptr;
    machine.SetReportHook(nullptr);
    platform::SetProblemReporter(nullptr);
  }
}

// Two instances of one class: function 2 grows 32 arrays in words 0..31 until its share is
// spent, function 3 grows one array in word 32 to 2,097,120 elements (16 MiB) and answers its
// size, function 0 releases them all.
const std::string kTwoAccountsScript = std::string(R"(
  .set instance_size, 160
  .text
  nop
function_0:
  pushl %ebx
  pushl %esi
  movl 12(%esp), %esi
  xorl %ebx, %ebx
1:
  leal (%esi,%ebx,4), %eax
  pushl %eax
  call native_2784
  incl %ebx
  cmpl $33, %ebx
  jne 1b
  popl %esi
  popl %ebx
  xorl %eax, %eax
  ret $4
function_2:)") +
                                      kGrowArraysBody + R"(function_3:
  pushl %esi
  pushl %edi
  movl 12(%esp), %esi
  leal 128(%esi), %eax
  pushl $65535
  pushl %eax
  call native_2783
  movl $5, %edi
1:
  pushl 128(%esi)
  pushl 128(%esi)
  call native_2773
  decl %edi
  jnz 1b
  pushl 128(%esi)
  call native_2780
  popl %edi
  popl %esi
  ret $4
)";

TEST_F(CompiledScriptTest, EachScriptAllocatesFromItsOwnShare) {
  const ScriptAssembly script = AssembleScript(kTwoAccountsScript);
  ASSERT_TRUE(script.Ok()) << script.error;
  code = new CScriptCode;
  script.ToImage(*code);
  ASSERT_TRUE(code->Link());
  sandbox::Machine& machine = ScriptMachine();
  const u64 share = machine.GetLimits().hostMemoryShare;
  Reported().clear();
  platform::SetProblemReporter(&builtin_testing::Capture);
  machine.SetReportHook(&builtin_testing::Capture);
  CScriptInstance* hog = CScriptInstance::Create(code, 0);
  CScriptInstance* other = CScriptInstance::Create(code, 0);
  ASSERT_NE(hog, nullptr);
  ASSERT_NE(other, nullptr);
  // Both come from the same code, so the memory account belongs to the instance, not to the class.
  ASSERT_NE(hog->HostMemoryAccount(), other->HostMemoryAccount());

  EXPECT_EQ(hog->CallFunction(2), 0u);
  EXPECT_EQ(machine.LastFault().kind, sandbox::FaultKind::kHostMemory);
  ASSERT_EQ(Reported().size(), 1u);
  EXPECT_NE(Reported()[0].find("Append takes script objects over their memory cap"),
            std::string::npos) << Reported()[0];
  const u64 hogHolds = machine.HostMemoryUsedBy(hog->HostMemoryAccount());
  EXPECT_LE(hogHolds, share);
  // More than half the share is still held: the Append that failed left the arrays made before it
  // in place.
  EXPECT_GT(hogHolds, share / 2);

  // 65535 doubled five times is 2,097,120 elements, 16,776,960 bytes at 8 each. It succeeds
  // although the first instance has run into its share.
  EXPECT_EQ(other->CallFunction(3), 65535u * 32);
  EXPECT_EQ(machine.LastFault().kind, sandbox::FaultKind::kNone);
  EXPECT_EQ(machine.HostMemoryUsedBy(other->HostMemoryAccount()), u64(65535) * 32 * 8);
  EXPECT_EQ(machine.HostMemoryUsedBy(hog->HostMemoryAccount()), hogHolds);
  EXPECT_EQ(Reported().size(), 1u);

  // Deleting the instances returns their memory: function 0 releases words 0 to 32, so the 32
  // arrays of one and the single array of the other are both covered.
  delete hog;
  delete other;
  EXPECT_EQ(machine.HostMemoryUsed(), 0u);
  machine.SetReportHook(nullptr);
  platform::SetProblemReporter(nullptr);
}

}  // namespace
