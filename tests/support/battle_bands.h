// Two armies in bands facing each other across the middle of an open level, each unit ordered
// to attack the enemy across its row: the crowded battle that the battle benchmark times and
// that the tests play to see that routes through a crowd stay the same.
#pragma once

#include <string>
#include <vector>

#include "ai/ai_orders.h"
#include "core/file_system.h"
#include "demo_data/demo_level.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "objects/command_ids.h"
#include "objects/object_creation.h"
#include "players/player.h"
#include "players/global_player.h"
#include "players/player_object_queries.h"
#include "subobjects/weapon.h"
#include "support/ai_game_world.h"

namespace battle_bands {

// An open square level of that size (the demo data's open ground on every cell) and a mission
// on it whose two players start at starts[0] and starts[1], given to the world as its mission;
// false with error set when they could not be written.
inline bool UseOpenLevel(ai_game::WrittenWorld& world, i32 size, const i32 (&starts)[2][2], std::string& error) {
  std::string map;
  for (i32 row = 0; row < size; ++row) map += std::string(size_t(size), '.') + "\n";
  std::string mission = "mission Battle Two computer players at war\n";
  for (i32 p = 0; p < 2; ++p)
    mission += "player " + std::to_string(p) + " race 1 start " + std::to_string(starts[p][0]) + " " +
               std::to_string(starts[p][1]) + "\n";
  CLevel level;
  const bool written = demo_data::WriteDemoLevel(map, "Battle", level, error) &&
                       demo_data::WriteDemoMission(mission, map, level, {}, error);
  level.Uninitialize();
  CFileEntry entry;
  if (!written || !FileSystem().Lookup("Levels\\Battle.mis", &entry) || !entry.hasGuid) {
    if (error.empty()) error = "the open level's mission has no id";
    return false;
  }
  entry.guid.ToBytes(world.missionId);
  return true;
}

struct CBattleShape {
  i32 levelSize = 256;
  i32 columnsPerSide = 24;
  // Cells between the two fronts.
  i32 frontGap = 20;
  i32 firstRow = 20;
  // Every towerEvery-th place of a side holds a tower instead of a unit.
  i32 towerEvery = 50;
};

// Side s's unit k stands in column k / rows, row k % rows, columns two cells apart from the
// front back; the front columns frontGap cells apart across the middle. The players are those
// of world 0's slots 0 and 1.
class CBattle {
 public:
  CBattle(const CBattleShape& shape, i32 unitCount)
      : shape(shape), rows((unitCount / 2 + shape.columnsPerSide - 1) / shape.columnsPerSide) {
    for (i32 side = 0; side < 2; ++side)
      for (i32 k = 0; k < unitCount / 2; ++k) Add(side, k);
    OrderIdleUnits();
  }

  i32 Units() const { return i32(units[0].size() + units[1].size()); }
  i32 Towers() const { return towers; }
  i32 Living() const {
    i32 living = 0;
    for (const auto& side : units)
      for (const CRefPtr<CGeneric>& unit : side) living += IsAlive(unit.Get());
    return living;
  }
  const std::vector<CRefPtr<CGeneric>>& SideUnits(i32 side) const { return units[side]; }

  // Each living unit without an order is sent at the first living enemy of its row, counted
  // from the enemy's front, or of the nearest row that has one within a few.
  void OrderIdleUnits() {
    for (i32 side = 0; side < 2; ++side)
      for (size_t k = 0; k < units[side].size(); ++k) {
        CGeneric* unit = units[side][k].Get();
        if (!IsAlive(unit) || CurrentCommandOf(unit) != 0) continue;
        if (CGeneric* target = EnemyNear(1 - side, i32(k) % rows)) {
          CAIOrderArgs args;
          args.payload = target;
          BeginAIOrder(unit, kCommandAttack, args);
        }
      }
  }

 private:
  static CPlayer* Side(i32 n) { return globalPlayers[n] ? globalPlayers[n]->GetWorldPlayer(0) : nullptr; }

  void Add(i32 side, i32 k) {
    const i32 column = k / rows;
    const i32 middle = shape.levelSize / 2;
    const i32 x = side == 0 ? middle - shape.frontGap / 2 - 2 * column : middle + shape.frontGap / 2 + 2 * column;
    const i32 y = shape.firstRow + k % rows;
    const bool tower = k % shape.towerEvery == shape.towerEvery - 1;
    const char* record = tower ? "TOWER" : ai_game::kUnitRecords[k % 4];
    CGeneric* object = CreateObjectFromRecord(GetRecordIdByName(record), Side(side), 1);
    if (!object) return;
    if (tower) {
      towers += object->PlaceAtCell(x, y, 0, side == 0 ? 64 : 192, 1) != 0;
    } else {
      playerObjectQueries->PlaceUnit(*object, x, y, 0, side == 0 ? 64 : 192, 2, 0);
      units[side].emplace_back(object);
      while (i32(grid[side].size()) <= column) grid[side].emplace_back(size_t(rows), nullptr);
      grid[side][size_t(column)][size_t(k % rows)] = object;
    }
    object->Release();
  }
  CGeneric* EnemyNear(i32 enemySide, i32 row) const {
    constexpr i32 kRowReach = 4;
    for (i32 distance = 0; distance <= kRowReach; ++distance)
      for (i32 r : {row - distance, row + distance}) {
        if (r < 0 || r >= rows) continue;
        for (const std::vector<CGeneric*>& column : grid[enemySide])
          if (IsAlive(column[size_t(r)])) return column[size_t(r)];
      }
    return nullptr;
  }

  CBattleShape shape;
  i32 rows;
  i32 towers = 0;
  std::vector<CRefPtr<CGeneric>> units[2];
  // Side, column, row: the unit placed there (held through units), or null.
  std::vector<std::vector<CGeneric*>> grid[2];
};

}  // namespace battle_bands
