// Object graphs through the archive stream: layout of references, graphs with cycles, hostile
// streams, the checked reader, counted-reference arrays and the deflate layer.
#include "core/archive_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <set>
#include <utility>
#include <vector>

#include "core/class_registry.h"
#include "core/memory_stream.h"
#include "core/object_ref_array.h"

namespace {

using Bytes = std::vector<u8>;

std::set<const CSerializable*>& LiveObjects() {
  static std::set<const CSerializable*> live;
  return live;
}
int constructedCount = 0;

template <class Base>
class Tracked : public Base {
 public:
  Tracked() {
    LiveObjects().insert(this);
    ++constructedCount;
  }
  ~Tracked() override { LiveObjects().erase(this); }
};

// Stream form: the CObjectBase words, value, a reference to its peer, and a verdict word that
// makes Load fail when it is not 0.
class TNode : public Tracked<CObjectBase> {
 public:
  static constexpr u32 kClassId = 0x1104;
  u32 GetClassId() const override { return kClassId; }
  bool Load(CStream& stream) override {
    CObjectBase::Load(stream);
    stream.ReadU32(value);
    AsArchiveStream(stream)->ReadObjectRef(peer);
    u32 verdict = 0;
    stream.ReadU32(verdict);
    return verdict == 0;
  }
  bool Save(CStream& stream) override {
    CObjectBase::Save(stream);
    stream.WriteU32(value);
    AsArchiveStream(stream)->WriteObjectRef(peer);
    stream.WriteU32(0);
    return true;
  }

  u32 value = 0;
  CSerializable* peer = nullptr;
};

class TNodeChild : public TNode {
 public:
  static constexpr u32 kClassId = 0x11104;  // carries every bit of TNode's id
  u32 GetClassId() const override { return kClassId; }
};

class TOther : public Tracked<CObjectBase> {
 public:
  static constexpr u32 kClassId = 0x2204;
  u32 GetClassId() const override { return kClassId; }
};

// Serializable, but not a counted game object.
class TPlain : public Tracked<CSerializable> {
 public:
  static constexpr u32 kClassId = 0x4404;
  u32 GetClassId() const override { return kClassId; }
};

class TUnregistered : public Tracked<CObjectBase> {
 public:
  static constexpr u32 kClassId = 0x8804;
  u32 GetClassId() const override { return kClassId; }
};

struct Le {
  Bytes bytes;
  Le& U32(u32 v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(u8(v >> (8 * i)));
    return *this;
  }
  // A TNode's own data up to its peer reference.
  Le& NodeHead(u32 token, u32 value, u32 classId = TNode::kClassId) {
    return U32(token).U32(classId).U32(0).U32(1).U32(value);
  }
};

class ArchiveWriter {
 public:
  explicit ArchiveWriter(u32 mode = kModeWrite) : archive(new CMemoryStream(&buffer, &size, mode)) {}
  ~ArchiveWriter() { delete[] buffer; }
  Bytes Finish() {
    closed = archive.Close();
    return Bytes(buffer, buffer + size);
  }

  u8* buffer = nullptr;
  u32 size = 0;
  CArchiveStream archive;
  bool closed = false;
};

class ArchiveReader {
 public:
  explicit ArchiveReader(Bytes data, u32 mode = kModeRead)
      : bytes(std::move(data)),
        buffer(bytes.data()),
        size(u32(bytes.size())),
        archive(new CMemoryStream(&buffer, &size, mode)) {}

  Bytes bytes;
  u8* buffer;
  u32 size;
  CArchiveStream archive;
};

class ArchiveStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LiveObjects().clear();
    constructedCount = 0;
    FillClassRecord<TNode>(nodeRecord, TNode::kClassId);
    FillClassRecord<TNodeChild>(childRecord, TNodeChild::kClassId);
    FillClassRecord<TOther>(otherRecord, TOther::kClassId);
    FillClassRecord<TPlain>(plainRecord, TPlain::kClassId);
    for (CClassRecord* record : {&nodeRecord, &childRecord, &otherRecord, &plainRecord})
      RegisterClass(*record);
  }
  void TearDown() override {
    for (CClassRecord* record : {&nodeRecord, &childRecord, &otherRecord, &plainRecord})
      UnregisterClass(*record);
    FreeLeftovers();
  }
  // Frees what a failing case leaked, so the next case starts clean.
  static void FreeLeftovers() {
    std::set<const CSerializable*> left = LiveObjects();
    for (const CSerializable* object : left) delete object;
  }

  CClassRecord nodeRecord, childRecord, otherRecord, plainRecord;
};

