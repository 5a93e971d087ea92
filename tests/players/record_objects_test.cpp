// Objects made for players: the unit script key by class, arming and owner kind, and the
// creation that attaches the script or leaves nothing behind.
#include "players/record_objects.h"

#include <gtest/gtest.h>

#include <cstring>

#include "objects/object_fixture.h"
#include "players/player_fixture.h"
#include "script/script_code.h"
#include "script/script_code_registry.h"

namespace {

using namespace testing_support;

// Exercises the unit script lookup at three depths: the bare key function with literal classes,
// creation from loaded records, and arming read from live objects with weapons mounted. The
// creation tests register their scripts under keys made by the same function that creation is
// tested against, so the literal table of the first test is what pins the key bytes. The fixture
// holds one reference to each script it registers, and the tests release the units they create
// themselves.
constexpr u8 kStem[14] = {0xEA, 0xEA, 0xEA, 0xEA, 0x41, 0x19, 0x41, 0x19, 0, 0, 0, 0, 0, 0};

TEST(UnitScriptKeys, TheKeyNamesTheUnitKindAndTheOwnersKind) {
  struct Case {
    u32 classId;
    i32 armed;
    u8 kind;
  };
  // Only kClassUnit appears with both arming values. Unarmed, it gets kind 0x01, the same as the
  // building, so with the same owner kind the two share one key and one script.
  const Case cases[] = {
      {kClassUnit, 1, 0x00},        {kClassUnit, 0, 0x01},         {kClassBuilding, 1, 0x01},
      {kClassBuildRobot, 0, 0x02},  {kClassToolUnit, 1, 0x03},     {kClassMiner, 0, 0x04},
      {kClassSupplyUnit, 0, 0x05},  {kClassMovingBuilding, 0, 0x0A}, {kClassBasicUnit, 1, 0x0B},
      {kClassHumanSquad, 0, 0x0C},  {kClassTransport, 0, 0x0D},    {kClassPlatoon, 0, 0x0E},
  };
  for (const Case& c : cases) {
    u8 human[16];
    u8 computer[16];
    SelectUnitScriptKey(c.classId, c.armed, human, 1);
    SelectUnitScriptKey(c.classId, c.armed, computer, 0);
    EXPECT_EQ(std::memcmp(human, kStem, 14), 0);
    EXPECT_EQ(human[14], 0x00);
    EXPECT_EQ(computer[14], 0x01);
    // The message counts bytes from one: its byte 15 is index 14, which is 0x00 for a human owner
    // and 0x01 for a computer.
    EXPECT_EQ(std::memcmp(human, computer, 14), 0) << "only byte 15 tells the owners apart";
    EXPECT_EQ(human[15], c.kind) << std::hex << c.classId;
    EXPECT_EQ(computer[15], c.kind) << std::hex << c.classId;
  }
}

// A commandable unit that keeps the script it is given.
template <u32 Id>
class TScriptedUnit : public CGeneric {
 public:
  // The script stays null on a unit created without being completed, so there may be nothing to
  // release.
  ~TScriptedUnit() override {
    if (script) script->Release();
  }
  u32 GetClassId() const override { return Id; }
  i32 SetPlayer(CObjectOwner* newPlayer) override {
    player = newPlayer;
    return 1;
  }
  void CreateParts(i32) override { parts = true; }
  void FinishCreation() override { finished = true; }
  void AttachScript(CScriptCode* code) override {
    // The unit takes a reference of its own because the creation drops the one it used while
    // attaching. The destructor gives this one back.
    code->AddRef();
    script = code;
  }
  CObjectOwner* player = nullptr;
  CScriptCode* script = nullptr;
  bool parts = false;
  bool finished = false;
};
using TPlainUnit = TScriptedUnit<kClassUnit>;
using TSupplyUnit = TScriptedUnit<kClassSupplyUnit>;

class RecordCreationTest : public ObjectTest {
 protected:
  RecordCreationTest() {
    AddMesh("Body");
    classes.Add<TPlainUnit>(kClassUnit).Add<TSupplyUnit>(kClassSupplyUnit);
    // Tank and Jeep differ only in the class of the record they name as weapon, and Gunship names
    // none but has a seat kind. The weapon records from Shield on serve the arming tests of the
    // derived fixture.
    LoadRecords(1, {Unit("Tank", kClassUnit, "Cannon", 0), Unit("Jeep", kClassUnit, "Flare", 0),
                    Unit("Gunship", kClassUnit, "", 3), Unit("Truck", kClassSupplyUnit, "", 0),
                    WeaponRecord("Cannon", kClassWeapon, 0), WeaponRecord("Flare", kClassTool, 0),
                    WeaponRecord("Shield", kClassWeapon, 6),
                    WeaponRecord("Jammer", kClassWeapon, 7),
                    WeaponRecord("Gun", kClassWeapon, 3), WeaponRecord("Rifle", kClassHuman, 0)});
  }
  ~RecordCreationTest() override {
    for (CScriptCode* code : scripts) code->Release();
  }
  static ParRecord Unit(const char* name, u32 classId, const char* weapon, u32 seatKind) {
    ParRecord record = ObjectRecord(name, classId, 110);
    SetNameField(record, 4, "Body");
    // 0xFFFFFFFF marks a reference to another record as empty. A field left at 0 could be read as
    // a record id.
    for (u32 value : {10u, 12u, 14u, 16u}) record.fields[value] = Num(0xFFFFFFFF);
    for (u32 slot = 0; slot < 4; ++slot) record.fields[45 + 2 * slot] = Num(0xFFFFFFFF);
    // Offset 176 is field 45, as a name at offset 4 * (n - 1) lands in field n. That is the first
    // of the slots just emptied, so the name has to be written after the loop.
    if (*weapon) SetNameField(record, 176, weapon);
    // The seat kind sits in the upper half of the field, above a count of 1: kind 3 gives 0x30001.
    record.fields[53] = Num(seatKind << 16 | 1);
    return record;
  }
  static ParRecord WeaponRecord(const char* name, u32 classId, u32 type) {
    ParRecord record = MeshRecord(name, classId, {"Body"});
    record.fields.resize(classId == kClassHuman ? 69 : 44, Num(0));
    record.fields[29] = Num(type);
    return record;
  }
  // The unit script the key of the class, arming and owner names.
  CScriptCode* AddScript(u32 classId, i32 armed, i32 human) {
    u8 key[16];
    // Using the function under test here keeps the registered key equal to the one creation looks
    // up, whatever its bytes are.
    SelectUnitScriptKey(classId, armed, key, human);
    CScriptCode* code = new CScriptCode;
    code->SetFileId(CInt4::FromBytes(key));
    RegisterScriptCode(code);
    // The reference from new stays with the fixture until its destructor, so a script outlives the
    // units that use it.
    scripts.push_back(code);
    return code;
  }
  // T has to be the type registered for the record's class, since the cast is not checked. A
  // failed creation passes through as null, and a created unit comes with a reference the caller
  // must release.
  template <class T>
  T* Create(const char* record, CObjectOwner* player, i32 complete) {
    return static_cast<T*>(creation.Create(GetRecordIdByName(record), player, complete));
  }

