// A world a computer player can really build on: building records that stand on open ground
// (one cell, no mesh, every link empty), one for each key-building slot, and the ground
// itself, flat and free under the whole map.
#pragma once

#include <cstring>
#include <string>

#include "buildings/building.h"
#include "gamedata/cell_maps.h"
#include "support/crew_records.h"

namespace testing_support {

inline constexpr u32 kPlaceableBuildingValues = 127;

// A one-cell building of the kind standing on the ground, at the price, every link empty.
inline ParRecord PlaceableBuildingRecord(const std::string& name, i32 price,
                                         u32 kind = kBuildingOrdinary) {
  ParRecord record = VehicleRecord(name, kClassBuilding);
  record.fields.resize(kPlaceableBuildingValues, Num(0));
  for (u32 offset : {356u, 364u, 372u, 380u, 392u, 408u, 416u, 440u, 448u, 468u, 476u})
    record.fields[offset / 4 + 1] = Num(kNoRecord);
  record.fields[kValueBuildingKind] = Num(kind);
  record.fields[kValueBuildingFlags] = Num(kBuildingOnLayer0);
  record.fields[kValuePrice] = Num(u32(price));
  return record;
}

// The record name of the placeable building of a key-building slot.
inline std::string SlotBuildingName(i32 slot) { return "SlotBuilding" + std::to_string(slot); }

// Level, empty ground everywhere: nothing marked, no track, no editor value, no water.
inline void OpenFlatGround() {
  std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
  std::memset(cellMaps.cellFlags, 0, sizeof cellMaps.cellFlags);
  std::memset(cellMaps.cellValue, 0, sizeof cellMaps.cellValue);
  std::memset(cellMaps.altitude, 0, sizeof cellMaps.altitude);
  std::memset(cellMaps.surface, 0, sizeof cellMaps.surface);
  std::memset(cellMaps.heightLayer, 0, sizeof cellMaps.heightLayer);
}

}  // namespace testing_support
