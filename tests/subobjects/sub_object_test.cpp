// The sub-object root: turning inside its arc, its home direction, remains by class, the
// seats and its stream form.
#include "subobjects/sub_object.h"

#include <gtest/gtest.h>

#include "objects/map_object.h"
#include "objects/object_fixture.h"
#include "support/scoped_service.h"
#include "support/sub_object_form_writer.h"

namespace {

using namespace testing_support;

class TMount : public CGeneric {
 public:
  u32 GetClassId() const override { return classId; }
  void GetMountAngles(const CGeneric*, u8* rest, u8* range) override {
    *rest = restValue;
    *range = rangeValue;
  }
  void GetMountPoint(const CGeneric*, CMapPos* out) override { *out = CMapPos{3, 4, 5}; }
  u32 classId = kClassGeneric;
  u8 restValue = 0;
  u8 rangeValue = 0;
};

struct PlacedAt {
  i32 x = -1, y = -1, level = -1;
};
// Global because SpawnRemains creates the placed object itself and returns null, leaving the test
// no pointer through which to read it.
PlacedAt lastPlacement;

class TPassive : public CMapObject {
 public:
  u32 GetClassId() const override { return kClassPassive; }
  i32 PlaceAtCell(i32 x, i32 y, i32 level, u8, i32) override {
    lastPlacement = PlacedAt{x, y, level};
    return 1;
  }
};
class TFlying : public CMapObject {
 public:
  u32 GetClassId() const override { return kClassFlyingEffect; }
};

struct TEffects : IObjectEffects {
  void LaunchFlyingEffect(CGeneric& object, const CMapPos& at, const CByte3&) override {
    launched = object.recordId;
    launchedAt = at;
  }
  i32 launched = -1;
  CMapPos launchedAt;
};

class SubObjectRootTest : public ObjectTest {
 protected:
  SubObjectRootTest() {
    ParRecord part = MeshRecord("Part", kClassSubObject, {"Small"});
    part.fields[17] = Num(9);
    // Wider than a byte on purpose: the stream test expects a turn rate of 5, the low byte of
    // 0x105, and an elevation rate of 7 from the next field.
    part.fields[18] = Num(0x105);
    part.fields[19] = Num(7);
    part.fields.resize(22, Num(0));
    part.fields[21] = Num(u32(-1));
    LoadRecords(0, {part, MeshRecord("Rubble", kClassPassive, {"Small"}),
                    MeshRecord("Shard", kClassFlyingEffect, {"Small"}),
                    MeshRecord("Wreck", kClassMapObject, {"Small"})});
    AddMesh("Small");
    classes.Add<CSubObject>(kClassSubObject)
        .Add<TPassive>(kClassPassive)
        .Add<TFlying>(kClassFlyingEffect)
        .Add<CMapObject>(kClassMapObject);
  }
  // A part turning at rate within the arc of range around rest (128: a full circle).
  CSubObject* ArcPart(u8 range, i8 rest, u8 rate, u8 local) {
    CSubObject* part = Part();
    part->turnRange = range;
    // The flag must agree with the range, since turning on a circle and within an arc take
    // different ways round.
    part->fullCircle = range == 128;
    part->restDirection = rest;
    part->turnRate = rate;
    part->SetLocalDirection(local);
    return part;
  }
  CSubObject* Part() {
    auto* part = new CSubObject;
    EXPECT_TRUE(part->InitFromRecord(GetRecordIdByName("Part")));
    return part;
  }
  ScopedClasses classes;
};

TEST_F(SubObjectRootTest, TurningStepsTheShortWayButNeverThroughTheBackOfAnArc) {
  struct Case {
    const char* what;
    u8 range = 0;
    i8 rest = 0;
    u8 rate = 0;
    u8 local = 0;
    u8 wanted = 0;
    u8 expected = 0;
    i32 answer = 0;
  };
  // With a rate of 4, going from 100 to 160 is 60 steps up through 128, so a circle moves to 104;
  // an arc of 127 must go back round the front and moves to 96. Clamping does not change the
  // answer: from 30 at rate 16, the target 40 is within one step, so the part stops at the limit
  // 32 and still answers 1, while 60 at rate 4 is not and answers 0.
  const Case cases[] = {
      {"full circle, within a step", 128, 0, 4, 0, 3, 3, 1},
      {"full circle, the short way down", 128, 0, 4, 0, 200, 252, 0},
      {"full circle, through the back", 128, 0, 4, 100, 160, 104, 0},
      {"arc of 127 keeps off the back", 127, 0, 4, 100, 160, 96, 0},
      {"a clamped last step is on target", 32, 0, 16, 30, 40, 32, 1},
      {"a long step is clamped too", 32, 0, 4, 30, 60, 32, 0},
  };
  for (const Case& c : cases) {
    CRefPtr<CSubObject> part;
    part.Attach(ArcPart(c.range, c.rest, c.rate, c.local));
    const u8 current = c.local;
    EXPECT_EQ(part->TurnTowards(&current, &c.wanted), c.answer) << c.what;
    EXPECT_EQ(part->GetLocalDirection(), c.expected) << c.what;
  }
}

TEST_F(SubObjectRootTest, TurningHomeSnapsBelowTheRateOnACircleAndAtItOnAnArc) {
  struct Case {
    const char* what;
    u8 range = 0;
    i8 home = 0;
    u8 local = 0;
    u8 expected = 0;
    i32 answer = 0;
  };
  // The rate is 4. From 4 a circle lands on 0 but answers 0, so arrival is reported a call later;
  // from 3 it answers 1 at once. Between 200 and 90 the way down is 110 steps through the back and
  // the way up 146 through the front, so the circle goes to 196 and the arc to 204.
  const Case cases[] = {
      {"circle, one rate away", 128, 0, 4, 0, 0},
      {"circle, under the rate", 128, 0, 3, 0, 1},
      {"arc, one rate away", 100, 0, 4, 0, 1},
      {"circle, the short way through the back", 128, 90, 200, 196, 0},
      {"arc, round the front", 100, 90, 200, 204, 0},
  };
  for (const Case& c : cases) {
    CRefPtr<CSubObject> part;
    part.Attach(ArcPart(c.range, 0, 4, c.local));
    part->homeDirection = c.home;
    EXPECT_EQ(part->TurnHome(), c.answer) << c.what;
    EXPECT_EQ(part->GetLocalDirection(), c.expected) << c.what;
  }
}

TEST_F(SubObjectRootTest, TheHomeIsStraightAheadWhenTheArcAllowsItAndTheRestInBuildings) {
  struct Case {
    u32 containerClass = 0;
    u8 rest = 0;
    u8 range = 0;
    i8 home = 0;
  };
  // Straight ahead is direction 0, allowed when the rest lies no further from it than the range:
  // 20 within 30 gives home 0, 40 does not and keeps 40. The limit itself counts, as -20 and -21
  // against 20 show. In a building the rest is kept even though 0 is within reach.
  const Case cases[] = {{kClassGeneric, 20, 30, 0},   {kClassGeneric, 40, 30, 40},
                        {kClassBuilding, 20, 30, 20}, {kClassGeneric, u8(-20), 20, 0},
                        {kClassGeneric, u8(-21), 20, -21}};
  for (const Case& c : cases) {
    TMount mount;
    mount.classId = c.containerClass;
    mount.restValue = c.rest;
    mount.rangeValue = c.range;
    CRefPtr<CSubObject> part;
    part.Attach(Part());
    mount.SetWeapon(part.Get(), 0, 0);
    part->container = &mount;
    part->CreateParts(0);
    EXPECT_EQ(part->homeDirection, c.home) << c.containerClass << " " << int(c.rest);
    EXPECT_EQ(part->GetLocalDirection(), u8(c.home));
    EXPECT_EQ(part->ownerObject, &mount);
    EXPECT_EQ(part->mountOffset, (CMapPos{3, 4, 5}));
    EXPECT_EQ(part->fullCircle, 0u);
    // The mount lives on this iteration's stack, so the link to it is cut before either object
    // goes.
    part->container = nullptr;
  }
}

TEST_F(SubObjectRootTest, RemainsArePlacedLaunchedOrPositionedByTheirClass) {
  TEffects effects;
  ScopedService<IObjectEffects> served{objectEffects, effects};
  struct Case {
    const char* remains;
    bool placed = false;    // on the cell of its world position
    bool launched = false;  // thrown from its world position
  };
  const Case cases[] = {{"Rubble", true, false}, {"Shard", false, true}, {"Wreck", false, false}};
  for (const Case& c : cases) {
    // Field 16 names the remains; it is changed before the part is built, so the part never sees
    // the previous case's record.
    GetMutableRecordEntry(GetRecordIdByName("Part"))->SetValue(16, u32(GetRecordIdByName(c.remains)));
    CRefPtr<CSubObject> part;
    part.Attach(Part());
    // The high bytes give cell (5, 7), and bit 0x2000 of the height gives level 1.
    part->position = CMapPos{0x0530, 0x0740, 0x2010};
    // Both recorders are reset, or a result from the case before could pass for this one.
    lastPlacement = PlacedAt{};
    effects.launched = -1;
    EXPECT_EQ(part->SpawnRemains(5), nullptr);
    EXPECT_EQ(lastPlacement.x == 5 && lastPlacement.y == 7 && lastPlacement.level == 1, c.placed)
        << c.remains;
    EXPECT_EQ(effects.launched == GetRecordIdByName(c.remains), c.launched) << c.remains;
    if (c.launched) {
      EXPECT_EQ(effects.launchedAt, part->position);
    }
  }
}

TEST_F(SubObjectRootTest, SeatsRefuseWhatTheyCannotHold) {
  CRefPtr<CSubObject> part;
  part.Attach(Part());
  CRefPtr<CSubObject> rider;
  rider.Attach(Part());
  EXPECT_EQ(part->GetCrewMember(5), nullptr);
  EXPECT_EQ(part->SetCrewMember(rider.Get(), 5), 0);
  EXPECT_EQ(part->RemoveCrewMember(rider.Get(), -1), 0);
  // Seat -1 leaves the choice to the part: joining takes free seat 0, and leaving looks the rider
  // up. The same removal failed above because the rider was not yet aboard.
  EXPECT_EQ(part->SetCrewMember(rider.Get(), -1), 1);
  EXPECT_EQ(part->GetCrewMember(0), rider.Get());
  EXPECT_EQ(rider->container, part.Get());
  EXPECT_EQ(part->SetCrewMember(rider.Get(), 0), 0) << "an occupied seat";
  EXPECT_EQ(part->GetWeapon(17), nullptr);
  EXPECT_EQ(part->RemoveCrewMember(rider.Get(), -1), 1);
  EXPECT_EQ(rider->container, nullptr);
}

TEST_F(SubObjectRootTest, TheStreamFormLaysOutTheFieldTable) {
  CRefPtr<CSubObject> part;
  part.Attach(Part());
  part->restDirection = -10;
  part->homeDirection = 12;
  part->turnRange = 40;
  part->upperElevation = 20;
  part->lowerElevation = -5;
  part->mountOffset = CMapPos{1, 2, 3};
  SubObjectForm form;
  // Flags and variant are copied from the part because its initialization sets them, not this
  // test.
  form.generic.base.flags = part->flags;
  form.generic.record = "Part";
  form.generic.variant = part->variant;
  form.turnRate = 5;
  form.elevationRate = 7;
  // Signed directions are stored as bytes, so -10 is written as 246 and must read back as -10.
  form.restDirection = u8(-10);
  form.homeDirection = 12;
  form.turnRange = 40;
  form.upperElevation = 20;
  form.lowerElevation = u8(-5);
  form.mountOffset[0] = 1;
  form.mountOffset[1] = 2;
  form.mountOffset[2] = 3;
  const std::vector<u8> bytes = SaveObject(part.Get());
  EXPECT_EQ(bytes, FirstReference(1, kClassSubObject, BuildSubObjectData(form)));
  CRefPtr<CSubObject> loaded;
  loaded.Attach(LoadObject<CSubObject>(bytes, kClassSubObject));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->restDirection, -10);
  // Saving the loaded copy again compares the whole field table at once, not just the rest
  // direction.
  EXPECT_EQ(SaveObject(loaded.Get()), bytes);
}

}  // namespace
