// The train controller's saved form byte by byte, a loaded run that goes on as the saved one,
// and loads that refuse a state, heading or mode out of range.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/archive_stream.h"
#include "support/train_form_writer.h"
#include "train_fixture.h"

namespace {

using namespace testing_support;

class TrainSaveTest : public TrainTest {
 protected:
  TrainSaveTest() {
    LoadTrainRecords();
    LayRails(2, 20, 50, 20, 64);
  }
  // Gives the offset of the first match. When the part does not occur, std::search returns the end
  // and the result equals bytes.size(), so callers compare with the size before using the offset.
  static size_t Find(const std::vector<u8>& bytes, const std::vector<u8>& part) {
    return size_t(std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) - bytes.begin());
  }
  // The values that must agree between two runs at the same step. The tick of the last signal is
  // left out, since it is an absolute time and the two runs are ticked one after the other.
  std::vector<i32> RunState(CTrainController& c) {
    return {c.owner->position.x, c.owner->position.y, c.owner->position.z, c.state, c.speed,
            c.heading, c.timer, c.routeMode, c.targetX, c.targetY};
  }
};

TEST_F(TrainSaveTest, ARunningWagonWritesItsControllerFieldByField) {
  CPassiveTrain* loco = PlaceWagon("Loco", 10, 20, 64);
  ASSERT_EQ(loco->Start(30, 20, 1, 0), 1);
  TickAll(7);
  const CTrainController& c = loco->controller;
  TrainControllerForm form;
  form.owner = LaterReference(1);
  // Same word order as in LiveForm. What Start decides is written as literals, such as target 30,
  // 20, no return cell and heading 1, while speed, timer and end cell are read from the wagon,
  // since they depend on the seven ticks.
  const i32 words[14] = {0, 1, 0, 30, 20, -1, -1, kTrainRunning, c.speed, 1, c.timer,
                         c.endCellX, c.endCellY, 0};
  std::copy(std::begin(words), std::end(words), std::begin(form.words));
  const std::vector<u8> expected = BuildTrainControllerData(form);
  const std::vector<u8> bytes = SaveObject(loco);
  ASSERT_LT(Find(bytes, expected), bytes.size());
  // The match ends exactly at the last byte, so the controller is the final part a passive wagon
  // writes.
  EXPECT_EQ(Find(bytes, expected) + expected.size(), bytes.size());
}

TEST_F(TrainSaveTest, APlayersWagonWritesItsOwnFieldsAfterTheController) {
  CTrain* engine = PlaceWagon<CTrain>("Engine", 10, 20, 64);
  engine->deferredMoveX = 5;
  engine->deferredMoveY = 6;
  engine->exitCrewPending = 1;
  // The engine was never started, so the form's default words are expected to describe its
  // controller; the owner and its kind are set by hand.
  TrainControllerForm form;
  form.owner = LaterReference(1);
  form.ownerIsPassive = 0;
  std::vector<u8> expected = BuildTrainControllerData(form);
  const std::vector<u8> tail = BuildTrainTailData(5, 6, 1, 0);
  expected.insert(expected.end(), tail.begin(), tail.end());
  const std::vector<u8> bytes = SaveObject(engine);
  ASSERT_GE(bytes.size(), expected.size());
  // The compared tail spans controller and own fields together, which also fixes their order and
  // that nothing follows them.
  EXPECT_EQ(std::vector<u8>(bytes.end() - i32(expected.size()), bytes.end()), expected);
  CTrain* loaded = LoadObject<CTrain>(bytes, kClassTrain);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->deferredMoveX, 5);
  EXPECT_EQ(loaded->deferredMoveY, 6);
  EXPECT_EQ(loaded->exitCrewPending, 1u);
  // The owner must be the loaded engine and not the one that was saved, which is still alive here.
  EXPECT_EQ(loaded->controller.owner, loaded);
  while (loaded->GetRefCount() > 1) loaded->Release();
  loaded->Release();
}

