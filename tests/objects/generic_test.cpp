// The root game object: binding to a record, flag-byte stamps, variants, containers, the
// stream form and destruction.
#include "objects/generic.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "core/random.h"
#include "gamedata/parameter_database.h"
#include "object_fixture.h"
#include "support/object_form_writer.h"

namespace {

using namespace testing_support;

// Takes CGeneric through its life: records are loaded, an object is created and bound to one of
// them by id, its state is changed, ticked or streamed, and its references are given back. The
// tick, the random bank, the record table and the sound packs are state outside the object, so a
// test sets them before the call that reads them. The subclass here supplies only a fixed mount
// offset, which lets positions inside a container be worked out by hand.
class TVehicle : public CGeneric {
 public:
  void GetMountPoint(const CGeneric*, CMapPos* out) override { *out = CMapPos{0x10, 0x20, 3}; }
};

class GenericTest : public ObjectTest {
 protected:
  // Ids are looked up by name after LoadRecords, so a test does not depend on how the table
  // numbers its records.
  i32 IdOf(const char* name) { return GetRecordIdByName(name); }
};

// Slot 0 must name a mesh that exists, or the binding fails. Slots 1 and 2 take the mesh of the
// slot before them when their own name is empty or unknown: Body, empty, Turret gives Body, Body,
// Turret.
TEST_F(GenericTest, MissingMeshNamesFallBackToThePreviousMesh) {
  FakeMesh* body = AddMesh("Body");
  AddMesh("Turret");
  LoadRecords(0x201, {MeshRecord("OnlyFirst", 0x201, {"Body"}),
                      MeshRecord("BadSecond", 0x201, {"Body", "NoSuchMesh"}),
                      MeshRecord("Third", 0x201, {"Body", "", "Turret"}),
                      MeshRecord("NoFirst", 0x201, {"", "Turret"}),
                      MeshRecord("UnknownFirst", 0x201, {"NoSuchMesh", "Turret"})});
  struct Case {
    const char* record;
    bool ok;
    const char* meshes[3];
  } cases[] = {
      {"OnlyFirst", true, {"Body", "Body", "Body"}},
      {"BadSecond", true, {"Body", "Body", "Body"}},
      {"Third", true, {"Body", "Body", "Turret"}},
      {"NoFirst", false, {nullptr, nullptr, nullptr}},
      {"UnknownFirst", false, {nullptr, nullptr, nullptr}},
  };
  for (const Case& c : cases) {
    CGeneric* object = new CGeneric;
    EXPECT_EQ(object->InitFromRecord(IdOf(c.record)), c.ok) << c.record;
    // A failed binding still leaves the object initialised; the active flag is what tells success
    // from failure.
    EXPECT_TRUE(object->IsInitialized());
    EXPECT_EQ(object->IsActive(), c.ok);
    for (i32 n = 0; n < 3; ++n) {
      auto* mesh = static_cast<FakeMesh*>(object->GetMesh(n));
      // A mesh missing where one is expected reads as an empty name, so the check fails instead of
      // dereferencing null.
      if (c.meshes[n])
        EXPECT_EQ(mesh ? mesh->name : "", c.meshes[n]) << c.record << n;
      else
        EXPECT_EQ(mesh, nullptr) << c.record << n;
    }
    if (std::string(c.record) == "OnlyFirst") {
      // One reference is held outside the object and one by each of the three slots, although they
      // share the mesh: 1 + 3 = 4.
      EXPECT_EQ(body->GetRefCount(), 4u);
    }
    object->Release();
  }
  // Only the outside reference is left, so a slot that fell back gives its reference back like one
  // that was named.
  EXPECT_EQ(body->GetRefCount(), 1u);
}

TEST_F(GenericTest, AMissingSoundPackFailsTheRecord) {
  AddMesh("Body");
  ParRecord record = MeshRecord("Loud", 0x201, {"Body"});
  // The name is written at 36, and the id it resolves to is read back at 40.
  SetNameField(record, 36, "LoudSounds");
  LoadRecords(0x201, {record, DataRecord("LoudSounds", 4)});
  i32 packId = i32(Value("Loud", 40));
  // The pack is registered under this id below, so a link that did not resolve has to stop the
  // test here.
  ASSERT_EQ(packId, IdOf("LoudSounds"));
  CGeneric* object = new CGeneric;
  // The mesh exists, so the absent pack alone makes the binding fail.
  EXPECT_FALSE(object->InitFromRecord(IdOf("Loud")));
  object->Release();
  FakeSoundPacks()[packId] = new FakeResource("Pack");
  object = new CGeneric;
  EXPECT_TRUE(object->InitFromRecord(IdOf("Loud")));
  EXPECT_EQ(object->GetSoundPack(), FakeSoundPacks()[packId]);
  object->Release();
}

// Stamped bits join the plain ones while their age is at most 20 ticks: stamped at 1000, 0x30 |
// 0x05 = 0x35 is answered at 1020 and plain 0x30 at 1021.
TEST_F(GenericTest, EventBitsLiveTwentyTicks) {
  struct Case {
    u32 later;
    u8 expected;
  } cases[] = {{0, 0x35}, {20, 0x35}, {21, 0x30}, {500, 0x30}};
  for (const Case& c : cases) {
    CGeneric object;
    // The stamp takes the current tick, so the clock is set before the bits are.
    FakeTick() = 1000;
    object.SetFlagByte(0x30);
    object.SetFlagByteStamped(0x05);
    FakeTick() = 1000 + c.later;
    EXPECT_EQ(object.TakeFlagByte(), c.expected) << c.later;
    // Taking the byte clears the stamped bits whether they were fresh or stale, and leaves the
    // plain ones.
    EXPECT_EQ(object.flagByte, 0x30);
  }
}

TEST_F(GenericTest, TheVariantIsDrawnOnce) {
  ResetRandomBank();
  // The draw is predicted on a copy, so the bank has not moved when ChooseVariant steps it. The
  // low two bits give 0 to 3.
  u32 state = randomBank[kRandomVariants];
  u32 expected = StepRandom(state) & 3;
  CGeneric* object = new CGeneric;
  object->ChooseVariant();
  EXPECT_EQ(object->variant, expected);
  u32 after = randomBank[kRandomVariants];
  object->ChooseVariant();
  EXPECT_EQ(object->variant, expected);
  // An unchanged state shows that the second call does not draw at all, rather than drawing the
  // same number again.
  EXPECT_EQ(randomBank[kRandomVariants], after);
  object->Release();
}

TEST_F(GenericTest, ContainedObjectsAddTheirContainersPositionAndDirection) {
  TVehicle* vehicle = new TVehicle;
  vehicle->position = CMapPos{0x1080, 0x2080, 5};
  vehicle->angles.values[0] = 200;
  CGeneric* weapon = new CGeneric;
  weapon->angles.values[0] = 100;
  EXPECT_EQ(weapon->SetContainer(vehicle), 1);
  // The answer tells whether the container changed: the same one again gives 0, letting go of it
  // below gives 1.
  EXPECT_EQ(weapon->SetContainer(vehicle), 0);
  CMapPos at;
  weapon->GetWorldPosition(&at);
  // Container position plus mount offset: 0x1080 + 0x10, 0x2080 + 0x20 and 5 + 3.
  EXPECT_EQ(at, (CMapPos{0x1090, 0x20A0, 8}));
  u8 direction = 0;
  weapon->GetWorldDirection(&direction);
  // Directions add within one byte: 200 + 100 = 300 wraps to 44.
  EXPECT_EQ(direction, u8(300));
  EXPECT_EQ(weapon->SetContainer(nullptr), 1);
  weapon->Release();
  vehicle->Release();
}

TEST_F(GenericTest, TickWrapsTheAnimationAtTheFrameCount) {
  // With three frames the number runs 1, 2, 0, 1 and so stays below the count.
  AddMesh("Body", 3);
  LoadRecords(0x201, {MeshRecord("Anim", 0x201, {"Body"})});
  CGeneric* object = new CGeneric;
  ASSERT_TRUE(object->InitFromRecord(IdOf("Anim")));
  u16 frames[4];
  for (u16& frame : frames) {
    object->Tick(0);
    frame = object->animationFrame;
  }
  EXPECT_EQ(frames[0], 1);
  EXPECT_EQ(frames[1], 2);
  EXPECT_EQ(frames[2], 0);
  EXPECT_EQ(frames[3], 1);
  object->Release();
}

TEST_F(GenericTest, SaveAndLoadAreByteIdenticalWithTheRecordByName) {
  AddMesh("Body");
  // Crate is second in the table, so a load that merely took the first record would show in the
  // id.
  LoadRecords(0x201, {MeshRecord("First", 0x201, {"Body"}), MeshRecord("Crate", 0x201, {"Body"})});
  ScopedClasses classes;
  classes.Add<CGeneric>(kClassGeneric);
  CGeneric* object = new CGeneric;
  ASSERT_TRUE(object->InitFromRecord(IdOf("Crate")));
  object->variant = 2;
  object->flagByte = 0x41;
  object->flagTick = 0x12345678;
  object->SetPosition(CMapPos{0x1234, 0x5678, 0x2010}, CByte3{{7, 8, 9}}, 0);
  object->animationFrame = 3;
  object->extraValues[2] = 0xBEEF;
  object->SetLights(0x5A);
  std::vector<u8> bytes = SaveObject(object);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("Crate"), std::string::npos);

