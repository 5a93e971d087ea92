// The level console entries and their handlers.
#include "gamedata/level_console.h"

#include "core/console.h"
#include "core/console_entry.h"
#include "gamedata/level.h"
#include "gamedata/worlds.h"

i32 terrainStepLimit1 = 160;
i32 terrainStepLimit2 = 160;
i32 terrainStepLimit3 = 160;
i32 terrainLimit4 = 179;
i32 terrainGeneratorParameter = 256;
i32 saveLevelsToDataFolder = 0;
i32 levelConsoleRegistered = 0;

namespace {

constexpr i32 kEntryCount = 12;

// The distance map belongs to path finding, which fills it; without it there is nothing to do.
i32 FillDistanceMapWithNoise() { return 1; }

void Rebuild(CLevel* level) { level->RebuildCellMaps(0); }

}  // namespace

void PrintPlayerStartPoints() {
  CLevel* level = currentWorld;
  if (!level) return;
  for (i32 i = 0; i < kLevelPlayerEntries; ++i) {
    const CLevelPlayerEntry& entry = level->info.players[i];
    if (!(entry.flags & kEntryStartSet)) continue;
    ConsolePrint(Console(), "Player 0x%02x - 0x%02x, 0x%02x\n", u32(i),
                 u32(entry.startX + level->rect.x0), u32(entry.startY + level->rect.y0));
  }
}

i32 SetLevelBorder(i32 border) {
  CLevel* level = currentWorld;
  if (!level) return 0;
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
  if (flags >= 0) level->levelFlags = u32(flags);
  return i32(level->levelFlags);
}

void SquareEditedLevel() {
  if (currentWorld) currentWorld->MakeSquare();
}

i32 RegisterLevelConsoleEntries() {
  CConsoleEntry entries[kEntryCount];
  entries[0].InitCommand("LevelStartPoints", PrintPlayerStartPoints)
      .SetDescription("prints the current world's players' start points");
  entries[1].InitFunction("LevelDistanceNoise", FillDistanceMapWithNoise)
      .SetDescription("does nothing: path finding fills the distance map");
  entries[2].InitIntFunction("LevelBorder", SetLevelBorder)
      .SetDescription("sets the current world's border width (0 keeps it) and answers it");
  entries[3].InitIntVariable("TerrainStepLimit", terrainStepLimit1).SetRange(0, 256)
      .SetDescription("the first height step limit of unit movement and terrain analysis, 0 to 256");
  entries[4].InitIntVariable("TerrainStepLimit2", terrainStepLimit2).SetRange(0, 256)
      .SetDescription("the second height step limit, 0 to 256");
  entries[5].InitIntVariable("TerrainStepLimit3", terrainStepLimit3).SetRange(0, 256)
      .SetDescription("the third height step limit, 0 to 256");
  entries[6].InitIntVariable("TerrainLimit4", terrainLimit4).SetRange(0, 256)
      .SetDescription("the fourth terrain limit, 0 to 256");
  entries[7].InitIntVariable("TerrainGenerator", terrainGeneratorParameter).SetRange(0, 8192)
      .SetDescription("the terrain generator's parameter, 0 to 8192");
  entries[8].InitIntFunction("LevelSectorSize", SetLevelSectorSize).SetRange(0, 32).SetDefault(0)
      .SetDescription("sets the current world's sector size (0 keeps it) and answers it");
  entries[9].InitIntFunction("LevelDisplayFlags", SetLevelDisplayFlags).SetDefault(-1)
      .SetDescription("sets the current world's display flags (-1 keeps them) and answers them");
  entries[10].InitCommand("LevelSquare", SquareEditedLevel)
      .SetDescription("makes the current world's map square");
  entries[11].InitDwordVariable("LevelDisplayDefault", levelDisplayDefault)
      .SetDescription("the display flags a new level starts with");
  i32 count = RegisterConsoleEntries(entries, kEntryCount);
  levelConsoleRegistered = count == kEntryCount ? 1 : 0;
  return count;
}
