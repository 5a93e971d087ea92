// Level and mission bodies of the older versions, byte by byte.
#include "support/level_writer.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

// The length counts bytes and no terminator follows, so an empty string is four zero bytes.
void PutString(std::vector<u8>& out, const std::string& text) {
  PutU32(out, u32(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// No counts are written, so the lists must have the lengths the reader expects; an empty list
// simply adds nothing. Cell values come last here, whereas BuildLevelBody puts them before the sea
// level and height layers.
std::vector<u8> BuildSavedCells(const SavedCellsForm& cells) {
  std::vector<u8> out;
  for (u16 change : cells.altitudeChanges) PutU16(out, change);
  out.insert(out.end(), cells.tileChanges.begin(), cells.tileChanges.end());
  out.insert(out.end(), cells.surfaceChanges.begin(), cells.surfaceChanges.end());
  for (u16 change : cells.heightLayerChanges) PutU16(out, change);
  out.insert(out.end(), cells.cellValues.begin(), cells.cellValues.end());
  return out;
}

// Version 3 opens with a marker word and names its terrain by string. Any other version starts
// directly at the width and carries a 16-byte terrain id instead.
std::vector<u8> BuildLevelBody(const LevelFixture& level) {
  std::vector<u8> out;
  if (level.version == 3) PutU32(out, 0x0300444C);
  PutU32(out, level.width);
  PutU32(out, level.height);
  PutU32(out, level.border);
  PutString(out, level.name);
  if (level.version == 3) {
    PutString(out, level.terrainName);
  } else {
    out.insert(out.end(), level.terrainSetId, level.terrainSetId + 16);
  }
  u32 cells = level.width * level.height;
  // An empty list stands for the same value in every cell: a 4 by 3 level without altitudes gets
  // its single altitude twelve times, 24 bytes. A list that is given needs at least width * height
  // entries, because it is indexed by cell.
  auto wide = [&](const std::vector<u16>& each, u16 value) {
    for (u32 i = 0; i < cells; ++i) PutU16(out, each.empty() ? value : each[i]);
  };
  auto narrow = [&](const std::vector<u8>& each, u8 value) {
    for (u32 i = 0; i < cells; ++i) out.push_back(each.empty() ? value : each[i]);
  };
  wide(level.altitudes, level.altitude);
  narrow(level.tiles, level.tile);
  narrow(level.surfaces, level.surface);
  narrow(level.cellValues, level.cellValue);
  PutU32(out, level.seaLevel);
  wide(level.heightLayers, level.heightLayer);
  return out;
}

// The version decides the layout at four places: only 6 has the marker word and the level's file
// name, others a 16-byte level id; from 8 on players carry a production point; and only 9 has the
// production point table.
std::vector<u8> BuildMissionBody(const MissionFixture& mission) {
  std::vector<u8> out;
  if (mission.version == 6) PutU32(out, 0x0600444D);
  PutString(out, mission.name);
  if (mission.version == 6) {
    PutString(out, mission.levelFileName);
  } else {
    out.insert(out.end(), mission.levelId, mission.levelId + 16);
  }
  out.push_back(mission.liquidKind);
  PutU32(out, mission.cellValueSum);
  PutU16(out, mission.width);
  PutU16(out, mission.height);
  PutU32(out, mission.recordFlags);
  // No count precedes the players. Each takes six bytes, or eight from version 8 on.
  for (const MissionPlayerFixture& player : mission.players) {
    PutU32(out, player.flags);
    out.push_back(player.startX);
    out.push_back(player.startY);
    if (mission.version >= 8) {
      out.push_back(player.productionX);
      out.push_back(player.productionY);
    }
  }
  // This u16 tells whether the terrain block follows. When it is 0, the fixture's sea level,
  // height layers and change lists leave no trace in the bytes.
  PutU16(out, mission.terrainChanged ? 1 : 0);
  if (mission.terrainChanged) {
    for (u16 value : mission.altitudeChanges) PutU16(out, value);
    out.insert(out.end(), mission.tileChanges.begin(), mission.tileChanges.end());
    out.insert(out.end(), mission.surfaceChanges.begin(), mission.surfaceChanges.end());
    out.insert(out.end(), mission.cellValueChanges.begin(), mission.cellValueChanges.end());
    PutU32(out, mission.seaLevel);
    for (u16 value : mission.heightLayers) PutU16(out, value);
  }
  // The count is a u16 here, unlike the u32 of PutPairs, so the list must stay below 65,536
  // entries.
  PutU16(out, u16(mission.markPoints.size()));
  for (const auto& [key, value] : mission.markPoints) {
    PutU32(out, key);
    PutU32(out, value);
  }
  if (mission.version == 9) {
    PutU16(out, u16(mission.productionPoints.size()));
    for (const auto& [key, value] : mission.productionPoints) {
      PutU32(out, key);
      PutU32(out, value);
    }
  }
  // The lines have no count; the zero word after them ends the list. An empty line would write the
  // same four bytes, so lines must not be empty.
  for (const std::string& line : mission.objectLines) PutString(out, line);
  PutU32(out, 0);
  return out;
}

// The length counts UTF-16 units, not bytes: two letters give the count 2 and then four bytes, and
// a surrogate pair counts as two.
void PutWideString(std::vector<u8>& out, const std::u16string& text) {
  PutU32(out, u32(text.size()));
  for (char16_t unit : text) PutU16(out, u16(unit));
}

namespace {

// Keeps the two's complement bits, so -1 is written as 0xFFFFFFFF.
void PutI32(std::vector<u8>& out, i32 value) { PutU32(out, u32(value)); }

// Comes to 82 bytes plus the player, whose bytes the caller has already laid out. The type and
// phase are single bytes, so the words after them are not aligned.
void PutWeatherEffect(std::vector<u8>& out, const WeatherEffectForm& e) {
  out.push_back(e.type);
  for (i32 value : {e.id, e.x, e.y, e.radius, e.fadeIn, e.duration, e.fadeOut, e.strength,
                    e.power, e.direction, e.angle})
    PutI32(out, value);
  out.insert(out.end(), e.player.begin(), e.player.end());
  PutI32(out, e.fullEnd);
  PutI32(out, e.end);
  out.push_back(e.phase);
  for (i32 value : {e.lastUpdate, e.age, e.nextUpdate, e.currentStrength, e.overlapping,
                    e.driftX, e.driftY})
    PutI32(out, value);
}

// Has a count but no grow-by word, unlike the arrays around it.
void PutPairs(std::vector<u8>& out, const std::vector<std::pair<u32, u32>>& pairs) {
  PutU32(out, u32(pairs.size()));
  for (const auto& [key, value] : pairs) {
    PutU32(out, key);
    PutU32(out, value);
  }
}

// Each reference arrives as finished bytes and may differ in length; the count is of references,
// not bytes.
void PutReferences(std::vector<u8>& out, u32 growBy, const std::vector<std::vector<u8>>& refs) {
  PutU32(out, u32(refs.size()));
  PutU32(out, growBy);
  for (const std::vector<u8>& ref : refs) out.insert(out.end(), ref.begin(), ref.end());
}

}  // namespace

// Follows the order of the saved members without padding. The host, like the sequences and trains,
// comes as bytes already laid out and is copied as it stands.
std::vector<u8> BuildLevelMembers(const LevelMembersForm& level) {
  std::vector<u8> out;
  PutString(out, level.name);
  PutWideString(out, level.displayName);
  out.insert(out.end(), level.host.begin(), level.host.end());
  for (u32 value : {level.spareWord, level.centreColumn, level.centreRow, level.displayFlags})
    PutU32(out, value);
  PutU32(out, u32(level.signs.size()));
  PutU32(out, level.signGrowBy);
  // The count above is of signs, and the number of values in a sign is not written, so each sign
  // must hold as many as the layout expects.
  for (const std::vector<i32>& sign : level.signs)
    for (i32 value : sign) PutI32(out, value);
  for (u32 value : {level.nextSignNumber, level.seaLevel, level.sectorParameter, level.border,
                    level.parameterA, level.parameterB, level.tickCounter, level.terrainChanged})
    PutU32(out, value);
  for (i32 value : level.wind) PutI32(out, value);
  PutU32(out, level.weatherFlags);
  out.insert(out.end(), level.weatherLevel.begin(), level.weatherLevel.end());
  PutU32(out, u32(level.effects.size()));
  PutU32(out, level.effectGrowBy);
  for (const WeatherEffectForm& effect : level.effects) PutWeatherEffect(out, effect);
  for (i32 value : level.weatherValues) PutI32(out, value);
  PutPairs(out, level.markPoints);
  PutPairs(out, level.productionPoints);
  PutU32(out, level.productionPointsPlaced);
  PutU32(out, u32(level.deferred.size()));
  PutU32(out, level.deferredGrowBy);
  // An entry is its record name followed by six words, so one with an empty name takes 28 bytes.
  for (const LevelMembersForm::Deferred& d : level.deferred) {
    PutString(out, d.record);
    for (i32 value : {d.x, d.y, d.layer}) PutI32(out, value);
    PutU32(out, d.owner);
    PutI32(out, d.player);
    PutI32(out, d.countdown);
  }
  PutReferences(out, level.sequenceGrowBy, level.sequences);
  PutReferences(out, level.trainGrowBy, level.trains);
  for (u32 value : {level.parameterC, level.parameterD, level.layer1FloorFlag}) PutU32(out, value);
  return out;
}

}  // namespace testing_support
