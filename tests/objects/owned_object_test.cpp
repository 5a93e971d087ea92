// The owned object's stream form, lights by the time of day, regeneration and status effects.
#include <gtest/gtest.h>

#include <vector>

#include "core/memory_stream.h"
#include "owned_object_fixture.h"
#include "support/owned_object_form.h"

namespace {

using namespace testing_support;

// Checks that owned objects keep their state through archives and that their periodic work gives
// the expected numbers. The stream tests compare saved bytes with a form built by hand, then load
// objects back and save them again. The others set FakeTick and call Tick for lights, regeneration
// and pending orders, or UpdateVisibility, which ends a status period. Calling order matters in
// these: a granted effect outlives one UpdateVisibility and is gone after the second.
class TestPlatoon : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassPlatoon; }
};

class OwnedStreamTest : public OwnedObjectTest {
 protected:
  OwnedStreamTest() {
    ParRecord loud = OwnedRecord("Loud", 300);
    // Byte offset 4 * 42 is value 42, which names the voice record that the object needs once its
    // owner has voices on.
    SetNameField(loud, 4 * 42, "LoudVoices");
    LoadRecords(0x101, {OwnedRecord("Tank", 300, {OpenSeat(1), OpenSeat(4)}), MeshRecord("Gun", 0x102, {"Small"}),
                        loud, DataRecord("LoudVoices", 8)});
    // An archive stores a class id with the first mention of an object, and loading needs a maker
    // for each id that occurs. Orders come from their pool and so name their own creator.
    classes.Add<COwnedObject>(kClassOwnedObject)
        .Add<TestPlatoon>(kClassPlatoon)
        .Add<FakeOwner>(kClassPlayer)
        .Add<CObjectWeapon>(kClassWeapon)
        .Add<TestHuman>(kClassHuman)
        .Add<COrder>(kClassOrder, &CreatePooledOrder);
  }
  ScopedClasses classes;
};

// Saves the objects in turn into one archive.
std::vector<u8> SaveAll(std::vector<CSerializable*> objects) {
  u8* buffer = nullptr;
  u32 size = 0;
  {
    CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeWrite));
    // All objects share one archive, so one that was already written is mentioned later by its
    // number alone. Owners and platoons therefore go before the objects that point at them.
    for (CSerializable* object : objects) archive.WriteObjectRef(object);
    archive.Close();
  }
  // The bytes are copied after the archive has been closed and destroyed, when buffer and size are
  // final.
  std::vector<u8> bytes(buffer, buffer + size);
  delete[] buffer;
  return bytes;
}

