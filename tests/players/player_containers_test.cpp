// The player's containers: their stream forms against the field tables, byte-exact round
// trips, the sorted searches and what a damaged stream leaves behind.
#include "players/player_containers.h"

#include <gtest/gtest.h>

#include <functional>

#include "container_fixture.h"
#include "gamedata/parameter_database.h"
#include "players/player_containers_counts.h"
#include "players/player_containers_jobs.h"
#include "players/player_containers_lists.h"
#include "players/player_containers_queues.h"
#include "players/player_containers_strikes.h"
#include "players/player_containers_types.h"
#include "players/production_queues.h"
#include "players/prototypes.h"
#include "players/purchase_orders.h"
#include "data_writers/le_bytes.h"
#include "support/object_form_writer.h"
#include "support/player_container_bytes.h"

namespace {

using namespace testing_support;

// Each stream form is checked from two sides: a container is filled in code and saved, and the
// same content is written by the form builders from the field tables. The two byte strings must
// agree, so a change to a record's layout has to be made in both the container and its form.
class PlayerContainersTest : public ContainerTest {
 protected:
  static i32 Id(const char* name) { return GetRecordIdByName(name); }
  // A fresh crate held only by the container that takes it.
  static CGeneric* NewObject(u16 x) {
    // A new object already counts one reference. Attach takes that one over without adding
    // another, which is why a crate held by one slot is expected in the stream with a reference
    // count of 1.
    CGeneric* object = new CGeneric;
    EXPECT_TRUE(object->InitFromRecord(Id("Crate")));
    object->position = CMapPos{x, 0, 0};
    return object;
  }
  // The expected bytes of a crate made by NewObject. The caller passes the reference count the
  // object will have when it is saved, since the count is part of the stream; another record name
  // lets a test describe an object whose record is not loaded.
  static std::vector<u8> ObjectData(u16 x, u32 references, const char* record = "Crate") {
    GenericForm form;
    form.base = {3, references};
    form.record = record;
    form.x = x;
    return BuildGenericData(form);
  }