  ScopedClasses classes;
  CPlayerRecordObjects creation;
  std::vector<CScriptCode*> scripts;
};

TEST_F(RecordCreationTest, ArmingFromTheRecordIsAWeaponRecordOrAGunnersSeat) {
  for (auto [name, armed] : {std::pair{"Tank", 1}, std::pair{"Jeep", 0}, std::pair{"Gunship", 1},
                             std::pair{"Truck", 0}}) {
    // Starting at -1 makes the test fail when the call leaves the answer unwritten.
    i32 answer = -1;
    GetUnitScriptClassOfRecord(GetRecordIdByName(name), &answer);
    EXPECT_EQ(answer, armed) << name;
  }
}

TEST_F(RecordCreationTest, HumanAndComputerOwnersGetTheirOwnVariantOfTheScript) {
  CScriptCode* humanScript = AddScript(kClassUnit, 1, 1);
  CScriptCode* computerScript = AddScript(kClassUnit, 1, 0);
  // A bare CObjectOwner counts as a computer, while a null player counts as human.
  CObjectOwner computerOwner;
  auto* forNobody = Create<TPlainUnit>("Tank", nullptr, 1);
  auto* forComputer = Create<TPlainUnit>("Tank", &computerOwner, 1);
  ASSERT_TRUE(forNobody && forComputer);
  EXPECT_EQ(forNobody->script, humanScript) << "an object without a player counts as human";
  EXPECT_EQ(forComputer->script, computerScript);
  EXPECT_EQ(forComputer->player, &computerOwner);
  EXPECT_TRUE(forComputer->parts && forComputer->finished);
  // One reference is the fixture's and one is the unit's. A third would mean that creation kept
  // its own.
  EXPECT_EQ(humanScript->GetRefCount(), 2) << "the creation's own reference is dropped";
  forNobody->Release();
  forComputer->Release();
  EXPECT_EQ(humanScript->GetRefCount(), 1);
}

TEST_F(RecordCreationTest, AMissingScriptMakesNothingAndAnUnfinishedObjectNeedsNone) {
  const u32 live = liveGenericCount;
  EXPECT_EQ(Create<TSupplyUnit>("Truck", nullptr, 1), nullptr);
  EXPECT_EQ(Create<TPlainUnit>("Jeep", nullptr, 1), nullptr);
  // Neither id names a loaded record, so creation has to give up before it has a class to make.
  EXPECT_EQ(creation.Create(-1, nullptr, 1), nullptr);
  EXPECT_EQ(creation.Create(0x7FFF0000, nullptr, 1), nullptr);
  // An object made before its script was found missing must be destroyed again, or the count would
  // have grown.
  EXPECT_EQ(liveGenericCount.load(), live);

  // With complete at 0 the script lookup is skipped along with the parts and the finishing, so the
  // Truck that failed above now succeeds.
  auto* unfinished = Create<TSupplyUnit>("Truck", nullptr, 0);
  ASSERT_NE(unfinished, nullptr);
  EXPECT_FALSE(unfinished->parts || unfinished->finished || unfinished->script);
  unfinished->Release();

  // The same Jeep failed above. Registering the unarmed human key is the one thing that changed,
  // so the missing script was the cause.
  AddScript(kClassUnit, 0, 1);
  auto* jeep = Create<TPlainUnit>("Jeep", nullptr, 1);
  ASSERT_NE(jeep, nullptr) << "an unarmed plain unit takes the unarmed key";
  jeep->Release();
}

class UnitArmingTest : public RecordCreationTest {
 protected:
  TObject* Make(u32 classId) {
    made.emplace_back();
    // The list keeps every object alive to the end of the test, so the raw pointers handed out
    // stay valid even when the vector grows and moves its references.
    made.back().Attach(new TObject(classId));
    return made.back().Get();
  }
  // Weapons of the records Shield (type 6), Jammer (7), Gun (3) and Rifle (a human's, 0).
  TObject* Weapon(const char* record) {
    TObject* weapon = Make(IsOfClass(Value(record, 0), kClassHuman) ? kClassHuman : kClassWeapon);
    // These objects are built directly and not from a record, so the id and the values that arming
    // reads are filled in by hand.
    weapon->recordId = GetRecordIdByName(record);
    weapon->record = GetRecordEntry(weapon->recordId)->GetValues();
    return weapon;
  }
  i32 Armed(CGeneric* unit) {
    i32 armed = -1;
    GetUnitScriptClassOfObject(unit, &armed);
    return armed;
  }
  std::vector<CObjectRef<TObject>> made;
};

TEST_F(UnitArmingTest, AntiProjectileWeaponsDoNotArmAUnit) {
  TObject* shield = Make(kClassUnit);
  shield->mounts[0] = Weapon("Shield");
  shield->mounts[2] = Weapon("Jammer");
  EXPECT_EQ(Armed(shield), 0);

  TObject* turret = Make(kClassUnit);
  TObject* mount = Weapon("Jammer");
  mount->mounts[0] = Weapon("Gun");
  // The Jammer alone would not arm the unit. The Gun hangs on the Jammer's own mount, so the
  // search has to go below the first level.
  turret->mounts[1] = mount;
  EXPECT_EQ(Armed(turret), 1) << "the weapon a mount carries counts";

  TObject* gunner = Make(kClassUnit);
  // No weapon is mounted here: the crew flag is enough by itself.
  gunner->crewFlags = 4;
  EXPECT_EQ(Armed(gunner), 1);

  TObject* rifleman = Make(kClassUnit);
  rifleman->mounts[3] = Weapon("Rifle");
  EXPECT_EQ(Armed(rifleman), 1);

  TObject* basic = Make(kClassBasicUnit);
  basic->mounts[0] = Weapon("Gun");
  EXPECT_EQ(Armed(basic), 0) << "only plain units are asked";
  u8 key[16];
  SelectUnitScriptKeyForObject(shield, key, 1);
  // The shield unit came out unarmed above, so its key ends in the unarmed plain unit's 0x01 and
  // not in 0x00.
  EXPECT_EQ(key[15], 0x01);
}

}  // namespace
