// Soldiers with a body mesh of key poses and an animation record, the squads they form, and
// owners that hear voices and talk events.
#pragma once

#include <cstring>
#include <map>
#include <vector>

#include "gamedata/cell_maps.h"
#include "gamedata/record_types.h"
#include "subobjects/humans/human_type_cache.h"
#include "subobjects/sub_object_fixture.h"

namespace testing_support {

// A mesh of poseCount key poses whose point of kind 4 lies at (pose, 2 x pose, 3 x pose) + base.
class TPoseMesh : public FakeMesh {
 public:
  TPoseMesh(std::string meshName, u16 count) : FakeMesh(std::move(meshName)), poseCount(count) {}
  u16 GetPoseCount() const override { return poseCount; }
  i32 GetPosePoint(i32 pose, i32 kind, CMapPos* out) const override {
    if (kind != 4 || withoutPoints) return 0;
    *out = CMapPos{u16(base + pose), u16(base + 2 * pose), u16(base + 3 * pose)};
    return 1;
  }
  u16 poseCount;
  i32 base = 0;
  bool withoutPoints = false;
};

// Animation k runs from 10 k to 10 k + 4; the firing poses are 42 standing and 999 lying.
inline ParRecord AnimationRecord(const std::string& name, u32 standingBase = 4, u32 lyingBase = 8) {
  ParRecord record = DataRecord(name, 41);
  record.fields[0] = Num(standingBase);
  record.fields[1] = Num(lyingBase);
  for (u32 k = 0; k < 17; ++k) {
    record.fields[2 + 2 * k] = Num(10 * k);
    record.fields[3 + 2 * k] = Num(10 * k + 4);
  }
  record.fields[36] = Num(42);
  record.fields[37] = Num(999);
  for (u32 r = 0; r < 3; ++r) record.fields[38 + r] = Num(130 + 10 * r + 2);
  return record;
}

// A soldier on mesh "Body" playing animation record "Moves": armour 50 standing and 80 lying,
// record words 56..63 hold the walk-cycle bases (base + 0..7), start speed 10 over 2 cells, dash 30.
inline ParRecord SoldierRecord(const std::string& name, u32 stepBase = 20, u32 hitPoints = 10) {
  ParRecord record = HumanRecord(name, 1, "", hitPoints);
  SetNameField(record, 4, "Body");
  record.fields[29] = Num(0);
  record.fields[47] = Num(kNoRecord);
  record.fields[53] = Num(50);
  record.fields[54] = Num(80);
  record.fields[55] = Num(6);
  for (u32 k = 0; k < 8; ++k) record.fields[56 + k] = Num(stepBase + k);
  record.fields[64] = Num(10);
  record.fields[65] = Num(2);
  record.fields[66] = Num(30);
  Link(record, 68, "Moves");
  return record;
}

class TVoicedOwner : public TOwner {
 public:
  TVoicedOwner(u32 number, u16 allies) : TOwner(number, allies) {}
  bool VoicesEnabled() const override { return true; }
  void PlayTalkEventAt(i32 event, const CMapPos&, i32) override { talkEvents.push_back(event); }
  std::vector<i32> talkEvents;
};

class HumanTest : public SubObjectTest {
 protected:
  HumanTest() {
    body = new TPoseMesh("Body", 100);
    FakeMeshes()["Body"] = body;
    owners.players[3] = &voiced;
    owners.players[4] = &enemy;
    ClearHumanTypeCache();
    std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
  }
  ~HumanTest() override {
    ClearHumanTypeCache();
    std::memset(cellMaps.squadPresence, 0, sizeof cellMaps.squadPresence);
  }

  // Loads the object records beside the named-data records (the animation record "Moves").
  void LoadHumans(std::vector<ParRecord> objects,
                  std::vector<ParRecord> data = {AnimationRecord("Moves")}) {
    ParFile file;
    file.groups.push_back(ParGroup{0, kClassOwnedObject, std::move(objects)});
    file.groups.push_back(ParGroup{0, kGroupKindNamedData, std::move(data)});
    AddFile(++fileNumber, file);
    ASSERT_EQ(Load({fileNumber}), 1);
  }

  CRefPtr<CHuman> MakeHuman(const char* record) {
    CRefPtr<CHuman> human;
    human.Attach(new CHuman);
    EXPECT_TRUE(human->InitFromRecord(GetRecordIdByName(record)));
    return human;
  }

  TPoseMesh* body = nullptr;
  TVoicedOwner voiced{3, 0};
  TOwner enemy{4, 0};
};

// A squad record of nine standing seats whose crew records are named (empty: none).
inline ParRecord SquadRecord(const std::string& name, std::vector<std::string> crew) {
  ParRecord squad = VehicleRecord(name, kClassHumanSquad, std::vector<u32>(9, Seat(2)), std::move(crew));
  for (i32 ground = 0; ground < 4; ++ground) squad.fields[88 + ground] = Num(1);
  return squad;
}

// Squads of soldiers on open ground.
class SquadTest : public HumanTest {
 protected:
  CHumanSquad* MakeSquad(const char* record, CObjectOwner* owner, i32 x = 20, i32 y = 20) {
    return Create<CHumanSquad>(record, owner, x, y);
  }
  static i32 Members(CHumanSquad* squad) {
    i32 n = 0;
    for (i32 s = 0; s < kCrewSeats; ++s) n += squad->GetMember(s) != nullptr;
    return n;
  }
};

}  // namespace testing_support