TEST_F(OwnedStreamTest, TheStreamFormFollowsTheFieldTable) {
  auto* tank = Make<COwnedObject>("Tank");
  tank->mapFlags = 0x05;
  tank->SetVisibleMask(0x0102);
  TestHuman* driver = Board(*tank, 0, 40, 1);
  auto* order = new COrder(9);
  tank->pendingOrder.Reset(order);
  // The same order is both pending and queued. The pending slot is written first and carries the
  // whole order; the queue then holds just a reference to it.
  tank->orderQueue.Add(CObjectRef<>(order));
  order->Release();
  tank->colour = 3;
  tank->originPlayer = 2;
  tank->capturedFrom = 5;
  tank->crewExperience = 0x1234;
  tank->experienceLevel = 4;
  // The wide fields get values whose bytes all differ, so a swapped pair, a wrong width or a wrong
  // byte order shows up in the comparison.
  tank->previousVisibleMask = 0x0A0B;
  tank->hiddenFromMask = 0x0C0D;
  tank->previousHiddenFromMask = 0x0E0F;
  tank->exposedToMask = 0x1011;
  tank->previousExposedToMask = 0x1213;
  tank->lastShotTick = 0x14151617;
  tank->shotRevealDuration = 0x1819;
  tank->shotRevealMask = 0x1A1B;
  tank->armedFlags = 1;
  tank->crewCount = 1;
  tank->crewCapacity = 2;
  tank->crewFlags = 0x1C1D1E1F;
  tank->statusFlags = 0x2021;
  tank->statusValues = 0x2223;
  tank->lightsMode = 0;
  tank->attackedTick = 0x24252627;
  tank->workTick = 0x28292A2B;
  tank->queueFlags = kQueueRunning;
  tank->queueIndex = 0;
  tank->groupNumber = 6;
  tank->mainFiringPoint = 0x00030040;

  GenericForm human;
  // The second number is the reference count. Only the seat holds the human, so it is 1; the order
  // below has 2, one for the pending slot and one for the queue.
  human.base = {driver->flags, 1};
  human.variant = driver->variant;
  // The human points back at the tank, which is object 1 and already begun, so a bare reference is
  // enough.
  human.container = LaterReference(1);
  std::vector<u8> humanData = BuildGenericData(human);
  // 40 and 0 are the hit points with the low byte first, then life state 0, action state 1, two
  // bytes of experience and the level.
  for (u8 byte : {40, 0, 0, 1, 0, 0, 0}) humanData.push_back(byte);  // the test human's fields

  OrderForm orderForm;
  orderForm.base = {0, 2};
  orderForm.command = 9;

  OwnedObjectForm form;
  form.mapObject.generic.base = {tank->flags, 1};
  form.mapObject.generic.record = "Tank";
  form.mapObject.generic.byteValue = 0;
  form.mapObject.hitPoints = 300;
  form.mapObject.maxHitPoints = 300;
  form.mapObject.mapFlags = 0x05;
  form.mapObject.visibleMask = 0x0102;
  form.crew[0] = FirstReference(2, kClassHuman, humanData);
  form.colour = 3;
  form.originPlayer = 2;
  form.capturedFrom = 5;
  form.crewExperience = 0x1234;
  form.experienceLevel = 4;
  form.previousVisibleMask = 0x0A0B;
  form.hiddenFromMask = 0x0C0D;
  form.previousHiddenFromMask = 0x0E0F;
  form.exposedToMask = 0x1011;
  form.previousExposedToMask = 0x1213;
  form.lastShotTick = 0x14151617;
  form.shotRevealDuration = 0x1819;
  form.shotRevealMask = 0x1A1B;
  form.armedFlags = 1;
  form.crewCount = 1;
  form.crewCapacity = 2;
  form.crewFlags = 0x1C1D1E1F;
  form.statusFlags = 0x2021;
  form.statusValues = 0x2223;
  form.lightsMode = 0;
  form.attackedTick = 0x24252627;
  form.workTick = 0x28292A2B;
  form.pendingOrder = FirstReference(3, kClassOrder, BuildOrderData(orderForm));
  form.queueFlags = kQueueRunning;
  form.queue = {LaterReference(3)};
  form.queueIndex = 0;
  form.groupNumber = 6;
  form.mainFiringPoint = 0x00030040;
  // Numbers follow the order of first mention: the tank is 1, the driver 2 and the order 3.
  EXPECT_EQ(SaveObject(tank), FirstReference(1, kClassOwnedObject, BuildOwnedObjectData(form)));
  tank->Release();
}

