// The owned-object tests' fixture: owners that record what objects ask of them, humans with
// plain hit points, an owned object that records the orders it begins, and owned records.
#pragma once

#include <string>
#include <vector>

#include "map_object_fixture.h"
#include "objects/owned_object.h"
#include "support/scoped_service.h"

namespace testing_support {

// Stands in for the parts around an owned object so that tests can see what it asks of them.
// FakeOwner turns calls into strings that Take hands over, FakeOwners finds owners by number, and
// TestHuman fills seats with predictable damage. OwnedObjectTest ties them together: it installs
// the owners and the world, makes objects for an owner and seats humans in them. The owner
// registry, the world table and the experience table are shared by all tests, so the fixture puts
// them back when it ends.
class FakeOwner : public CObjectOwner {
 public:
  FakeOwner() = default;
  // The owner is its own sole friend: number 2 gives the mask 1 << 2, or 4. The mask has 16 bits,
  // so the number has to stay below 16.
  explicit FakeOwner(u32 number) {
    iffNumber = number;
    friendMask = u16(1u << number);
  }
  u32 GetClassId() const override { return kClassPlayer; }
  u16 GetEnemyMask() const override { return enemyMask; }
  bool VoicesEnabled() const override { return voices; }
  i32 GetColourIndex() const override { return sideColour; }
  i32 GetWorldIndex() const override { return worldIndex; }
  bool HasInterface() const override { return shown; }
  void PlayObjectVoice(CGeneric*, CRefCounted* pack, i32 kind, i32 damaged) override {
    Note("voice " + std::to_string(kind) + Damaged(damaged) + Pack(pack));
  }
  void PlayObjectVoiceAt(CGeneric*, CRefCounted* pack, i32 kind, const CMapPos&, i32 damaged) override {
    Note("voice at " + std::to_string(kind) + Damaged(damaged) + Pack(pack));
  }
  void PlayTalkEvent(i32 event, i32 delayed) override {
    Note("talk " + std::to_string(event) + " " + std::to_string(delayed));
  }
  // Drops the position and the last argument, so the note is shorter than that of the plain form,
  // which also shows its delay.
  void PlayTalkEventAt(i32 event, const CMapPos&, i32) override { Note("talk at " + std::to_string(event)); }
  void SignalAttack() override { Note("attack signal"); }
  void CountUnitDestroyed(i32 victim) override { Note("unit destroyed of " + std::to_string(victim)); }
  void CountBuildingDestroyed(i32 victim) override {
    Note("building destroyed of " + std::to_string(victim));
  }
  void CountHumansKilled(i32 victim, i32 count) override {
    Note("humans killed of " + std::to_string(victim) + ": " + std::to_string(count));
  }
  void CountHumanLost(i32 level) override { Note("human lost at level " + std::to_string(level)); }
  void DropFromLocalSelection(CGeneric*) override { Note("dropped from selection"); }

  // Hands over the notes and leaves the list empty, so a later call returns just what came in
  // between.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  // A bit mask of hostile players; tests fill it from GetPlayerBit.
  u16 enemyMask = 0;
  bool voices = false;
  i32 sideColour = 7;
  i32 worldIndex = 0;
  // Answers HasInterface. PlayVoice stays silent while it is false.
  bool shown = false;
  std::vector<std::string> calls;
  // Compared by address with the pack that is played. While it is null no note carries the pack
  // suffix.
  const CRefCounted* namedPack = nullptr;

 private:
  void Note(std::string call) { calls.push_back(std::move(call)); }
  static std::string Damaged(i32 damaged) { return damaged ? " damaged" : ""; }
  std::string Pack(CRefCounted* pack) const { return pack && pack == namedPack ? " (named pack)" : ""; }
};

// Player n of world 0 is owners[n] when set.
struct FakeOwners : IObjectOwners {
  CObjectOwner* WorldPlayer(i32 number, i32 world) override {
    // World -1 is accepted as well as 0. A bad number, another world and an empty slot all give
    // null.
    if (number < 0 || number >= 16 || (world != 0 && world != -1)) return nullptr;
    return owners[number];
  }
  CObjectOwner* owners[16] = {};
};

// A human whose hit points absorb damage one for one.
class TestHuman : public CObjectHuman {
 public:
  // Used when an archive creates the human; Load then fills in the fields.
  TestHuman() = default;
  TestHuman(u16 points, u8 state) : hitPointsLeft(points) { actionState = state; }
  bool TakeHumanDamage(i32& damage, bool) override {
    // Damage equal to the points left kills, since the comparison is strict. 5 against 10 leaves 5
    // points and no damage; 15 against 10 kills and leaves 5 in the reference for the next human.
    if (damage < hitPointsLeft) {
      hitPointsLeft = u16(hitPointsLeft - damage);
      damage = 0;
      return false;
    }
    damage -= hitPointsLeft;
    hitPointsLeft = 0;
    lifeState = kHumanDead;
    return true;
  }
  // Records the request and changes no owner, so tests can read who asked and why.
  void ChangePlayer(CObjectOwner* newPlayer, i32 reason) override {
    changedTo = newPlayer;
    changeReason = reason;
  }
  CRefCounted* GetVoicePack() override { return voicePack; }
  bool Load(CStream& stream) override;
  bool Save(CStream& stream) override;

