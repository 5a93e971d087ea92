// The construction unit's field table, byte by byte.
#include "support/build_robot_form_writer.h"

#include "data_writers/le_bytes.h"

namespace testing_support {

std::vector<u8> BuildTerrainCellArray(const std::vector<TerrainCellForm>& cells, u32 growBy) {
  std::vector<u8> out;
  PutU32(out, u32(cells.size()));
  PutU32(out, growBy);
  // An entry takes 16 bytes, four single bytes and three 32-bit words, so two entries with the
  // count and grow-by make 40 bytes. An empty array still gives those two leading words.
  for (const TerrainCellForm& c : cells) {
    for (u8 b : {c.x, c.y, c.profile, c.step}) out.push_back(b);
    for (i32 v : {c.total, c.done, c.target}) PutU32(out, u32(v));
  }
  return out;
}

std::vector<u8> BuildBuildRobotTail(const BuildRobotForm& r) {
  std::vector<u8> out;
  PutU16(out, r.buildKind);
  // References arrive already encoded and are copied in unchanged.
  PutBytes(out, r.pendingBuilding);
  PutBytes(out, r.workObject);
  for (u8 b : r.job) out.push_back(b);
  for (u8 b : r.workCell) out.push_back(b);
  PutU32(out, u32(r.animTicks));
  out.push_back(r.animStep);
  PutU32(out, u32(r.workTicks));
  // This counts cells, not 16-bit values. The inner vectors are written without a length of their
  // own, so each must hold exactly its x, y and code or the fields after it shift.
  PutU32(out, u32(r.workCells.size()));
  PutU32(out, r.workCellsGrowBy);
  for (const std::vector<u16>& cell : r.workCells)
    for (u16 v : cell) PutU16(out, v);
  for (u16 v : r.lastCell) PutU16(out, v);
  for (u16 v : r.previousCell) PutU16(out, v);
  // The nested array brings its own count and grow-by.
  PutBytes(out, BuildTerrainCellArray(r.terrainCells, r.terrainCellsGrowBy));
  for (u32 v : r.flatten) PutU32(out, v);
  for (i32 v : {r.startRampPending, r.endRampPending, r.rampCellCount, r.endRampNeeded}) PutU32(out, u32(v));
  for (i32 v : r.rampRect) PutU32(out, u32(v));
  for (i32 v : {r.segmentIndex, r.bridgeDeckZ, r.bridgeHeight}) PutU32(out, u32(v));
  out.push_back(r.bridgeStartSide);
  out.push_back(r.bridgeEndSide);
  PutBytes(out, r.workEffects[0]);
  PutBytes(out, r.workEffects[1]);
  return out;
}

}  // namespace testing_support