TEST_F(TrainSaveTest, ALoadedRunResavesAndGoesOnAsTheSavedOne) {
  CPassiveTrain* loco = PlaceWagon("Loco", 10, 20, 64);
  ASSERT_EQ(loco->Start(30, 20, 1, 0), 1);
  TickAll(25);
  const std::vector<u8> bytes = SaveObject(loco);
  CPassiveTrain* loaded = LoadObject<CPassiveTrain>(bytes, kClassPassiveTrain);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->controller.owner, loaded);
  // Resaved before the loop below drops references, because the count comes back from the stream
  // and a changed count could change the bytes.
  EXPECT_EQ(SaveObject(loaded), bytes);
  // The loaded count is the saved one; the test keeps only its own reference.
  while (loaded->GetRefCount() > 1) loaded->Release();
  EXPECT_EQ(RunState(loaded->controller), RunState(loco->controller));
  std::vector<std::vector<i32>> unsaved;
  for (i32 t = 0; t < 200; ++t) {
    ++FakeTick();
    // The wagon is ticked directly with the clock advanced by hand, so that both runs take the
    // same 200 steps and nothing else in the level moves between them.
    loco->Tick(0);
    unsaved.push_back(RunState(loco->controller));
  }
  // The loaded wagon takes the saved one's place on the map.
  loco->Remove(0, nullptr);
  // The qualified call uses the base class's placement without virtual dispatch, and the slot is
  // registered as a separate step. The saved wagon was removed first, as both would claim the same
  // cells.
  loaded->CMapObject::SetPosition(loaded->position, loaded->angles, 1);
  loaded->RegisterSlot();
  for (i32 t = 0; t < 200; ++t) {
    ++FakeTick();
    loaded->Tick(0);
    // An assertion and not an expectation: after the first difference all later steps would differ
    // too, and t names the step where the runs part.
    ASSERT_EQ(RunState(loaded->controller), unsaved[size_t(t)]) << t;
  }
  loaded->Remove(0, nullptr);
  loaded->Release();
}

// The controller's words as the builder's table orders them, taken from a live wagon.
TrainControllerForm LiveForm(const CTrainController& c, std::vector<u8> owner) {
  TrainControllerForm form;
  form.owner = std::move(owner);
  // Everything is copied from the wagon, so a comparison with this form proves the layout and not
  // the values; the tests check the state on their own. Positions matter to other tests: word 1 is
  // the route mode, 7 the state and 9 the heading. The links keep the form's defaults until the
  // caller sets them.
  const i32 words[14] = {c.anchorToEnd, c.routeMode, c.routeParam, c.targetX, c.targetY,
                         c.returnX, c.returnY, c.state, c.speed, c.heading, c.timer,
                         c.endCellX, c.endCellY, i32(c.inTunnel)};
  std::copy(std::begin(words), std::end(words), std::begin(form.words));
  form.lastSignalTick = c.lastSignalTick;
  return form;
}