TEST_F(ArchiveStreamTest, ReferencesHaveTheirByteLayout) {
  TNode a, b;
  a.value = 10;
  b.value = 20;
  a.peer = &b;
  b.peer = &a;
  ArchiveWriter writer;
  EXPECT_TRUE(writer.archive.WriteObjectRef(nullptr));
  EXPECT_TRUE(writer.archive.WriteObjectRef(&a));
  EXPECT_TRUE(writer.archive.WriteObjectRef(&b));
  EXPECT_TRUE(writer.archive.WriteObjectRef(&a));
  const Bytes bytes = writer.Finish();
  EXPECT_TRUE(writer.closed);

  Le expected;
  expected.U32(0);
  expected.NodeHead(1, 10).NodeHead(2, 20).U32(1).U32(0).U32(0);  // b inside a, then a's verdict
  expected.U32(2).U32(1);
  EXPECT_EQ(bytes, expected.bytes);
}

TEST_F(ArchiveStreamTest, GraphWithCyclesReadsBackConnected) {
  auto* a = new TNode;
  auto* b = new TNode;
  auto* c = new TNodeChild;
  a->value = 1;
  b->value = 2;
  c->value = 3;
  a->peer = b;
  b->peer = c;
  c->peer = a;
  ArchiveWriter writer;
  writer.archive.WriteObjectRef(a);
  writer.archive.WriteObjectRef(c);
  writer.archive.WriteObjectRef(b);
  const Bytes bytes = writer.Finish();
  delete a;
  delete b;
  delete c;

  ArchiveReader reader(bytes);
  CSerializable* first = nullptr;
  CSerializable* third = nullptr;
  CSerializable* second = nullptr;
  EXPECT_TRUE(reader.archive.ReadObjectRef(first));
  EXPECT_TRUE(reader.archive.ReadObjectRef(third));
  EXPECT_TRUE(reader.archive.ReadObjectRef(second));
  EXPECT_EQ(constructedCount, 3 + 3);  // each object created once
  auto* ra = dynamic_cast<TNode*>(first);
  auto* rc = dynamic_cast<TNodeChild*>(third);
  auto* rb = dynamic_cast<TNode*>(second);
  ASSERT_TRUE(ra && rb && rc);
  EXPECT_EQ(ra->peer, rb);
  EXPECT_EQ(rb->peer, rc);
  EXPECT_EQ(rc->peer, ra);
  EXPECT_EQ(ra->value, 1u);
  EXPECT_EQ(rb->value, 2u);
  EXPECT_EQ(rc->value, 3u);
  EXPECT_EQ(reader.archive.GetState(), kStreamGood);
}

TEST_F(ArchiveStreamTest, UnregisteredClassFailsTheWriteWithoutWritingIt) {
  TNode a;
  TUnregistered u;
  a.peer = &u;
  ArchiveWriter writer;
  EXPECT_FALSE(writer.archive.WriteObjectRef(&u));
  EXPECT_EQ(writer.archive.GetState(), kStreamFailed);
  EXPECT_EQ(writer.archive.GetPosition(), 0);  // not even the token

  ArchiveWriter nested;
  EXPECT_FALSE(nested.archive.WriteObjectRef(&a));
  EXPECT_EQ(nested.archive.GetState(), kStreamFailed);
  EXPECT_EQ(nested.archive.GetPosition(), 20);  // a's token, id and three words, then nothing
  nested.Finish();
  EXPECT_FALSE(nested.closed);
}

struct HostileCase {
  const char* name;
  Bytes bytes;
  int liveAfter;  // objects the failed read leaves alive
};

