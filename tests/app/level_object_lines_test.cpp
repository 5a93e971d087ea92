// Object lines: every form places its object at the level's origin, written lines read back to
// the same text, the load flags skip what they name, and refused lines leave nothing behind.
#include "app/level_object_lines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "buildings/building.h"
#include "effects/mine.h"
#include "buildings/passives/artefact.h"
#include "buildings/passives/construction_site.h"
#include "buildings/passives/effect_passive.h"
#include "buildings/passives/passive.h"
#include "buildings/passives/production_point.h"
#include "buildings/passives/trigger_passive.h"
#include "core/memory_stream.h"
#include "gamedata/level_services.h"
#include "gamedata/record_values.h"
#include "objects/cell_occupancy.h"
#include "objects/map_object_fixture.h"
#include "objects/owned_object.h"
#include "platform/diagnostics.h"
#include "players/global_player.h"
#include "players/player.h"
#include "players/player_slots.h"
#include "projectiles/train.h"
#include "render/player_colours.h"
#include "data_writers/object_line_writer.h"
#include "support/stream_buffers.h"

namespace {

using namespace testing_support;
using namespace data_writers;

// The two origins differ from each other and from zero, so a mixed-up axis or a forgotten offset
// shows in the results. The level is 64 cells wide and high from here, so it covers x 16 to 79 and
// y 32 to 95.
constexpr i32 kWorldX0 = 16;
constexpr i32 kWorldY0 = 32;

// The base of the other record builders. It writes fields up to number 17, so a record needs at
// least 18 values.
ParRecord Piece(const std::string& name, u32 classId, u32 values, u32 hitPoints,
                const char* mesh = "Small") {
  ParRecord record = ObjectRecord(name, classId, values);
  SetNameField(record, 4, mesh);
  for (u32 value : {10u, 12u, 14u, 16u}) record.fields[value] = Num(0xFFFFFFFF);
  record.fields[17] = Num(hitPoints);
  return record;
}

// No weapons, crew or linked records.
ParRecord Owned(const std::string& name, u32 classId, u32 values, u32 hitPoints) {
  ParRecord record = Piece(name, classId, values, hitPoints);
  // Touches every second field from 41 to 85, so the record must have 86 values or more. The order
  // of the two loops matters: the second sets 53 to 61 to zero and overwrites the odd ones among
  // them.
  for (u32 value = 41; value < 86; value += 2) record.fields[value] = Num(0xFFFFFFFF);
  for (u32 seat = 53; seat < 62; ++seat) record.fields[seat] = Num(0);
  return record;
}

// Hit points are fixed at 100. The flags decide which keyword a piece belongs to: the constructor
// below gives the bridge, wall and rail pieces one bit each, and "Rock" none.
ParRecord PassiveRecord(const std::string& name, u32 passiveFlags, const char* mesh = "Small",
                  u32 classId = kClassPassive, u32 values = 45) {
  ParRecord record = Piece(name, classId, values, 100, mesh);
  record.fields[kValuePassiveFlags] = Num(passiveFlags);
  return record;
}

// Without attached or mesh-point effects.
ParRecord MissionPiece(const std::string& name, u32 classId) {
  ParRecord record = PassiveRecord(name, 0, "Small", classId, 48);
  record.fields[kValuePassiveAttachedEffect] = Num(0xFFFFFFFF);
  record.fields[kValueEffectPassiveEffect] = Num(0xFFFFFFFF);
  return record;
}

// The 400 hit points are what the percentages in the object lines are checked against: 50 per cent
// must give 200.
ParRecord Building(const std::string& name, u32 kind) {
  ParRecord record = Owned(name, kClassBuilding, 127, 400);
  record.fields[kValueBuildingKind] = Num(kind);
  return record;
}

// Each test starts with an empty level set as world 0, one human player in slot 3 and the neutral
// player. Tests clear the grid between their cases, so that an object from one line cannot disturb
// the next.
class LevelObjectLinesTest : public MapObjectTest {
 protected:
  LevelObjectLinesTest() {
    classes.Add<COwnedObject>(kClassOwnedObject)
        .Add<CPassive>(kClassPassive)
        .Add<CBuilding>(kClassBuilding)
        .Add<CMine>(kClassMine)
        .Add<CTrain>(kClassTrain)
        .Add<CPassiveTrain>(kClassPassiveTrain)
        // Mission content.
        .Add<CSimpleTriggerPassive>(kClassSimpleTriggerPassive)
        .Add<CArtefact>(kClassArtefact)
        .Add<CProductionPoint>(kClassProductionPoint)
        .Add<CEffectPassive>(kClassEffectPassive)
        .Add<CConstructionSite>(kClassConstructionSite);
    ParRecord scout = Owned("Scout", kClassOwnedObject, 86, 100);
    // The mark that kSkipMarkedPlayerObjects looks for. "Tank" is built the same way without it,
    // so the flag tests can tell the two apart.
    scout.fields[kValueRecordFlags] = Num(2);
    LoadRecords(1, {Owned("Tank", kClassOwnedObject, 86, 200), scout, Building("Depot", 0),
                    Building("Bunker", kBuildingKindAlwaysPlaced), Piece("Mine", kClassMine, 44, 10),
                    PassiveRecord("Bridge", 1), PassiveRecord("Wall", 1u << 19), PassiveRecord("Rail", 1u << 22),
                    PassiveRecord("LongRail", 1u << 28, "Big"), PassiveRecord("Rock", 0),
                    Owned("Loco", kClassTrain, 90, 300),
                    PassiveRecord("Wagon", 0, "Small", kClassPassiveTrain, 48),
                    PassiveRecord("Trigger", 0, "Small", kClassSimpleTriggerPassive, 48),
                    PassiveRecord("Artefact", 0, "Small", kClassArtefact, 48),
                    PassiveRecord("Point", 0, "Small", kClassProductionPoint, 48),
                    MissionPiece("Wreck", kClassEffectPassive),
                    PassiveRecord("Site", 0, "Small", kClassConstructionSite, 48)});
    level.SetRectangle(kWorldX0, kWorldY0, kWorldX0 + 64, kWorldY0 + 64);
    worlds[0] = &level;
    // Slot 5 is left empty on purpose: level lines that name it must be refused, and an editor
    // line must create its player.
    AddSlot(3);
    AddSlot(kNeutralPlayer);
  }
  ~LevelObjectLinesTest() override {
    // Objects go first, while the players who own them and list them still exist.
    ClearGrid();
    for (CGlobalPlayer*& slot : globalPlayers) {
      delete slot;
      slot = nullptr;
    }
    worlds[0] = nullptr;
  }