// A two-wagon train saved from its engine: the car is written inside the engine's north-west
// link, its own links naming itself and the engine by their earlier tokens.
TEST_F(TrainSaveTest, ACoupledTrainSavesBothWagonsRunningAndBraking) {
  CPassiveTrain* car = PlaceWagon("Car", 9, 20, 64);
  CPassiveTrain* loco = PlaceWagon("Loco", 10, 20, 64);
  ASSERT_EQ(C(loco).linkNW.Get(), car);
  ASSERT_EQ(loco->Start(30, 20, 1, 0), 1);
  // Both passes use the same train, and the braking pass goes on from where the running one ended,
  // so the order of the two states matters.
  for (const i32 state : {kTrainRunning, kTrainBraking}) {
    SCOPED_TRACE(state);
    if (state == kTrainRunning) {
      TickAll(12);
    } else {
      ASSERT_EQ(loco->Stop(), 1);
      // Two ticks are too few for the train to halt, so it is still braking when it is saved.
      TickAll(2);
    }
    ASSERT_EQ(C(loco).state, state);
    ASSERT_EQ(C(car).state, kTrainFollowing);
    // The route belongs to the engine alone; a follower copies the speed but keeps no route.
    EXPECT_EQ(C(car).routeMode, kRouteNone);
    EXPECT_EQ(C(car).speed, C(loco).speed);

    // Objects are numbered in the order they are first written: the engine is 1 and the car, met
    // inside the engine's link, is 2.
    TrainControllerForm carForm = LiveForm(C(car), LaterReference(2));
    carForm.linkSE = LaterReference(1);
    TrainControllerForm engineForm = LiveForm(C(loco), LaterReference(1));
    // An emptied link adds no bytes, so the built form can be cut at that place and the car's data
    // put in between.
    engineForm.linkNW.clear();
    const std::vector<u8> engineAll = BuildTrainControllerData(engineForm);
    // The engine's part before the link and after it.
    const std::vector<u8> head(engineAll.begin(), engineAll.begin() + i32(LaterReference(1).size()) + 4);
    const std::vector<u8> tail(engineAll.begin() + i32(head.size()), engineAll.end());
    // The car's controller closes the nested object, and the rest of the engine's controller
    // follows directly, so these two pieces must be the end of the saved bytes.
    std::vector<u8> carThenTail = BuildTrainControllerData(carForm);
    carThenTail.insert(carThenTail.end(), tail.begin(), tail.end());

    const std::vector<u8> bytes = SaveObject(loco);
    ASSERT_GE(bytes.size(), carThenTail.size());
    EXPECT_EQ(std::vector<u8>(bytes.end() - i32(carThenTail.size()), bytes.end()), carThenTail);
    std::vector<u8> linkStart = head;
    const std::vector<u8> carToken = FirstReference(2, kClassPassiveTrain, {});
    linkStart.insert(linkStart.end(), carToken.begin(), carToken.end());
    // The car's first reference must come before the compared ending, with the car's base fields
    // in between. A missing part gives bytes.size() from Find, which fails this check as well.
    EXPECT_LT(Find(bytes, linkStart), bytes.size() - carThenTail.size());

    // Loaded, the pair is coupled both ways again and writes the same bytes.
    CPassiveTrain* loaded = LoadObject<CPassiveTrain>(bytes, kClassPassiveTrain);
    ASSERT_NE(loaded, nullptr);
    CMapObject* loadedCar = loaded->controller.linkNW.Get();
    ASSERT_NE(loadedCar, nullptr);
    EXPECT_EQ(C(loadedCar).owner, loadedCar);
    EXPECT_EQ(C(loadedCar).linkSE.Get(), loaded);
    EXPECT_EQ(C(loadedCar).state, kTrainFollowing);
    EXPECT_EQ(loaded->controller.state, state);
    EXPECT_EQ(SaveObject(loaded), bytes);
    // The wagons refer to each other through counted links, so the links are cut before the counts
    // are brought down. This pointer keeps the car alive meanwhile and gives up the last reference
    // at the end of the pass.
    CRefPtr<CMapObject> keepCar(loadedCar);
    loaded->controller.ReleaseLinks(0);
    while (loaded->GetRefCount() > 1) loaded->Release();
    loaded->Release();
    while (keepCar->GetRefCount() > 1) keepCar->Release();
  }
}

