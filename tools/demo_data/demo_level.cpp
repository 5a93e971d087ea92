// Cells from the character map; missions as their record, points and object lines.
#include "demo_data/demo_level.h"

#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

#include "core/virtual_file.h"
#include "data_writers/object_line_writer.h"
#include "demo_data/demo_terrain.h"
#include "demo_data/demo_text.h"
#include "gamedata/cell_maps.h"
#include "gamedata/class_ids.h"
#include "gamedata/level.h"
#include "gamedata/level_files.h"
#include "gamedata/level_console.h"
#include "gamedata/mark_points.h"
#include "gamedata/mission_file.h"
#include "objects/object_owner.h"
#include "platform/guid.h"
#include "session_fixture/session_fixture.h"

namespace demo_data {

namespace {

// A level a side smaller holds no block of the grid whole.
constexpr i32 kMinLevelSize = 16;
constexpr u16 kGround = kEmptyGroundHeight;
constexpr u16 kWaterSurface = kGround - 40;
// Each digit on the map is one step higher, so '3' lies 288 above the ground.
constexpr u16 kHillStep = 96;

// One row of kLooks: what a map character writes into the cell maps. WriteDemoLevel copies the
// fields as they are, so a new kind of cell needs only a new row here.
struct CCellLook {
  char symbol;
  u16 altitude;
  u16 water;  // the water surface over the cell, 0 for none
  u8 surface;
  u8 tile;    // below kTileNone: a floor piece on layer 1
};

// Surfaces: 3 open ground, 1 road, 2 forest floor, 0 under water.
const CCellLook kLooks[] = {
    {'.', kGround, 0, 3, kTileNone},
    {'1', kGround + kHillStep, 0, 3, kTileNone},
    {'2', kGround + 2 * kHillStep, 0, 3, kTileNone},
    {'3', kGround + 3 * kHillStep, 0, 3, kTileNone},
    {'4', kGround + 4 * kHillStep, 0, 3, kTileNone},
    {'~', kGround - 400, kWaterSurface, 0, kTileNone},
    {'-', kGround - 120, kWaterSurface, 0, kTileNone},
    {'#', kGround - 120, kWaterSurface, 0, kTileNone},
    {'=', kGround, 0, 1, kTileNone},
    {'T', kGround, 0, 1, 0},
    {'f', kGround, 0, 2, kTileNone},
};

// Null for a character that has no row, which WriteDemoLevel reports as an unknown cell.
const CCellLook* LookOf(char symbol) {
  for (const CCellLook& look : kLooks)
    if (look.symbol == symbol) return &look;
  return nullptr;
}

// The terrain set has tiles only for corners that mix one kind with the kind between, so a
// corner that touches a lower kind other than that one takes it: soil lies between the water,
// the roads and the forest floor, and every cell of the file has its tile.
void PutKindBetween(const CLevel& level, u32 between) {
  const CCellRect& r = level.rect;
  // The kinds are copied before any cell changes. Testing the live map instead would let a cell
  // already replaced alter the result for its neighbours, and the outcome would depend on the scan
  // order.
  std::vector<u8> kinds;
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) kinds.push_back(cellMaps.surface[CellIndex(x, y)] & 7);
  const i32 width = r.x1 - r.x0, height = r.y1 - r.y0;
  for (i32 y = 0; y < height; ++y)
    for (i32 x = 0; x < width; ++x) {
      const u32 kind = kinds[size_t(y * width + x)];
      bool touches = false;
      for (i32 dy = -1; dy <= 1; ++dy)
        for (i32 dx = -1; dx <= 1; ++dx) {
          // Neighbours outside the level are skipped, so border cells are judged by fewer than
          // eight.
          if (x + dx < 0 || y + dy < 0 || x + dx >= width || y + dy >= height) continue;
          const u32 other = kinds[size_t((y + dy) * width + x + dx)];
          // Only the higher of two meeting kinds gives way. With between at 3, a forest cell (2)
          // beside a road (1) turns into 3, while the road stays because 2 is not lower than 1; a
          // road beside water (0) turns into 3 as well.
          if (kind != between && other != between && other < kind) touches = true;
        }
      if (touches) cellMaps.surface[CellIndex(r.x0 + x, r.y0 + y)] = u8(between);
    }
}

// Empty lines and lines that start with '#' are dropped, so a row may contain '#' cells but cannot
// begin with one. WriteDemoLevel and the mission reader both take their rows from here, which
// keeps the y of a row the same for the terrain and the trees.
std::vector<std::string> MapRows(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') rows.push_back(line);
  return rows;
}

// Reads count words starting at words[from]; a missing word fails like one that is no number. The
// out vector is cleared first, so a caller must save earlier values before it calls again with the
// same vector. Values from 0x80000000 up turn negative in the cast, which the callers' tests for
// numbers below zero then catch.
bool ParseNumbers(const std::vector<std::string>& words, size_t from, size_t count,
                  std::vector<i32>& out) {
  out.clear();
  for (size_t i = from; i < from + count; ++i) {
    u32 value = 0;
    if (i >= words.size() || !ParseNumber(words[i], value)) return false;
    out.push_back(i32(value));
  }
  return true;
}

// Collects one mission from its lines and writes it at the end. Mission and player lines change
// level.info directly, while object lines, extra points and owner bits wait in the members until
// Write. The level, rows and classes are held by reference and must outlive the reader.
class CMissionReader {
 public:
  CMissionReader(CLevel& level, const std::vector<std::string>& mapRows,
                 const std::vector<MissionRecordClass>& classes)
      : level(level), rows(mapRows), classes(classes) {}