TEST_F(OwnedStreamTest, OwnerPartsQueueAndSeatsSurviveASaveAndALoad) {
  auto* owner = new FakeOwner(2);
  auto* platoon = Make<TestPlatoon>("Tank");
  auto* tank = Make<COwnedObject>("Tank");
  tank->SetPlayer(owner);
  tank->platoon = platoon;
  auto* gun = Make<CObjectWeapon>("Gun");
  ASSERT_EQ(tank->SetWeapon(gun, 1, 0), 1);
  gun->Release();
  Board(*tank, 0, 40, 1)->experience = 17;
  Board(*tank, 4, 25, 4)->experienceLevel = 3;
  for (u16 command : {9, 10}) {
    auto* order = new COrder(command);
    tank->orderQueue.Add(CObjectRef<>(order));
    order->Release();
  }
  // Points at the second queue entry itself, so the load has to restore one shared order and not
  // two equal ones.
  tank->pendingOrder.Reset(static_cast<COrder*>(tank->orderQueue[1].Get()));
  tank->queueIndex = 1;
  tank->queueFlags = kQueueRunning | kQueueRepeating;
  tank->crewExperience = 17;
  tank->experienceLevel = 2;
  auto* attacker = Make<COwnedObject>("Tank");
  tank->SetLastAttacker(attacker);
  // The tank alone keeps the attacker now. It is not among the objects saved below, so it reaches
  // the archive through the tank's reference.
  attacker->Release();

  std::vector<u8> bytes = SaveAll({owner, platoon, tank});
  u8* buffer = bytes.data();
  u32 size = u32(bytes.size());
  CArchiveStream in(new CMemoryStream(&buffer, &size, kModeRead));
  // Objects have to be read in the order in which they were written.
  auto* loadedOwner = ReadObjectAs<FakeOwner>(in, kClassPlayer);
  auto* loadedPlatoon = ReadObjectAs<TestPlatoon>(in, kClassPlatoon);
  EXPECT_EQ(in.GetState(), kStreamGood) << loadedOwner << " " << loadedPlatoon;
  auto* loaded = ReadObjectAs<COwnedObject>(in, kClassOwnedObject);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(in.GetState(), kStreamGood);
  EXPECT_EQ(loaded->GetPlayer(), loadedOwner);
  EXPECT_EQ(loaded->GetPlatoon(), loadedPlatoon);
  ASSERT_NE(loaded->GetWeapon(1), nullptr);
  EXPECT_EQ(loaded->GetWeapon(1)->container, loaded);
  ASSERT_NE(loaded->GetCrewHuman(0), nullptr);
  EXPECT_EQ(loaded->GetCrewHuman(0)->experience, 17);
  EXPECT_EQ(loaded->GetCrewHuman(4)->experienceLevel, 3);
  ASSERT_EQ(loaded->orderQueue.GetSize(), 2);
  EXPECT_EQ(loaded->pendingOrder.Get(), loaded->orderQueue[1].Get());
  EXPECT_EQ(loaded->queueIndex, 1);
  EXPECT_NE(loaded->GetLastAttacker(), nullptr);
  // Saving the loaded objects again has to give the same bytes, which also covers the fields that
  // have no check of their own above.
  EXPECT_EQ(SaveAll({loadedOwner, loadedPlatoon, loaded}), bytes);

  // The two tanks go first, while the platoons and owners they point at still exist.
  for (CSerializable* object : std::vector<CSerializable*>{tank, loaded}) static_cast<COwnedObject*>(object)->Release();
  platoon->Release();
  loadedPlatoon->Release();
  delete owner;
  delete loadedOwner;
}

// Its voices stay on when it is read back.
class VoicedOwner : public FakeOwner {
 public:
  bool VoicesEnabled() const override { return true; }
};

TEST_F(OwnedStreamTest, AVoicePackThatCannotBeHadFailsTheLoad) {
  ScopedClasses voiced;
  // The owner in the archive is created by class id, so this registration decides that the loaded
  // one has voices on. A member set on the saved owner would not come back, hence the separate
  // class.
  voiced.Add<VoicedOwner>(kClassPlayer);
  auto* owner = new VoicedOwner;
  auto* loud = Make<COwnedObject>("Loud");
  loud->SetPlayer(owner);
  const std::vector<u8> bytes = SaveAll({owner, loud});
  const i32 pack = GetRecordIdByName("LoudVoices");
  // The pack is there in the first round and erased at its end, so the second round loads the same
  // bytes without it.
  for (bool present : {true, false}) {
    if (present) FakeSoundPacks()[pack] = new FakeResource("loud");
    // The stream takes a writable pointer, so each round reads a copy of its own.
    std::vector<u8> copy = bytes;
    u8* buffer = copy.data();
    u32 size = u32(copy.size());
    CArchiveStream in(new CMemoryStream(&buffer, &size, kModeRead));
    auto* loadedOwner = ReadObjectAs<FakeOwner>(in, kClassPlayer);
    auto* loaded = ReadObjectAs<COwnedObject>(in, kClassOwnedObject);
    EXPECT_EQ(loaded != nullptr, present);
    if (loaded) {
      EXPECT_EQ(loaded->talkPack.Get(), FakeSoundPacks()[pack]);
      loaded->Release();
    }
    // The owner was read before the object and exists even when the object fails to load.
    delete loadedOwner;
    if (present) {
      FakeSoundPacks()[pack]->Release();
      FakeSoundPacks().erase(pack);
    }
  }
  loud->Release();
  delete owner;
}

