// Soldiers with a body mesh of key poses and an animation record, the squads they form, and
// owners that hear voices and talk events.
#pragma once

#include <cstring>
#include <map>
#include <vector>

#include "gamedata/cell_maps.h"
#include "gamedata/record_types.h"
#include "humans/human_type_cache.h"
#include "subobjects/sub_object_fixture.h"
#include "support/soldier_records.h"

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

// Soldiers starting a move at 10 ("Soldier"), 20 ("Fast") and 12 ("Brisk"), and the squads
// "Runners" (two fast), "Walkers" (one brisk) and "Five" (five soldiers).
inline std::vector<ParRecord> PacedSquadRecords() {
  ParRecord fast = SoldierRecord("Fast");
  fast.fields[64] = Num(20);
  ParRecord brisk = SoldierRecord("Brisk");
  brisk.fields[64] = Num(12);
  return {SoldierRecord("Soldier"), fast, brisk, SquadRecord("Runners", {"Fast", "Fast"}),
          SquadRecord("Walkers", {"Brisk"}),
          SquadRecord("Five", {"Soldier", "Soldier", "Soldier", "Soldier", "Soldier"})};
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
