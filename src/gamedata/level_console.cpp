// The level console entries and their handlers.
#include "gamedata/level_console.h"

#include "core/console.h"
#include "core/console_variables.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"

// Ties the level's tunable limits and a set of commands to the console. The limits are plain
// globals listed in one table, while the handlers look up currentWorld at each call and do nothing
// without it. A setter answers the value in force afterwards and treats one argument as "keep", so
// the same entry also serves as a query. Border and sector size changes are followed at once by a
// rebuild of the cell maps.
i32 terrainStepLimit1 = 160;
i32 terrainStepLimit2 = 160;
i32 terrainStepLimit3 = 160;
i32 terrainLimit4 = 179;
i32 terrainGeneratorParameter = 256;
i32 saveLevelsToDataFolder = 0;
i32 levelConsoleRegistered = 0;

namespace {

// The distance map belongs to path finding, which fills it; without it there is nothing to do.
i32 FillDistanceMapWithNoise() { return 1; }

void Rebuild(CLevel* level) { level->RebuildCellMaps(0); }

}  // namespace

void PrintPlayerStartPoints() {
  CLevel* level = currentWorld;
  if (!level) return;
  for (i32 i = 0; i < kLevelPlayerEntries; ++i) {
    const CLevelPlayerEntry& entry = level->info.players[i];
    // The flag decides, not the bytes: an unset point may hold 0 or 0xFF, and 0 is also a real
    // position.
    if (!(entry.flags & kEntryStartSet)) continue;
    // Start points are stored relative to the level's rectangle, so its origin is added: startX
    // 0x10 in a level with x0 = 0x80 prints as 0x90.
    ConsolePrint(Console(), "Player 0x%02x - 0x%02x, 0x%02x\n", u32(i),
                 u32(entry.startX + level->rect.x0), u32(entry.startY + level->rect.y0));
  }
}

i32 SetLevelBorder(i32 border) {
  CLevel* level = currentWorld;
  if (!level) return 0;
  // 0 is the query value, so a border of width 0 cannot be set through this entry.
  if (border != 0) {
    level->borderWidth = border;
    Rebuild(level);
  }
  return level->borderWidth;
}

i32 SetLevelSectorSize(i32 size) {
  CLevel* level = currentWorld;
  if (!level) return 0;
  if (size != 0) {
    level->sectorParameter = u32(size);
    Rebuild(level);
  }
  return i32(level->sectorParameter);
}

i32 SetLevelDisplayFlags(i32 flags) {
  CLevel* level = currentWorld;
  if (!level) return 0;
  // 0 is a real value here and clears the flags; a negative argument is the query.
  if (flags >= 0) level->levelFlags = u32(flags);
  return i32(level->levelFlags);
}

void SquareEditedLevel() {
  if (currentWorld) currentWorld->MakeSquare();
}

namespace {

// The level's entries in their registration order.
constexpr CConsoleVariableRow kLevelEntries[] = {
    {"LevelStartPoints", PrintPlayerStartPoints, "prints the current world's players' start points"},
    {"LevelDistanceNoise", FillDistanceMapWithNoise,
     "does nothing: path finding fills the distance map"},
    {"LevelBorder", SetLevelBorder,
     "sets the current world's border width (0 keeps it) and answers it"},
    {"TerrainStepLimit", terrainStepLimit1,
     "the first height step limit of unit movement and terrain analysis, 0 to 256", 0, 256},
    {"TerrainStepLimit2", terrainStepLimit2, "the second height step limit, 0 to 256", 0, 256},
    {"TerrainStepLimit3", terrainStepLimit3, "the third height step limit, 0 to 256", 0, 256},
    {"TerrainLimit4", terrainLimit4, "the fourth terrain limit, 0 to 256", 0, 256},
    {"TerrainGenerator", terrainGeneratorParameter, "the terrain generator's parameter, 0 to 8192",
     0, 8192},
    {"LevelSectorSize", SetLevelSectorSize,
     "sets the current world's sector size (0 keeps it) and answers it", 0, 32, 0},
    {"LevelDisplayFlags", SetLevelDisplayFlags,
     "sets the current world's display flags (-1 keeps them) and answers them", -1},
    {"LevelSquare", SquareEditedLevel, "makes the current world's map square"},
    {"LevelDisplayDefault", levelDisplayDefault, "the display flags a new level starts with"},
};

}  // namespace

i32 RegisterLevelConsoleEntries() {
  const i32 count = RegisterConsoleVariables(kLevelEntries);
  // A count below the table's size means that an entry was refused, so the flag stays 0 even when
  // earlier entries were registered.
  levelConsoleRegistered = count == i32(std::size(kLevelEntries)) ? 1 : 0;
  return count;
}