  // A static function returning nothing, because the ASSERT macros leave by a plain return and
  // could not be used in the constructor that calls this. The player's bit is 16 wide, so n may be
  // 15 at most.
  static void AddSlot(i32 n) {
    auto* slot = new CGlobalPlayer;
    ASSERT_EQ(slot->Init(u16(1u << n), n, 0, kPlayerHuman, 0, u""), 1);
    globalPlayers[n] = slot;
  }
  // Sums the lists of all 64 x 64 blocks. The tests use it to see that a refused line has left no
  // object in the level.
  static i32 ObjectsInGrid() {
    i32 count = 0;
    for (i32 by = 0; by < 64; ++by)
      for (i32 bx = 0; bx < 64; ++bx) count += ListSize(bx, by);
    return count;
  }
  // Gives -1 for an object without an owner, so a missing player can be compared like a number.
  static i32 PlayerOf(CGeneric& object) {
    CObjectOwner* owner = object.GetPlayer();
    return owner ? owner->GetIffNumber() : -1;
  }
  // Writes with the origin of the level, so the cells in the text are relative again and can be
  // compared with the line that was read.
  std::string Written(CGeneric& object) {
    CNarrowString line;
    EXPECT_EQ(WriteObjectLines(object, kWorldX0, kWorldY0, line), 1);
    return line.Text();
  }

