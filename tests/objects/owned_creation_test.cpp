// Owned objects made from their records: visibility, the one-cell bit, regeneration, weapons
// in the owner's current version, the voice pack, and the experience table.
#include <gtest/gtest.h>

#include "gamedata/parameter_database.h"
#include "gamedata/record_types.h"
#include "gamedata/record_values.h"
#include "objects/object_creation.h"
#include "objects/object_parts.h"
#include "owned_object_fixture.h"

namespace {

using namespace testing_support;

class UpgradingOwner : public FakeOwner {
 public:
  using FakeOwner::FakeOwner;
  // Only the record in from has a newer version; for any other the answer is -1, meaning the
  // record is used as it is.
  i32 GetUpdatedRecord(i32 recordId) const override { return recordId == from ? to : -1; }
  i32 from = -1;
  i32 to = -1;
};

class OwnedCreationTest : public OwnedObjectTest {
 protected:
  OwnedCreationTest() {
    ParRecord tank = OwnedRecord("Tank", 300);
    SetNameField(tank, 4 * 42, "TankVoices");
    // The names at 44 and 48 turn up as weapons 0 and 2. Nothing is named for the slot between
    // them, so weapon 1 stays empty.
    SetNameField(tank, 4 * 44, "Gun");
    SetNameField(tank, 4 * 48, "Gun");
    tank.fields[kValueRecordFlags] = Num(kRecordVisibleToAll);
    ParRecord gun = MeshRecord("Gun", kClassWeapon, {"Small"});
    gun.fields.resize(44, Num(0));
    ParRecord heavy = gun;
    // Copied after the resize, so the two weapons differ in name alone and only the record id can
    // tell which one was mounted.
    heavy.name = "HeavyGun";
    LoadRecords(0x101, {tank, gun, heavy, DataRecord("TankVoices", 8)});
    classes.Add<COwnedObject>(kClassOwnedObject).Add<CObjectWeapon>(kClassWeapon);
  }
  ScopedClasses classes;
};

TEST_F(OwnedCreationTest, WeaponsComeInTheOwnersCurrentVersionWithTheVoicePack) {
  UpgradingOwner owner(1);
  owner.from = GetRecordIdByName("Gun");
  owner.to = GetRecordIdByName("HeavyGun");
  owner.voices = true;
  const i32 voices = GetRecordIdByName("TankVoices");
  FakeSoundPacks()[voices] = new FakeResource("voices");
  CGeneric* made = CreateObjectFromRecord(GetRecordIdByName("Tank"), &owner, 1);
  auto* tank = AsOwnedObject(made);
  ASSERT_NE(tank, nullptr);
  EXPECT_EQ(tank->GetVisibleMask(), 0xFFFF);
  ASSERT_NE(tank->GetWeapon(0), nullptr);
  // The tank's record names Gun, but the owner maps that to HeavyGun, so the weapon must be made
  // from the newer record.
  EXPECT_EQ(tank->GetWeapon(0)->recordId, owner.to);
  EXPECT_EQ(tank->GetWeapon(1), nullptr);
  ASSERT_NE(tank->GetWeapon(2), nullptr);
  EXPECT_EQ(tank->GetWeapon(2)->container, tank);
  EXPECT_EQ(tank->GetArmedFlags() & 1, 1);
  EXPECT_EQ(tank->talkPack.Get(), FakeSoundPacks()[voices]);
  tank->Release();
}

TEST_F(OwnedCreationTest, WithoutVoicesTheObjectHasNoPack) {
  FakeOwner owner(1);
  // The pack is there to be found, so its absence on the tank can only come from the owner having
  // no voices.
  FakeSoundPacks()[GetRecordIdByName("TankVoices")] = new FakeResource("voices");
  auto* tank = AsOwnedObject(CreateObjectFromRecord(GetRecordIdByName("Tank"), &owner, 1));
  ASSERT_NE(tank, nullptr);
  EXPECT_EQ(tank->talkPack.Get(), nullptr);
  tank->Release();
}

TEST_F(OwnedCreationTest, TheOneCellBitFollowsTheFootprintOfDirectionZero) {
  const std::pair<u32, bool> cases[] = {{0, true}, {kOneCellFootprint, true}, {0x0003, false}, {kTwoByTwo, false}};
  for (auto [code, oneCell] : cases) {
    // The hook is set before Make because the bit is worked out while the object is created. The
    // init-capture copies the code, since a structured binding cannot be captured by plain name
    // before C++20, and the copy outlives the loop pass. A footprint code of 0 counts as one cell
    // too.
    MeshHooks().footprint = [code = code](const FakeMesh&, i32) { return code; };
    auto* tank = Make<COwnedObject>("Tank");
    EXPECT_EQ(tank->IsOneCell(), oneCell) << code;
    tank->Release();
  }
}

class ExperienceTableTest : public ObjectTest {
 protected:
  // The listener and the table are shared by the whole program, so both are reset here; otherwise
  // a later test would start with these levels or have its own parameter loads refill the table.
  ~ExperienceTableTest() override {
    parameterSetListener.Install(nullptr);
    for (CExperienceLevel& entry : experienceTable) entry = CExperienceLevel{};
  }
  // Nine level records whose values are base + level * 10 + n, linked by special update 3.
  static ParFile LevelFile(u32 base) {
    std::vector<ParRecord> levels;
    for (u32 level = 0; level < 9; ++level) {
      ParRecord record = DataRecord("Level" + std::to_string(level), 4);
      // Every value is distinct within a file: with base 1000, level 3 and n 2 it is 1000 + 30 + 2
      // = 1032, so a wrong level or field can be read off a failure.
      for (u32 n = 0; n < 4; ++n) record.fields[n] = Num(base + level * 10 + n);
      levels.push_back(record);
    }
    ParFile file;
    file.groups.push_back(ParGroup{0, kGroupKindNamedData, levels});
    std::vector<ParRecord> special;
    for (i32 n = 0; n < 4; ++n) {
      ParRecord link = DataRecord(n == 0 ? "__SPECIAL_UPDATES_FIRST__" : "Link" + std::to_string(n), 2);
      // Only link 3, counted from the specially named first one, points to Level0. The others
      // point to Level8, so following a wrong link would start at the last level and miss the
      // expected values.
      SetNameField(link, 0, n == 3 ? "Level0" : "Level8");
      special.push_back(link);
    }
    file.groups.push_back(ParGroup{0, kGroupKindSpecialUpdates, special});
    return file;
  }
  static void ExpectLevels(u32 base) {
    for (i32 level = 0; level <= kMaxExperienceLevel; ++level) {
      // The experience needed is the record's first value, and the last ability is its fourth,
      // hence the + 3 below.
      EXPECT_EQ(experienceTable[level].required, base + u32(level * 10)) << base << " level " << level;
      EXPECT_EQ(experienceTable[level].abilities[2], base + u32(level * 10 + 3)) << base << " level " << level;
    }
  }
};

TEST_F(ExperienceTableTest, NineLevelsFollowTheLinkedRecord) {
  AddFile(1, LevelFile(0));
  ASSERT_EQ(Load({1}), 1);
  COwnedObject::LoadExperienceTable();
  ExpectLevels(0);
}

// Without the refill every level needs 0 experience and the first gain makes a veteran.
TEST_F(ExperienceTableTest, FromStartUpOnEveryParameterLoadRefillsTheTable) {
  // Registered before any load, and the table is never filled directly here, so the levels can
  // only arrive through the listener. The second file's base of 1000 shows that a later load
  // replaces the earlier values.
  RegisterExperienceTableRefill();
  ASSERT_TRUE(parameterSetListener.IsServed());
  AddFile(1, LevelFile(0));
  AddFile(2, LevelFile(1000));
  ASSERT_EQ(Load({1}), 1);
  ExpectLevels(0);
  ASSERT_EQ(Load({2}), 1);
  ExpectLevels(1000);
}

}  // namespace
