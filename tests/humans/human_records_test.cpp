// Human records: the shared muzzle offsets, passive soldiers, the voice and the stream form.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "human_fixture.h"
#include "humans/human_squad.h"
#include "support/sub_object_form_writer.h"

namespace {

using namespace testing_support;

// Checks what a human takes from its record and what of it survives saving and loading. The
// constructor loads soldiers that differ in a field or a link, together with the animation and
// voice records they point at. Muzzle offsets come from a cache shared by the humans of a record,
// which outlives them, so a test that changes the mesh or reloads records has to clear it before
// the change shows. The stream tests compare saved bytes with a form filled in by hand and then
// read them back.
class HumanRecordTest : public HumanTest {
 protected:
  HumanRecordTest() {
    ParRecord passive = SoldierRecord("Unarmed");
    passive.fields[29] = Num(kPassiveWeaponType);
    ParRecord voiced = SoldierRecord("Talker");
    Link(voiced, 47, "Voices");
    // The second list replaces the default one of LoadHumans, so the animation record has to be
    // named again beside the voices.
    LoadHumans({SoldierRecord("Soldier"), SoldierRecord("Medic"), passive, voiced,
                VehicleRecord("Jeep", kClassOwnedObject)},
               {AnimationRecord("Moves"), DataRecord("Voices", 8)});
  }
};

TEST_F(HumanRecordTest, OneMuzzleBlockPerRecordFromTheClampedFiringPoses) {
  CRefPtr<CHuman> first = MakeHuman("Soldier");
  CRefPtr<CHuman> second = MakeHuman("Soldier");
  EXPECT_EQ(GetHumanTypeCacheCount(), 1);
  // Standing pose 42; the lying pose 999 is clamped to the last of 100 poses.
  EXPECT_EQ(second->muzzleOffsets.muzzle[0], (CMapPos{42, 84, 126}));
  EXPECT_EQ(second->muzzleOffsets.muzzle[1], (CMapPos{99, 198, 297}));
  // This human is gone at the end of the statement, yet its entry still counts: entries belong to
  // the record, not to a living human.
  MakeHuman("Medic");
  EXPECT_EQ(GetHumanTypeCacheCount(), 2);

  body->base = 1000;
  EXPECT_EQ(MakeHuman("Soldier")->muzzleOffsets.muzzle[0], (CMapPos{42, 84, 126})) << "still cached";
  ClearHumanTypeCache();
  EXPECT_EQ(GetHumanTypeCacheCount(), 0);
  EXPECT_EQ(MakeHuman("Soldier")->muzzleOffsets.muzzle[0], (CMapPos{1042, 1084, 1126}));

  // Without clearing, the points cached a moment ago would answer and the mesh would not be asked
  // again.
  ClearHumanTypeCache();
  body->withoutPoints = true;
  EXPECT_EQ(MakeHuman("Soldier")->muzzleOffsets.muzzle[1], CMapPos{}) << "a mesh without the point";
}

// Remains that remember the direction they were set down in.
class TRemains : public CMapObject {
 public:
  u32 GetClassId() const override { return kClassMapObject; }
  i32 SetPosition(const CMapPos&, const CByte3& turn, i32) override {
    lastDirection = turn.values[0];
    return 1;
  }
  // Static because the remains are created inside SpawnRemains and the test gets no pointer to
  // them.
  static inline i32 lastDirection = -1;
};

TEST_F(HumanRecordTest, ASoldiersRemainsAndCrewHitPointsAreItsOwn) {
  ParRecord corpse = MeshRecord("Corpse", kClassMapObject, {"Small"});
  ParRecord soldier = SoldierRecord("Soldier", 20, 40);
  Link(soldier, 16, "Corpse");
  LoadHumans({soldier, corpse, SquadRecord("Pair", {"Soldier", "Soldier"})});
  classes.Add<TRemains>(kClassMapObject);
  CHumanSquad* squad = Create<CHumanSquad>("Pair", &voiced);
  squad->angles.values[0] = 64;
  CHuman* member = squad->GetMember(0);
  ASSERT_NE(member, nullptr);
  member->SetDirection(0);
  // Starts at a value that is not expected, so a call that leaves the output untouched fails the
  // check.
  u8 direction = 0xFF;
  member->GetWorldDirection(&direction);
  EXPECT_EQ(direction, 0) << "the squad facing east does not turn its members";
  TRemains::lastDirection = -1;
  member->SpawnRemains(0);
  EXPECT_EQ(TRemains::lastDirection, 0) << "the remains face north as the soldier did";

  EXPECT_EQ(member->GetCrewHitPoints(), 40);
  member->hitPoints = 15;
  // One member is down to 15 and the other still has 40, which makes 55.
  EXPECT_EQ(squad->GetCrewHitPoints(), 55) << "the squad sums what its members answer";
}

TEST_F(HumanRecordTest, AnAnimationRecordCountsOnlyWhenItIsOne) {
  CRefPtr<CHuman> soldier = MakeHuman("Soldier");
  EXPECT_EQ(soldier->animation.first[5], 50u);
  ParRecord pointsAtHuman = SoldierRecord("Odd");
  Link(pointsAtHuman, 68, "Soldier");
  LoadHumans({SoldierRecord("Soldier"), pointsAtHuman});
  // Entries made from the records loaded earlier must not answer for the new ones.
  ClearHumanTypeCache();
  CRefPtr<CHuman> odd = MakeHuman("Odd");
  EXPECT_EQ(odd->animation.first[5], 0u) << "an object record is no animation record";
  EXPECT_EQ(odd->animation.walkBase[0], 0u);
}

TEST_F(HumanRecordTest, APassiveSoldierRunsNoFireCycle) {
  CRefPtr<CHuman> passive = MakeHuman("Unarmed");
  CRefPtr<CHuman> armed = MakeHuman("Soldier");
  EXPECT_TRUE(passive->IsPassive());
  EXPECT_FALSE(armed->IsPassive());
  EXPECT_TRUE(armed->weaponFlags & kWeaponHumanAiming);
  EXPECT_FALSE(armed->weaponFlags & kWeaponElevates);
  for (CHuman* human : {passive.Get(), armed.Get()}) {
    human->lifeState = kPhaseSeated;
    human->reloadTimer = 5;
    EXPECT_EQ(human->Tick(0), 1);
  }
  EXPECT_EQ(passive->reloadTimer, 5);
  EXPECT_EQ(armed->reloadTimer, 5) << "a seat ticks only the mounted part";
  // Out of the seat the same call reaches the weapon's fire cycle, and the timer goes from 5 to 4.
  armed->lifeState = kPhaseFiringStanding;
  armed->Tick(0);
  EXPECT_EQ(armed->reloadTimer, 4);
}

// Players that travel in the stream with their voices on.
class TStreamOwner : public CObjectOwner {
 public:
  u32 GetClassId() const override { return kClassPlayer; }
  bool VoicesEnabled() const override { return true; }
};

// A human saved alone brings its owner and the owner's player inline through plain links, so
// no holder in the stream takes them over: the reader releases them, after the human.
struct TLoadedAlone {
  // The order of these members matters: they are destroyed in reverse, so the human goes first,
  // then the owner it points at, then the player the owner points at.
  std::unique_ptr<CObjectOwner> player;
  CRefPtr<CGeneric> owner;
  CRefPtr<CHuman> human;
};

TLoadedAlone LoadAlone(const std::vector<u8>& bytes, u32* state) {
  TLoadedAlone loaded;
  loaded.human.Attach(LoadObject<CHuman>(bytes, kClassHuman, state));
  // A failed load leaves all three empty, and the owner must not be read through a null human.
  if (!loaded.human) return loaded;
  // Attach takes over the reference the reader left on the owner, without adding another.
  loaded.owner.Attach(loaded.human->ownerObject);
  if (COwnedObject* owner = AsOwnedObject(loaded.owner.Get())) loaded.player.reset(owner->player);
  return loaded;
}

TEST_F(HumanRecordTest, AMissingSoundPackLeavesTheHumanSilentAndLoaded) {
  ScopedClasses players;
  players.Add<TStreamOwner>(kClassPlayer);
  TStreamOwner owner;
  CRefPtr<COwnedObject> jeep;
  jeep.Attach(new COwnedObject);
  ASSERT_TRUE(jeep->InitFromRecord(GetRecordIdByName("Jeep")));
  jeep->SetPlayer(&owner);
  CRefPtr<CHuman> talker = MakeHuman("Talker");
  // Whether the human has a voice is asked of the player, reached through this jeep.
  talker->ownerObject = jeep.Get();
  talker->CreateParts(1);
  EXPECT_EQ(talker->GetVoicePack(), nullptr);
  u32 state = 0;
  {
    TLoadedAlone loaded = LoadAlone(SaveObject(talker.Get()), &state);
    ASSERT_TRUE(loaded.human) << "the load goes on without the pack";
    EXPECT_EQ(state, kStreamGood);
    EXPECT_EQ(loaded.human->GetVoicePack(), nullptr);
  }
  // From here on the pack can be found. A new load picks it up by itself, while the talker made
  // earlier stays silent until ReloadSoundPack.
  FakeSoundPacks()[GetRecordIdByName("Voices")] = new FakeResource("talk", 1);
  {
    TLoadedAlone loaded = LoadAlone(SaveObject(talker.Get()), &state);
    ASSERT_TRUE(loaded.human);
    EXPECT_NE(loaded.human->GetVoicePack(), nullptr);
  }
  talker->ReloadSoundPack(&red);
  EXPECT_EQ(talker->GetVoicePack(), nullptr) << "a player without voices changes nothing";
  talker->ReloadSoundPack(&voiced);
  EXPECT_NE(talker->GetVoicePack(), nullptr);
}

TEST_F(HumanRecordTest, StreamFormLaysOutTheFieldTable) {
  CRefPtr<CHuman> human = MakeHuman("Soldier");
  // The arguments are place, lying, direction and the mount offset; they reappear in the form
  // below as formationPlace 4, lying 1, angles[0] 96 and the offsets 7, -9 and 3.
  human->JoinFormation(4, 1, 96, 7, -9, 3);
  human->hitPoints = 9;
  human->experience = 300;
  human->experienceLevel = 2;
  human->moveTarget = CMapPos{11, 12, 13};
  human->detourPoint = CMapPos{21, 22, 1};
  human->shiftFlags = 3;
  human->passageAxis = 2;
  human->sideOffset = -21;
  human->shiftRequest = 35;
  human->returnDelay = 10;
  human->passageLimit = 45;
  human->name = CWideString(u"Ann");
  human->path.Add(CMapPos{1, 2, 3});
  human->reserved = 0xABCD;
  const u16 pose = human->animationFrame;

  HumanForm form;
  form.weapon.generic.base.flags = human->flags;
  form.weapon.generic.record = "Soldier";
  form.weapon.generic.animationFrame = pose;
  form.weapon.generic.angles[0] = 96;
  form.weapon.weaponFlags = human->weaponFlags;
  form.weapon.mountOffset[0] = 7;
  // Negative values are written in the width of their field: -9 becomes 65527 in 16 bits, and the
  // side offset -21 below becomes 235 in 8.
  form.weapon.mountOffset[1] = u16(-9);
  form.weapon.mountOffset[2] = 3;
  form.hitPoints = 9;
  form.lifeState = kPhaseIdlePose;
  form.actionState = kHumanLying;
  form.formationPlace = 4;
  form.lying = 1;
  form.markerByte = kHumanNotAiming;
  // Taken from the human, as is the path's growth step below, because the test does not set these
  // values itself.
  form.animEnd = human->animEnd;
  form.animStep = 1;
  form.animPeriod = 0xFFFF;
  form.experience = 300;
  form.experienceLevel = 2;
  form.formationPos[0] = u16(-65);
  form.formationPos[1] = u16(-70);
  form.moveTarget[0] = 11, form.moveTarget[1] = 12, form.moveTarget[2] = 13;
  form.detourPoint[0] = 21, form.detourPoint[1] = 22, form.detourPoint[2] = 1;
  form.shiftFlags = 3;
  form.passageAxis = 2;
  form.sideOffset = u8(-21);
  form.shiftRequest = 35;
  form.returnDelay = 10;
  form.passageLimit = 45;
  form.name = u"Ann";
  form.path = {1, 2, 3};
  form.pathGrowBy = u32(human->path.GetGrowBy());
  form.reserved = 0xABCD;
  const std::vector<u8> bytes = SaveObject(human.Get());
  EXPECT_EQ(bytes, FirstReference(1, kClassHuman, BuildHumanData(form)));

  CRefPtr<CHuman> loaded;
  loaded.Attach(LoadObject<CHuman>(bytes, kClassHuman));
  ASSERT_TRUE(loaded);
  // The form sets no muzzle offsets, so the loaded human has to get them again from its record.
  EXPECT_EQ(loaded->muzzleOffsets.muzzle[0], human->muzzleOffsets.muzzle[0]);
  EXPECT_EQ(SaveObject(loaded.Get()), bytes);

  // The places run from 0 to 8. A stream may carry 9, and the load then succeeds with the human in
  // no place.
  form.formationPlace = 9;
  loaded.Attach(LoadObject<CHuman>(FirstReference(1, kClassHuman, BuildHumanData(form)), kClassHuman));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->formationPlace, -1) << "a place beyond the formation table";
}

}  // namespace
