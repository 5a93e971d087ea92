// Construction units on a 64 x 64 test world owned by a player with a purse: the robot record
// with its pieces and sites in record groups of their own, buildings with and without a
// construction frame, and helpers that shape the terrain and run the work states.
#pragma once

#include <string>
#include <vector>

#include "buildings/building.h"
#include "buildings/building_fixture.h"
#include "buildings/passives/construction_site.h"
#include "buildings/passives/passive.h"
#include "gamedata/worlds.h"
#include "objects/cell_occupancy.h"
#include "players/global_player.h"
#include "units/build_robot.h"
#include "units/construction_placement.h"
#include "unit_fixture.h"

namespace testing_support {

// Sets up a world for construction unit tests: flat land at 400, one player who may build, and a
// file of test records. The constructor registers the classes and then calls LoadGroups, so a test
// that changes wallSite, bridgeSite or extraGroups has to call LoadGroups again before it creates
// a unit. Robot creates and places units, RunStates drives them tick by tick, and the static
// helpers write straight into the global cellMaps. Created units go into kept, which the
// destructor empties.
inline constexpr i32 kRobotGroup = 0;
inline constexpr i32 kWallGroup = 1;
inline constexpr i32 kBridgeGroup = 2;
inline constexpr i32 kSiteGroup = 3;
inline constexpr i32 kDeckGroup = 4;
inline constexpr u32 kObjectGroup = 4;  // object records, which races own
inline constexpr i32 kWallPrice = 30;
inline constexpr i32 kBridgePrice = 40;

inline ParRecord PieceRecord(const std::string& name, u32 classId, u32 passiveFlags, i32 price,
                             u32 site) {
  ParRecord record = MeshRecord(name, classId, {"Small"});
  // Widened before the writes below, whose last literal index is 44. Absent records are written as
  // kNoRecord because a field left at 0 would read as Id(0, 0), the first record of group 0.
  record.fields.resize(45, Num(0));
  record.fields[kValueMaxHitPoints] = Num(10);
  record.fields[kValuePassiveFlags] = Num(passiveFlags);
  record.fields[kValuePassiveAttachedEffect] = Num(kNoRecord);
  record.fields[44] = Num(kNoRecord);
  record.fields[kValuePrice] = Num(u32(price));
  record.fields[kValueBuildTime] = Num(100);
  record.fields[kValueSiteRecord] = Num(site);
  return record;
}

// Frame ranges {first, last} by group (building, wall, road, terrain) and phase.
struct RobotRanges {
  // The row is 3 * group + phase, and a pair may run backwards: row 2, the building group's third
  // phase, is {6, 4}. RobotRecord writes row i at offsets 2 * i and 2 * i + 1, so that pair lands
  // at 4 and 5.
  i32 values[12][2] = {{0, 3}, {4, 6}, {6, 4}, {0, 2}, {2, 4}, {4, 2},
                       {0, 2}, {2, 3}, {3, 2}, {0, 2}, {2, 3}, {3, 1}};
};

inline ParRecord RobotRecord(const std::string& name, u32 roadTicks, u32 trenchTicks,
                             u32 flattenFactor, bool wall = true, bool bridge = true,
                             const char* bridgePiece = "Bridge0") {
  ParRecord record = UnitRecordOf(name.c_str(), kGroundMovement);
  record.fields[kValueClassId] = Num(kClassBuildRobot);
  record.fields.resize(kBuildRobotValues, Num(0));
  for (i32 id : {kBuildRobotValueWallPiece, kBuildRobotValueBridgePiece, kBuildRobotValueWorkEffect})
    record.fields[id] = Num(kNoRecord);
  if (wall) Link(record, kBuildRobotValueWallPiece, "Wall0");
  if (bridge) Link(record, kBuildRobotValueBridgePiece, bridgePiece);
  record.fields[kBuildRobotValueRoadTicks] = Num(roadTicks);
  record.fields[kBuildRobotValueTrenchTicks] = Num(trenchTicks);
  record.fields[kBuildRobotValueFlattenFactor] = Num(flattenFactor);
  const RobotRanges ranges;
  for (i32 i = 0; i < 12; ++i)
    for (i32 k = 0; k < 2; ++k)
      record.fields[kBuildRobotValueFrameRanges + 2 * i + k] = Num(u32(ranges.values[i][k]));
  return record;
}

class BuildRobotTest : public UnitTest {
 protected:
  BuildRobotTest() {
    classes.Add<CBuildRobot>(kClassBuildRobot)
        .Add<CBuilding>(kClassBuilding)
        .Add<CPassive>(kClassPassive)
        .Add<CConstructionSite>(kClassConstructionSite);
    owner.iffNumber = 3;
    owner.friendMask = u16(1u << 3 | 1u << 0);
    owner.worldIndex = 0;
    owner.world = &level;
    owner.globalPlayer = &computer;  // computer players build anywhere
    owners.players[3] = &owner;
    worlds[0] = &level;
    std::memset(cellMaps.heightLayer, 0, sizeof cellMaps.heightLayer);
    std::memset(cellMaps.surface, 0, sizeof cellMaps.surface);
    std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
    for (u16& h : cellMaps.altitude) h = 400;
    LoadGroups();
  }
  // An object still in the block grid is removed while the test holds its reference, and only then
  // released. The world and player links are cut last, after the removals.
  ~BuildRobotTest() override {
    for (CGeneric* object : kept) {
      if (auto* placed = dynamic_cast<CMapObject*>(object); placed && placed->IsInBlockGrid())
        placed->Remove(0, nullptr);
      object->Release();
    }
    worlds[0] = nullptr;
    owner.globalPlayer = nullptr;
    owner.ReleaseLinks();
  }
  // The group goes in the high half and the index in the low 16 bits: Id(kSiteGroup, 1) is 3 << 16
  // | 1 = 196609.
  static i32 Id(i32 group, i32 index) { return group << 16 | index; }
  void LoadGroups() {
    ParRecord hall = BuildingRecord("Hall", kBuildingMoneySource);
    hall.fields[kValuePrice] = Num(1000);
    hall.fields[kValueBuildTime] = Num(100);
    // Index 3 is the place of frame in the robots list below, so a record inserted ahead of it
    // changes this number.
    hall.fields[kValueSiteRecord] = Num(u32(Id(kRobotGroup, 3)));
    ParRecord shed = BuildingRecord("Shed", kBuildingMoneySource);
    shed.fields[kValuePrice] = Num(300);
    shed.fields[kValueSiteRecord] = Num(kNoRecord);
    ParRecord frame = BuildingRecord("Frame", kBuildingFrame);
    frame.fields[kValueSiteRecord] = Num(kNoRecord);
    std::vector<ParRecord> robots = {RobotRecord("Robot", 5, 10, 64), hall, shed, frame,
                                     RobotRecord("Idler", 0, 0, 0, false, false),
                                     RobotRecord("Decker", 5, 10, 64, true, true, "Deck0"),
                                     RobotRecord("Leveller", 5, 10, 0xFFFFFFFF)};
    std::vector<ParRecord> walls;
    for (i32 i = 0; i < kConnectingVariants; ++i)
      walls.push_back(PieceRecord("Wall" + std::to_string(i), kClassPassive, kPassiveConnecting,
                                  kWallPrice, wallSite));
    std::vector<ParRecord> bridges;
    for (i32 i = 0; i < kBridgeVariants; ++i)
      bridges.push_back(PieceRecord("Bridge" + std::to_string(i), kClassPassive,
                                    kPassiveWideBridge | kPassiveDeck, kBridgePrice, bridgeSite));
    for (ParRecord& bridge : bridges) bridge.fields[kValueBridgeDepthAllowance] = Num(300);
    std::vector<ParRecord> sites = {
        PieceRecord("WallSite", kClassConstructionSite, kPassiveConnecting, 0, kNoRecord),
        PieceRecord("BridgeSite", kClassConstructionSite, kPassiveWideBridge | kPassiveDeck, 0, kNoRecord)};
    std::vector<ParRecord> decks = {PieceRecord("Deck0", kClassPassive,
                                                kPassiveNarrowBridge | kPassiveDeck, kBridgePrice, kNoRecord)};
    ParFile file;
    // This order gives the group numbers and has to match kRobotGroup 0 to kDeckGroup 4. A test's
    // extra groups therefore start at 5.
    for (auto* group : {&robots, &walls, &bridges, &sites, &decks})
      file.groups.push_back(ParGroup{0, kObjectGroup, *group});
    for (const ParGroup& group : extraGroups) file.groups.push_back(group);
    ++fileNumber;
    AddFile(fileNumber, file);
    ASSERT_EQ(Load({fileNumber}), 1);
  }
  // A complete robot of the owner standing on the cell.
  CBuildRobot* Robot(i32 x, i32 y, const char* record = "Robot") {
    CGeneric* object = CreateObjectFromRecord(GetRecordIdByName(record), &owner, 1);
    auto* robot = AsBuildRobot(object);
    EXPECT_NE(robot, nullptr);
    if (!robot) return nullptr;
    // Takes over the reference from creation, with no AddRef, and does so before the placement, so
    // a unit that cannot be placed is still released.
    kept.push_back(robot);
    EXPECT_EQ(robot->PlaceAtCellEx(x, y, 0, 0, 1, 1, 1, 0), 1);
    return robot;
  }
  // Runs the work states until the robot is idle again; the states passed through.
  std::vector<i32> RunStates(CBuildRobot& robot, i32 ticks = 400) {
    // Holds the starting state and then one entry per change, however long a state lasts. A last
    // entry other than kStateIdle means that the ticks ran out.
    std::vector<i32> states = {robot.GetState()};
    for (i32 t = 0; t < ticks && robot.GetState() != kStateIdle; ++t) {
      // No world tick runs here, so a placed frame has to be driven by hand or the unit would wait
      // for it in vain. An empty work object, or one not yet on the map, is left alone.
      if (CBuilding* frame = AsBuilding(robot.workObject.Get()); frame && frame->IsInBlockGrid())
        frame->WorkFrame();
      robot.Behave();
      if (robot.GetState() != states.back()) states.push_back(robot.GetState());
    }
    return states;
  }
  static void SetGround(i32 x, i32 y, u32 kind) {
    u32& word = cellMaps.cellWords[CellIndex(x, y)];
    word = WithCellKind(word, kind);
  }
  static void SetAltitude(i32 x, i32 y, i32 h) { cellMaps.altitude[CellIndex(x, y)] = u16(h); }
  // Land at 400 with a river of cells x 11..14 (bed kRiverBed, liquid 300) across rows 16..25.
  static constexpr i32 kRiverBed = 200;
  static void LayRiver() {
    for (i32 y = 16; y <= 25; ++y)
      for (i32 x = 11; x <= 14; ++x) {
        SetGround(x, y, 9);
        SetAltitude(x, y, kRiverBed);
        cellMaps.heightLayer[CellIndex(x, y)] = 300;
      }
  }
  static i32 Altitude(i32 x, i32 y) { return cellMaps.altitude[CellIndex(x, y)]; }
  // z goes through i16, so a stored 0xFFFF compares as -1. In line plans it is 1 for a cell that
  // can be built and 0 for one that cannot.
  static std::vector<std::vector<i32>> Cells(const CMapPosArray& cells) {
    std::vector<std::vector<i32>> out;
    for (const CMapPos& c : cells) out.push_back({c.x, c.y, i16(c.z)});
    return out;
  }

  // Site records of the wall and bridge pieces (kNoRecord: placed at once) and groups of
  // records after the fixture's own, read by LoadGroups.
  u32 wallSite = kNoRecord;
  u32 bridgeSite = kNoRecord;
  std::vector<ParGroup> extraGroups;
  CGlobalPlayer computer;
  TPlayer owner;
  TPurse purse;
  ScopedService<IPlayerOperations> purseService{playerOperations, purse};
  // One reference per entry: an object owned elsewhere, such as a piece the unit placed, needs an
  // AddRef when it is added.
  std::vector<CGeneric*> kept;
};

}  // namespace testing_support