TEST_F(TrainSaveTest, OutOfRangeFieldsLoadAsNoneWithState2) {
  CPassiveTrain* loco = PlaceWagon("Loco", 10, 20, 64);
  ASSERT_EQ(loco->Start(-1, -1, 1, 0), 1);
  // Words not set here keep their defaults, which must match a wagon started without a target and
  // not yet ticked; otherwise the search below finds nothing.
  TrainControllerForm form;
  form.owner = LaterReference(1);
  form.words[1] = 1;
  form.words[7] = kTrainRunning;
  form.words[9] = 1;
  const std::vector<u8> good = SaveObject(loco);
  const size_t at = Find(good, BuildTrainControllerData(form));
  ASSERT_LT(at, good.size());
  // Word k of the fourteen starts 16 bytes into the controller part.
  struct Case { i32 word; u32 value; } cases[] = {{7, 6}, {7, u32(-1)}, {9, 4}, {1, 5}};
  // The cases are a state one past the last, a negative state, a heading past 3 and a route mode
  // past the last one. Each starts from a fresh copy of the good bytes.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.word);
    std::vector<u8> bad = good;
    // Writes the value with its lowest byte first. For heading 4, word 9 starts at 16 + 36 = 52
    // bytes into the controller, which then holds 4, 0, 0, 0.
    for (i32 b = 0; b < 4; ++b) bad[at + 16 + 4 * size_t(k.word) + size_t(b)] = u8(k.value >> (8 * b));
    u32 state = 0;
    CPassiveTrain* loaded = LoadObject<CPassiveTrain>(bad, kClassPassiveTrain, &state);
    EXPECT_EQ(state & kStreamFailed, kStreamFailed);
    // A failed load may give no object or a partly read one. If there is one, its fields must be
    // back in range, since later code works with them.
    if (loaded) {
      while (loaded->GetRefCount() > 1) loaded->Release();
      EXPECT_GE(loaded->controller.state, kTrainIdle);
      EXPECT_LE(loaded->controller.state, kTrainDerailed);
      EXPECT_LE(loaded->controller.heading, 3);
      EXPECT_LE(loaded->controller.routeMode, kRouteLeaveAlways);
      loaded->Release();
    }
  }
}

}  // namespace