  // One row of the round trip test. The save and resave steps are type-erased functions, so
  // containers of unrelated types can share one vector and one checking loop.
  struct FormCase {
    const char* name;
    std::function<std::vector<u8>()> save;  // builds a container and saves it
    std::vector<u8> expected;               // from the field table
    std::function<std::vector<u8>(const std::vector<u8>&)> resave;
  };
  // Builds the usual resave step for containers with plain Save and Load. The stream state is
  // checked as well as the bytes, because a load can put the stream into a failed state and still
  // leave records behind.
  template <class C>
  static std::function<std::vector<u8>(const std::vector<u8>&)> ResaveAs() {
    return [](const std::vector<u8>& bytes) {
      u32 state = 0;
      std::vector<u8> again = Resaved<C>(bytes, &state);
      // This has to be EXPECT: a fatal ASSERT returns without a value, which does not compile in a
      // function that returns bytes.
      EXPECT_EQ(state, kStreamGood);
      return again;
    };
  }
};

TEST_F(PlayerContainersTest, EachStreamFormFollowsItsFieldTableAndRoundTrips) {
  // The parameter set comes first, because the save steps turn record names into ids with Id and
  // the containers write those ids back as names.
  LoadSmallSet();
  std::vector<FormCase> cases;

  // The second event sets just its index, so the expected zeros for position and delay also pin
  // down what AddNew initialises. The delay of -3 is written as its 32-bit pattern 0xFFFFFFFD.
  cases.push_back(
      {"queued talk events",
       [] {
         CQueuedTalkEventArray events;
         CQueuedTalkEvent& a = events.AddNew();
         a.eventIndex = 7;
         a.position = CMapPos{0x1234, 0x5678, 0xFFFF};
         a.delay = -3;
         events.AddNew().eventIndex = 2;
         return Archived([&](CStream& s) { events.Save(s); });
       },
       ContainerBytes(0, {QueuedTalkEventBytes({7, {0x1234, 0x5678, 0xFFFF}, 0xFFFFFFFD}),
                          QueuedTalkEventBytes({2, {}, 0})}),
       ResaveAs<CQueuedTalkEventArray>()});

  // Describes the same order that the save step below builds with new COrder(31); command and
  // first record must be kept equal in both places.
  OrderForm orderForm;
  orderForm.command = 31;
  orderForm.firstRecord = "Depot";
  cases.push_back(
      {"queued orders",
       [] {
         CQueuedOrderArray queue;
         CQueuedOrder& entry = queue.AddNew();
         entry.skip = 1;
         entry.order.Attach(new COrder(31));
         entry.order->firstRecordId = Id("Depot");
         // Two slots with one filled: the empty second slot must be written as a null reference
         // and not skipped. Objects are numbered across the whole stream in the order they are
         // first met, so the order is 1 and the crate 2.
         entry.objects.SetSize(2);
         entry.objects[0].Attach(NewObject(5));
         return Archived([&](CStream& s) { queue.Save(s); });
       },
       ContainerBytes(
           0, {QueuedOrderBytes(
                  {1, FirstReference(1, kClassOrder, BuildOrderData(orderForm)),
                   ObjectRefArrayBytes(0, {FirstReference(2, kClassGeneric, ObjectData(5, 1)),
                                           NullReference()})})}),
       ResaveAs<CQueuedOrderArray>()});

  cases.push_back({"strikes under way",
                   [] {
                     CActiveStrikeArray strikes;
                     CActiveStrike& strike = strikes.AddNew();
                     strike.countdown = 40;
                     strike.byteParameter = 0xAB;
                     strike.target = CMapPos{1, 2, 3};
                     strike.strikeRecord = Id("Shell");
                     strike.parameter = 0xC0DE;
                     // Nothing but the record is set here, to -1 for no record, and the strike
                     // must come out exactly as the default form does.
                     strikes.AddNew().strikeRecord = -1;
                     return Archived([&](CStream& s) { strikes.Save(s); });
                   },
                   ContainerBytes(0, {ActiveStrikeBytes({40, 0xAB, {1, 2, 3}, "Shell", 0xC0DE}),
                                      ActiveStrikeBytes({})}),
                   ResaveAs<CActiveStrikeArray>()});

  // Positional initialisers, so their order must follow the form's declaration. The values 10 to
  // 13 match the loop 10 + n in the save step, and 0xFFFFFFFF is the warning event of -1.
  StrikeSupplyForm captioned{3, 2, "Shell", "Tank", {10, 11, 12, 13}, 1, u"Go", 0xFFFFFFFF};
  StrikeSupplyForm plain{4, 0, "Shell", "", {}, 0, u"", 5};
  cases.push_back({"callable strikes",
                   [] {
                     CStrikeSupplyArray supplies;
                     CStrikeSupply& a = supplies.AddNew();
                     a.id = 3;
                     a.charges = 2;
                     a.projectileRecord = Id("Shell");
                     a.carrierRecord = Id("Tank");
                     for (u32 n = 0; n < 4; ++n) a.values[n] = 10 + n;
                     a.removeWhenUsedUp = 1;
                     a.caption = u"Go";
                     a.warningEvent = -1;
                     CStrikeSupply& b = supplies.AddNew();
                     b.id = 4;
                     b.projectileRecord = Id("Shell");
                     b.carrierRecord = -1;
                     b.warningEvent = 5;
                     return Archived([&](CStream& s) { supplies.Save(s); });
                   },
                   ContainerBytes(0, {StrikeSupplyBytes(captioned), StrikeSupplyBytes(plain)}),
                   ResaveAs<CStrikeSupplyArray>()});

  cases.push_back({"type count limits",
                   [] {
                     CTypeCountLimitArray limits;
                     // The key is taken from Tank2, yet the stream is expected to name Tank:
                     // TypeKeyOf drops the difference between records of one type, and the type is
                     // written under its first record's name.
                     CTypeCountLimit& limit = limits.FindOrInsert(TypeKeyOf(Id("Tank2")));
                     limit.limit = 9;
                     limit.count = 4;
                     return Archived([&](CStream& s) { limits.Save(s); });
                   },
                   ContainerBytes(0, {TypeCountLimitBytes({"Tank", 9, 4})}),
                   ResaveAs<CTypeCountLimitArray>()});

  cases.push_back(
      {"object jobs",
       [] {
         CObjectJobArray jobs;
         CObjectJob& job = jobs.AddNew();
         job.jobId = 6;
         job.settled = 1;
         // One aircraft is held twice. Attach takes over its first reference and the CObjectRef
         // put into the watched list adds a second, hence the expected count of 2. The owner is
         // written first and carries the object's data; the watched entry is then just a later
         // reference to object 1.
         CGeneric* aircraft = NewObject(9);
         job.owner.Attach(aircraft);
         job.parameter = -2;
         job.watched.Add(CObjectRef<>(aircraft));
         // A successor slot that was never filled is written as a null reference, so the list
         // keeps its length through the round trip.
         job.successors.SetSize(1);
         return Archived([&](CStream& s) { jobs.Save(s); });
       },
       ContainerBytes(0, {ObjectJobBytes({6, 1, FirstReference(1, kClassGeneric, ObjectData(9, 2)),
                                          0xFFFFFFFE, ObjectRefArrayBytes(0, {LaterReference(1)}),
                                          ObjectRefArrayBytes(0, {NullReference()})})}),
       ResaveAs<CObjectJobArray>()});

  cases.push_back({"standing orders",
                   [] {
                     CStandingOrderSetArray sets;
                     CStandingOrderSet& set = sets.FindOrInsert(TypeKeyOf(Id("Depot")));
                     // The second argument is the grow-by. The 3 has to appear in the stream ahead
                     // of the two orders, which shows that an inner array saves its own grow-by
                     // along with its records.
                     set.orders.SetSize(2, 3);
                     set.orders[1].value = 77;
                     return Archived([&](CStream& s) { sets.Save(s); });
                   },
                   ContainerBytes(0, {StandingOrderSetBytes({"Depot", 3, {{2, 0}, {2, 77}}})}),
                   ResaveAs<CStandingOrderSetArray>()});

  cases.push_back({"script command answers",
                   [] {
                     CScriptCommandInfoArray answers;
                     // This container is keyed by the record id itself and not by the type key, so
                     // Tank2 keeps its own name in the stream, unlike in the type count limits
                     // above.
                     answers.FindOrInsert(u32(Id("Tank2"))).offersCommand54 = 1;
                     return Archived([&](CStream& s) { answers.Save(s); });
                   },
                   ContainerBytes(0, {ScriptCommandInfoBytes({"Tank2", 0, 1})}),
                   ResaveAs<CScriptCommandInfoArray>()});

  // The eight bytes of each mask differ from one another, so a wrong byte order or two exchanged
  // masks cannot pass unnoticed. The final 0xFFFFFFFF is the progress of -1 set on the depot
  // order.
  PurchaseOrderForm sited{
      5, 1, 0,   "Depot", {10, 20, 1}, 64, 0x0102030405060708ull, 0xF0E0D0C0B0A09080ull,
      2, 3, 900, 120,     0xFFFFFFFF};
  PurchaseOrderForm dropped{6, 0, 1, "Tank", {7, 8, 0}, 0, 0, 0, 0, 0, 300, 60, 12};
  cases.push_back({"production queues",
                   [] {
                     CProductionQueueArray queues;
                     // Each queue is filled completely before the next FindOrInsert, because an
                     // insert into a sorted array may move the records that earlier references
                     // point to.
                     CProductionQueue& units = queues.FindOrInsert(TypeKeyOf(Id("Tank")));
                     units.noProductionPointFlag = 1;
                     units.productionTicks = 60;
                     CPurchaseOrder& unit = units.orders.AddNew();
                     unit.serial = 6;
                     unit.secondDeliveryFlag = 1;
                     unit.recordId = Id("Tank");
                     unit.site = CMapPos{7, 8, 0};
                     unit.price = 300;
                     unit.productionTicks = 60;
                     unit.progress = 12;
                     CProductionQueue& depots = queues.FindOrInsert(TypeKeyOf(Id("Depot")));
                     depots.buildingFlag = 1;
                     depots.productionTicks = 120;
                     CPurchaseOrder& depot = depots.orders.AddNew();
                     depot.serial = 5;
                     depot.siteFlag = 1;
                     depot.recordId = Id("Depot");
                     depot.site = CMapPos{10, 20, 1};
                     depot.direction = 64;
                     depot.occupiedMask = 0x0102030405060708ull;
                     depot.secondMask = 0xF0E0D0C0B0A09080ull;
                     depot.footprintX = 2;
                     depot.footprintY = 3;
                     depot.price = 900;
                     depot.productionTicks = 120;
                     depot.progress = -1;
                     // A queue without orders still has to be written, with an empty order list
                     // after its zero fields.
                     queues.FindOrInsert(TypeKeyOf(Id("Shell")));
                     return Archived([&](CStream& s) { queues.Save(s); });
                   },
                   ContainerBytes(0, {ProductionQueueBytes({"Tank", 0, 1, 60, 0, {dropped}}),
                                      ProductionQueueBytes({"Depot", 1, 0, 120, 0, {sited}}),
                                      ProductionQueueBytes({"Shell", 0, 0, 0, 0, {}})}),
                   ResaveAs<CProductionQueueArray>()});

  PrototypeEntryForm prototype;
  prototype.record = "Depot";
  prototype.templateObject = FirstReference(1, kClassGeneric, ObjectData(3, 1));
  // Every direction gets its own values so that exchanged directions or fields show up: direction
  // 0 has mask 0x1111111111111111, second mask 0xA0 and footprint 0 by 3, direction 3 has
  // 0x4444444444444444, 0xA3 and 3 by 0.
  for (u32 d = 0; d < 4; ++d)
    prototype.directions[d] = {0x1111111111111111ull * (d + 1), 0xA0 + d, d, 3 - d};
  PrototypeEntryForm empty;
  empty.record = "Tank";
  empty.templateObject = NullReference();
  cases.push_back({"prototypes",
                   [] {
                     CPrototypeArray prototypes;
                     CPrototypeEntry& entry = prototypes.FindOrInsert(u32(Id("Depot")));
                     entry.templateObject.Attach(NewObject(3));
                     for (u32 d = 0; d < 4; ++d) {
                       entry.occupiedMasks[d] = 0x1111111111111111ull * (d + 1);
                       entry.secondMasks[d] = 0xA0 + d;
                       entry.footprintX[d] = d;
                       entry.footprintY[d] = 3 - d;
                     }
                     // Tank is inserted second but expected first in the stream, since its record
                     // id is lower than the depot's. The insert shifts the depot entry, so the
                     // reference taken above must not be used after this line.
                     prototypes.FindOrInsert(u32(Id("Tank")));
                     return Archived([&](CStream& s) { prototypes.Save(s); });
                   },
                   ContainerBytes(0, {PrototypeEntryBytes(empty), PrototypeEntryBytes(prototype)}),
                   ResaveAs<CPrototypeArray>()});

  cases.push_back({"building type counts",
                   [] {
                     CBuildingTypeCountMap counts;
                     // The record id is stored in the value as well as being the source of the
                     // key, which is why the expected bytes name Depot twice.
                     CBuildingTypeCount depot{Id("Depot"), 2};
                     counts.SetAt(TypeKeyOf(Id("Depot")), depot);
                     return Archived([&](CStream& s) { counts.SaveCounts(s); });
                   },
                   BuildingTypeCountsBytes({{"Depot", "Depot", 2}}),
                   [](const std::vector<u8>& bytes) {
                     // The map saves and loads through SaveCounts and LoadCounts, so it needs a
                     // resave step of its own instead of ResaveAs.
                     CBuildingTypeCountMap counts;
                     EXPECT_EQ(Unarchived(bytes, [&](CStream& s) { counts.LoadCounts(s); }),
                               kStreamGood);
                     return Archived([&](CStream& s) { counts.SaveCounts(s); });
                   }});

  const std::vector<u8> emptyList = ObjectRefArrayBytes(0, {});
  cases.push_back({"optional object lists",
                   [] {
                     CObjectRefArray present;
                     // A missing list and an empty one are different things in the stream. Writing
                     // them back to back also shows that loading the first stops exactly where the
                     // second begins.
                     return Archived([&](CStream& s) {
                       SaveObjectList(s, nullptr);
                       SaveObjectList(s, &present);
                     });
                   },
                   [&] {
                     std::vector<u8> bytes = ObjectListBytes(nullptr);
                     PutBytes(bytes, ObjectListBytes(&emptyList));
                     return bytes;
                   }(),
                   [](const std::vector<u8>& bytes) {
                     // LoadObjectList takes the pointer by reference: it stays null for a missing
                     // list and is set to a newly made list for one that is present.
                     CObjectRefArray* absent = nullptr;
                     CObjectRefArray* present = nullptr;
                     EXPECT_EQ(Unarchived(bytes,
                                          [&](CStream& s) {
                                            LoadObjectList(s, absent);
                                            LoadObjectList(s, present);
                                          }),
                               kStreamGood);
                     EXPECT_EQ(absent, nullptr);
                     EXPECT_NE(present, nullptr);
                     std::vector<u8> again = Archived([&](CStream& s) {
                       SaveObjectList(s, absent);
                       SaveObjectList(s, present);
                     });
                     // The list made by the load belongs to the caller.
                     delete present;
                     return again;
                   }});

  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<u8> saved = c.save();
    EXPECT_EQ(saved, c.expected);
    // The round trip starts from the bytes that were really saved, not from the expected ones, so
    // it is still judged on its own when the comparison above fails.
    EXPECT_EQ(c.resave(saved), saved);
  }
}

