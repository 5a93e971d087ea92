// Crewed owned objects for the object-model tests: fake weapons and humans behind the object
// model's faces, owners with numbers and friend masks found through the owner service, and
// a record set of vehicles, squads, humans, weapons and ammunition.
#pragma once

#include <map>
#include <vector>

#include "map_object_fixture.h"
#include "objects/object_creation.h"
#include "objects/object_parts.h"
#include "objects/owned_object.h"
#include "support/crew_records.h"

namespace testing_support {

// A weapon or human that reports what it is told and answers from its fields.
template <class Face>
class TPart : public Face {
 public:
  i32 GetFiringHeight() override { return height; }
  i32 GetFirepowerA() override { return ratingA; }
  i32 GetFirepowerB() override { return ratingB; }
  i32 GetFireRange() override { return range; }
  i32 GetWeaponKind() override { return kind; }
  void CrewAdded(CGeneric*) override { ++crewAdded; }
  void CrewRemoved(CGeneric*) override { ++crewRemoved; }
  void Stop() override { ++stops; }
  void SetUnlimitedAmmo(i32 flag) override { unlimited = flag; }
  i32 GetCurrentAmmo() override { return ammo; }
  u16 GetAmmoFlags() override { return ammoFlags; }
  u16 GetAmmo() override { return u16(ammo); }
  // The maximum is value 40 of the part's record, while the current ammunition is a plain field
  // that a test can set.
  u16 GetMaxAmmo() override { return u16(RecordValue(*this, 40)); }
  // A nonzero add tops up, zero replaces: with 5 held and an amount of 3 the part ends with 8 or
  // 3. The sum is not capped here, so a test sees exactly what the caller passed.
  void Resupply(i32 record, i32 amount, i32 add) override {
    ammoRecord = record;
    ammo = add ? ammo + amount : amount;
  }
  CGeneric* GetWeapon(i32) override { return sub.Get(); }
  // Slot and flag are ignored because a part has a single place for a nested weapon. A weapon
  // already there is given up. The part must not be null, since its container is set here.
  i32 SetWeapon(CGeneric* part, i32, i32) override {
    sub.Reset(part);
    part->SetContainer(this);
    return 1;
  }
  CGeneric* GetCrewMember(i32 seat) override { return seat >= 0 && seat < 5 ? inner[seat].Get() : nullptr; }
  // The seat must be 0 to 4; only the getter checks the range. Unlike SetWeapon, this leaves the
  // object's container alone.
  i32 SetCrewMember(CGeneric* object, i32 seat) override {
    inner[seat].Reset(object);
    return 1;
  }
  i32 ClearCrewMember(i32 seat) override {
    inner[seat].Release();
    return 1;
  }

