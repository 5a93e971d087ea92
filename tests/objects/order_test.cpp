// Orders: defaults, copies and their target, the stream form and reuse of pool slots.
#include "objects/order.h"

#include <gtest/gtest.h>

#include "gamedata/parameter_database.h"
#include "object_fixture.h"
#include "objects/generic.h"
#include "support/object_form_writer.h"

namespace {

using namespace testing_support;

class OrderTest : public ObjectTest {
 protected:
  // Loading goes through the class table, so orders read from a stream are made by
  // CreatePooledOrder.
  OrderTest() { classes.Add<COrder>(kClassOrder, &CreatePooledOrder); }
  ScopedClasses classes;
};

TEST_F(OrderTest, TheFourPlayerValuesSurviveBitForBit) {
  COrder* order = new COrder(kOrderChangeScript);
  // Set top bits and all-ones values would come back changed if any step on the way narrowed or
  // sign-extended them.
  const u32 values[4] = {0xDEADBEEF, 0x01020304, 0xFFFFFFFF, 0x80000001};
  order->SetPlayerValues(values);
  std::vector<u8> bytes = SaveObject(order);
  COrder* loaded = LoadObject<COrder>(bytes, kClassOrder);
  ASSERT_NE(loaded, nullptr);
  u32 back[4] = {};
  loaded->GetPlayerValues(back);
  for (int n = 0; n < 4; ++n) EXPECT_EQ(back[n], values[n]) << n;
  // Saving the loaded order again must give the same bytes, which also covers the fields that are
  // not compared one by one.
  EXPECT_EQ(SaveObject(loaded), bytes);
  loaded->Release();
  order->Release();
}

// Expected bytes of the order's stream form (and the target's), laid out by the test
// support's own builder; the archive stream's tokens count from 1 here.
TEST_F(OrderTest, TheStreamFormFollowsTheFieldTable) {
  LoadRecords(0x201, {DataRecord("Wall", 4), DataRecord("Gate", 4)});
  classes.Add<CGeneric>(kClassGeneric);
  CGeneric* target = new CGeneric;
  // Each field of the target and the order gets a value of its own, so two fields swapped in the
  // stream would show up in the byte comparison.
  target->position = CMapPos{0x0102, 0x0304, 0x0506};
  COrder* order = new COrder(31);
  order->firstPoint[0] = 10;
  order->firstPoint[1] = 20;
  order->firstPoint[2] = 1;
  order->secondPoint[0] = 30;
  order->secondPoint[1] = 40;
  order->secondPoint[2] = 2;
  order->parameter = 0xCAFEF00D;
  order->firstRecordId = GetRecordIdByName("Wall");
  order->secondRecordId = GetRecordIdByName("Gate");
  order->SetTarget(target);

  GenericForm targetForm;
  targetForm.base = {0, 2};  // held by the test and by the order
  targetForm.x = 0x0102;
  targetForm.y = 0x0304;
  targetForm.z = 0x0506;
  OrderForm form;
  form.command = 31;
  form.firstPoint[0] = 10;
  form.firstPoint[1] = 20;
  form.firstPoint[2] = 1;
  form.secondPoint[0] = 30;
  form.secondPoint[1] = 40;
  form.secondPoint[2] = 2;
  form.parameter = 0xCAFEF00D;
  form.firstRecord = "Wall";
  form.secondRecord = "Gate";
  // The order is met first and takes token 1. The target is first met while the order's fields are
  // written, so its whole data is nested there under token 2.
  form.target = FirstReference(2, kClassGeneric, BuildGenericData(targetForm));
  EXPECT_EQ(SaveObject(order), FirstReference(1, kClassOrder, BuildOrderData(form)));

  // Command 287: the four values in place of the points, parameter and first record.
  COrder* values = new COrder(kOrderChangeScript);
  const u32 four[4] = {0xDEADBEEF, 0x01020304, 0xFFFFFFFF, 0x80000001};
  values->SetPlayerValues(four);
  OrderForm valuesForm;
  valuesForm.command = 287;
  for (int n = 0; n < 4; ++n) valuesForm.playerValues[n] = four[n];
  // The token is 1 again because each SaveObject numbers from the start. This order has no target,
  // so the form's target is left at its default.
  EXPECT_EQ(SaveObject(values), FirstReference(1, kClassOrder, BuildOrderData(valuesForm)));
  values->Release();
  order->Release();
  target->Release();
}

TEST_F(OrderTest, RecordIdsTravelByNameAndAbsentNamesReadAsNone) {
  LoadRecords(0x201, {DataRecord("Wall", 4), DataRecord("Gate", 4)});
  COrder* order = new COrder(31);
  order->firstPoint[0] = 10;
  order->firstPoint[1] = 20;
  order->firstPoint[2] = 1;
  order->secondPoint[0] = 30;
  order->parameter = 0xCAFE;
  order->firstRecordId = GetRecordIdByName("Wall");
  order->secondRecordId = GetRecordIdByName("Gate");
  // The bytes have to be made while the first record set is loaded, since the ids are turned into
  // names at this point.
  std::vector<u8> bytes = SaveObject(order);
  order->Release();

  // The new set has Tower where Wall was, and Gate again. An id stored as a number could land on
  // Tower; the stored name Wall finds nothing and gives -1, while Gate resolves to its id in the
  // new set.
  LoadRecords(0x201, {DataRecord("Tower", 4), DataRecord("Gate", 4)});
  COrder* loaded = LoadObject<COrder>(bytes, kClassOrder);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->commandId, 31);
  EXPECT_EQ(loaded->firstPoint[1], 20);
  EXPECT_EQ(loaded->firstPoint[2], 1);
  EXPECT_EQ(loaded->secondPoint[0], 30);
  EXPECT_EQ(loaded->parameter, 0xCAFEu);
  EXPECT_EQ(loaded->firstRecordId, -1);
  EXPECT_EQ(loaded->secondRecordId, GetRecordIdByName("Gate"));
  EXPECT_EQ(loaded->GetTarget(), nullptr);
  loaded->Release();
}