TEST_F(PlayerContainersTest, EmptyContainersWriteTheirEightBytesAndKeepTheGrowByWhenAsked) {
  const std::vector<u8> empty = U32Bytes({0, 0});
  EXPECT_EQ(Archived([](CStream& s) { CQueuedOrderArray().Save(s); }), empty);
  EXPECT_EQ(Archived([](CStream& s) { CProductionQueueArray().Save(s); }), empty);
  // The map has no grow-by, so its empty form is the four-byte count alone.
  EXPECT_EQ(Archived([](CStream& s) { CBuildingTypeCountMap().SaveCounts(s); }), U32Bytes({0}));

  // A grow-by of 0xFFFFFFFF, that is -1, leaves the container's present value: 5 stays 5, while 12
  // replaces it. Counts with the top bit set are negative as signed numbers and load as an empty
  // container without failing the stream.
  struct Case {
    u32 count;
    u32 growBy;
    i32 growByAfter;
  } cases[] = {{0, 0xFFFFFFFF, 5}, {0, 12, 12}, {0xFFFFFFFF, 0xFFFFFFFF, 5}, {0x80000000, 3, 3}};
  for (const Case& c : cases) {
    CQueuedTalkEventArray events;
    // Two records and a grow-by of 5 are in place beforehand, so the checks can tell a cleared
    // container from an untouched one and a kept grow-by from a default.
    events.SetSize(2, 5);
    EXPECT_EQ(Unarchived(U32Bytes({c.count, c.growBy}), [&](CStream& s) { events.Load(s); }),
              kStreamGood)
        << c.count;
    EXPECT_EQ(events.GetSize(), 0) << c.count;
    EXPECT_EQ(events.GetGrowBy(), c.growByAfter) << c.count;
  }
}

