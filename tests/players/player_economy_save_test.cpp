// The economy through a save: queues with started orders, a delivery, a prototype, standing
// sets and the script-command cache are written as their field tables give them, read back
// to the same bytes, and production goes on exactly as it would have without the save.
#include <gtest/gtest.h>

#include "core/memory_stream.h"
#include "economy_fixture.h"
#include "players_fixture.h"
#include "data_writers/le_bytes.h"
#include "support/object_form_writer.h"
#include "support/player_container_bytes.h"
#include "support/player_form_writer.h"

namespace {

using namespace testing_support;
using players_testing::ArchiveBytes;

// Compares a saved player with bytes built by hand, then runs the original and the reloaded player
// side by side. The player classes stay registered for the length of each test.
class EconomySaveTest : public EconomyTest {
 protected:
  EconomySaveTest() { RegisterPlayerClasses(); }
  ~EconomySaveTest() override { UnregisterPlayerClasses(); }
  // A player without slot or world, as the form builder lays one out, with an economy.
  static void Furnish(CPlayer& p) {
    p.Init(nullptr);
    // No storage building exists here, so the bank must have room before SetMoney puts the 1000
    // into it.
    p.bankCapacity = 100000;
    p.SetMoney(1000);
    p.AddProductionPoint(40, 40, 0, 0);
    p.assemblyPoint = CMapPos{60, 40, 0};
    EXPECT_EQ(p.BuyUnit(Id("Tank")), 1);
    EXPECT_EQ(p.BuyUnit(Id("Tank")), 1);
    EXPECT_EQ(p.BuyUnitForTarget(Id("Scout"), 12, 34, 0), 1);
    // Five ticks are too few to finish anything: the expected queues still hold all three orders,
    // so the save catches production midway.
    for (i32 n = 0; n < 5; ++n) p.TickProduction();
    EXPECT_EQ(p.SetStandingOrder(Id("Tank"), 13, 1), 1);
    // The second command for Tank joins the set the first one made; the form below expects one set
    // with the pairs 13, 1 and 54, 2.
    EXPECT_EQ(p.SetStandingOrder(Id("Tank"), 54, 2), 1);
    CPurchaseOrder kit;
    kit.siteFlag = 1;
    kit.recordId = Id("Depot");
    kit.site = CMapPos{20, 30, 0};
    kit.direction = 64;
    kit.occupiedMask = 0x30;
    kit.price = 200;
    // Added directly and not bought, so it neither costs money nor advances purchaseCounter.
    p.deliveries.Add(kit);
    CPrototypeEntry& prototype = p.prototypes.InsertNew(0);
    prototype.recordId = Id("Depot");
    prototype.occupiedMasks[1] = 0x30;
    prototype.footprintX[1] = 2;
    // The form builder writes an empty statistics record.
    p.statistics = CPlayerRecord{};
  }
  static std::vector<u8> Saved(CPlayer& p) {
    return ArchiveBytes([&](CArchiveStream& out) { out.WriteObjectRef(&p); });
  }
  // Money after each of the ticks and what was made, for ticks of production in the world.
  std::pair<std::vector<i32>, std::vector<std::string>> Produce(CPlayer& p, i32 ticks) {
    // The log is shared by all runs, so it is emptied first and copied into the result before the
    // next run clears it.
    EconomyLog().clear();
    // The world is lent only for these ticks. Furnish leaves it unset because the expected bytes
    // hold a null reference there.
    p.world = &level;
    std::vector<i32> money;
    for (i32 n = 0; n < ticks; ++n) {
      p.TickProduction();
      money.push_back(p.money);
      // Tick marks tie each logged event to its tick, so a unit finished one tick late makes the
      // two runs differ.
      EconomyLog().push_back("tick " + std::to_string(n));
    }
    p.world = nullptr;
    return {money, EconomyLog()};
  }
};

TEST_F(EconomySaveTest, TheEconomyIsSavedByItsFieldTablesAndGoesOnAfterLoading) {
  offers.offers["Tank"] = 3;
  CPlayer original;
  Furnish(original);

  PlayerForm form;
  form.slot = form.world = form.interface = form.aiPlayer = NullReference();
  // Sixteen commands are expected as disabled although Furnish never lists them; they belong to
  // the player's initial state.
  for (u32 command = 264; command <= 279; ++command) form.disabledCommands.push_back(command);
  // The amounts are read from the player itself, so this block checks order and width of the
  // fields; the closing 750 checks the sums.
  const u32 block[] = {0, u32(original.money), u32(original.bankCapacity), u32(original.bankStored),
                       u32(original.capacityTotal), u32(original.nextStorage),
                       u32(original.nextSpendStorage)};
  std::copy(std::begin(block), std::end(block), form.moneyBlock);
  form.productionPoints = U32Bytes({1, 0});
  for (u16 v : {40, 40, 0}) PutU16(form.productionPoints, v);
  form.activeProductionPoint = 0;
  form.assemblyPoint[0] = 60, form.assemblyPoint[1] = 40, form.assemblyPoint[2] = 0;
  // The three purchases took the numbers 0, 1 and 2, so the next one is 3.
  form.purchaseCounter = 3;
  const PurchaseOrderForm tank1{0, 0, 0, "Tank", {}, 0, 0, 0, 0, 0, 100, 16, 4};
  const PurchaseOrderForm tank2{1, 0, 0, "Tank", {}, 0, 0, 0, 0, 0, 100, 16, 1};
  const PurchaseOrderForm scout{2, 0, 1, "Scout", {12, 34, 0}, 0, 0, 0, 0, 0, 50, 8, 4};
  // Orders of one type share a queue: two Tanks in the first, the Scout in the second.
  form.productionQueues = ContainerBytes(0, {ProductionQueueBytes({"Tank", 0, 0, 16, 0, {tank1, tank2}}),
                                            ProductionQueueBytes({"Scout", 0, 1, 8, 0, {scout}})});
  PrototypeEntryForm prototype{"Depot", NullReference(), {}};
  prototype.directions[1] = PrototypeFootprintForm{0x30, 0, 2, 0};
  form.prototypes = ContainerBytes(0, {PrototypeEntryBytes(prototype)});
  form.deliveries = ContainerBytes(
      0, {PurchaseOrderBytes({0, 1, 0, "Depot", {20, 30, 0}, 64, 0x30, 0, 0, 0, 200, 0, 0})});
  form.standingOrders = ContainerBytes(0, {StandingOrderSetBytes({"Tank", 0, {{13, 1}, {54, 2}}})});
  form.standingOrderCommands = ContainerBytes(0, {ScriptCommandInfoBytes({"Tank", 1, 1})});
  const std::vector<u8> expected = FirstReference(1, kClassPlayer, BuildPlayerData(form));
  const std::vector<u8> saved = Saved(original);
  EXPECT_EQ(saved, expected);

  CPlayer* loaded = players_testing::ReadPlayerBack(saved);
  ASSERT_NE(loaded, nullptr);
  // Saving the loaded player again reveals a field that was written but not restored on reading.
  EXPECT_EQ(Saved(*loaded), expected) << "a second save is the same";

  const auto unsaved = Produce(original, 40);
  const auto reloaded = Produce(*loaded, 40);
  EXPECT_EQ(reloaded, unsaved);
  EXPECT_EQ(loaded->productionQueues.GetSize(), 0);
  // Two Tanks at 100 and a Scout at 50 leave 1000 - 250 = 750; the delivery's price of 200 is not
  // charged.
  EXPECT_EQ(unsaved.first.back(), 750);
  loaded->ReleaseLinks();
  delete loaded;
  original.ReleaseLinks();
}

}  // namespace
