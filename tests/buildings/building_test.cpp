// The building's data model: a new building, its kinds, registration with the player, the
// stored money and the stream form of every kind with both request lists.
#include "buildings/building.h"

#include <gtest/gtest.h>

#include "building_fixture.h"
#include "players/computer_player.h"
#include "support/building_form_writer.h"
#include "data_writers/le_bytes.h"

namespace {

using namespace testing_support;

class BuildingModelTest : public BuildingTest {
 protected:
  // Makes one record for each kind from 0 to 9, named Kind0 to Kind9, so tests can pick a kind by
  // its number.
  BuildingModelTest() {
    std::vector<ParRecord> records;
    for (u32 kind = 0; kind <= 9; ++kind)
      records.push_back(BuildingRecord("Kind" + std::to_string(kind), kind));
    LoadBuildings(records);
  }
  // Returns a temporary string; its c_str() may be used within the same full expression but must
  // not be stored.
  static std::string KindName(u32 kind) { return "Kind" + std::to_string(kind); }
};

// Built without a record, so these values come from the constructor alone.
TEST_F(BuildingModelTest, ANewBuildingStartsSwitchedOnIdleAndWithoutNumber) {
  CBuilding building;
  EXPECT_EQ(building.enabled, 1u);
  EXPECT_EQ(building.active, 0u);
  EXPECT_EQ(building.countdown, kNoCountdown);
  EXPECT_EQ(building.typeNumber, -1);
  EXPECT_EQ(building.visibilityTimer, 30);
  EXPECT_EQ(building.primaryRequests.GetGrowBy(), 0);
}

TEST_F(BuildingModelTest, EachKindGetsItsWorkStepAndStartingState) {
  struct Case {
    u32 kind = 0;
    CBuilding::KindStep step = nullptr;
    u32 state = 0;
    i32 timer = 0;
  };
  // Three kinds start with something other than zeros: the depot with a timer of 40, the strike
  // building in state 14 and the gate in state 17. Kind 9 falls back to the same step as kind 0.
  const Case cases[] = {
      {0, &CBuilding::WorkNone, 0, 0},         {1, &CBuilding::WorkSupplyDepot, 0, 40},
      {2, &CBuilding::WorkIdle, 0, 0},         {3, &CBuilding::WorkMoneySource, 0, 0},
      {4, &CBuilding::WorkIdle, 0, 0},         {5, &CBuilding::WorkStrikeBuilding, 14, 0},
      {6, &CBuilding::WorkGate, 17, 0},        {7, &CBuilding::WorkFrame, 0, 0},
      {8, &CBuilding::WorkIdle, 0, 0},         {9, &CBuilding::WorkNone, 0, 0},
  };
  for (const Case& c : cases) {
    CBuilding* building = Make(KindName(c.kind).c_str(), &red);
    EXPECT_EQ(building->kind, c.kind);
    EXPECT_TRUE(building->kindStep == c.step) << c.kind;
    EXPECT_EQ(building->state, c.state) << c.kind;
    EXPECT_EQ(building->timer, c.timer) << c.kind;
  }
}

// Registration can be called for any of these kinds, but 7 and 8 stay out of the list and keep -1.
// Unregistering must cope with a building that was never listed.
TEST_F(BuildingModelTest, FramesAndBuildingsInFramesNeverJoinThePlayersList) {
  for (u32 kind : {0u, 6u, 7u, 8u}) {
    CBuilding* building = Make(KindName(kind).c_str(), &player);
    building->RegisterWithPlayer(kJoinAfterPlacement);
    const bool listed = kind != 7 && kind != 8;
    EXPECT_EQ((building->playerLinks & kLinkListed) != 0, listed) << kind;
    // The number is 1 for both listed kinds, as each is the first building of its own type.
    EXPECT_EQ(building->typeNumber, listed ? 1 : -1) << kind;
    building->UnregisterFromPlayer(1, nullptr);
    EXPECT_EQ(building->typeNumber, -1);
    EXPECT_EQ(building->playerLinks & kLinkListed, 0);
  }
}

// Counts what the player's registers tell the computer player of removed buildings.
class TRemovalRecorder : public CComputerPlayer {
 public:
  // Stores the bare pointer without taking a reference; the tests only compare it or count
  // entries.
  void OnBuildingRemoved(CGeneric* building, i32) override { removed.push_back(building); }
  std::vector<CGeneric*> removed;
};

TEST_F(BuildingModelTest, ADestroyedBuildingFreesItsNumberAndAFrameIsNoRemovedBuilding) {
  auto* recorder = new TRemovalRecorder;
  // The player takes over the reference from new, so the test must not release the recorder, only
  // read it while the player holds it.
  player.aiPlayer.Attach(recorder);
  CBuilding* first = Make("Kind0", &player);
  first->RegisterWithPlayer(kJoinAfterPlacement);
  CBuilding* second = Make("Kind0", &player);
  second->RegisterWithPlayer(kJoinAfterPlacement);
  ASSERT_EQ(second->typeNumber, 2);
  first->NotifyDestroyed(1, nullptr);
  EXPECT_EQ(first->typeNumber, -1);
  EXPECT_EQ(first->playerLinks & kLinkListed, 0);
  EXPECT_EQ(recorder->removed, std::vector<CGeneric*>{first}) << "reported once";
  CBuilding* next = Make("Kind0", &player);
  next->RegisterWithPlayer(kJoinAfterPlacement);
  // The second building still holds 2, so the new one gets the lowest free number and not the
  // highest plus one.
  EXPECT_EQ(next->typeNumber, 1) << "the destroyed building's number is free again";

  for (const char* record : {"Kind7", "Kind8"}) {
    CBuilding* frame = Make(record, &player);
    frame->RegisterWithPlayer(kJoinAfterPlacement);
    frame->NotifyDestroyed(1, nullptr);
    // The count stays at 1, the entry of the first building: destroying a frame or a building in a
    // frame must add none.
    EXPECT_EQ(recorder->removed.size(), 1u) << record << " was never a listed building";
  }
}

// Two clocks run side by side here. Status bits move on with each call, while the visibility mask
// is renewed only when the timer is found at 0.
TEST_F(BuildingModelTest, StatusEffectsAgeEveryPeriodWhileTheMasksWaitTheirTurn) {
  CBuilding* building = Make("Kind0", &player);
  building->statusFlags = kStatusExperienceBonus;
  // A value to recognise: as long as it is still there, the mask has not been renewed.
  building->visibleMask = 0x8000;
  building->UpdateVisibility(0);
  EXPECT_EQ(building->statusFlags, kStatusExperienceBonus << 8) << "the grant moves to the previous period";
  EXPECT_EQ(building->visibilityTimer, 29);
  EXPECT_EQ(building->visibleMask, 0x8000) << "the masks keep until the timer runs out";
  building->UpdateVisibility(0);
  EXPECT_EQ(building->statusFlags, 0) << "and is gone one period later";
  // Jumps over the remaining periods. The call that finds 0 replaces the mask with the player's
  // friends and winds the timer back to 30.
  building->visibilityTimer = 0;
  building->UpdateVisibility(0);
  EXPECT_EQ(building->visibleMask, player.friendMask);
  EXPECT_EQ(building->visibilityTimer, 30);
}

TEST_F(BuildingModelTest, StoredMoneyFollowsThePercentageOnlyForKindsThatStore) {
  struct Case {
    u32 kind = 0;
    i32 percent = 0;
    i32 stored = 0;
  };
  // With a maximum of 200, 50 percent gives 100 and 33 percent gives 66. Percentages of 0, below 0
  // or above 100 are ignored and leave the stored money alone, as does kind 0.
  const Case cases[] = {{3, 50, 100}, {4, 33, 66}, {3, 100, 200}, {3, 0, 7},
                        {3, 101, 7},  {4, -5, 7},  {0, 50, 7}};
  std::vector<ParRecord> records;
  for (u32 kind : {0u, 3u, 4u}) {
    ParRecord record = BuildingRecord("Store" + std::to_string(kind), kind);
    record.fields[kValueMaxStore] = Num(200);
    records.push_back(record);
  }
  LoadBuildings(records);
  for (const Case& c : cases) {
    CBuilding* building = Make(("Store" + std::to_string(c.kind)).c_str(), &red);
    // No accepted percentage can produce 7, since 200 * p / 100 is even, so finding 7 afterwards
    // proves that nothing was written.
    building->storedMoney = 7;
    building->SetStoredAmountPercent(c.percent);
    EXPECT_EQ(building->storedMoney, c.stored) << c.kind << " " << c.percent;
    // Kind 0 reports a maximum of 0 although its record also carries 200.
    EXPECT_EQ(building->GetStoredAmountMax(), c.kind == 0 ? 0 : 200);
  }
}

// The expected bytes are built from a separate form and not from the class's own saving code, so a
// field saved and loaded in the same wrong order would still be noticed. Loading and saving again
// then checks that nothing is lost on the way back.
TEST_F(BuildingModelTest, EveryKindRoundTripsByteExactWithBothRequestLists) {
  for (u32 kind = 0; kind <= 9; ++kind) {
    CRefPtr<CBuilding> building;
    building.Attach(new CBuilding);
    ASSERT_TRUE(building->InitFromRecord(GetRecordIdByName(KindName(kind).c_str())));
    building->typeNumber = 2;
    building->topPoint = {0x1480, 0x1580, 0x0123};
    building->removalMode = kRemovalSelling;
    building->countdown = 77;
    // Fields that matter to one kind only, such as the gate mode or strike target, are filled in
    // for all ten, because the stream has the same layout whatever the kind.
    building->clearExit[1] = 1;
    building->orderPoint = {5, 6, 1};
    building->levelRect = {{3, 4, 7, 8}};
    building->groundLevel = 0x2100;
    building->gateMode = 2;
    building->limitCharge = 900;
    building->storedMoney = 55;
    building->strikeTarget = {9, 10, 0};
    building->ownerChangeMark = 4;
    auto* first = new CSupplyRequest;
    first->priority = 1;
    first->time = 300;
    first->inRange = 1;
    first->plannedCodes.Insert(2);
    // The codes go in as 2 and then -3, but the expected form lists -3 first: they are not written
    // in the order of insertion.
    first->plannedCodes.Insert(u32(-3));
    building->primaryRequests.Insert(first);
    auto* waiting = new CSupplyRequest;
    waiting->time = 12;
    building->secondaryRequests.Insert(waiting);

    BuildingForm form;
    OwnedObjectForm& owned = form.owned;
    // These values depend on the record and the kind, so they are read from the building; the ones
    // set by hand above are written out again as literals.
    owned.mapObject.generic.base = {building->flags, 1};
    owned.mapObject.generic.record = KindName(kind);
    owned.mapObject.generic.byteValue = building->lightsLevel;
    owned.mapObject.hitPoints = building->hitPoints;
    owned.mapObject.maxHitPoints = building->maxHitPoints;
    owned.mapObject.mapFlags = building->mapFlags;
    owned.mapObject.visibleMask = building->visibleMask;
    owned.crewFlags = building->crewFlags;
    form.typeNumber = 2;
    form.kind = kind;
    form.topPoint = {0x1480, 0x1580, 0x0123};
    form.removalMode = kRemovalSelling;
    form.countdown = 77;
    // State and timer differ by kind after InitFromRecord, for example 17 for a gate and a timer
    // of 40 for a depot.
    form.state = building->state;
    form.timer = u32(building->timer);
    form.clearExit[1] = 1;
    form.orderPoint = {5, 6, 1};
    form.levelRect[0] = 3;
    form.levelRect[1] = 4;
    form.levelRect[2] = 7;
    form.levelRect[3] = 8;
    form.groundLevel = 0x2100;
    form.primaryRequests.entries.push_back({NullReference(), 1, 0, 300, 1, 0, {u32(-3), 2}});
    form.secondaryRequests.entries.push_back({NullReference(), 0, 0, 12, 0, 0, {}});
    form.gateMode = 2;
    form.limitCharge = 900;
    form.storedMoney = 55;
    form.strikeTarget = {9, 10, 0};
    form.ownerChangeMark = 4;
    const std::vector<u8> bytes = SaveObject(building.Get());
    EXPECT_EQ(bytes, FirstReference(1, kClassBuilding, BuildBuildingData(form))) << kind;

    CRefPtr<CBuilding> loaded;
    loaded.Attach(LoadObject<CBuilding>(bytes, kClassBuilding));
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->kindStep == KindStepOf(kind)) << "the step comes from the loaded kind";
    ASSERT_EQ(loaded->primaryRequests.GetSize(), 1);
    EXPECT_EQ(loaded->primaryRequests[0].plannedCodes.GetSize(), 2);
    EXPECT_EQ(loaded->secondaryRequests[0].time, 12u);
    // Catches a field that loading dropped but the checks above do not look at.
    EXPECT_EQ(SaveObject(loaded.Get()), bytes);
  }
}

