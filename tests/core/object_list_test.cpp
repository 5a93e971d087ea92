// Object lists: the walk that drops dead entries as it passes them.
#include "core/object_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/archive_stream.h"
#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "support/saved_bytes.h"

namespace {

// Counts its destruction; a dead one may edit the list that held it as it goes.
class TTracked : public CObjectBase {
 public:
  explicit TTracked(bool live, i32* destroyed, CObjectList* editOnDestroy = nullptr)
      : destroyed_(destroyed), editOnDestroy_(editOnDestroy) {
    if (live) Initialize();
  }
  ~TTracked() override {
    ++*destroyed_;
    if (!editOnDestroy_) return;
    auto* replacement = new TTracked(true, destroyed_);
    AddToObjectList(*editOnDestroy_, replacement);
    replacement->Release();
  }

 private:
  i32* destroyed_ = nullptr;
  CObjectList* editOnDestroy_ = nullptr;
};

// Deletes the list with the test; converts to the list itself.
struct ScopedList {
  CObjectList list = nullptr;
  ~ScopedList() { DeleteObjectList(list); }
  operator CObjectList&() { return list; }
};

i32 Size(CObjectList list) { return list ? list->GetSize() : 0; }

// The list holds the only reference of each object.
void Fill(CObjectList& list, const std::vector<bool>& live, i32* destroyed) {
  for (bool each : live) {
    auto* object = new TTracked(each, destroyed);
    AddToObjectList(list, object);
    object->Release();
  }
}

std::vector<i32> Walk(CObjectList list) {
  std::vector<i32> seen;
  for (i32 i = -1; NextLive(list, i);) seen.push_back(i);
  return seen;
}

TEST(ObjectListTest, AWalkDropsTheDeadEntriesItPassesAndKeepsTheOrder) {
  struct Case {
    std::vector<bool> live;
    std::vector<i32> seen;
    i32 left = 0;
  };
  const Case cases[] = {
      {{true, false, true}, {0, 1}, 2},
      {{false, false, false}, {}, 0},
      {{false, true}, {0}, 1},
      {{true, true, false, false}, {0, 1}, 2},
      // More dead entries in one pass than a walk holds without allocating.
      {[] {
         std::vector<bool> live(70, false);
         live.front() = live[35] = live.back() = true;
         return live;
       }(),
       {0, 1, 2}, 3},
  };
  for (const Case& c : cases) {
    i32 destroyed = 0;
    ScopedList list;
    Fill(list, c.live, &destroyed);
    EXPECT_EQ(Walk(list), c.seen);
    EXPECT_EQ(Size(list), c.left);
    EXPECT_EQ(destroyed, i32(c.live.size()) - c.left) << "each dropped object was destroyed";
  }
}

TEST(ObjectListTest, AFinishedWalkAndAListWithoutArrayAnswerAtOnce) {
  CObjectList never = nullptr;
  i32 index = -1;
  EXPECT_EQ(NextLive(never, index), 0u);
  EXPECT_EQ(index, -1);

  i32 destroyed = 0;
  ScopedList list;
  Fill(list, {true}, &destroyed);
  index = -1;
  EXPECT_EQ(NextLive(list, index), 1u);
  EXPECT_EQ(NextLive(list, index), 0u);
  EXPECT_EQ(NextLive(list, index), 0u);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(Size(list), 1);
}

TEST(ObjectListTest, AReleaseThatEditsTheSameListFindsTheEntryAlreadyGone) {
  i32 destroyed = 0;
  ScopedList list;
  auto* dead = new TTracked(false, &destroyed, &list.list);
  AddToObjectList(list, dead);
  dead->Release();
  // The dying object appends a live one: the walk must meet it, not a stale slot.
  EXPECT_EQ(Walk(list), std::vector<i32>{0});
  EXPECT_EQ(Size(list), 1);
  EXPECT_EQ(destroyed, 1);
}


// Two registered classes for the classed list; the stream form is the object base's.
template <u32 ClassId>
class TListedKind : public CObjectBase {
 public:
  static constexpr u32 kClassId = ClassId;
  u32 GetClassId() const override { return kClassId; }
};
using TListedKindA = TListedKind<0x1304>;
using TListedKindB = TListedKind<0x2604>;

template <class List>
std::vector<u8> SavedListBytes(List& list) {
  return testing_support::SavedBytes([&](CArchiveStream& archive) { list.Save(archive); });
}

std::vector<u32> ClassesOf(const CClassedObjectArray& list) {
  std::vector<u32> classes;
  for (const CClassedObjectRef& entry : list) classes.push_back(entry.classId);
  return classes;
}

TEST(ObjectListTest, AClassedListKeepsEachClassThroughDropsAndLoadsAndSavesAsAPlainList) {
  CClassRecord recordA, recordB;
  FillClassRecord<TListedKindA>(recordA, TListedKindA::kClassId);
  FillClassRecord<TListedKindB>(recordB, TListedKindB::kClassId);
  RegisterClass(recordA);
  RegisterClass(recordB);
  const u32 a = TListedKindA::kClassId, b = TListedKindB::kClassId;
  struct Made {
    bool isA;
    bool live;
  };
  CClassedObjectArray* classed = nullptr;
  for (const Made& made : {Made{true, false}, Made{false, true}, Made{false, false},
                           Made{true, true}, Made{false, true}}) {
    CObjectBase* object = made.isA ? static_cast<CObjectBase*>(new TListedKindA)
                                   : static_cast<CObjectBase*>(new TListedKindB);
    if (made.live) object->Initialize();
    AddToObjectList(classed, object);
    object->Release();
  }
  EXPECT_EQ(ClassesOf(*classed), (std::vector<u32>{a, b, b, a, b}));
  // The dead entries drop as the walk passes them; the live ones keep their own class.
  std::vector<u32> walked;
  for (i32 i = -1; NextLive(classed, i);) walked.push_back((*classed)[i].classId);
  EXPECT_EQ(walked, (std::vector<u32>{b, a, b}));
  EXPECT_EQ(ClassesOf(*classed), walked);

  const std::vector<u8> bytes = SavedListBytes(*classed);
  // A plain list that takes the same references over saves the same bytes.
  CObjectRefArray plain;
  for (CClassedObjectRef& entry : *classed) {
    const i32 index = plain.Add(CObjectRef<>());
    plain[index].Attach(entry.Detach());
  }
  EXPECT_EQ(bytes, SavedListBytes(plain));
  {
    std::vector<u8> copy = bytes;
    u8* buffer = copy.data();
    u32 size = u32(copy.size());
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
    CClassedObjectArray loaded;
    ASSERT_TRUE(loaded.Load(archive));
    EXPECT_EQ(ClassesOf(loaded), walked);
  }
  delete classed;
  UnregisterClass(recordA);
  UnregisterClass(recordB);
}

}  // namespace