TEST_F(PlayerContainersTest, LoadingReplacesHeldRecordsAndReleasesTheirReferences) {
  LoadSmallSet();
  CGeneric* kept = NewObject(1);
  // The test keeps a reference of its own so that the count can still be read after the job is
  // gone. One from creation, one from here and one from the watched list make 3.
  kept->AddRef();
  CObjectJobArray jobs;
  jobs.AddNew().watched.Add(CObjectRef<>(kept));
  CStrikeSupplyArray supplies;
  supplies.AddNew().caption = u"held";
  EXPECT_EQ(kept->GetRefCount(), 3u);

  Unarchived(
      ContainerBytes(0, {ObjectJobBytes({1, 0, NullReference(), 0, ObjectRefArrayBytes(0, {}),
                                         ObjectRefArrayBytes(0, {})})}),
      [&](CStream& s) { jobs.Load(s); });
  // Loading dropped the old job and with it the reference in its watched list. A size of 1 below
  // shows that the loaded job replaced the old one and was not appended to it.
  EXPECT_EQ(kept->GetRefCount(), 2u);
  ASSERT_EQ(jobs.GetSize(), 1);
  EXPECT_EQ(jobs[0].jobId, 1);
  Unarchived(ContainerBytes(0, {StrikeSupplyBytes({9, 1, "Shell", "", {}, 0, u"", 0})}),
             [&](CStream& s) { supplies.Load(s); });
  ASSERT_EQ(supplies.GetSize(), 1);
  EXPECT_EQ(supplies[0].caption.Length(), 0);
  EXPECT_EQ(supplies[0].projectileRecord, Id("Shell"));
  // Gives back the creation reference and the one added by AddRef, which frees the object.
  kept->Release();
  kept->Release();
}