  bool ReadLine(const std::vector<std::string>& words, const std::string& line, std::string& why) {
    const std::string& keyword = words[0];
    if (keyword == "mission") return ReadMission(words, line, why);
    if (keyword == "player") return ReadPlayer(words, why);
    if (keyword == "object") return ReadObject(words, why);
    if (keyword == "trees") return ReadTrees(words, why);
    if (keyword == "line") {
      // Skips the four letters of the keyword and one separator; the rest goes into the mission
      // unchanged, in its place among the object lines.
      lines.push_back(line.substr(line.find("line") + 5));
      return true;
    }
    why = "no keyword " + keyword;
    return false;
  }

  bool Write(std::string& why) {
    if (name.empty()) {
      why = "no mission line";
      return false;
    }
    // The owner flags are set only now because a mission line resets the player entries. This way
    // an object line counts wherever it stands in the description.
    for (i32 n = 0; n < kLevelPlayerEntries; ++n)
      if (ownsObjects & (1u << n)) level.info.players[n].flags |= kEntryOwnsObjects;
    // The sum runs over the level's own rectangle in the shared cell maps, so those must still
    // hold this level when the mission is written.
    u32 sum = 0;
    for (i32 y = level.rect.y0; y < level.rect.y1; ++y)
      for (i32 x = level.rect.x0; x < level.rect.x1; ++x) sum += cellMaps.cellValue[CellIndex(x, y)];
    level.info.cellValueSum = sum;
    u8 missionId[16];
    // A new id on each call, so writing the same mission twice gives files that differ.
    if (!platform::NewGuid(missionId)) {
      why = "no GUID for the mission";
      return false;
    }
    const std::string path = "Levels\\" + name + ".mis";
    CVirtualFile file(path.c_str(), kLevelWriteMode);
    if (!file.IsOpen()) {
      why = "cannot write " + path;
      return false;
    }
    // From here on the order of the writes is the layout of the file: header, level info, the
    // terrain word, mark points, production points, object lines and the closing zero.
    file.WriteStreamHeader(missionId, name.c_str(), kMissionTagV9, true);
    level.info.Save(file);
    file.WriteU16(0);  // the terrain is the level file's
    WriteMissionPoints(file, level.markPoints);
    if (playerPoints.empty()) {
      WriteMissionPoints(file, level.productionPoints);
    } else {
      // The points are merged in a table of their own, because the level is used again for the
      // next mission and must not keep this one's player points.
      CPointTable points;
      CollectProductionPoints(points);
      WriteMissionPoints(file, points);
    }
    for (const std::string& text : lines) WriteNarrowString(file, CNarrowString(text.c_str()));
    file.WriteU32(0);
    // The state is read before closing, and Close stands first in the test so that the file is
    // closed even after a failed write.
    const bool good = file.IsGood();
    if (!file.Close() || !good) {
      why = "cannot write " + path;
      return false;
    }
    return true;
  }

 private:
  bool ReadMission(const std::vector<std::string>& words, const std::string& line,
                   std::string& why) {
    if (words.size() < 3) {
      why = "mission wants a name and a title";
      return false;
    }
    name = words[1];
    // The search for the title starts behind the name, since both may begin with the same word: in
    // "mission demo demo level" it finds the second "demo", and the title keeps its inner spaces.
    const size_t title = line.find(words[2], line.find(words[1]) + words[1].size());
    level.info.name = line.substr(title).c_str();
    // The level still carries the players of a mission read before, so all entries start afresh
    // here. Player lines must therefore follow the mission line, or their start points and races
    // are lost.
    for (CLevelPlayerEntry& player : level.info.players) player = CLevelPlayerEntry{};
    for (i32 n = 0; n < kLevelPlayerEntries; ++n) SetPlayerStartPoint(level.info, n, -1, -1);
    return true;
  }