TEST_F(ArchiveStreamTest, HostileStreamsReadAsNullWithStateFailed) {
  const HostileCase cases[] = {
      {"unregistered class id", Le().U32(5).U32(0x9999).U32(0).U32(1).bytes, 0},
      {"class id cut short", Le().U32(5).bytes, 0},
      {"Load fails", Le().NodeHead(7, 1).U32(0).U32(1).bytes, 0},
      {"Load cut short", Le().NodeHead(7, 1).bytes, 0},
      {"nested Load fails", Le().NodeHead(1, 1).NodeHead(2, 2).U32(0).U32(1).U32(0).bytes, 0},
      // the nested object that received the failed one is not the stream's to release; the
      // failed one goes once the read is over
      {"failed object in a cycle", Le().NodeHead(1, 1).NodeHead(2, 2).U32(1).U32(0).U32(1).bytes,
       1},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    LiveObjects().clear();
    ArchiveReader reader(c.bytes);
    CSerializable notRead;
    CSerializable* object = &notRead;
    EXPECT_FALSE(reader.archive.ReadObjectRef(object));
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(reader.archive.GetState(), kStreamFailed);
    EXPECT_EQ(int(LiveObjects().size()), c.liveAfter);
    std::set<const CSerializable*> left = LiveObjects();
    for (const CSerializable* o : left) delete o;
  }
}

// Owns its peer, as a player slot owns its world players; the same stream form as TNode.
class TOwner : public TNode {
 public:
  static constexpr u32 kClassId = 0x21104;
  u32 GetClassId() const override { return kClassId; }
  ~TOwner() override { delete peer; }
};

TEST_F(ArchiveStreamTest, AFailedNestedLoadNeverDestroysWhatAnOuterLoadIsFilling) {
  CClassRecord ownerRecord;
  FillClassRecord<TOwner>(ownerRecord, TOwner::kClassId);
  RegisterClass(ownerRecord);
  // Node 1 reads owner 2, which takes node 1 over through a reference back and then fails:
  // node 1 is still being filled, so nothing may destroy it until the whole read is over.
  const Bytes bytes = Le()
                          .NodeHead(1, 1)
                          .NodeHead(2, 2, TOwner::kClassId)
                          .U32(1)
                          .U32(1)
                          .U32(0)
                          .bytes;
  for (bool ownerReleases : {false, true}) {
    SCOPED_TRACE(ownerReleases ? "released by the owner" : "released by the stream");
    ArchiveReader reader(bytes);
    reader.archive.SetOwnerReleases(ownerReleases);
    CSerializable* object = nullptr;
    EXPECT_FALSE(reader.archive.ReadObjectRef(object));
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(LiveObjects().size(), ownerReleases ? 2u : 0u);
    if (ownerReleases) {
      ASSERT_EQ(reader.archive.FailedObjectCount(), 2);
      // The owner's cascade takes the node with the owner; the stream skips what it took.
      EXPECT_NE(dynamic_cast<TOwner*>(reader.archive.FailedObject(0)), nullptr);
      reader.archive.ReleaseFailedRead([&] { delete reader.archive.FailedObject(0); });
    }
    EXPECT_TRUE(LiveObjects().empty());
  }
  UnregisterClass(ownerRecord);
}

// Holds a counted reference to its peer, as a vehicle holds its crew; the same stream form as
// TNode.
class TCountedHolder : public TNode {
 public:
  static constexpr u32 kClassId = 0x41104;
  u32 GetClassId() const override { return kClassId; }
  bool Load(CStream& stream) override {
    const bool loaded = TNode::Load(stream);
    if (auto* counted = dynamic_cast<CObjectBase*>(peer)) counted->AddRef();
    return loaded;
  }
  ~TCountedHolder() override {
    auto* counted = dynamic_cast<CObjectBase*>(peer);
    peer = nullptr;
    if (counted) counted->Release();
  }
};

// A damaged file's counts need not add up: an object saved with a count of 0 that names itself
// as its own part and then fails goes when the read is over, and the reference its destruction
// releases does not destroy it a second time.
TEST_F(ArchiveStreamTest, AFailedObjectHoldingItselfIsDestroyedOnce) {
  CClassRecord holderRecord;
  FillClassRecord<TCountedHolder>(holderRecord, TCountedHolder::kClassId);
  RegisterClass(holderRecord);
  const Bytes bytes = Le().U32(1).U32(TCountedHolder::kClassId).U32(0).U32(0).U32(1).U32(1).U32(1).bytes;
  for (bool ownerReleases : {false, true}) {
    SCOPED_TRACE(ownerReleases ? "the owner releases first" : "released by the stream");
    constructedCount = 0;
    ArchiveReader reader(bytes);
    reader.archive.SetOwnerReleases(ownerReleases);
    CSerializable* object = nullptr;
    EXPECT_FALSE(reader.archive.ReadObjectRef(object));
    EXPECT_EQ(object, nullptr);
    if (ownerReleases) {
      ASSERT_EQ(reader.archive.FailedObjectCount(), 1);
      reader.archive.ReleaseFailedRead([] {});
    }
    EXPECT_EQ(constructedCount, 1);
    EXPECT_TRUE(LiveObjects().empty());
  }
  UnregisterClass(holderRecord);
}

