// Class records, writing class ids and re-creating objects by id, with test classes.
#include "core/class_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/base_objects.h"
#include "core/memory_stream.h"

namespace {

// The first two ids get a record in SetUp. kUnregisteredId never gets one, so writing or creating
// by it has to fail.
constexpr u32 kBaseId = 0x7E000001;
constexpr u32 kOtherId = 0x7E000002;
constexpr u32 kUnregisteredId = 0x7E000003;
constexpr u32 kMarker = 0xA5A5A5A5;

class TestBase : public CSerializable {
 public:
  u32 GetClassId() const override { return kBaseId; }
  u32 value = 42;
};

// Answers its base's id and has no record of its own, so a stream re-creates a TestBase.
class TestDerived : public TestBase {
 public:
  u32 extra = 7;
};

class TestOther : public CSerializable {
 public:
  u32 GetClassId() const override { return kOtherId; }
};

class TestUnregistered : public CSerializable {
 public:
  u32 GetClassId() const override { return kUnregisteredId; }
};

// Stands in for a record's normal factory. Its null result shows which of two records with the
// same id was used to create an object.
CSerializable* FailingFactory() { return nullptr; }

// The registry links the records themselves, not copies: ClassRegistryHead returns the address of
// a member here. A record must therefore stay alive for as long as it is registered.
class ClassRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    FillClassRecord<TestBase>(baseRecord, kBaseId);
    FillClassRecord<TestOther>(otherRecord, kOtherId);
    // The order matters to the tests below: otherRecord is registered last, so it is the head and
    // its next is baseRecord.
    RegisterClass(baseRecord);
    RegisterClass(otherRecord);
  }
  // Unlinks both records before the fixture's members are destroyed. Otherwise the list, which
  // outlives the fixture, would point at dead records.
  void TearDown() override {
    UnregisterClass(otherRecord);
    UnregisterClass(baseRecord);
  }

  // Writes the class id into a fresh memory stream and returns the stream's contents as 32-bit
  // words. The stream is given the addresses of buffer and size, which are read only after Close,
  // and the array is then freed here.
  std::vector<u32> Written(const CSerializable& object, bool* result) {
    u8* buffer = nullptr;
    u32 size = 0;
    {
      CMemoryStream stream(&buffer, &size, kModeWrite);
      *result = WriteClassId(stream, object);
      stream.Close();
    }
    std::vector<u32> words;
    // Joins the bytes lowest first, so 01 00 00 7E becomes 0x7E000001. An empty stream gives an
    // empty list, and a leftover of one to three bytes is skipped here but fails the size check
    // below.
    for (u32 i = 0; i + 4 <= size; i += 4) {
      words.push_back(u32(buffer[i]) | u32(buffer[i + 1]) << 8 | u32(buffer[i + 2]) << 16 |
                      u32(buffer[i + 3]) << 24);
    }
    EXPECT_EQ(size % 4, 0u);
    delete[] buffer;
    return words;
  }

  CClassRecord baseRecord;
  CClassRecord otherRecord;
};

TEST_F(ClassRegistry, NewestRegistrationIsAtTheHead) {
  // Whatever followed baseRecord at the start must still follow it once otherRecord is unlinked.
  const CClassRecord* previousHead = baseRecord.next;
  EXPECT_EQ(ClassRegistryHead(), &otherRecord);
  EXPECT_EQ(otherRecord.next, &baseRecord);
  EXPECT_EQ(baseRecord.objectSize, sizeof(TestBase));

  RegisterClass(baseRecord);  // already listed: no cycle, no move
  EXPECT_EQ(ClassRegistryHead(), &otherRecord);
  EXPECT_EQ(otherRecord.next, &baseRecord);

  UnregisterClass(otherRecord);
  EXPECT_EQ(ClassRegistryHead(), &baseRecord);
  EXPECT_EQ(baseRecord.next, previousHead);
  EXPECT_EQ(FindClassRecord(kOtherId), nullptr);
  // Puts the record back so that TearDown starts from the state SetUp left.
  RegisterClass(otherRecord);
}