// A frame that builds over buildTicks draws its growth from the ticks gone by.
TEST_F(BuildingModelTest, AFrameLoadedWithMoreBuildTimeLeftThanItsWholeIsRefused) {
  struct Case {
    i32 buildTicks, timer;
    bool refused;
  };
  // With 100 build ticks, a timer of 100 means nothing is built yet, while 101 would make the
  // ticks gone by -1. The unpack and dismantle jobs use buildTicks as a job marker, so it sets no
  // bound on their timer.
  const Case cases[] = {{100, 100, false}, {100, 101, true},  {100, 65535, true},
                        {kFrameJobUnpack, 500, false},        {kFrameJobDismantle, 30, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timer);
    CRefPtr<CBuilding> frame;
    frame.Attach(new CBuilding);
    ASSERT_TRUE(frame->InitFromRecord(GetRecordIdByName(KindName(kBuildingFrame).c_str())));
    frame->buildTicks = c.buildTicks;
    frame->timer = c.timer;
    u32 state = 0;
    CRefPtr<CBuilding> loaded;
    // LoadObject reports the stream's state through its last argument, which is how a refusal is
    // told from a successful load.
    loaded.Attach(LoadObject<CBuilding>(SaveObject(frame.Get()), kClassBuilding, &state));
    EXPECT_EQ(state == kStreamFailed, c.refused) << state;
  }
}

TEST_F(BuildingModelTest, ARequestListLongerThanTheBytesLeftIsRefused) {
  std::vector<u8> data;
  // The list claims 1000 entries but only four bytes follow, so the count has to be checked
  // against what is left before any entry is read.
  PutU32(data, 1000);
  PutU32(data, 0);
  u8* buffer = data.data();
  u32 size = u32(data.size());
  // The stream gets the addresses of buffer and size, so these locals and the bytes in data must
  // outlive the archive.
  CArchiveStream archive(new CMemoryStream(&buffer, &size, kModeRead));
  CSupplyRequestList list;
  list.Load(archive);
  EXPECT_EQ(archive.GetState(), kStreamFailed);
  // A refused list must stay empty, with no partly read entries in it.
  EXPECT_EQ(list.GetSize(), 0);
}

}  // namespace