Bytes ChainBytes(u32 length) {
  Le le;
  for (u32 i = 0; i < length; ++i) le.NodeHead(i + 1, 0);
  le.U32(0);
  for (u32 i = 0; i < length; ++i) le.U32(0);
  return le.bytes;
}

TEST_F(ArchiveStreamTest, NestingIsBoundedOnBothSides) {
  std::vector<TNode> chain(kMaxNestedObjects + 1);
  for (u32 i = 0; i + 1 < chain.size(); ++i) chain[i].peer = &chain[i + 1];

  ArchiveWriter deepest;
  EXPECT_TRUE(deepest.archive.WriteObjectRef(&chain[1]));
  const Bytes bytes = deepest.Finish();
  EXPECT_EQ(bytes, ChainBytes(kMaxNestedObjects));
  ArchiveWriter tooDeep;
  EXPECT_FALSE(tooDeep.archive.WriteObjectRef(&chain[0]));
  chain.clear();

  {
    ArchiveReader reader(bytes);
    CSerializable* object = nullptr;
    EXPECT_TRUE(reader.archive.ReadObjectRef(object));
    EXPECT_EQ(LiveObjects().size(), size_t(kMaxNestedObjects));
    std::set<const CSerializable*> left = LiveObjects();
    for (const CSerializable* o : left) delete o;
  }
  ArchiveReader reader(ChainBytes(kMaxNestedObjects + 1));
  CSerializable* object = nullptr;
  EXPECT_FALSE(reader.archive.ReadObjectRef(object));
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(reader.archive.GetState(), kStreamFailed);
  EXPECT_TRUE(LiveObjects().empty());
}

TEST_F(ArchiveStreamTest, CheckedReaderRefusesOtherClasses) {
  // Stream: a TOther (token 1), then the same reference again.
  const Bytes other = Le().U32(1).U32(TOther::kClassId).U32(0).U32(1).U32(1).bytes;
  {
    SCOPED_TRACE("class id without the expected bits: nothing is created");
    ArchiveReader reader(other);
    EXPECT_EQ(ReadObjectAs<TNode>(reader.archive, TNode::kClassId), nullptr);
    EXPECT_EQ(reader.archive.GetState(), kStreamFailed);
    EXPECT_EQ(constructedCount, 0);
  }
  {
    SCOPED_TRACE("other C++ type: the fresh object is destroyed");
    ArchiveReader reader(other);
    EXPECT_EQ(ReadObjectAs<TNode>(reader.archive, 0), nullptr);
    EXPECT_EQ(reader.archive.GetState(), kStreamFailed);
    EXPECT_EQ(constructedCount, 1);
    EXPECT_TRUE(LiveObjects().empty());
  }
  {
    SCOPED_TRACE("an object read before is not handed out under another type");
    ArchiveReader reader(other);
    TOther* first = ReadObjectAs<TOther>(reader.archive, TOther::kClassId);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ReadObjectAs<TNode>(reader.archive, 0), nullptr);
    EXPECT_EQ(reader.archive.GetState(), kStreamFailed);
    EXPECT_EQ(LiveObjects().count(first), 1u);
    delete first;
  }
  {
    SCOPED_TRACE("a derived class satisfies its base's id");
    TNodeChild child;
    ArchiveWriter writer;
    writer.archive.WriteObjectRef(&child);
    ArchiveReader reader(writer.Finish());
    TNode* node = ReadObjectAs<TNode>(reader.archive, TNode::kClassId);
    EXPECT_NE(dynamic_cast<TNodeChild*>(node), nullptr);
    EXPECT_EQ(reader.archive.GetState(), kStreamGood);
  }
}