namespace {

class TrainSaveStatesTest : public TrainSaveTest {
 protected:
  // The saved bytes end with the controller's words as the builder writes them, and the
  // loaded wagon writes the same bytes again.
  void ExpectSavedAsBuiltAndResaved(CPassiveTrain* wagon, i32 state) {
    ASSERT_EQ(C(wagon).state, state);
    // LiveForm leaves the links at their defaults, so the wagon passed in must be uncoupled. Both
    // callers meet this: one engine stands alone, and the derailed car has lost its couplings.
    const std::vector<u8> expected = BuildTrainControllerData(LiveForm(C(wagon), LaterReference(1)));
    const std::vector<u8> bytes = SaveObject(wagon);
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(std::vector<u8>(bytes.end() - i32(expected.size()), bytes.end()), expected);
    u32 streamState = 0;
    CPassiveTrain* loaded = LoadObject<CPassiveTrain>(bytes, kClassPassiveTrain, &streamState);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(streamState & kStreamFailed, 0u);
    EXPECT_EQ(loaded->controller.state, state);
    EXPECT_EQ(SaveObject(loaded), bytes);
    while (loaded->GetRefCount() > 1) loaded->Release();
    loaded->Release();
  }
};

TEST_F(TrainSaveStatesTest, WagonsOffTheMapAndDerailedWriteTheirFieldsAndResaveAlike) {
  // The rails are continued to the east edge, as the fixture's line ends at 50 and a train would
  // stop there instead of leaving.
  LayRails(51, 20, 63, 20, 64);
  CPassiveTrain* leaving = PlaceWagon("Loco", 58, 20, 64);
  ASSERT_EQ(leaving->Start(-1, -1, kRouteLeaveAlways, 100), 1);
  // Stops in the tick the engine leaves the map. It would wait 100 ticks before coming back, so it
  // is saved while still away.
  for (i32 t = 0; t < 200 && leaving->IsInBlockGrid(); ++t) TickAll();
  ExpectSavedAsBuiltAndResaved(leaving, kTrainOffMap);

  // Ground 200 below the rails gives the derailed car room to sink, so it is still there to be
  // saved after two ticks.
  for (i32 i = 0; i < kMapCells; ++i) cellMaps.altitude[i] = kTrainGround - 200;
  PlaceWagon("Car", 10, 20, 64);
  CPassiveTrain* loco = PlaceWagon("Loco", 11, 20, 64);
  CMapObject* car = C(loco).linkNW.Get();
  // Clearing this bit takes the rail from under the car, which derails once the engine pulls it;
  // the speed set by hand below makes the pull strong enough at once.
  cellMaps.cellFlags[CellIndex(10, 20)] &= u8(~0x08);
  ASSERT_EQ(loco->Start(-1, -1, 1, 0), 1);
  C(loco).speed = 20;
  TickAll(2);
  ExpectSavedAsBuiltAndResaved(static_cast<CPassiveTrain*>(car), kTrainDerailed);
}

TEST_F(TrainSaveTest, ForeignObjectsInTheLinksOrAnotherOwnerLoadAsNoneWithState2) {
  CPassiveTrain* loco = PlaceWagon("Loco", 10, 20, 64);
  // A loose rail that only the slot under test holds, so that the refusing load frees it.
  auto looseRail = [&](auto& slot) {
    CPassive* rail = Make<CPassive>("Rail");
    // The slot takes a reference of its own, so the maker's reference can be dropped on the next
    // line.
    slot.Reset(rail);
    rail->Release();
  };
  {
    // Such a rail loads cleanly on its own: a refusal below is the controller's.
    CRefPtr<CMapObject> holder;
    looseRail(holder);
    u32 state = 0;
    CPassive* alone = LoadObject<CPassive>(SaveObject(holder.Get()), kClassPassive, &state);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(state & kStreamFailed, 0u);
    alone->Release();
  }
  // The effect slot is marked by a flag, because its pointer has another type than the two links
  // and does not fit the link member.
  struct Case {
    const char* what;
    CRefPtr<CMapObject>* link;
    bool effect;
  } cases[] = {{"north-west link", &C(loco).linkNW, false},
               {"south-east link", &C(loco).linkSE, false},
               {"running effect", nullptr, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.link) looseRail(*k.link);
    if (k.effect) looseRail(C(loco).runningEffect);
    const std::vector<u8> bytes = SaveObject(loco);
    // The slot is emptied right after saving, so each case has one foreign object and the wagon
    // ends the loop with no links or effect, as the default form further down expects.
    if (k.link) k.link->Release();
    C(loco).runningEffect.Release();
    u32 state = 0;
    CPassiveTrain* loaded = LoadObject<CPassiveTrain>(bytes, kClassPassiveTrain, &state);
    EXPECT_EQ(state & kStreamFailed, kStreamFailed);
    if (loaded) {
      // All three slots are checked in each case, so a refused object may not turn up in a
      // neighbouring slot either.
      EXPECT_EQ(loaded->controller.linkNW.Get(), nullptr);
      EXPECT_EQ(loaded->controller.linkSE.Get(), nullptr);
      EXPECT_EQ(loaded->controller.runningEffect.Get(), nullptr);
      while (loaded->GetRefCount() > 1) loaded->Release();
      loaded->Release();
    }
  }

  // The owner reference names no object at all.
  TrainControllerForm form;
  form.owner = LaterReference(1);
  std::vector<u8> bytes = SaveObject(loco);
  const std::vector<u8> own = BuildTrainControllerData(form);
  const size_t at = Find(bytes, own);
  ASSERT_LT(at, bytes.size());
  form.owner = NullReference();
  const std::vector<u8> none = BuildTrainControllerData(form);
  // The null reference need not be as long as the real one, so the controller part is cut out and
  // replaced, not overwritten in place.
  bytes.erase(bytes.begin() + i32(at), bytes.begin() + i32(at + own.size()));
  bytes.insert(bytes.begin() + i32(at), none.begin(), none.end());
  u32 state = 0;
  CPassiveTrain* loaded = LoadObject<CPassiveTrain>(bytes, kClassPassiveTrain, &state);
  EXPECT_EQ(state & kStreamFailed, kStreamFailed);
  if (loaded) {
    // Refusing the reference must leave the controller with its own wagon as owner, since the
    // controller reaches position and mesh through it.
    EXPECT_EQ(loaded->controller.owner, loaded);
    while (loaded->GetRefCount() > 1) loaded->Release();
    loaded->Release();
  }
}

}  // namespace