  // Starts at a value that the load has to overwrite.
  u32 state = 99;
  CGeneric* loaded = LoadObject<CGeneric>(bytes, kClassGeneric, &state);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(state, kStreamGood);
  EXPECT_EQ(loaded->recordId, IdOf("Crate"));
  EXPECT_EQ(loaded->position, object->position);
  EXPECT_EQ(loaded->GetMesh(2), object->GetMesh(0));
  EXPECT_EQ(SaveObject(loaded), bytes);
  loaded->Release();

  // A reader that expects another class gets null and a failed stream.
  EXPECT_EQ(LoadObject<CGeneric>(bytes, kClassMapObject, &state), nullptr);
  EXPECT_EQ(state, kStreamFailed);
  // A stream that ends inside the position is failed, not merely at its end.
  const u8 positionBytes[] = {0x34, 0x12, 0x78, 0x56};
  // x 0x1234 and y 0x5678 are stored low byte first, which gives the pattern searched for.
  auto at = std::search(bytes.begin(), bytes.end(), std::begin(positionBytes),
                        std::end(positionBytes));
  ASSERT_NE(at, bytes.end());
  // Keeps both bytes of x and only the first byte of y.
  std::vector<u8> cut(bytes.begin(), at + 3);
  EXPECT_EQ(LoadObject<CGeneric>(cut, kClassGeneric, &state), nullptr);
  EXPECT_EQ(state, kStreamFailed);
  object->Release();
}

