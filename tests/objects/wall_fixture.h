// Walls for the step tests: passives with a side byte entered straight into the block grid,
// with the search hook that reads the side back.
#pragma once

#include <vector>

#include "gamedata/block_grid.h"
#include "gamedata/level.h"
#include "objects/cell_occupancy.h"
#include "gamedata/class_ids.h"
#include "objects/map_object.h"
#include "objects/object_services.h"
#include "support/scoped_service.h"

namespace testing_support {

class TWall : public CMapObject {
 public:
  u32 GetClassId() const override { return kClassPassive; }
  i32 side = -1;  // -1: a passive that blocks no side
};

class CWalls : IPassiveQueries {
 public:
  ~CWalls() override {
    ClearBlockGrid();
    for (TWall* wall : walls) wall->Release();
  }
  void Add(i32 x, i32 y, i32 level, i32 side) {
    TWall* wall = new TWall;
    wall->Initialize();
    wall->side = side;
    wall->position = CMapPos{u16(x << 8 | 128), u16(y << 8 | 128), u16(level << 13)};
    world.InsertIntoBlockGrid(wall, x >> 2, y >> 2);
    walls.push_back(wall);
  }

 private:
  i32 BlockingSide(CGeneric& passive) override { return static_cast<TWall&>(passive).side; }

  ScopedService<IPassiveQueries> served{passiveQueries, *this};
  CLevel world;
  std::vector<TWall*> walls;
};

}  // namespace testing_support