TEST_F(OwnedStreamTest, AQueueEntryThatIsNoOrderFailsTheStream) {
  auto* tank = Make<COwnedObject>("Tank");
  auto* crate = Make<COwnedObject>("Tank");
  // The queue accepts the crate and it saves like any other reference. The load is what turns it
  // down, because its class is no order.
  tank->orderQueue.Add(CObjectRef<>(crate));
  crate->Release();
  u32 state = 0;
  COwnedObject* loaded = LoadObject<COwnedObject>(SaveObject(tank), kClassOwnedObject, &state);
  EXPECT_EQ(state, kStreamFailed);
  // A failed load may return nothing or an object; if there is one, its queue has to be empty.
  if (loaded) {
    EXPECT_EQ(loaded->orderQueue.GetSize(), 0);
    loaded->Release();
  }
  tank->Release();
}

// Released links free the queue and leave the index where it stood: loaded, the object keeps it,
// so it saves again as the same bytes. An index no game makes loads as none.
TEST_F(OwnedStreamTest, AQueueIndexLeftByReleasedLinksSurvivesTheLoad) {
  struct Case {
    i32 saved, loaded;
  };
  for (const Case c : {Case{0, 0}, Case{3, 3}, Case{kQueueWaiting, kQueueWaiting}, Case{-7, kQueueNone}}) {
    auto* tank = Make<COwnedObject>("Tank");
    auto* order = new COrder(9);
    tank->orderQueue.Add(CObjectRef<>(order));
    order->Release();
    tank->queueFlags = kQueueRunning;
    tank->ReleaseLinks(1);
    ASSERT_EQ(tank->orderQueue.GetSize(), 0);
    // Set after the links are released, so the index stands beside an empty queue whatever
    // ReleaseLinks did to it.
    tank->queueIndex = c.saved;
    const std::vector<u8> bytes = SaveObject(tank);
    u32 state = 0;
    COwnedObject* loaded = LoadObject<COwnedObject>(bytes, kClassOwnedObject, &state);
    ASSERT_NE(loaded, nullptr) << c.saved;
    EXPECT_EQ(state, kStreamGood) << c.saved;
    EXPECT_EQ(loaded->queueIndex, c.loaded) << c.saved;
    // For -7 the loaded index has become kQueueNone, so a second save cannot match the first
    // bytes.
    if (c.saved == c.loaded) {
      EXPECT_EQ(SaveObject(loaded), bytes) << c.saved;
    }
    // Advancing must leave even a stale index such as 3 alone when the queue is empty.
    loaded->AdvanceOrderQueue(nullptr, 1);
    EXPECT_EQ(loaded->queueIndex, c.loaded) << "an empty queue has nothing to advance to";
    loaded->Release();
    tank->Release();
  }
}

// Lights follow the time of day only while the mode is automatic and a driver is aboard.
struct LightsCase {
  const char* name;
  u32 dayStep;    // (tick >> 6) & 255
  u8 before;
  u8 after;
};

class OwnedLightsTest : public OwnedObjectTest, public ::testing::WithParamInterface<LightsCase> {};

TEST_P(OwnedLightsTest, SwitchAtTheirTimes) {
  LoadRecords(0x101, {OwnedRecord("Tank", 300)});
  auto* tank = Make<COwnedObject>("Tank");
  tank->crewFlags = kCrewCanDrive;
  tank->lightsLevel = GetParam().before;
  // Undoes the shift by which the step is taken from the tick: step 81 is tick 5184.
  FakeTick() = GetParam().dayStep << 6;
  // 20001 lies far above the 3275 up to which a draw switches the lights, so in the twilight steps
  // they stay as they were.
  randomBank[kRandomGame] = 6113;  // the next draw is 20001: no luck at dawn and dusk
  tank->Tick(0);
  EXPECT_EQ(tank->lightsLevel, GetParam().after);
  tank->Release();
}

// The pairs 80 and 81, 194 and 195 stand on either side of the day's edges: 81 to 194 is day,
// where no draw is needed. Steps 69 and 206 are night. The names become parts of the test names,
// so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Times, OwnedLightsTest,
    ::testing::Values(LightsCase{"DayTurnsThemOff", 81, 255, 0}, LightsCase{"NoonStaysOff", 194, 0, 0},
                      LightsCase{"NightTurnsThemOn", 69, 0, 255}, LightsCase{"LateNightOn", 206, 0, 255},
                      LightsCase{"DawnLeavesThemOnWithoutLuck", 80, 255, 255},
                      LightsCase{"DuskLeavesThemOffWithoutLuck", 195, 0, 0}),
    [](const ::testing::TestParamInfo<LightsCase>& info) { return std::string(info.param.name); });