TEST_F(ArchiveStreamTest, ObjectRefArrayKeepsSharedObjectsAndTheirCounts) {
  auto* one = new TNode;
  auto* two = new TOther;
  CObjectRefArray saved;
  saved.Add(CObjectRef<>(one));
  saved.Add(CObjectRef<>(two));
  saved.Add(CObjectRef<>(one));
  saved.Add(CObjectRef<>());
  one->Release();
  two->Release();
  ArchiveWriter writer;
  saved.Save(writer.archive);
  const Bytes bytes = writer.Finish();
  saved.RemoveAll();
  EXPECT_TRUE(LiveObjects().empty());

  {
    ArchiveReader reader(bytes);
    CObjectRefArray loaded;
    loaded.Load(reader.archive);
    EXPECT_EQ(reader.archive.GetState(), kStreamGood);
    ASSERT_EQ(loaded.GetSize(), 4);
    EXPECT_EQ(loaded[0].Get(), loaded[2].Get());
    EXPECT_NE(dynamic_cast<TOther*>(loaded[1].Get()), nullptr);
    EXPECT_EQ(loaded[3].Get(), nullptr);
    EXPECT_EQ(loaded[0]->GetRefCount(), 2u);
    EXPECT_EQ(loaded[1]->GetRefCount(), 1u);
  }
  EXPECT_TRUE(LiveObjects().empty());  // the array's references were all the objects had

  {
    SCOPED_TRACE("more slots than the object's own count: the extra one is refused");
    Le le;
    le.U32(3).U32(0).NodeHead(1, 5).U32(0).U32(0);
    le.bytes[20] = 2;  // the node's saved count
    ArchiveReader reader(le.U32(1).U32(1).bytes);
    CObjectRefArray loaded;
    loaded.Load(reader.archive);
    EXPECT_EQ(reader.archive.GetState(), kStreamFailed);
    ASSERT_GE(loaded.GetSize(), 2);
    EXPECT_EQ(loaded[0].Get(), loaded[1].Get());
    for (i32 i = 2; i < loaded.GetSize(); ++i) EXPECT_EQ(loaded[i].Get(), nullptr);
  }
  EXPECT_TRUE(LiveObjects().empty());

  ArchiveReader plainReader(Le().U32(1).U32(0).U32(1).U32(TPlain::kClassId).bytes);
  CObjectRefArray refused;
  refused.Load(plainReader.archive);
  EXPECT_EQ(plainReader.archive.GetState(), kStreamFailed);
  EXPECT_EQ(refused[0].Get(), nullptr);
  EXPECT_TRUE(LiveObjects().empty());

  u8* buffer = nullptr;
  u32 size = 0;
  CMemoryStream plain(&buffer, &size, kModeWrite);
  saved.Add(CObjectRef<>());
  saved.Save(plain);
  EXPECT_EQ(plain.GetState(), kStreamFailed);
  plain.Close();
  delete[] buffer;
}