  // The level's production points and those of the player lines.
  void CollectProductionPoints(CPointTable& points) const {
    u32 number = 0, packed = 0;
    for (i32 at = level.productionPoints.First(); level.productionPoints.Next(at, number, packed);)
      points.Set(number, packed);
    for (const auto& [player, point] : playerPoints) points.Set(player, point);
  }

  // player N race R start X Y [production X Y]
  bool ReadPlayer(const std::vector<std::string>& words, std::string& why) {
    std::vector<i32> n;
    // The line has seven words without a production point and ten with one; any other count is
    // refused.
    const bool production = words.size() == 10 && words[7] == "production";
    if ((words.size() != 7 && !production) || words[2] != "race" || words[4] != "start" ||
        !ParseNumbers(words, 1, 1, n) || n[0] < 0 || n[0] >= kNeutralPlayer) {
      why = "player wants: player N race R start X Y [production X Y], N below " + std::to_string(kNeutralPlayer);
      return false;
    }
    // Kept apart because the next ParseNumbers call overwrites n.
    const i32 player = n[0];
    if (!ParseNumbers(words, 3, 1, n)) return Fail(why, "race is no number");
    const u32 race = u32(n[0]);
    if (!ParseNumbers(words, 5, 2, n) || !level.ContainsCell(n[0], n[1]))
      return Fail(why, "the start lies off the level");
    SetPlayerStartPoint(level.info, player, n[0], n[1]);
    if (production) {
      if (!ParseNumbers(words, 8, 2, n) || !level.ContainsCell(n[0], n[1]))
        return Fail(why, "the production point lies off the level");
      // This call takes the cell as the line gives it, while the packed point below counts from
      // the corner of the level's rectangle: with x0 at 8, an X of 20 is packed as 12.
      SetPlayerProductionPoint(level.info, player, n[0], n[1]);
      // A point of the player's number beside the level's, whose object the game places: a
      // script captures it for the player by that number.
      playerPoints.emplace_back(u32(player), PackLevelPoint(n[0] - level.rect.x0, n[1] - level.rect.y0, 0, 0));
    }
    u32& flags = level.info.players[player].flags;
    // Only the race bits are replaced, and the mask keeps a race that is too large from spilling
    // into the other flags.
    flags = (flags & ~kEntryRaceMask) | ((race << kEntryRaceShift) & kEntryRaceMask);
    return true;
  }

  // object X Y PLAYER RECORD [DIRECTION]
  bool ReadObject(const std::vector<std::string>& words, std::string& why) {
    std::vector<i32> n;
    if ((words.size() != 5 && words.size() != 6) || !ParseNumbers(words, 1, 3, n))
      return Fail(why, "object wants: object X Y PLAYER RECORD [DIRECTION]");
    data_writers::GenericLineFields fields;
    fields.x = n[0];
    fields.y = n[1];
    fields.player = n[2];
    fields.name = words[4];
    // Without a sixth word the direction keeps the default of GenericLineFields.
    if (words.size() == 6) {
      if (!ParseNumbers(words, 5, 1, n)) return Fail(why, "the direction is no number");
      fields.direction = n[0];
    }
    const MissionRecordClass* record = nullptr;
    // The class decides below about the building form and the crew, so a record missing from the
    // list is an error. If a name is listed twice, the last entry counts.
    for (const MissionRecordClass& c : classes)
      if (c.name == fields.name) record = &c;
    if (!record) return Fail(why, "no record " + fields.name);
    // Object cells count from the level's corner, from 0 to width or height less one, unlike the
    // cells of player lines, which ContainsCell tests.
    if (fields.x < 0 || fields.y < 0 || fields.x >= level.GetWidth() || fields.y >= level.GetHeight())
      return Fail(why, "the object lies off the level");
    fields.building = IsOfClass(record->classId, kClassBuilding);
    // Owned objects start fully crewed; -1, "no crew seats", would leave a squad one member.
    if (IsOfClass(record->classId, kClassOwnedObject)) fields.crewPercent = 100;
    // Player 2 sets bit 4. Neutral objects set none, as the neutral player is no owner in the
    // flags.
    if (fields.player >= 0 && fields.player < kNeutralPlayer) ownsObjects |= 1u << fields.player;
    lines.push_back(data_writers::GenericLine(fields));
    return true;
  }