  ScopedClasses classes;
};

TEST_F(LevelObjectLinesTest, EachFormPlacesItsObjectFromTheLevelsOrigin) {
  struct Case {
    std::string line{};
    u32 classId = 0;
    i32 layer = 0;
    u8 direction = 0;
    std::function<void(CGeneric&)> check{};
  };
  // The number order differs by form. A bridge gives cell, direction, height and side; an edge
  // piece gives cell, layer, direction and side; a train adds route mode, route parameter, target
  // cell, player and an optional last number; a railroad piece ends in height and two tilts.
  const Case cases[] = {
      {KeywordLine("bridge", "Bridge", {4, 5, 64, 300, -2}), kClassPassive, 0, 64,
       [](CGeneric& o) {
         EXPECT_EQ(static_cast<CPassive&>(o).side, -2);
         EXPECT_EQ(o.position.z, 300);
         EXPECT_EQ(GetCellKind(kWorldX0 + 4, kWorldY0 + 5, 0), kCellKindBridge) << "bridge ground";
       }},
      {KeywordLine("CornerOrEdge", "Wall", {4, 5, 1, 128, 3}), kClassPassive, 1, 128,
       [](CGeneric& o) { EXPECT_EQ(static_cast<CPassive&>(o).side, 3); }},
      {KeywordLine("train", "Loco", {4, 5, 0, 192, 7, 8, 10, 11, 3, 50}), kClassTrain, 0, 192,
       [](CGeneric& o) {
         const CTrainController& route = static_cast<CTrain&>(o).controller;
         EXPECT_EQ(PlayerOf(o), 3);
         EXPECT_EQ(route.routeMode, 7);
         EXPECT_EQ(route.routeParam, 8);
         // Targets are moved by the origin just like the object's own cell: 10 becomes 26 and 11
         // becomes 43.
         EXPECT_EQ(route.targetX, kWorldX0 + 10);
         EXPECT_EQ(route.targetY, kWorldY0 + 11);
       }},
      {KeywordLine("train", "Loco", {4, 5, 0, 192, 7, 8, -1, -1, 3}), kClassTrain, 0, 192,
       [](CGeneric& o) {
         EXPECT_EQ(PlayerOf(o), 3);
         EXPECT_EQ(static_cast<CTrain&>(o).controller.targetX, kNoRouteCell) << "no route cell stays none";
         EXPECT_EQ(static_cast<CTrain&>(o).controller.targetY, kNoRouteCell);
       }},
      {KeywordLine("train", "Wagon", {4, 5, 0, 0, 1, 2, -1, -1}), kClassPassiveTrain, 0, 0,
       [](CGeneric& o) {
         // A wagon's line stops after the target cell and names no player.
         EXPECT_EQ(PlayerOf(o), -1);
         EXPECT_EQ(static_cast<CPassiveTrain&>(o).controller.routeParam, 2);
       }},
      {KeywordLine("railroad", "Rail", {4, 5, 0, 64, 100, 1, 2}), kClassPassive, 0, 64,
       [](CGeneric& o) {
         EXPECT_EQ(o.position.z, 100);
         EXPECT_EQ(o.angles.values[1], 1) << "the first tilt byte";
         EXPECT_EQ(o.angles.values[2], 2) << "the second tilt byte";
       }},
      {GenericLine({4, 5, 0, 64, 3, 50, 0, 0, -1, true, "Depot"}), kClassBuilding, 0, 64,
       [](CGeneric& o) {
         EXPECT_EQ(PlayerOf(o), 3);
         EXPECT_EQ(static_cast<CMapObject&>(o).hitPoints, 200) << "half of 400";
       }},
      {GenericLine({4, 5, 3, 0, 3, 100, 0, 0, -1, false, "Tank"}), kClassOwnedObject, 1, 0,
       [](CGeneric& o) { EXPECT_EQ(PlayerOf(o), 3); }},
      {GenericLine({4, 5, 0, 0, 3, 100, 0, 0, -1, false, "Mine"}), kClassMine, 0, 0,
       [](CGeneric& o) {
         EXPECT_EQ(PlayerOf(o), -1) << "a mine belongs to no one";
         // The 3 in the player's place is not lost: the mine has no owner, but remembers who laid
         // it.
         EXPECT_EQ(static_cast<CMine&>(o).GetLayerNumber(), 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CGeneric* object = ParseObjectLine(level, c.line.c_str(), 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetClassId(), c.classId);
    // Positions hold 256 units to a cell, so the shift gives the cell number.
    EXPECT_EQ(object->position.x >> 8, kWorldX0 + 4);
    EXPECT_EQ(object->position.y >> 8, kWorldY0 + 5);
    // A layer is 8192 units high, so a height of 300 is still layer 0. The tank's line asks for
    // layer 3 and is expected on layer 1.
    EXPECT_EQ(object->position.z >> 13, c.layer);
    EXPECT_EQ(object->angles.values[0], c.direction);
    // A placed building is also in its player's building list, a player's wagon in its
    // player's train list.
    const i32 holders = c.classId == kClassBuilding || c.classId == kClassTrain ? 2 : 1;
    EXPECT_EQ(object->GetRefCount(), holders) << "the level holds the only other reference";
    c.check(*object);
    ClearGrid();
  }
}

TEST_F(LevelObjectLinesTest, WrittenLinesReadBackIntoAFreshLevelAsTheSameText) {
  // These lines are already in the form the writer uses: directions are whole quarters, the train
  // has its last number and the building its four extra ones. Otherwise the first comparison would
  // fail although the object was read correctly. Cells 0 and 63 are the two ends of the level.
  const std::string lines[] = {
      KeywordLine("bridge", "Bridge", {4, 5, 64, 300, -2}),
      KeywordLine("CornerOrEdge", "Wall", {6, 7, 1, 128, 3}),
      KeywordLine("train", "Loco", {4, 5, 0, 192, 7, 8, 10, 11, 3, -1}),
      KeywordLine("train", "Wagon", {4, 5, 0, 0, 1, 2, -1, -1}),
      KeywordLine("railroad", "Rail", {4, 5, 0, 64, 100, 1, 2}),
      GenericLine({4, 5, 0, 64, 3, 50, 0, 0, -1, true, "Depot"}),
      GenericLine({63, 63, 1, 192, 3, 50, 0, 0, -1, false, "Tank"}),
      GenericLine({0, 0, 0, 0, 3, 100, 0, 0, -1, false, "Mine"}),
      GenericLine({4, 5, 0, 128, 0, 100, 0, 0, -1, false, "Rock"}),
      GenericLine({4, 5, 0, 0, 0, 100, 0, 0, -1, false, "Trigger"}),
      GenericLine({4, 5, 0, 64, 0, 100, 0, 0, -1, false, "Artefact"}),
      GenericLine({4, 5, 1, 0, 0, 100, 0, 0, -1, false, "Point"}),
      GenericLine({4, 5, 0, 192, 0, 100, 0, 0, -1, false, "Wreck"}),
      GenericLine({4, 5, 0, 0, 0, 100, 0, 0, -1, false, "Site"}),
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    CGeneric* placed = ParseObjectLine(level, line.c_str(), 0);
    ASSERT_NE(placed, nullptr);
    // Taken as a string before the grid is cleared, since the object is gone after that.
    const std::string written = Written(*placed);
    EXPECT_EQ(written, line);
    ClearGrid();
    CGeneric* again = ParseObjectLine(level, written.c_str(), 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Written(*again), written);
    ClearGrid();
  }
}

TEST_F(LevelObjectLinesTest, ABuildingsLineEndsWithFourUnusedTargetNumbers) {
  // The line read here leaves the extra numbers out, so the four that appear come from the writer.
  // The first -1 in the expected text is the ordinary last number of the line.
  CGeneric* depot = ParseObjectLine(level, GenericLine({4, 5, 0, 0, 3, 100, 0, 0, -1, false, "Depot"}).c_str(), 0);
  ASSERT_NE(depot, nullptr);
  const std::string written = Written(*depot);
  EXPECT_NE(written.find("-1, -1, -1, -1, -1 Depot"), std::string::npos) << written;
}

TEST_F(LevelObjectLinesTest, DirectionsAreWrittenToTheNearestQuarter) {
  // The border lies halfway between quarters and goes up: 31 becomes 0 and 32 becomes 64. From 224
  // the nearest quarter is 256, which is written as 0.
  const std::pair<i32, i32> cases[] = {{100, 128}, {95, 64}, {0, 0}, {31, 0}, {32, 64}, {223, 192}, {224, 0}};
  for (auto [direction, written] : cases) {
    CGeneric* tank = ParseObjectLine(level, GenericLine({4, 5, 0, direction, 3, 100, 0, 0, -1, false, "Tank"}).c_str(), 0);
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(Written(*tank), GenericLine({4, 5, 0, written, 3, 100, 0, 0, -1, false, "Tank"}))
        << direction;
    ClearGrid();
  }
}

TEST_F(LevelObjectLinesTest, LoadFlagsSkipPlayersObjectsButNotTheNeutralOnesNorFixedBuildings) {
  struct Case {
    u32 flags = 0;
    const char* record = nullptr;
    i32 player = 0;
    bool placed = false;
  };
  // The skip goes by the number in the line, not by the owner: a mine has no owner and is still
  // skipped for player 3. "Scout" answers to the marked flag alone and "Bunker" to the one for
  // fixed buildings, so the general flag lets both through.
  const Case cases[] = {
      {kSkipPlayerObjects, "Tank", 3, false},
      {kSkipPlayerObjects, "Tank", kNeutralPlayer, true},
      {kSkipMarkedPlayerObjects, "Tank", 3, true},
      {kSkipMarkedPlayerObjects, "Scout", 3, false},
      {kSkipPlayerObjects, "Scout", 3, true},
      {kSkipPlayerObjects, "Mine", 3, false},
      {kSkipPlayerObjects, "Mine", kNeutralPlayer, true},
      {kSkipPlayerObjects, "Bunker", 3, true},
      {kSkipFixedBuildings, "Bunker", 3, false},
      {kSkipFixedBuildings, "Depot", 3, true},
      {kSkipPlayerObjects, "Depot", 3, false},
  };
  for (const Case& c : cases) {
    const std::string line = GenericLine({4, 5, 0, 0, c.player, 100, 0, 0, -1, false, c.record});
    EXPECT_EQ(ParseObjectLine(level, line.c_str(), c.flags) != nullptr, c.placed)
        << line << " flags " << c.flags;
    ClearGrid();
  }
  // In a train's line the player is the ninth number, so this form needs its own check against the
  // flag.
  EXPECT_EQ(ParseObjectLine(level, KeywordLine("train", "Loco", {4, 5, 0, 0, 0, 0, -1, -1, 3}).c_str(),
                            kSkipPlayerObjects),
            nullptr);
}

TEST_F(LevelObjectLinesTest, RefusedLinesLeaveNothingBehind) {
  // Far longer than a record name, to show that the reader refuses it rather than cutting it to
  // fit.
  const std::string longName(5000, 'A');
  // The largest 32-bit number: adding an origin of 16 or 32 to it overflows, so the range has to
  // be checked before the sum is made.
  constexpr i32 kBig = 2147483647;
  // The refusals include players 16 and 5, cells just outside at 64 and -1, records of the wrong
  // class for their keyword, and heights of 40960 and 28672, which are layers 5 and 3 at 8192 a
  // layer.
  const std::string cases[] = {
      "",
      "not a line",
      GenericLine({4, 5, 0, 0, 16, 100, 0, 0, -1, false, "Tank"}),
      GenericLine({4, 5, 0, 0, 5, 100, 0, 0, -1, false, "Tank"}),
      GenericLine({4, 5, 0, 0, 3, 100, 0, 0, -1, false, "Nothing"}),
      GenericLine({4, 5, 0, 0, 3, 100, 0, 0, -1, false, longName}),
      GenericLine({64, 5, 0, 0, 3, 100, 0, 0, -1, false, "Tank"}),
      GenericLine({4, -1, 0, 0, 3, 100, 0, 0, -1, false, "Rock"}),
      "4, 5, 0, 0, 3, 100, 0, 0, -1, 7 Tank",
      KeywordLine("train", "Tank", {4, 5, 0, 0, 0, 0, -1, -1, 3}),
      KeywordLine("train", "Loco", {4, 5, 0, 0, 0, 0, -1, -1, 5}),
      KeywordLine("train", "Wagon", {4, 5, 0, 0, 0, 0, -1}),
      KeywordLine("bridge", "Tank", {4, 5, 0, 0, 0}),
      KeywordLine("bridge", "Bridge", {4, 5, 0, 5 << 13, 0}),
      KeywordLine("bridge", "Bridge", {-20, 5, 0, 0, 0}),
      KeywordLine("railroad", "Rail", {4, 5, 0, 0, 0x7000, 0, 0}),
      KeywordLine("CornerOrEdge", longName, {4, 5, 0, 0, 0}),
      // Numbers that would wrap past the origin into the world.
      GenericLine({kBig, 5, 0, 0, 3, 100, 0, 0, -1, false, "Tank"}),
      GenericLine({4, kBig, 0, 0, kNeutralPlayer, 100, 0, 0, -1, false, "Rock"}),
      KeywordLine("bridge", "Bridge", {kBig, 5, 0, 0, 0}),
      KeywordLine("CornerOrEdge", "Wall", {4, kBig, 0, 0, 0}),
      KeywordLine("railroad", "Rail", {kBig, 5, 0, 0, 0, 0, 0}),
      KeywordLine("train", "Wagon", {kBig, 5, 0, 0, 0, 0, -1, -1}),
      KeywordLine("train", "Loco", {4, 5, 0, 0, 0, 0, kBig, -1, 3}),
      KeywordLine("train", "Loco", {4, 5, 0, 0, 0, 0, -1, kBig, 3}),
  };
  for (const std::string& line : cases) {
    // The message is cut at 80 characters, or the lines with the long name would flood the output.
    EXPECT_EQ(ParseObjectLine(level, line.c_str(), 0), nullptr) << line.substr(0, 80);
    EXPECT_EQ(ObjectsInGrid(), 0) << line.substr(0, 80);
  }
}

// The reporter passed below captures nothing, so the lines it receives need a place it can reach
// without one. That place outlives the test, which therefore empties it first.
std::vector<std::string>& Reports() {
  static std::vector<std::string> reports;
  return reports;
}

TEST_F(LevelObjectLinesTest, ARailroadPieceLeavingTheLevelIsRefusedWithAMessage) {
  Reports().clear();
  platform::SetProblemReporter([](const char* line) { Reports().push_back(line); });
  // The 2 x 2 piece reaches one cell left of its own: from the first column, off the level.
  CGeneric* refused = ParseObjectLine(level, KeywordLine("railroad", "LongRail", {0, 5, 0, 0, 0, 0, 0}).c_str(), 0);
  CGeneric* inside = ParseObjectLine(level, KeywordLine("railroad", "LongRail", {30, 5, 0, 0, 0, 0, 0}).c_str(), 0);
  // Taken out again before the checks, so a failing assertion cannot leave the reporter in place
  // for later tests.
  platform::SetProblemReporter(nullptr);
  EXPECT_EQ(refused, nullptr);
  EXPECT_NE(inside, nullptr);
  // The refused piece must not have been entered in the part of its area that does lie on the
  // level.
  EXPECT_EQ(ObjectsInGrid(), 1);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(Reports()[0].find("LongRail"), std::string::npos) << Reports()[0];
}

TEST_F(LevelObjectLinesTest, TheLevelsServiceWritesEachFreeObjectsLineInBlockOrder) {
  RegisterLevelObjectLineServices();
  // Placed first but expected second: the file follows the position in the grid, not the order in
  // which the objects were made.
  const std::string later = GenericLine({40, 40, 0, 0, 3, 100, 0, 0, -1, false, "Tank"});
  const std::string first = KeywordLine("bridge", "Bridge", {1, 2, 0, 0, 1});
  // The service answers 1 or 0 where the function behind the other tests returns the object.
  EXPECT_EQ(levelObjectLines->ParseObjectLine(level, later.c_str(), 0), 1);
  EXPECT_EQ(levelObjectLines->ParseObjectLine(level, first.c_str(), 0), 1);
  EXPECT_EQ(levelObjectLines->ParseObjectLine(level, "no form", 0), 0);
  OwnedBuffer buffer;
  {
    CMemoryStream stream(&buffer.data, &buffer.size, kModeWrite);
    levelObjectLines->WriteObjectLines(level, stream);
    EXPECT_TRUE(stream.IsGood());
    // Closed before the buffer is compared, so that everything written is in it.
    stream.Close();
  }
  EXPECT_EQ(buffer.Bytes(), ObjectLineBytes({first, later}));
}

TEST_F(LevelObjectLinesTest, EditorLinesPlaceAtAbsoluteCellsVisibleToAll) {
  // The cells are not moved by the origin: 20, 37 is the cell that a level line would call 4, 5. A
  // third number, as in the next line, is the direction.
  EXPECT_EQ(PlaceEditorObjectLine("20, 37 Rock"), 1);
  EXPECT_EQ(PlaceEditorObjectLine("22, 37, 64 Depot"), 1);
  EXPECT_EQ(PlaceEditorObjectLine("20 Rock"), 0);
  EXPECT_EQ(PlaceEditorObjectLine("20, 37 Nothing"), 0);
  EXPECT_EQ(GetOccupancyKind(22, 37, 0), kOccupancyStructure) << "the building marks its cells";
  EXPECT_EQ(ObjectsInGrid(), 2);

  CGeneric* tank = PlaceEditorObjectWithState("24, 40, 192, 3, 50, 0, 0, 100 Tank");
  ASSERT_NE(tank, nullptr);
  EXPECT_EQ(tank->position.x >> 8, 24);
  EXPECT_EQ(tank->angles.values[0], 192);
  EXPECT_EQ(PlayerOf(*tank), 3);
  EXPECT_EQ(static_cast<CMapObject*>(tank)->hitPoints, 100);
  // All sixteen player bits are set, so every slot sees the object from the start.
  EXPECT_EQ(static_cast<CMapObject*>(tank)->visibleMask, 0xFFFF);
  // Slots end at 15, so 16 is refused outright, while a free slot below that would be filled.
  EXPECT_EQ(PlaceEditorObjectWithState("24, 40, 0, 16, 50, 0, 0, 100 Tank"), nullptr);
}

TEST_F(LevelObjectLinesTest, AnEditorLineForAnEmptySlotCreatesThatPlayerFirst) {
  // Read before the line runs, because creating player 5 adds to this mask and the old value is
  // put back at the end.
  const u16 presentPlayers = GameSession().presentPlayersMask;
  ASSERT_EQ(globalPlayers[5], nullptr);
  CGeneric* tank = PlaceEditorObjectWithState("24, 40, 0, 5, 100, 0, 0, 100 Tank");
  ASSERT_NE(tank, nullptr);
  ASSERT_NE(globalPlayers[5], nullptr);
  // The new player is a computer one, unlike the human players AddSlot makes.
  EXPECT_EQ(globalPlayers[5]->kind, kPlayerComputer);
  EXPECT_EQ(PlayerOf(*tank), 5);
  // The fixture deletes the slot the line made; what making it registered is handed back here,
  // or a later suite's slots find this one's colour still taken.
  playerColours->UnregisterPlayerColours(globalPlayers[5]->playerBit);
  GameSession().presentPlayersMask = presentPlayers;
}

}  // namespace