// Expected bytes of the ten save steps, laid out by the test support's builder.
TEST_F(GenericTest, TheStreamFormFollowsTheFieldTable) {
  AddMesh("Body");
  LoadRecords(0x201, {MeshRecord("First", 0x201, {"Body"}), MeshRecord("Crate", 0x201, {"Body"})});
  ScopedClasses classes;
  classes.Add<CGeneric>(kClassGeneric);
  CGeneric* carrier = new CGeneric;
  CGeneric* object = new CGeneric;
  ASSERT_TRUE(object->InitFromRecord(IdOf("Crate")));
  ASSERT_EQ(object->flags, 3u);  // initialised and active
  object->variant = 2;
  object->flagByte = 0x41;
  object->flagTick = 0x12345678;
  object->SetPosition(CMapPos{0x1234, 0x5678, 0x2010}, CByte3{{7, 8, 9}}, 0);
  ASSERT_EQ(object->SetContainer(carrier), 1);
  object->animationFrame = 3;
  object->extraValues[0] = 0x1111;
  object->extraValues[1] = 0x2222;
  object->extraValues[2] = 0xBEEF;
  object->SetLights(0x5A);

  GenericForm carrierForm;  // a fresh object: no record, variant 4, byte value 0xFF
  GenericForm form;
  form.base = {3, 1};
  form.record = "Crate";
  form.variant = 2;
  form.flagByte = 0x41;
  form.flagTick = 0x12345678;
  form.x = 0x1234;
  form.y = 0x5678;
  form.z = 0x2010;
  form.angles[0] = 7;
  form.angles[1] = 8;
  form.angles[2] = 9;
  // The container is met here for the first time, so it is written whole inside its content, as
  // the second object of the stream.
  form.container = FirstReference(2, kClassGeneric, BuildGenericData(carrierForm));
  form.animationFrame = 3;
  form.further[0] = 0x1111;
  form.further[1] = 0x2222;
  form.further[2] = 0xBEEF;
  form.byteValue = 0x5A;
  EXPECT_EQ(SaveObject(object), FirstReference(1, kClassGeneric, BuildGenericData(form)));
  object->SetContainer(nullptr);
  object->Release();
  carrier->Release();
}

TEST_F(GenericTest, ALoadWhoseRecordIsGoneFails) {
  AddMesh("Body");
  LoadRecords(0x201, {MeshRecord("Crate", 0x201, {"Body"})});
  ScopedClasses classes;
  classes.Add<CGeneric>(kClassGeneric);
  CGeneric* object = new CGeneric;
  ASSERT_TRUE(object->InitFromRecord(IdOf("Crate")));
  std::vector<u8> bytes = SaveObject(object);
  object->Release();
  // Replaces the table, so the name in the saved bytes no longer leads to a record.
  LoadRecords(0x201, {MeshRecord("Barrel", 0x201, {"Body"})});
  u32 state = 0;
  EXPECT_EQ(LoadObject<CGeneric>(bytes, kClassGeneric, &state), nullptr);
  EXPECT_NE(state, kStreamGood);
}

TEST_F(GenericTest, DestroyWithoutRemainsOrEffectsLetsGoOfTheObject) {
  AddMesh("Body");
  LoadRecords(0x201, {MeshRecord("Crate", 0x201, {"Body"})});
  // No remains record: nothing is created, so the live count comes back to where it was.
  u32 before = liveGenericCount;
  CGeneric* object = new CGeneric;
  ASSERT_TRUE(object->InitFromRecord(IdOf("Crate")));
  EXPECT_EQ(object->SpawnRemains(0), nullptr);
  object->AddRef();
  object->KillAndDestroy(0, nullptr);
  EXPECT_FALSE(object->IsActive());
  // Destruction takes neither of the caller's two references; both are still to be released.
  EXPECT_EQ(object->GetRefCount(), 2u);
  object->Release();
  object->Release();
  EXPECT_EQ(liveGenericCount.load(), before);
}

}  // namespace