  // trees RECORD SPACING: a tree on every forest cell whose x + y the spacing divides.
  bool ReadTrees(const std::vector<std::string>& words, std::string& why) {
    std::vector<i32> n;
    if (words.size() != 3 || !ParseNumbers(words, 2, 1, n) || n[0] < 1)
      return Fail(why, "trees wants: trees RECORD SPACING");
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < rows[y].size(); ++x) {
        // The trees stand on diagonals: a spacing of 3 takes (0,0), (3,0), (2,1) and (1,2) where
        // these are forest, and a spacing of 1 fills every forest cell.
        if (rows[y][x] != 'f' || (x + y) % size_t(n[0]) != 0) continue;
        data_writers::GenericLineFields fields;
        fields.x = i32(x);
        fields.y = i32(y);
        fields.player = kNeutralPlayer;
        // Turns the trees differently from cell to cell yet the same on each run: cell (5,3) gives
        // 218, and (10,3) gives 403, which the mask cuts to 147.
        fields.direction = i32((x * 37 + y * 11) & 0xFF);
        fields.name = words[1];
        lines.push_back(data_writers::GenericLine(fields));
      }
    return true;
  }

  static bool Fail(std::string& why, const std::string& text) {
    why = text;
    return false;
  }

  CLevel& level;
  const std::vector<std::string>& rows;
  const std::vector<MissionRecordClass>& classes;
  std::string name;
  std::vector<std::string> lines;
  std::vector<std::pair<u32, u32>> playerPoints;  // (number, packed) from the player lines
  // Bit n stands for player n; ReadObject sets it and Write turns it into the entry's flag.
  u32 ownsObjects = 0;
};

}  // namespace

// Fills the shared cell maps as well as the file. WriteDemoMission relies on both level and those
// maps afterwards, so the missions come after this call and before another level replaces them.
bool WriteDemoLevel(const std::string& mapText, const char* name, CLevel& level, std::string& error,
                    const DemoTerrain* terrain) {
  const std::vector<std::string> rows = MapRows(mapText);
  // Square: as many cells a side as the map has rows (the demo's own is 96).
  const i32 size = i32(rows.size());
  if (size < kMinLevelSize || size > kMapSize) {
    error = "the map has " + std::to_string(rows.size()) + " rows, not " + std::to_string(kMinLevelSize) +
            " to " + std::to_string(kMapSize);
    return false;
  }
  u8 terrainSet[16];
  if (!session_fixture::WriteNewTerrainSet(terrainSet, terrain ? terrain->tileKeys : std::vector<u16>())) {
    error = "cannot write the terrain set";
    return false;
  }
  if (level.CreateEmpty(size, size, 0, 0) != 1) {
    error = "cannot make an empty level";
    return false;
  }
  level.seaLevel = kWaterSurface;
  for (i32 y = 0; y < size; ++y) {
    // A row is checked just before its cells are filled, so a bad row can leave the maps partly
    // filled, but nothing of the level file is saved then.
    if (rows[size_t(y)].size() != size_t(size)) {
      error = "map row " + std::to_string(y) + " is not " + std::to_string(size) + " cells";
      return false;
    }
    for (i32 x = 0; x < size; ++x) {
      const CCellLook* look = LookOf(rows[size_t(y)][size_t(x)]);
      if (!look) {
        error = "map row " + std::to_string(y) + " has an unknown cell '" +
                rows[size_t(y)][size_t(x)] + "'";
        return false;
      }
      // The maps are indexed by absolute cells, so the rectangle's corner is added to the map
      // position.
      const i32 i = CellIndex(level.rect.x0 + x, level.rect.y0 + y);
      cellMaps.altitude[i] = look->altitude;
      cellMaps.floor[0][i] = look->altitude;
      cellMaps.heightLayer[i] = look->water;
      cellMaps.surface[i] = look->surface;
      cellMaps.tile[i] = look->tile;
    }
  }
  // Needs the surface of all cells in place, since it looks at neighbours on every side, and has
  // to run before the save to reach the file.
  if (terrain) PutKindBetween(level, terrain->between);
  level.name = name;
  // The folder choice is a global that other saves use too; it is put back whether or not the save
  // succeeded.
  const i32 savedFolderChoice = saveLevelsToDataFolder;
  saveLevelsToDataFolder = 1;
  const bool saved = level.SaveEditorLevel(name) == 1;
  saveLevelsToDataFolder = savedFolderChoice;
  if (!saved) error = std::string("cannot write Levels\\") + name + ".lnd";
  return saved;
}

bool WriteDemoMission(const std::string& text, const std::string& mapText, CLevel& level,
                      const std::vector<MissionRecordClass>& recordClasses, std::string& error) {
  const std::vector<std::string> rows = MapRows(mapText);
  CMissionReader reader(level, rows, recordClasses);
  const auto read = [&](const std::vector<std::string>& words, const std::string& line,
                        std::string& why) { return reader.ReadLine(words, line, why); };
  // Write runs only after every line was accepted, so a faulty description leaves no mission file.
  // Its own errors come without a line number.
  return ReadLines(text, read, error) && reader.Write(error);
}

}  // namespace demo_data
