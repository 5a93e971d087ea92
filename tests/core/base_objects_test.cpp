// Zero-filling allocation, the reference-counting bases and the small value records.
#include "core/base_objects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/memory_stream.h"
#include "data_writers/le_bytes.h"
#include "support/stream_buffers.h"

using testing_support::OwnedBuffer;

namespace {

// Checks three things: fresh storage reads as zero, counted objects are torn down exactly when
// their last reference goes, and small records have a fixed little-endian stream form. The
// allocation tests first free blocks filled with 0xA5, so storage that is merely recycled would
// show. The counting tests watch destruction through a log or counter kept outside the object,
// because the object itself is gone by then. The stream tests write through a memory stream whose
// scope ends before the buffer is compared or read back.
constexpr size_t kBlockSize = 244;

bool AllZero(const void* storage, size_t size) {
  const u8* bytes = static_cast<const u8*>(storage);
  for (size_t i = 0; i < size; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// Dirties the heap so that a reused block would show old bytes.
void DirtyHeap() {
  // Each block is freed with its 0xA5 bytes in place, and the size equals the one the operator new
  // test requests, which makes reuse of a dirty block likely.
  for (int i = 0; i < 64; ++i) {
    auto* block = static_cast<u8*>(::operator new(kBlockSize));
    for (size_t j = 0; j < kBlockSize; ++j) block[j] = 0xA5;
    ::operator delete(block);
  }
}

// The allocation functions are called directly: a new-expression's allocation may be left out
// by the compiler, and the fields of an object no constructor sets are indeterminate, so only
// the allocator's own storage says whether it zero-fills. The replacement that promises it is
// off under ThreadSanitizer, whose own operator new must stay in charge; nothing relies on it
// there (the next test states what does hold on every allocator).
TEST(Allocation, EveryFormOfNewReturnsZeroedStorage) {
#ifdef ORVANTA_TSAN
  // GTEST_SKIP returns from the test, so the cases below are still compiled in this build but do
  // not run.
  GTEST_SKIP() << "operator new is ThreadSanitizer's own in this build";
#endif
  constexpr std::align_val_t kAlign{64};
  struct Case {
    const char* form;
    // Captureless lambdas convert to plain function pointers. Each case pairs an allocation with
    // its matching deallocation form, because freeing array or aligned storage through another
    // form is undefined behaviour.
    void* (*allocate)();
    void (*release)(void*);
    // A value of 1 marks forms that request no particular alignment; any address modulo 1 is 0, so
    // the check below then passes trivially.
    size_t alignment;
  };
  const Case kCases[] = {
      {"plain", [] { return ::operator new(kBlockSize); }, [](void* p) { ::operator delete(p); },
       1},
      {"array", [] { return ::operator new[](kBlockSize); },
       [](void* p) { ::operator delete[](p); }, 1},
      {"nothrow", [] { return ::operator new(kBlockSize, std::nothrow); },
       [](void* p) { ::operator delete(p, std::nothrow); }, 1},
      {"nothrow array", [] { return ::operator new[](kBlockSize, std::nothrow); },
       [](void* p) { ::operator delete[](p, std::nothrow); }, 1},
      {"aligned", [] { return ::operator new(kBlockSize, kAlign); },
       [](void* p) { ::operator delete(p, kAlign); }, 64},
      {"aligned array", [] { return ::operator new[](kBlockSize, kAlign); },
       [](void* p) { ::operator delete[](p, kAlign); }, 64},
      {"aligned nothrow", [] { return ::operator new(kBlockSize, kAlign, std::nothrow); },
       [](void* p) { ::operator delete(p, kAlign, std::nothrow); }, 64},
      {"aligned nothrow array", [] { return ::operator new[](kBlockSize, kAlign, std::nothrow); },
       [](void* p) { ::operator delete[](p, kAlign, std::nothrow); }, 64},
  };
  for (const Case& c : kCases) {
    DirtyHeap();
    void* storage = c.allocate();
    // The assertion leaves the test on null, before AllZero would read through the pointer.
    ASSERT_NE(storage, nullptr) << c.form;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(storage) % c.alignment, 0u) << c.form;
    EXPECT_TRUE(AllZero(storage, kBlockSize)) << c.form;
    c.release(storage);
  }
}

// What code that reads storage it never wrote (the script sandbox's guest pages) asks for.
TEST(Allocation, ZeroedAllocationsAreZeroOnEveryAllocator) {
  struct Case {
    const char* form;
    size_t bytes;
    size_t alignment;
  };
  // The request for 0 bytes must still yield a non-null pointer; its zero check holds trivially,
  // as the loop in AllZero runs no times.
  const Case kCases[] = {
      {"AllocateZeroed", kBlockSize, 1},
      {"AllocateZeroed of nothing", 0, 1},
      {"AllocateAlignedZeroed", kBlockSize, 64},
      {"AllocateAlignedZeroed of pages", 3 * 4096, 4096},
  };
  for (const Case& c : kCases) {
    DirtyHeap();
    for (int i = 0; i < 8; ++i) {
      // The extra byte keeps the request above 0 for the empty case, so there is always something
      // to dirty. The blocks follow the case's own size because DirtyHeap only leaves blocks of
      // 244 bytes, far from the 12288 of the page case.
      auto* dirty = static_cast<u8*>(std::malloc(c.bytes + 1));
      std::memset(dirty, 0xA5, c.bytes + 1);
      std::free(dirty);
    }
    // An alignment of 1 selects the unaligned function; storage from either one goes back through
    // FreeAllocated.
    void* storage = c.alignment == 1 ? AllocateZeroed(c.bytes)
                                     : AllocateAlignedZeroed(c.bytes, c.alignment);
    ASSERT_NE(storage, nullptr) << c.form;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(storage) % c.alignment, 0u) << c.form;
    EXPECT_TRUE(AllZero(storage, c.bytes)) << c.form;
    FreeAllocated(storage);
  }
}

// Records the order in which its end-of-life operations run.
class Probe : public CObjectBase {
 public:
  // The log is borrowed, so it must outlive the probe: the destructor still appends to it.
  explicit Probe(std::vector<std::string>* log) : log(log) {}
  ~Probe() override { log->push_back("destroy"); }
  void Uninitialize() override {
    log->push_back("uninitialize");
    CObjectBase::Uninitialize();
  }
  std::vector<std::string>* log;
};

// The creator holds the first reference, so the count runs 1, 2, 1, 0. The log must stay empty
// until the step to 0, and Uninitialize must come before the destructor.
TEST(ObjectBase, ReleasingTheLastReferenceUninitialisesOnlyWhenInitialised) {
  struct Case {
    bool initialise;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {true, {"uninitialize", "destroy"}},
      {false, {"destroy"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    auto* object = new Probe(&log);
    EXPECT_EQ(object->GetRefCount(), 1u);
    EXPECT_EQ(object->flags, 0u);
    if (c.initialise) object->Initialize();
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_TRUE(log.empty());
    // This call destroys the object, so only the log may be examined afterwards.
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(log, c.expected) << "initialised " << c.initialise;
  }
}

TEST(ObjectBase, SaveThenLoadRestoresFlagsAndReferenceCount) {
  std::vector<std::string> log;
  Probe saved(&log);
  // Bits beyond bit 0 are set too, which shows that the whole flags word is stored and not just
  // the initialised state.
  saved.flags = 0x12345601;
  saved.AddRef();
  saved.AddRef();
  OwnedBuffer buffer;
  {
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    EXPECT_TRUE(saved.Save(out));
  }
  // Two words, flags first and then the count: the initial 1 plus two AddRef calls gives 3.
  EXPECT_EQ(buffer.Bytes(), testing_support::U32Bytes({0x12345601, 3}));

  Probe loaded(&log);
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  EXPECT_TRUE(loaded.Load(in));
  EXPECT_TRUE(in.IsGood());
  EXPECT_EQ(loaded.flags, 0x12345601u);
  // The loaded count replaces the 1 the object was constructed with; it is not added to it, which
  // would give 4.
  EXPECT_EQ(loaded.GetRefCount(), 3u);
}

TEST(FlagObject, InitialiseSetsAndUninitialiseClearsBitZeroOnly) {
  CFlagObject object;
  object.flags = 0x80;
  object.Initialize();
  EXPECT_EQ(object.flags, 0x81u);
  object.Uninitialize();
  EXPECT_EQ(object.flags, 0x80u);
  // A second call leaves 0x80 alone, so the bit is cleared and not toggled.
  object.Uninitialize();
  EXPECT_EQ(object.flags, 0x80u);
  EXPECT_EQ(object.GetClassId(), 0u);
}

class Counted : public CRefCounted {
 public:
  explicit Counted(int* destroyed) : destroyed(destroyed) {}
  ~Counted() override { ++*destroyed; }
  int* destroyed;
};

TEST(RefPtr, HoldersAddAndDropExactlyTheirReferences) {
  int destroyed = 0;
  auto* object = new Counted(&destroyed);
  {
    CRefPtr<Counted> first(object);
    EXPECT_EQ(object->GetRefCount(), 2u);
    CRefPtr<Counted> copy = first;
    EXPECT_EQ(object->GetRefCount(), 3u);
    // Resetting to the object already held must leave the count at 3, with no reference gained or
    // lost.
    copy.Reset(object);  // the same object again
    EXPECT_EQ(object->GetRefCount(), 3u);
    // The move hands over the reference and empties the source, so the source's destructor has
    // nothing left to drop.
    CRefPtr<Counted> moved = std::move(copy);
    EXPECT_EQ(object->GetRefCount(), 3u);
    EXPECT_EQ(copy.Get(), nullptr);
    moved.Release();
    EXPECT_EQ(moved.Get(), nullptr);
    EXPECT_EQ(object->GetRefCount(), 2u);
  }
  // Leaving the scope dropped the reference of the first holder, and the creator's own remains.
  EXPECT_EQ(object->GetRefCount(), 1u);
  EXPECT_EQ(destroyed, 0);
  CRefPtr<Counted> owner;
  owner.Attach(object);  // takes over the creator's reference
  EXPECT_EQ(object->GetRefCount(), 1u);
  owner.Release();
  EXPECT_EQ(destroyed, 1);

  CRefPtr<Counted> empty(nullptr);
  empty.Release();
  EXPECT_FALSE(empty);
}

TEST(ObjectRef, ReleaseFollowsTheObjectBaseRule) {
  std::vector<std::string> log;
  auto* object = new Probe(&log);
  object->Initialize();
  CObjectRef<Probe> ref;
  // Attach adds no reference, so the count stays 1 and the Release below is the last one.
  ref.Attach(object);
  ref.Release();
  EXPECT_EQ(log, (std::vector<std::string>{"uninitialize", "destroy"}));
}

TEST(ObjectRef, DestroyReleasesAndFreesTheHolderOnlyWhenAsked) {
  std::vector<std::string> log;
  CObjectRef<Probe> kept;
  kept.Attach(new Probe(&log));
  kept.Destroy(0);  // the holder stays and is empty
  EXPECT_EQ(log, (std::vector<std::string>{"destroy"}));
  EXPECT_FALSE(kept);

  log.clear();
  auto* shared = new Probe(&log);
  auto* holder = new CObjectRef<Probe>(shared);  // a second reference, the holder's
  // The argument 1 makes the holder free itself, so no delete may follow. Its reference goes too,
  // taking the count from 2 to 1 and leaving the probe alive.
  holder->Destroy(1);  // the holder goes; the sanitizer build sees it freed
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(shared->GetRefCount(), 1u);
  shared->Release();
  EXPECT_EQ(log, (std::vector<std::string>{"destroy"}));
}

TEST(ValueRecords, StreamFormsHaveTheirFixedSizesAndOrder) {
  // Three 16-bit fields take 6 bytes, the three single bytes bring the position to 9 and four
  // 32-bit words to 25. Low bytes come first, so 0x0102 is stored as 02 01.
  CMapPos pos{0x0102, 0x0304, 0x2005};
  CByte3 bytes{{7, 8, 9}};
  CInt4 id{{0x11223344, 2, 3, 0xFFFFFFFF}};
  OwnedBuffer buffer;
  {
    CMemoryStream out(&buffer.data, &buffer.size, kModeWrite);
    EXPECT_TRUE(pos.Save(out));
    EXPECT_EQ(out.GetPosition(), 6);
    EXPECT_TRUE(bytes.Save(out));
    EXPECT_EQ(out.GetPosition(), 9);
    EXPECT_TRUE(id.Save(out));
    EXPECT_EQ(out.GetPosition(), 25);
  }
  std::vector<u8> expected = {0x02, 0x01, 0x04, 0x03, 0x05, 0x20, 7, 8, 9};
  for (u8 b : testing_support::U32Bytes({0x11223344, 2, 3, 0xFFFFFFFF})) expected.push_back(b);
  EXPECT_EQ(buffer.Bytes(), expected);

  CMapPos pos2;
  CByte3 bytes2;
  CInt4 id2;
  CMemoryStream in(&buffer.data, &buffer.size, kModeRead);
  pos2.Load(in);
  bytes2.Load(in);
  id2.Load(in);
  EXPECT_TRUE(in.IsGood());
  EXPECT_EQ(pos2, pos);
  EXPECT_EQ(bytes2, bytes);
  EXPECT_EQ(id2, id);
}

TEST(ValueRecords, GuidBytesAreTheStreamOrder) {
  // The words are chosen so that, low byte first, the 16 bytes count from 1 to 16: 0x04030201
  // gives 1, 2, 3, 4. A swapped byte or word would break the sequence.
  CInt4 id{{0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D}};
  u8 raw[16];
  id.ToBytes(raw);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(raw[i], i + 1);
  EXPECT_EQ(CInt4::FromBytes(raw), id);
}

}  // namespace