TEST_F(OrderTest, ACopyHoldsItsOwnReferenceOnTheTarget) {
  CGeneric* target = new CGeneric;
  COrder* order = new COrder(kCommandMove);
  order->SetTarget(target);
  COrder* copy = new COrder(*order);
  EXPECT_EQ(copy->GetTarget(), target);
  // One reference each for the test, the order and the copy. If the copy took none, the count
  // would be 2 here, and releasing both orders would use up the test's own reference as well.
  EXPECT_EQ(target->GetRefCount(), 3u);
  copy->Release();
  order->Release();
  EXPECT_EQ(target->GetRefCount(), 1u);
  target->Release();
}

TEST_F(OrderTest, AReusedSlotGetsEveryFieldFromTheConstructor) {
  COrder* first = new COrder(kOrderChangeScript);
  // Fills the slot with set bits, so a field the constructor forgot would show in the next order.
  // The second record id is set separately because the four values do not cover it.
  const u32 values[4] = {~0u, ~0u, ~0u, ~0u};
  first->SetPlayerValues(values);
  first->secondRecordId = 1234;
  void* slot = first;
  first->Release();
  COrder* second = new COrder(kCommandMove);
  // Asserted, not just expected: in a different slot the checks below would say nothing about
  // values left over from the first order.
  ASSERT_EQ(static_cast<void*>(second), slot);
  EXPECT_EQ(second->commandId, kCommandMove);
  EXPECT_EQ(second->firstPoint[0], 0);
  EXPECT_EQ(second->secondPoint[2], 0);
  EXPECT_EQ(second->parameter, 0u);
  EXPECT_EQ(second->firstRecordId, -1);
  EXPECT_EQ(second->secondRecordId, -1);
  EXPECT_EQ(second->GetRefCount(), 1u);
  second->Release();
}

}  // namespace
