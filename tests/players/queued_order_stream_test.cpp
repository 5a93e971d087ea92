// The stream form of a queued order: its field table, the order shared with the objects
// array by token, and a record whose order slot names another class.
#include <gtest/gtest.h>

#include "core/archive_stream.h"
#include "core/memory_stream.h"
#include "objects/object_fixture.h"
#include "players/player_order_queue.h"
#include "support/queued_order_writer.h"

namespace {

using namespace testing_support;

// Registers the order class with its pooled creator, so that reading a record back can build the
// order it refers to.
class QueuedOrderStreamTest : public ObjectTest {
 protected:
  QueuedOrderStreamTest() { classes.Add<COrder>(kClassOrder, &CreatePooledOrder); }
  static std::vector<u8> Save(const CQueuedOrder& record) {
    u8* buffer = nullptr;
    u32 size = 0;
    {
      CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeWrite));
      record.Save(archive);
      // The archive is closed and destroyed before the buffer is read, so everything written has
      // reached it.
      archive.Close();
    }
    std::vector<u8> bytes(buffer, buffer + size);
    // The memory stream allocated this buffer and leaves it to the caller, so it is freed once
    // copied.
    delete[] buffer;
    return bytes;
  }
  // The bytes are taken by value because the stream wants a writable pointer.
  static u32 Load(std::vector<u8> bytes, CQueuedOrder& record) {
    u8* buffer = bytes.data();
    u32 size = u32(bytes.size());
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
    record.Load(archive);
    return archive.GetState();
  }
  ScopedClasses classes;
};

TEST_F(QueuedOrderStreamTest, TheRecordFollowsItsFieldTable) {
  CQueuedOrder record;
  record.skip = 3;
  record.order.Attach(new COrder(31));
  record.order->firstPoint[0] = 9;
  record.order->parameter = 0x01020304;
  // The same order sits in the order slot and in the array, so its body is written once and the
  // array entry refers back to token 1. Those two holders are also the reference count of 2 in the
  // expected form.
  record.objects.Add(CObjectRef<>(record.order.Get()));
  record.objects.Add(CObjectRef<>());

  OrderForm order;
  order.base.referenceCount = 2;
  order.command = 31;
  order.firstPoint[0] = 9;
  order.parameter = 0x01020304;
  QueuedOrderForm form;
  form.skip = 3;
  form.order = FirstReference(1, kClassOrder, BuildOrderData(order));
  form.objects = {LaterReference(1), NullReference()};
  const std::vector<u8> bytes = Save(record);
  EXPECT_EQ(bytes, BuildQueuedOrderData(form));

  CQueuedOrder loaded;
  EXPECT_EQ(Load(bytes, loaded), kStreamGood);
  EXPECT_EQ(loaded.skip, 3u);
  ASSERT_NE(loaded.order.Get(), nullptr);
  EXPECT_EQ(loaded.order->parameter, 0x01020304u);
  ASSERT_EQ(loaded.objects.GetSize(), 2);
  EXPECT_EQ(loaded.objects[0].Get(), loaded.order.Get());
  // The count must match the two holders in the loaded record; a higher one would keep the order
  // alive after both let go.
  EXPECT_EQ(loaded.order->GetRefCount(), 2u);
  EXPECT_EQ(loaded.objects[1].Get(), nullptr);
}

TEST_F(QueuedOrderStreamTest, AnOrderSlotNamingAnotherClassIsRefused) {
  QueuedOrderForm form;
  // The reference is well formed but names a level where an order belongs. The load must fail and
  // leave the slot null, not store an object of the wrong type.
  form.order = FirstReference(1, kClassLevel, {});
  CQueuedOrder loaded;
  EXPECT_EQ(Load(BuildQueuedOrderData(form), loaded), kStreamFailed);
  EXPECT_EQ(loaded.order.Get(), nullptr);
}

}  // namespace