TEST_F(OwnedObjectTest, DawnSwitchesOffOnALuckyDraw) {
  LoadRecords(0x101, {OwnedRecord("Tank", 300)});
  auto* tank = Make<COwnedObject>("Tank");
  tank->crewFlags = kCrewCanDrive;
  tank->lightsLevel = 255;
  // Step 75 lies in the dawn, where it takes a draw to switch the lights off.
  FakeTick() = 75u << 6;
  randomBank[kRandomGame] = 0;  // the next draw is 38; up to 3275 switches
  tank->Tick(0);
  EXPECT_EQ(tank->lightsLevel, 0);
  tank->Release();
}

TEST_F(OwnedObjectTest, LightsWaitForTheDriverAndTheAutomaticMode) {
  LoadRecords(0x101, {OwnedRecord("Tank", 300)});
  auto* tank = Make<COwnedObject>("Tank");
  // Step 100 is full day, so lights left on here were held back by the driver or the mode and not
  // by the hour.
  FakeTick() = 100u << 6;
  tank->lightsLevel = 255;
  tank->crewFlags &= ~kCrewCanDrive;  // its driver seat stands empty
  tank->Tick(0);
  EXPECT_EQ(tank->lightsLevel, 255);  // no driver
  tank->TickReduced(0);
  EXPECT_EQ(tank->lightsLevel, 0);  // buildings switch regardless
  // Mode 0 turns the automatic off. A driver is aboard for the next tick, so the mode alone is
  // what keeps the lights on.
  tank->SetLightsMode(0);
  tank->lightsLevel = 255;
  tank->crewFlags = kCrewCanDrive;
  tank->Tick(0);
  EXPECT_EQ(tank->lightsLevel, 255);
  tank->Release();
}

TEST_F(OwnedObjectTest, RegenerationRunsEverySixteenTicksWithItsFactor) {
  ParRecord repairing = OwnedRecord("Repairing", 300);
  repairing.fields[kValueRegeneration] = Num(7);
  LoadRecords(0x101, {repairing, OwnedRecord("Plain", 300)});
  auto* tank = Make<COwnedObject>("Repairing");
  auto* plain = Make<COwnedObject>("Plain");
  // The flag follows from the record: a regeneration value sets it, and the plain record goes
  // without.
  EXPECT_TRUE(tank->flags & kFlagRegenerating);
  EXPECT_FALSE(plain->flags & kFlagRegenerating);
  tank->SetHitPoints(100);
  plain->SetHitPoints(100);
  for (u32 tick = 1; tick <= 32; ++tick) {
    FakeTick() = tick;
    tank->Tick(0);
    plain->Tick(0);
  }
  // Of the ticks 1 to 32 only 16 and 32 regenerate, 7 points each: 100 + 14.
  EXPECT_EQ(tank->hitPoints, 114);
  EXPECT_EQ(plain->hitPoints, 100);

  tank->GrantRegenerationBonus(3);
  FakeTick() = 48;
  tank->Tick(0);
  // The factor multiplies the record's value: 3 * 7 = 21, from 114 to 135.
  EXPECT_EQ(tank->hitPoints, 135);
  tank->UpdateVisibility(0);  // the factor lasts into the next period
  FakeTick() = 64;
  tank->Tick(0);
  EXPECT_EQ(tank->hitPoints, 156);
  tank->UpdateVisibility(0);
  FakeTick() = 80;
  tank->Tick(0);
  // The second UpdateVisibility has ended the grant, so the gain is back to 7: 156 + 7.
  EXPECT_EQ(tank->hitPoints, 163);

  // A granted factor of 0 is not the same as no grant: it stops regeneration altogether, while no
  // grant counts as 1.
  tank->GrantRegenerationBonus(0);
  FakeTick() = 96;
  tank->Tick(0);
  EXPECT_EQ(tank->hitPoints, 163);
  tank->SetHitPoints(298);
  // Two periods have to pass before the factor 0 is gone; after one it would still hold the tank
  // at 298.
  tank->UpdateVisibility(0);
  tank->UpdateVisibility(0);
  FakeTick() = 112;
  tank->Tick(0);
  // 298 + 7 would be 305, and the maximum of 300 cuts it off.
  EXPECT_EQ(tank->hitPoints, 300);
  tank->Release();
  plain->Release();
}

