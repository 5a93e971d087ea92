// The economy fixture on ground a building really stands on: a placeable building record for
// every key-building slot, in the player's production list and its slot, real buildings made
// from them, and a level world without a border.
#pragma once

#include <string>
#include <vector>

#include "ai_economy_fixture.h"
#include "objects/object_creation.h"
#include "objects/object_fixture.h"
#include "support/ai_world.h"

namespace ai_testing {

class AIWorldTest : public AIEconomyTest {
 protected:
  static constexpr i32 kBuildingPrice = 100;

  AIWorldTest() {
    classes.Add<CBuilding>(kClassBuilding);
    AddMesh("Small");
    OpenFlatGround();
    const u32 economyFile = fileNumber;
    ParFile file;
    for (i32 slot = 0; slot < kKeyBuildingSlots; ++slot)
      file.groups.push_back(ParGroup{0, kClassOwnedObject, {PlaceableBuildingRecord(SlotBuildingName(slot), kBuildingPrice)}});
    ++fileNumber;
    AddFile(fileNumber, file);
    EXPECT_EQ(Load({economyFile, fileNumber}), 1);
    CPlayerTechnology* technology = player->globalPlayer->technology;
    for (i32 slot = 0; slot < kKeyBuildingSlots; ++slot) {
      AI().keyBuildings[slot] = SlotRecord(slot);
      technology->productionBuildings.Add(u32(SlotRecord(slot)));
    }
    AI().homePosition = CMapPos{30, 30, 0};
  }
  ~AIWorldTest() override {
    for (CBuilding* building : placed) {
      building->Uninitialize();
      building->Release();
    }
    OpenFlatGround();
  }

  static i32 SlotRecord(i32 slot) { return Id(SlotBuildingName(slot)); }
  // The slot's building of the player standing at the cell, as a construction unit leaves it.
  CBuilding* PlaceSlotBuilding(i32 slot, i32 x, i32 y) {
    auto* building = static_cast<CBuilding*>(CreateObjectFromRecord(SlotRecord(slot), player, 1));
    EXPECT_NE(building, nullptr) << slot;
    if (!building) return nullptr;
    building->PlaceAtCell(x, y, 0, 0, 1);
    placed.push_back(building);
    return building;
  }

  ScopedClasses classes;
  std::vector<CBuilding*> placed;
};

}  // namespace ai_testing