// Stream order is kept among equal keys; keys of records that left the parameter set (-1)
// go last, and the searches find the others again.
TEST_F(PlayerContainersTest, SortedContainersAreSortedStablyAfterLoading) {
  LoadSmallSet();
  CProductionQueueArray queues;
  // The length of the name serves as a mark: Tank gets 4, Depot and Shell get 5. The entry can
  // thus be recognised after its record, and so its key, is lost.
  for (const char* name : {"Tank", "Depot", "Shell"})
    queues.FindOrInsert(TypeKeyOf(Id(name))).productionTicks = i32(std::string(name).size());
  // Saving has to happen before the set is changed, because names are looked up from the ids at
  // this moment.
  const std::vector<u8> bytes = Archived([&](CStream& s) { queues.Save(s); });

  ParFile changed;
  changed.groups.push_back(ParGroup{0, 3, {DataRecord("Shell", 4)}});
  changed.groups.push_back(ParGroup{0, 4, {DataRecord("Depot", 4)}});
  LoadSet(changed);  // "Tank" is gone; "Shell" now sorts before "Depot"
  CProductionQueueArray loaded;
  EXPECT_EQ(Unarchived(bytes, [&](CStream& s) { loaded.Load(s); }), kStreamGood);
  ASSERT_EQ(loaded.GetSize(), 3);
  EXPECT_EQ(loaded[0].typeKey, TypeKeyOf(Id("Shell")));
  EXPECT_EQ(loaded[1].typeKey, TypeKeyOf(Id("Depot")));
  // Compared as an unsigned number, -1 is the highest key there is, so lost entries end up behind
  // the valid ones and do not disturb the search for Depot.
  EXPECT_EQ(loaded[2].typeKey, 0xFFFFFFFFu);
  EXPECT_EQ(loaded[2].productionTicks, 4);
  EXPECT_EQ(loaded.Find(TypeKeyOf(Id("Depot"))), 1);

  // Two keys lost at once stay in their saved order.
  CPrototypeArray prototypes;
  // AddNew appends without sorting. Entries 0 and 1 never get a record and stand before the depot,
  // so the load must move the depot to the front while the marks 0 and 1 keep their order.
  for (i32 n = 0; n < 3; ++n) prototypes.AddNew().footprintX[0] = u32(n);
  prototypes[2].recordId = Id("Depot");
  const std::vector<u8> lost = Archived([&](CStream& s) { prototypes.Save(s); });
  CPrototypeArray back;
  Unarchived(lost, [&](CStream& s) { back.Load(s); });
  ASSERT_EQ(back.GetSize(), 3);
  EXPECT_EQ(back[0].recordId, Id("Depot"));
  EXPECT_EQ(back[1].footprintX[0], 0u);
  EXPECT_EQ(back[2].footprintX[0], 1u);
}