  i32 height = 0;
  i32 ratingA = -1;
  i32 ratingB = -1;
  i32 range = 0;  // 1/256 cell
  i32 kind = 1;
  i32 ammo = 0;
  u16 ammoFlags = 1;
  // -1 until Resupply is called, so a test can tell that no ammunition was handed over.
  i32 ammoRecord = -1;
  i32 crewAdded = 0;
  i32 crewRemoved = 0;
  i32 stops = 0;
  // -1 means SetUnlimitedAmmo was not called, which keeps that case apart from a flag of 0.
  i32 unlimited = -1;
  CRefPtr<CGeneric> sub;
  CRefPtr<CGeneric> inner[5];
};

using TWeapon = TPart<CObjectWeapon>;

// A human has kind 0, set in the constructor because the shared base starts at the weapon's 1.
class THuman : public TPart<CObjectHuman> {
 public:
  THuman() { kind = 0; }
  void NotifyBoarded() override { ++boarded; }
  i32 boarded = 0;
};

class TOwner : public CObjectOwner {
 public:
  // The friend mask includes the owner's own bit, which GetAllyMask takes out again. Owner 0
  // allied with owner 2 gets 1 | 4 = 5.
  TOwner(u32 number, u16 allies) {
    iffNumber = number;
    friendMask = u16(1u << number | allies);
  }
  u16 GetAllyMask() const override { return u16(friendMask & ~GetPlayerBit()); }
  // A record without an entry in the map answers itself, so nothing is upgraded until a test adds
  // a pair.
  i32 GetUpdatedRecord(i32 recordId) const override {
    auto found = upgrades.find(recordId);
    return found == upgrades.end() ? recordId : found->second;
  }
  std::map<i32, i32> upgrades;
};

// Player numbers 0..15 of the current world.
class TOwners : public IObjectOwners {
 public:
  // The world argument is ignored. Numbers outside 0 to 15 and places nobody filled both give
  // null.
  CObjectOwner* WorldPlayer(i32 number, i32) override {
    return number >= 0 && number < 16 ? players[number] : nullptr;
  }
  CObjectOwner* players[16] = {};
};

class TMiner : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassMiner; }
  u32 GetMineCount() override { return mines; }
  void AddMines(i32 type, i32 amount, i32 add) override {
    mineType = type;
    mines = u32(add ? i32(mines) + amount : amount);
  }
  u32 mines = 0;
  i32 mineType = -1;
};

class TSquad : public COwnedObject {
 public:
  u32 GetClassId() const override { return kClassHumanSquad; }
};

class CrewTest : public MapObjectTest {
 protected:
  // Each owner stands at the index equal to its own number, so a lookup by number and the owner's
  // answer agree. Number 14 is the neutral owner that abandoned vehicles pass to.
  CrewTest() {
    classes.Add<COwnedObject>(kClassOwnedObject);
    owners.players[0] = &red;
    owners.players[1] = &blue;
    owners.players[2] = &redAlly;
    owners.players[14] = &neutral;
  }
  // Runs before the members are destroyed, so the owners, their service and the registered classes
  // still exist while the objects shut down.
  ~CrewTest() override {
    for (COwnedObject* object : made) {
      object->Uninitialize();
      object->Release();
    }
  }
  // A complete object of the record for the owner, placed at (x, y) of the current world.
  template <class T = COwnedObject>
  T* Create(const char* record, CObjectOwner* owner, i32 x = 20, i32 y = 20) {
    // The cast to T below is unchecked: the record's class must be registered with T or a type
    // derived from it. The fixture keeps the pointer and releases it in its destructor, so tests
    // must not.
    CGeneric* object = CreateObjectFromRecord(GetRecordIdByName(record), owner, 1);
    EXPECT_NE(object, nullptr) << record;
    T* typed = static_cast<T*>(object);
    typed->PlaceAtCell(x, y, 0, 0, 1);
    made.push_back(typed);
    return typed;
  }
  // These casts hold only where THuman and TWeapon are the registered classes, as FakeCrewTest
  // arranges.
  THuman* Human(COwnedObject* object, i32 seat) { return static_cast<THuman*>(object->GetCrewHuman(seat)); }
  TWeapon* Weapon(COwnedObject* object, i32 slot) { return static_cast<TWeapon*>(object->GetWeapon(slot)); }

  ScopedClasses classes;
  TOwner red{0, 1u << 2};
  TOwner blue{1, 0};
  TOwner redAlly{2, 1u << 0};
  TOwner neutral{14, 0};
  TOwners owners;
  // Declared after the owners it publishes, so it is withdrawn before they are destroyed.
  ScopedService<IObjectOwners> ownerService{objectOwners, owners};
  std::vector<COwnedObject*> made;
};

// Crews of fake humans and weapons.
class FakeCrewTest : public CrewTest {
 protected:
  FakeCrewTest() {
    classes.Add<THuman>(kClassHuman)
        .Add<TWeapon>(kClassWeapon)
        .Add<TSquad>(kClassHumanSquad)
        .Add<TMiner>(kClassMiner);
  }
};

}  // namespace testing_support