TEST_F(OwnedObjectTest, ABlockedOrderLastsIntoTheNextPeriodUnlessProtected) {
  LoadRecords(0x101, {OwnedRecord("Tank", 300)});
  auto* tank = Make<COwnedObject>("Tank");
  tank->GrantBonusFlag0();
  EXPECT_TRUE(tank->AreOrdersBlocked());
  // A grant moves into the previous period here and still counts; the next call drops it.
  tank->UpdateVisibility(0);
  EXPECT_TRUE(tank->AreOrdersBlocked());
  tank->UpdateVisibility(0);
  EXPECT_FALSE(tank->AreOrdersBlocked());
  tank->GrantBonusFlag4();
  tank->UpdateVisibility(0);
  // The protection was granted a period ago but still holds, so the block does not take.
  tank->GrantBonusFlag0();
  EXPECT_FALSE(tank->AreOrdersBlocked());
  tank->Release();
}

TEST_F(OwnedObjectTest, TheTwoBonusValuesShareOneWordAndLastOnePeriodMore) {
  LoadRecords(0x101, {OwnedRecord("Tank", 300)});
  auto* tank = Make<COwnedObject>("Tank");
  EXPECT_EQ(tank->GetExperienceBonus(), 0);
  EXPECT_EQ(tank->GetRegenerationFactor(), 1) << "no grant leaves regeneration as it is";
  tank->GrantExperienceBonus(0xAB);
  tank->GrantRegenerationBonus(0x17);
  // The experience bonus fills the low byte and the factor the four bits above it: 0x17 is cut to
  // 7, giving 0x07AB.
  EXPECT_EQ(tank->statusValues, 0x07AB) << "only the low four bits of the factor are kept";
  tank->GrantExperienceBonus(0x12);
  // A new grant replaces its own byte, 0xAB by 0x12, and leaves the factor beside it untouched.
  EXPECT_EQ(tank->statusValues, 0x0712);
  EXPECT_EQ(tank->statusFlags, kStatusExperienceBonus | kStatusRegenerationBonus);
  tank->UpdateVisibility(0);
  // The flags of the current period sit in the low byte and those of the previous one in the high
  // byte, so ending a period shifts them up by 8.
  EXPECT_EQ(tank->statusFlags, (kStatusExperienceBonus | kStatusRegenerationBonus) << 8);
  EXPECT_EQ(tank->GetExperienceBonus(), 0x12);
  EXPECT_EQ(tank->GetRegenerationFactor(), 7);
  tank->UpdateVisibility(0);
  EXPECT_EQ(tank->GetExperienceBonus(), 0) << "not renewed";
  EXPECT_EQ(tank->GetRegenerationFactor(), 1);
  tank->Release();
}

TEST_F(OwnedObjectTest, ThePendingOrderBeginsOnTheNextTick) {
  LoadRecords(0x101, {OwnedRecord("Tank", 300)});
  auto* tank = Make<OrderedObject>("Tank");
  auto* order = new COrder(9);
  tank->pendingOrder.Reset(order);
  // The pending slot is now the order's only holder.
  order->Release();
  tank->Tick(0);
  EXPECT_EQ(tank->begun, (std::vector<u16>{9}));
  // The slot is emptied as the order begins, which is why the second tick begins nothing more.
  EXPECT_EQ(tank->pendingOrder.Get(), nullptr);
  tank->Tick(0);
  EXPECT_EQ(tank->begun.size(), 1u);
  tank->Release();
}

TEST_F(OwnedObjectTest, SnappedDirectionsRoundAtFifteen) {
  COwnedObject object;
  // Directions run from 0 to 255 and snap to steps of 32. The switch to the next step comes at 15
  // past a step, one before the middle: 46 is 32 + 14 and stays at 32, while 47 goes to 64. 250
  // rounds up to 256, which wraps to 0 in a byte.
  const std::pair<u8, u8> cases[] = {{0, 0}, {14, 0}, {15, 32}, {46, 32}, {47, 64}, {250, 0}};
  for (auto [given, snapped] : cases) {
    CMapPos at;
    u8 direction = given;
    object.GetPositionAndSnappedDirection(&at, &direction);
    EXPECT_EQ(direction, snapped) << int(given);
  }
}

}  // namespace