TEST_F(PlayerContainersTest, FindAnswersTheIndexOfAKeyOrMinusOne) {
  CTypeCountLimitArray limits;
  EXPECT_EQ(limits.Find(0x10000), -1);
  // The keys go in out of order and each limit is the key's upper half, so 0x20000 must be found
  // again with limit 2.
  for (u32 key : {0x30000u, 0x10000u, 0x20000u}) limits.FindOrInsert(key).limit = i32(key >> 16);
  // Starts as true so that the false expected below can only come from the call.
  bool inserted = true;
  EXPECT_EQ(limits.FindOrInsert(0x20000, &inserted).limit, 2);
  EXPECT_FALSE(inserted);
  EXPECT_EQ(limits.Find(0x10000), 0);
  EXPECT_EQ(limits.Find(0x30000), 2);
  EXPECT_EQ(limits.Find(0x40000), -1);
  // 0x18000 falls between two stored keys and 0x40000 lies behind the last one; a search must not
  // answer with a neighbour in either case.
  EXPECT_EQ(limits.Find(0x18000), -1);
  EXPECT_TRUE(limits.IsSorted());
}

// Keys 0 and 17 << 16 share a bucket: the chain keeps its order through a load, and of two
// entries with one key the later one counts.
TEST_F(PlayerContainersTest, BuildingCountChainsKeepTheirOrderThroughALoad) {
  ParFile file;
  // Eighteen groups, because the key 17 << 16 belongs to the group with index 17 and needs a
  // record there to be saved by name.
  for (i32 g = 0; g < 18; ++g)
    file.groups.push_back(ParGroup{0, 4, {DataRecord("B" + std::to_string(g), 4)}});
  LoadSet(file);
  CBuildingTypeCountMap counts;
  counts.SetAt(0, {0, 1});
  counts.SetAt(17u << 16, {17 << 16, 2});
  counts.SetAt(1u << 16, {1 << 16, 3});
  // The rest of the test depends on this collision. If the hash or the number of buckets changes,
  // it stops here instead of passing without a chain to check.
  ASSERT_EQ(counts.BucketOf(0), counts.BucketOf(17u << 16));
  const std::vector<u8> bytes = Archived([&](CStream& s) { counts.SaveCounts(s); });
  CBuildingTypeCountMap loaded;
  Unarchived(bytes, [&](CStream& s) { loaded.LoadCounts(s); });
  EXPECT_EQ(Archived([&](CStream& s) { loaded.SaveCounts(s); }), bytes);

  // Both entries have the key 3 << 16. The second replaces the first, so one entry with the count
  // 8 remains, not two and not a sum of 9.
  CBuildingTypeCountMap twice;
  Unarchived(BuildingTypeCountsBytes({{"B3", "B3", 1}, {"B3", "B3", 8}}),
             [&](CStream& s) { twice.LoadCounts(s); });
  EXPECT_EQ(twice.GetCount(), 1);
  ASSERT_NE(twice.Find(3u << 16), nullptr);
  EXPECT_EQ(twice.Find(3u << 16)->value.count, 8);
}