TEST_F(ClassRegistry, LaterRecordWithTheSameIdWins) {
  // This record is local, so it has to be unregistered before the test returns.
  CClassRecord shadow;
  FillClassRecord<TestBase>(shadow, kBaseId, &FailingFactory);
  RegisterClass(shadow);
  EXPECT_EQ(FindClassRecord(kBaseId), &shadow);
  // Null proves that the newer record's factory ran, since the record behind it would have
  // produced a TestBase.
  EXPECT_EQ(CreateObjectByClassId(kBaseId), nullptr);
  UnregisterClass(shadow);
  EXPECT_EQ(FindClassRecord(kBaseId), &baseRecord);
}

TEST_F(ClassRegistry, CreatesConstructedObjectsById) {
  std::unique_ptr<CSerializable> object(CreateObjectByClassId(kBaseId));
  ASSERT_NE(object, nullptr);
  auto* base = dynamic_cast<TestBase*>(object.get());
  ASSERT_NE(base, nullptr);
  // The member's initial value shows that the object was really constructed.
  EXPECT_EQ(base->value, 42u);
  EXPECT_EQ(dynamic_cast<TestDerived*>(object.get()), nullptr);

  std::unique_ptr<CSerializable> other(CreateObjectByClassId(kOtherId));
  EXPECT_NE(dynamic_cast<TestOther*>(other.get()), nullptr);

  EXPECT_EQ(CreateObjectByClassId(kUnregisteredId), nullptr);
}

TEST_F(ClassRegistry, WritesTheIdOfRegisteredClassesOnly) {
  const struct {
    const CSerializable* object;
    bool result;
    std::vector<u32> words;
  } cases[] = {
      {new TestBase, true, {kBaseId}},
      {new TestDerived, true, {kBaseId}},
      {new TestOther, true, {kOtherId}},
      {new TestUnregistered, false, {}},
  };
  for (const auto& c : cases) {
    // Starts at the opposite of the expected answer, so a result that is never set fails the
    // check.
    bool result = !c.result;
    EXPECT_EQ(Written(*c.object, &result), c.words);
    EXPECT_EQ(result, c.result);
    delete c.object;
  }
}

TEST_F(ClassRegistry, WritingToAClosedStreamReportsFailure) {
  u8* buffer = nullptr;
  u32 size = 0;
  CMemoryStream stream(&buffer, &size, kModeWrite);
  stream.Close();
  // TestBase has a record, so the failure can come only from the closed stream.
  EXPECT_FALSE(WriteClassId(stream, TestBase()));
  delete[] buffer;
}

TEST_F(ClassRegistry, ReadingAnUnregisteredIdConsumesIt) {
  u8 bytes[] = {0x01, 0x00, 0x00, 0x7E,   // kBaseId
                0x03, 0x00, 0x00, 0x7E,   // kUnregisteredId
                0xA5, 0xA5, 0xA5, 0xA5};  // kMarker
  u8* buffer = bytes;
  u32 size = sizeof bytes;
  CMemoryStream stream(&buffer, &size, kModeRead);

  std::unique_ptr<CSerializable> first(CreateObjectFromStream(stream));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetClassId(), kBaseId);
  EXPECT_EQ(static_cast<TestBase*>(first.get())->value, 42u);

  // Null also comes back for an id without a record, but its four bytes are consumed. The next
  // read yields kMarker and the stream stays good, so IsGood is what separates this case from a
  // failed read.
  EXPECT_EQ(CreateObjectFromStream(stream), nullptr);
  u32 next = 0;
  stream.ReadU32(next);
  EXPECT_EQ(next, kMarker);
  EXPECT_TRUE(stream.IsGood());

  EXPECT_EQ(CreateObjectFromStream(stream), nullptr);  // nothing left
  EXPECT_FALSE(stream.IsGood());
  stream.Close();
}

TEST_F(ClassRegistry, ShortIdReadGivesNull) {
  // One byte short of an id. The three bytes match the low end of kBaseId, so a reader that filled
  // the gap itself might still go wrong here.
  u8 bytes[] = {0x01, 0x00, 0x00};
  u8* buffer = bytes;
  u32 size = sizeof bytes;
  CMemoryStream stream(&buffer, &size, kModeRead);
  EXPECT_EQ(CreateObjectFromStream(stream), nullptr);
  stream.Close();
}

}  // namespace