// A saved count above the holders read would keep the object alive once they are gone; the
// settled count is theirs, so releasing them frees it.
TEST_F(ArchiveStreamTest, SavedCountsAboveTheirHoldersAreLoweredToThem) {
  struct Case {
    u8 savedCount;
    u32 holders;
    u32 lowered;
  };
  for (const Case& c : {Case{1, 1, 0}, Case{2, 2, 0}, Case{3, 2, 1}, Case{200, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << "count " << int(c.savedCount) << ", holders " << c.holders);
    Le le;
    le.U32(c.holders).U32(0).NodeHead(1, 5).U32(0).U32(0);
    le.bytes[20] = c.savedCount;
    for (u32 i = 1; i < c.holders; ++i) le.U32(1);
    ArchiveReader reader(le.bytes);
    CObjectRefArray loaded;
    loaded.Load(reader.archive);
    ASSERT_EQ(reader.archive.GetState(), kStreamGood);
    EXPECT_EQ(reader.archive.SettleReadCounts(), c.lowered);
    EXPECT_EQ(loaded[0]->GetRefCount(), c.holders);
    EXPECT_EQ(reader.archive.SettleReadCounts(), 0u) << "settled once";
    loaded.RemoveAll();
    EXPECT_TRUE(LiveObjects().empty());
  }
}

// A reader that gives a count back while the read goes on (a damaged form clearing itself)
// leaves the object with only the counts no holder took: the settle lowers those all the same,
// and an object left without a holder goes, where before it outlived everything.
TEST_F(ArchiveStreamTest, CountsGivenBackDuringTheReadAreSettledToo) {
  struct Case {
    u8 savedCount;
    u32 holders;
    u32 givenBack;     // holders that release their count before the settle
    u32 lowered;
    u32 countAfter;    // 0: the object is freed by the settle
  };
  for (const Case& c : {Case{3, 1, 1, 1, 0}, Case{3, 2, 2, 1, 0}, Case{200, 3, 3, 1, 0},
                        Case{4, 2, 1, 1, 1}, Case{2, 2, 1, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << "count " << int(c.savedCount) << ", holders " << c.holders
                                    << ", given back " << c.givenBack);
    Le le;
    le.U32(c.holders).U32(0).NodeHead(1, 5).U32(0).U32(0);
    le.bytes[20] = c.savedCount;
    for (u32 i = 1; i < c.holders; ++i) le.U32(1);
    ArchiveReader reader(le.bytes);
    reader.archive.SetOwnerReleases(true);
    CObjectRefArray loaded;
    loaded.Load(reader.archive);
    ASSERT_EQ(reader.archive.GetState(), kStreamGood);
    ASSERT_EQ(loaded.GetSize(), i32(c.holders));
    const CSerializable* object = loaded[0].Get();
    for (u32 i = 0; i < c.givenBack; ++i) loaded[i].Release();
    EXPECT_EQ(reader.archive.SettleReadCounts(), c.lowered);
    if (c.countAfter == 0) {
      EXPECT_FALSE(LiveObjects().contains(object));
    } else {
      ASSERT_TRUE(LiveObjects().contains(object));
      EXPECT_EQ(static_cast<const CObjectBase*>(object)->GetRefCount(), c.countAfter);
    }
    EXPECT_EQ(reader.archive.SettleReadCounts(), 0u) << "settled once";
    loaded.RemoveAll();
    EXPECT_TRUE(LiveObjects().empty());
    FreeLeftovers();
  }
}

// A token stands for one object: creating a second object under it is damage, and the first
// stays what references to it resolve to.
TEST_F(ArchiveStreamTest, ATokenReadTwiceFailsTheStream) {
  ArchiveReader reader(Le().NodeHead(1, 5).U32(0).U32(0).U32(TOther::kClassId).U32(0).U32(1).U32(1).bytes);
  CSerializable* first = nullptr;
  ASSERT_TRUE(reader.archive.ReadObjectRef(first));
  ASSERT_NE(first, nullptr);
  CSerializable* second = nullptr;
  EXPECT_FALSE(reader.archive.CreateAndLoadObject(1, second));
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(reader.archive.GetState(), kStreamFailed);
  EXPECT_EQ(LiveObjects().size(), 1u) << "the second object is not kept";
  delete first;
}

TEST_F(ArchiveStreamTest, DeflateRoundTripEndsWithOneZlibStream) {
  TNode a, b;
  a.value = 0xA0A0;
  b.value = 0xB0B0;
  a.peer = &b;
  b.peer = &a;
  ArchiveWriter writer(kModeWrite | kModeDeflate6);
  writer.archive.WriteObjectRef(&a);
  writer.archive.WriteObjectRef(&b);
  const Bytes bytes = writer.Finish();
  ASSERT_TRUE(writer.closed);

  // The inner stream must not have appended a zlib stream of its own.
  Bytes plain(4096);
  z_stream z{};
  ASSERT_EQ(inflateInit(&z), Z_OK);
  z.next_in = const_cast<u8*>(bytes.data());
  z.avail_in = uInt(bytes.size());
  z.next_out = plain.data();
  z.avail_out = uInt(plain.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u);
  plain.resize(z.total_out);
  inflateEnd(&z);
  EXPECT_EQ(plain, Le().NodeHead(1, 0xA0A0).NodeHead(2, 0xB0B0).U32(1).U32(0).U32(0).U32(2).bytes);

  ArchiveReader reader(bytes, kModeRead | kModeDeflate6);
  TNode* ra = ReadObjectAs<TNode>(reader.archive, TNode::kClassId);
  TNode* rb = ReadObjectAs<TNode>(reader.archive, TNode::kClassId);
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(ra->peer, rb);
  EXPECT_EQ(rb->peer, ra);
  EXPECT_EQ(rb->value, 0xB0B0u);
  EXPECT_EQ(reader.archive.GetState(), kStreamGood);
}

}  // namespace