// A count past the end, a record that does not load and a cut stream: state 2, the records
// before the damage kept, a line naming the container, nothing leaked.
TEST_F(PlayerContainersTest, DamagedStreamsFailTheLoadWithStateTwo) {
  LoadSmallSet();
  // An intact first record, used in front of each damaged one to show what is kept. It uses up
  // object number 1, so the objects in the damaged records are numbered 2.
  const std::vector<u8> good = QueuedOrderBytes(
      {0, NullReference(),
       ObjectRefArrayBytes(0, {FirstReference(1, kClassGeneric, ObjectData(1, 1))})});
  std::vector<u8> cut = ContainerBytes(
      0, {good, QueuedOrderBytes({0, NullReference(),
                                  ObjectRefArrayBytes(
                                      0, {FirstReference(2, kClassGeneric, ObjectData(2, 1))})})});
  // Takes away the last three bytes, which belong to the second record; the first stays whole.
  cut.resize(cut.size() - 3);
  std::vector<u8> wrongClass = ContainerBytes(
      0, {good, QueuedOrderBytes({0, FirstReference(2, kClassGeneric, ObjectData(2, 1)),
                                  ObjectRefArrayBytes(0, {})})});
  std::vector<u8> unknownClass = ContainerBytes(
      0, {good, QueuedOrderBytes({0, FirstReference(2, 0x77, {}), ObjectRefArrayBytes(0, {})})});
  std::vector<u8> goneRecord = ContainerBytes(
      0, {good, QueuedOrderBytes(
                    {0, NullReference(),
                     ObjectRefArrayBytes(
                         0, {FirstReference(2, kClassGeneric, ObjectData(2, 1, "Gone"))})})});
  std::vector<u8> pastTheEnd = ContainerBytes(0, {good});
  // The count is little-endian, so changing its lowest byte turns 1 into 200. Nothing is kept here
  // although the first record is intact: the count is refused before any record is read.
  pastTheEnd[0] = 200;
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    i32 kept;
  } cases[] = {
      {"cut", cut, 1},
      {"an order that is not an order", wrongClass, 1},
      {"a class nobody registered", unknownClass, 1},
      {"an object whose record is not loaded", goneRecord, 1},
      {"a count past the end", pastTheEnd, 0},
      {"a header cut short", {1, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lines are shared between the cases and must be emptied, or the check below could find a
    // message from an earlier case.
    ProblemLines().clear();
    CQueuedOrderArray queue;
    // Load returns true even though it failed. The failure shows in the stream's state, so a
    // caller has to look there and not at the return value.
    EXPECT_EQ(Unarchived(c.bytes, [&](CStream& s) { EXPECT_TRUE(queue.Load(s)); }), kStreamFailed);
    EXPECT_EQ(queue.GetSize(), c.kept);
    ASSERT_FALSE(ProblemLines().empty());
    EXPECT_NE(ProblemLines().back().find("queued orders"), std::string::npos)
        << ProblemLines().back();
  }

  // The same holds inside a record: a production queue whose orders are cut.
  std::vector<u8> queues =
      ContainerBytes(0, {ProductionQueueBytes({"Tank", 0, 0, 1, 0, {{}, {}}})});
  // The cut falls into the queue's order list. The whole queue is dropped and not kept with the
  // orders read so far, since a record counts as loaded only when it is complete.
  queues.resize(queues.size() - 10);
  CProductionQueueArray loaded;
  EXPECT_EQ(Unarchived(queues, [&](CStream& s) { loaded.Load(s); }), kStreamFailed);
  EXPECT_EQ(loaded.GetSize(), 0);
  CBuildingTypeCountMap counts;
  // Five entries are announced with just four bytes behind the count.
  EXPECT_EQ(Unarchived(U32Bytes({5, 0}), [&](CStream& s) { counts.LoadCounts(s); }), kStreamFailed);
  EXPECT_EQ(counts.GetCount(), 0);
}

TEST_F(PlayerContainersTest, LoadingAnExistingListReplacesIt) {
  LoadSmallSet();
  CObjectRefArray* list = new CObjectRefArray;
  list->SetSize(1);
  (*list)[0].Attach(NewObject(1));
  // A stream that holds no list leaves the existing one as it is, with its one crate. The empty
  // list loaded next does replace the content and brings the size to 0.
  Unarchived(ObjectListBytes(nullptr), [&](CStream& s) { LoadObjectList(s, list); });
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetSize(), 1);
  const std::vector<u8> empty = ObjectRefArrayBytes(0, {});
  Unarchived(ObjectListBytes(&empty), [&](CStream& s) { LoadObjectList(s, list); });
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetSize(), 0);
  // Three bytes are too few for the list's header, so the load fails; the pointer must still be
  // one that can be deleted afterwards.
  EXPECT_EQ(Unarchived({1, 9, 0}, [&](CStream& s) { LoadObjectList(s, list); }), kStreamFailed);
  delete list;
}

