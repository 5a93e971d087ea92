// The references a script holds on counted objects: a script gives back only what it took,
// so no sequence of reference and array natives frees an object its host still holds, and a
// save can hand a script only references its saved counts cover.
#include <gtest/gtest.h>

#include "builtin_test_support.h"
#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "support/stream_buffers.h"

namespace {

using builtin_testing::LiveUnits;
using builtin_testing::NativesTest;
using builtin_testing::TUnit;

constexpr i32 kSerializeReferenceNative = 170;
constexpr i32 kAddReferenceNative = 171;
constexpr i32 kReleaseReferenceNative = 172;
constexpr i32 kUnitsArrayType = 1;

class ScriptReferencesTest : public NativesTest {
 protected:
  u32 UnitArray(ArrayNative k, std::initializer_list<u32> args) {
    return Call(kFirstScriptArrayNative + kUnitsArrayType * kScriptArrayNativesPerType + k, args);
  }
  void ReleaseTimes(u32 handle, int times) {
    for (int i = 0; i < times; ++i) Call(kReleaseReferenceNative, {handle});
  }
};

TEST_F(ScriptReferencesTest, ReleasesBeyondWhatTheScriptTookChangeNothing) {
  struct Case {
    const char* name;
    int added;     // AddReference calls
    int released;  // ReleaseReference calls
    bool inArray;  // Create, Add(h) before, ReleaseArray after the releases
  };
  const Case cases[] = {
      {"release of a host object", 0, 1, false},
      {"more releases than additions", 2, 5, false},
      {"releases while an array holds it", 0, 2, true},
      {"balanced, then one more, with an array", 1, 2, true},
  };
  for (const Case& c : cases) {
    TUnit* unit = new TUnit;  // the host's reference
    const u32 handle = HandleOf(unit);
    if (c.inArray) {
      UnitArray(kCreate, {Variable(0), 0});
      UnitArray(kAdd, {Word(0), handle});
    }
    for (int i = 0; i < c.added; ++i) Call(kAddReferenceNative, {handle});
    ReleaseTimes(handle, c.released);
    if (c.inArray) UnitArray(kReleaseArray, {Variable(0)});
    ASSERT_EQ(LiveUnits().count(unit), 1u) << c.name;
    EXPECT_EQ(unit->GetRefCount(), 1u) << c.name;
    EXPECT_EQ(machine.Handles().ScriptReferences(handle), 0u) << c.name;
    EXPECT_EQ(ResolveScriptObject(machine, handle), unit) << c.name;  // the handle stays usable
    EXPECT_EQ(unit->Release(), 0u) << c.name;  // the host's release frees it, once
    EXPECT_EQ(LiveUnits().count(unit), 0u) << c.name;
    machine.Handles().Unregister(static_cast<CSerializable*>(unit));
  }
}

TEST_F(ScriptReferencesTest, ObjectTheScriptTookGoesWithItsLastRelease) {
  TUnit* unit = new TUnit;
  const u32 handle = HandleOf(unit);
  Call(kAddReferenceNative, {handle});
  EXPECT_EQ(unit->Release(), 1u);  // the host lets go; the script's reference keeps it
  ReleaseTimes(handle, 3);
  EXPECT_EQ(LiveUnits().count(unit), 0u);
  EXPECT_EQ(ResolveScriptObject(machine, handle), nullptr);
}

// A save whose load routine reads a reference, releases it three times and reads a
// reference back to the same object; the object's saved count is the case's.
class SavedReferenceTest : public ScriptReferencesTest {
 protected:
  void Save(u32 savedCount, testing_support::OwnedBuffer& buffer) {
    TUnit* unit = new TUnit;
    unit->refCount = savedCount;
    {
      CArchiveStream writer(new CMemoryStream(&buffer.data, &buffer.size, kModeWrite));
      CScriptStreamScope scope(writer);
      SetWord(1, HandleOf(unit));
      SetWord(2, HandleOf(unit));
      Call(kSerializeReferenceNative, {Variable(1)});
      Call(kSerializeReferenceNative, {Variable(2)});
      EXPECT_TRUE(writer.Close());
    }
    SetWord(1, 0);
    SetWord(2, 0);
    Destroy(unit);
  }
};

TEST_F(SavedReferenceTest, ReleasesWhileLoadingNeverLeaveTheStreamADanglingObject) {
  struct Case {
    u32 savedCount;
    bool good;
    u32 countAfter;  // with the second variable's reference
  };
  for (const Case& c : {Case{1, false, 1}, Case{2, true, 1}, Case{3, true, 2}}) {
    testing_support::OwnedBuffer buffer;
    Save(c.savedCount, buffer);
    {
      CArchiveStream reader(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
      CScriptStreamScope scope(reader);
      Call(kSerializeReferenceNative, {Variable(1)});
      ReleaseTimes(Word(1), 3);
      Call(kSerializeReferenceNative, {Variable(2)});
      EXPECT_EQ(reader.IsGood(), c.good) << c.savedCount;
    }
    ASSERT_EQ(LiveUnits().size(), 1u) << c.savedCount;
    auto* loaded = static_cast<TUnit*>(const_cast<void*>(*LiveUnits().begin()));
    EXPECT_EQ(loaded->GetRefCount(), c.countAfter) << c.savedCount;
    if (c.good) {
      EXPECT_EQ(ResolveScriptObject(machine, Word(2)), loaded) << c.savedCount;
    }
    // The script lets go of what it holds; the rest of the saved count is the host's.
    const u32 handle = ScriptObjectHandle(machine, loaded);
    const u32 scriptHeld = machine.Handles().ScriptReferences(handle);
    ReleaseTimes(handle, int(scriptHeld));
    for (u32 left = c.countAfter - scriptHeld; left > 0; --left) loaded->Release();
    EXPECT_TRUE(LiveUnits().empty()) << c.savedCount;
    machine.Handles().Unregister(static_cast<CSerializable*>(loaded));
  }
}

TEST_F(SavedReferenceTest, ReferencesBeyondTheSavedCountFailTheLoad) {
  testing_support::OwnedBuffer buffer;
  Save(1, buffer);
  {
    CArchiveStream reader(new CMemoryStream(&buffer.data, &buffer.size, kModeRead));
    CScriptStreamScope scope(reader);
    Call(kSerializeReferenceNative, {Variable(1)});
    Call(kSerializeReferenceNative, {Variable(2)});  // a second reference the count of 1 cannot cover
    EXPECT_FALSE(reader.IsGood());
  }
  EXPECT_EQ(Word(2), 0u);
  ASSERT_EQ(LiveUnits().size(), 1u);
  ReleaseTimes(Word(1), 2);
  EXPECT_TRUE(LiveUnits().empty());
}

}  // namespace
