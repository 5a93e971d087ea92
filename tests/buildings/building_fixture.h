// The building tests' fixture: building records of every kind on the fake meshes, a player
// with its lists and limits, placed buildings released at the end.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "buildings/building.h"
#include "objects/crew_fixture.h"
#include "player_purse.h"
#include "players/player.h"
#include "players/player_operations.h"
#include "support/crew_records.h"
#include "support/scoped_service.h"

namespace testing_support {

inline constexpr u32 kBuildingValues = 127;

// A building record of the kind on mesh, standing on layers 0 and 1, every link empty.
inline ParRecord BuildingRecord(const std::string& name, u32 kind, const char* mesh = "Small") {
  ParRecord record = VehicleRecord(name, kClassBuilding);
  record.fields.resize(kBuildingValues, Num(0));
  for (u32 offset : {356u, 364u, 372u, 380u, 392u, 408u, 416u, 440u, 448u, 468u, 476u})
    record.fields[offset / 4 + 1] = Num(kNoRecord);
  SetNameField(record, 4, mesh);
  record.fields[kValueBuildingKind] = Num(kind);
  record.fields[kValueBuildingFlags] = Num(kBuildingOnLayer0 | kBuildingOnLayer1);
  record.fields[kValueDestructionEffect] = Num(kNoRecord);
  record.fields[kValueRemains] = Num(kNoRecord);
  return record;
}

// A player whose research replaces nothing: every record stands for itself.
class TPlayer : public CPlayer {
 public:
  i32 GetUpdatedRecord(i32 recordId) const override { return recordId; }
  u32 GetPlayerKind() const override { return kind; }
  i32 GetRace() const override { return race; }
  u32 kind = kOwnerComputer;
  i32 race = 0;
};

class BuildingTest : public FakeCrewTest {
 protected:
  BuildingTest() {
    classes.Add<CBuilding>(kClassBuilding);
    player.iffNumber = 3;
    player.friendMask = 1u << 3;
    owners.players[3] = &player;
  }
  ~BuildingTest() override {
    for (CBuilding* building : buildings) {
      building->Uninitialize();
      building->Release();
    }
    player.ReleaseLinks();
  }
  void LoadBuildings(std::vector<ParRecord> records) { LoadRecords(kClassOwnedObject, records); }
  // A building of the record for the owner, not placed.
  CBuilding* Make(const char* record, CObjectOwner* owner) {
    CGeneric* object = CreateObjectFromRecord(GetRecordIdByName(record), owner, 1);
    EXPECT_NE(object, nullptr) << record;
    auto* building = static_cast<CBuilding*>(object);
    buildings.push_back(building);
    return building;
  }
  CBuilding* Placed(const char* record, CObjectOwner* owner, i32 x = 20, i32 y = 20, i32 layer = 0) {
    CBuilding* building = Make(record, owner);
    building->crewFlags |= kCrewCanDrive;
    building->PlaceAtCell(x, y, layer, 0, 1);
    return building;
  }

  TPlayer player;
  TPurse purse;
  ScopedService<IPlayerOperations> purseService{playerOperations, purse};
  std::vector<CBuilding*> buildings;
};

}  // namespace testing_support

namespace testing_support {

// A building mesh with its own footprints, cell heights, points and dock angle.
class TBuildingMesh : public CObjectMesh {
 public:
  u32 GetFootprintCode(i32 quadrant) const override { return footprints[quadrant & 3]; }
  u16 GetCellHeight(i32 index) const override { return u32(index) < 16 ? heights[index] : 0; }
  u8 GetDockAngle() const override { return dockAngle; }
  u16 GetHeight() const override { return height; }
  u16 GetTrackFrameCount(i32 track) const override { return u32(track) < 4 ? trackFrames[track] : 1; }
  CMeshPoint GetPoint(i32 point, u8 direction) const override {
    (void)direction;
    return u32(point) < 60 ? points[point] : CMeshPoint{};
  }
  u32 footprints[4] = {kOneCellFootprint, kOneCellFootprint, kOneCellFootprint,
                       kOneCellFootprint};
  u16 heights[16] = {};
  u8 dockAngle = 0;
  u16 height = 0;
  u16 trackFrames[4] = {1, 1, 1, 1};
  CMeshPoint points[60] = {};
};

// Serves the meshes of the tests by name before the fixture's fake ones.
class TBuildingMeshes : public IMeshSource {
 public:
  explicit TBuildingMeshes(IMeshSource& fallback) : next(fallback) {}
  ~TBuildingMeshes() override {
    for (auto& [name, mesh] : meshes) mesh->Release();
  }
  TBuildingMesh& Add(const std::string& name) {
    auto* mesh = new TBuildingMesh;
    meshes[name] = mesh;
    return *mesh;
  }
  CObjectMesh* GetMesh(const char* name) override {
    auto found = meshes.find(name);
    if (found == meshes.end()) return next.GetMesh(name);
    found->second->AddRef();
    return found->second;
  }
  std::map<std::string, TBuildingMesh*> meshes;
  IMeshSource& next;
};

}  // namespace testing_support