TEST_F(PlayerContainersTest, CopiedQueuedOrdersHoldReferencesOfTheirOwn) {
  LoadSmallSet();
  CQueuedOrder original;
  original.skip = 2;
  original.order.Attach(new COrder(31));
  original.objects.SetSize(1);
  original.objects[0].Attach(NewObject(4));
  {
    CQueuedOrder copy;
    // Default construction followed by assignment, so it is the assignment operator that is tested
    // and not the copy constructor. Both sides then point to the same order and crate, each
    // counted 2.
    copy = original;
    EXPECT_EQ(copy.skip, 2u);
    EXPECT_EQ(copy.order.Get(), original.order.Get());
    EXPECT_EQ(original.order->GetRefCount(), 2u);
    EXPECT_EQ(original.objects[0]->GetRefCount(), 2u);
  }
  // The copy was destroyed at the end of the inner block and gave back its references; the
  // original must still hold its own.
  EXPECT_EQ(original.order->GetRefCount(), 1u);
  EXPECT_EQ(original.objects[0]->GetRefCount(), 1u);
}

TEST(ScriptChosenSizes, AreHeldToTheCapInSixtyFourBits) {
  struct Case {
    i64 requested;
    i32 size;
  } cases[] = {{-1, 0},
               {0, 0},
               {100, 100},
               {65535, 65535},
               {100000, 65535},
               {i64(0x7FFFFFFF) + 1, 65535},
               {-(i64(1) << 40), 0}};
  for (const Case& c : cases) EXPECT_EQ(ClampScriptChosenSize(c.requested), c.size) << c.requested;
  CQueuedTalkEventArray events;
  // The lower 32 bits of 1 << 33 are zero, so the result of 65535 shows that the cap is applied
  // before the size is narrowed.
  events.SetScriptChosenSize(i64(1) << 33);
  EXPECT_EQ(events.GetSize(), 65535);
}

}  // namespace
