// Builders of level-file and mission-file bodies and of a level's saved members,
// byte by byte from their field tables, for the readers' tests and the
// writers' expected bytes; a map gets one value for every cell unless its cells are given.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace testing_support {

struct LevelFixture {
  u32 version = 3;  // 3: tag word first and a terrain-set name; 4: a terrain-set GUID
  u32 width = 32;
  u32 height = 32;
  u32 border = 4;
  std::string name = "TestLevel";
  std::string terrainName = "Teren1";
  u16 altitude = 2100;
  u8 tile = 64;
  u8 surface = 2;
  u8 cellValue = 7;
  u32 seaLevel = 1900;
  u16 heightLayer = 0x2005;
  // Version 4: the terrain set's GUID.
  u8 terrainSetId[16] = {};
  // When not empty, one value per cell row by row in place of the single value above.
  std::vector<u16> altitudes;
  std::vector<u8> tiles;
  std::vector<u8> surfaces;
  std::vector<u8> cellValues;
  std::vector<u16> heightLayers;
};
std::vector<u8> BuildLevelBody(const LevelFixture& level);

struct MissionPlayerFixture {
  u32 flags = 0;  // in the version's own bit layout
  u8 startX = 0xFF;
  u8 startY = 0xFF;
  u8 productionX = 0xFF;
  u8 productionY = 0xFF;
};

struct MissionFixture {
  u32 version = 8;  // 6 to 9
  std::string name = "TestMission";
  std::string levelFileName = "TestLevel";  // version 6
  u8 levelId[16] = {};
  u8 liquidKind = 1;
  u32 cellValueSum = 0;
  u16 width = 32;
  u16 height = 32;
  u32 recordFlags = 1;
  MissionPlayerFixture players[16];
  std::vector<std::pair<u32, u32>> markPoints;
  std::vector<std::pair<u32, u32>> productionPoints;  // version 9
  std::vector<std::string> objectLines;
  // Fields 2 to 7 of the level part, written when terrainChanged is set: differences per cell
  // row by row, the sea level and the height-and-layer values.
  bool terrainChanged = false;
  std::vector<u16> altitudeChanges;
  std::vector<u8> tileChanges;
  std::vector<u8> surfaceChanges;
  std::vector<u8> cellValueChanges;
  u32 seaLevel = 0;
  std::vector<u16> heightLayers;
};
// The body after the stream header: the record and the level part without terrain changes.
std::vector<u8> BuildMissionBody(const MissionFixture& mission);

// The cell maps of a saved game's level, cell by cell in rectangle order: the differences to
// the level file's altitude, tile, surface and height-and-layer values, then the cell values.
struct SavedCellsForm {
  std::vector<u16> altitudeChanges;
  std::vector<u8> tileChanges;
  std::vector<u8> surfaceChanges;
  std::vector<u16> heightLayerChanges;
  std::vector<u8> cellValues;
};
std::vector<u8> BuildSavedCells(const SavedCellsForm& cells);

void PutString(std::vector<u8>& out, const std::string& text);
// The wide string form: u32 character count, then the UTF-16 units.
void PutWideString(std::vector<u8>& out, const std::u16string& text);

// One weather effect's stream form.
struct WeatherEffectForm {
  u8 type = 0;
  i32 id = 0, x = 0, y = 0, radius = 0, fadeIn = 0, duration = 0, fadeOut = 0, strength = 0,
      power = 0, direction = 0, angle = 0;
  std::vector<u8> player = {0, 0, 0, 0};  // an object reference; null
  i32 fullEnd = 0, end = 0;
  u8 phase = 0;
  i32 lastUpdate = 0, age = 0, nextUpdate = 0, currentStrength = 0, overlapping = 0, driftX = 0,
      driftY = 0;
};

// The save order of a level's members (after the block grid), with their member forms
// (arrays: u32 count, u32 grow-by, the elements).
struct LevelMembersForm {
  std::string name;
  std::u16string displayName;
  std::vector<u8> host = {0, 0, 0, 0};  // object reference; null
  u32 spareWord = 0, centreColumn = 0, centreRow = 0, displayFlags = 0;
  u32 signGrowBy = 0;
  std::vector<std::vector<i32>> signs;  // six values each: a, b, c, d, time, number
  u32 nextSignNumber = 0, seaLevel = 0, sectorParameter = 0, border = 0, parameterA = 0,
      parameterB = 0;
  u32 tickCounter = 0, terrainChanged = 0;
  i32 wind[6] = {};
  // The weather: CFlagObject flags, the level reference, the effect array, 16 i32 values.
  u32 weatherFlags = 0;
  std::vector<u8> weatherLevel = {0, 0, 0, 0};
  u32 effectGrowBy = 0;
  std::vector<WeatherEffectForm> effects;
  i32 weatherValues[16] = {};  // next effect id .. spare, in the weather table's order
  std::vector<std::pair<u32, u32>> markPoints;        // in table order
  std::vector<std::pair<u32, u32>> productionPoints;  // in table order
  u32 productionPointsPlaced = 0;
  struct Deferred {
    std::string record;  // empty: -1
    i32 x = 0, y = 0, layer = 0;
    u32 owner = 0;
    i32 player = 0, countdown = 0;
  };
  u32 deferredGrowBy = 0;
  std::vector<Deferred> deferred;
  u32 sequenceGrowBy = 0;
  std::vector<std::vector<u8>> sequences;  // object references
  u32 trainGrowBy = 0;
  std::vector<std::vector<u8>> trains;
  u32 parameterC = 0, parameterD = 0, layer1FloorFlag = 0;
};
std::vector<u8> BuildLevelMembers(const LevelMembersForm& level);

}  // namespace testing_support