  u16 hitPointsLeft = 0;
  CObjectOwner* changedTo = nullptr;
  i32 changeReason = -1;
  CRefCounted* voicePack = nullptr;
};

// The human's own fields after the root's, for the round trips.
inline bool TestHuman::Save(CStream& stream) {
  if (!CGeneric::Save(stream)) return false;
  // Seven bytes in all: two for the points, one each for life and action state, two for the
  // experience and one for the level. Load reads them in this same order, and the stream test
  // spells them out by hand, so the three have to change together.
  stream.WriteU16(hitPointsLeft).WriteU8(lifeState).WriteU8(actionState).WriteU16(experience);
  stream.WriteU8(experienceLevel);
  return true;
}

inline bool TestHuman::Load(CStream& stream) {
  if (!LoadGeneric(stream, false)) return false;
  stream.ReadU16(hitPointsLeft).ReadU8(lifeState).ReadU8(actionState).ReadU16(experience);
  stream.ReadU8(experienceLevel);
  return true;
}

// Records the orders it is told to begin; executing while asked to be.
class OrderedObject : public COwnedObject {
 public:
  // Notes the command, or 0 for a null order, and reports success without carrying anything out.
  i32 BeginOrder(COrder* order) override {
    begun.push_back(order ? order->commandId : 0);
    return 1;
  }
  i32 BeginImmediateOrder(COrder* order) override {
    immediate.push_back(order ? order->commandId : 0);
    return 1;
  }
  // Set by the test, because beginning an order here does not make the object busy.
  bool IsExecutingOrder() override { return executing; }

  std::vector<u16> begun;
  std::vector<u16> immediate;
  bool executing = false;
};

// An owned object that answers the class id and the aircraft state it is given.
class TTarget : public COwnedObject {
 public:
  u32 GetClassId() const override { return classId; }
  i32 IsAircraft() override { return aircraft; }
  i32 IsFlying() override { return flying; }
  u32 classId = kClassUnit;
  i32 aircraft = 0;
  i32 flying = 0;
};

// The number of values an owned record is made with. A test that writes a higher index has to
// resize the fields first.
inline constexpr u32 kOwnedValues = 86;

// The kind goes in the high half and the mask of kinds in the low half: OpenSeat(20) is
// 0x0014FFFF.
inline u32 OpenSeat(u32 kind, u32 kinds = 0xFFFF) { return kind << 16 | kinds; }

// An owned record on the one-cell mesh with hit points and seats of the kinds given.
inline ParRecord OwnedRecord(const std::string& name, u32 hitPoints, std::vector<u32> seats = {},
                             u32 classId = kClassOwnedObject) {
  ParRecord record = ObjectRecord(name, classId, kOwnedValues);
  SetNameField(record, 4, "Small");
  for (u32 value : {10u, 12u, 14u, 16u}) record.fields[value] = Num(0xFFFFFFFF);
  record.fields[17] = Num(hitPoints);
  // Seats lie in consecutive values from 53 on, so the position in the list is the seat number:
  // seat 3 is value 56.
  for (size_t seat = 0; seat < seats.size(); ++seat) record.fields[53 + seat] = Num(seats[seat]);
  return record;
}

class OwnedObjectTest : public MapObjectTest {
 protected:
  OwnedObjectTest() : red(1), blue(2), neutral(kNeutralPlayer) {
    fakeOwners.owners[1] = &red;
    fakeOwners.owners[2] = &blue;
    fakeOwners.owners[kNeutralPlayer] = &neutral;
    worlds[0] = &level;
  }
  ~OwnedObjectTest() override {
    // The level belongs to the fixture, so the global table must not keep pointing at it. The
    // experience table is cleared as well, since tests write their own requirements into it.
    worlds[0] = nullptr;
    for (i32 level = 0; level <= kMaxExperienceLevel; ++level) experienceTable[level] = CExperienceLevel{};
  }

  template <class T = COwnedObject>
  T* MakeOwned(const char* record, CObjectOwner* owner) {
    T* object = Make<T>(record);
    // A null owner leaves the object without a player. The caller holds the reference returned and
    // has to release it.
    if (owner) object->SetPlayer(owner);
    return object;
  }
  // Seats a human with the hit points and action state given.
  static TestHuman* Board(COwnedObject& object, i32 seat, u16 points, u8 state) {
    auto* human = new TestHuman(points, state);
    EXPECT_EQ(object.SetCrewMember(human, seat), 1);
    // The seat holds its own reference from here on. The returned pointer stays good while the
    // human is seated; a test that kills him has to add a reference first.
    human->Release();
    return human;
  }

  FakeOwner red;
  FakeOwner blue;
  FakeOwner neutral;
  FakeOwners fakeOwners;
  // Declared after fakeOwners, so it is destroyed first and the service is taken out while the
  // owners still exist.
  ScopedService<IObjectOwners> ownersSlot{objectOwners, fakeOwners};
};

}  // namespace testing_support
