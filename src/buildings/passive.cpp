// Passive objects: bridges, corners and edges, railroad pieces.
#include "buildings/passive.h"

#include "gamedata/record_entry.h"
#include "gamedata/parameter_database.h"
#include "objects/generic.h"

namespace {

// The high byte of a fine coordinate is the cell: 0x0A80 is cell 10, in the middle.
i32 CellOf(u16 fine) { return fine >> 8; }

}  // namespace

u32 CPassive::GetPassiveFlags() const { return RecordValue(*this, kValuePassiveFlags); }

i32 CPassive::PlaceBridge(i32 x, i32 y, u8 direction, u16 heightWord, i8 sideByte) {
  side = sideByte;
  PlaceAtCell(x, y, 0, direction, 1);
  // The height word overwrites the z that PlaceAtCell was given through layer 0, so it has to
  // follow the placement. The cells are marked after that, with the final height in place.
  position.z = heightWord;
  MarkCells(kOccupancyStructure, -1, -1, -1, -1);
  return IsInBlockGrid() ? 1 : 0;
}

// Unlike bridges and railroad pieces, these keep the height of their layer and mark no structure
// cells.
i32 CPassive::PlaceCornerOrEdge(i32 x, i32 y, i32 layer, u8 direction, i8 sideByte) {
  side = sideByte;
  PlaceAtCell(x, y, layer, direction, 1);
  return IsInBlockGrid() ? 1 : 0;
}

i32 CPassive::PlaceRailroad(i32 x, i32 y, i32 layer, u16 heightWord, u8 direction, u8 railA,
                            u8 railB) {
  PlaceAtCell(x, y, layer, direction, 1);
  position.z = heightWord;
  railBytes[0] = railA;
  railBytes[1] = railB;
  MarkCells(kOccupancyStructure, -1, -1, -1, -1);
  return IsInBlockGrid() ? 1 : 0;
}

i32 CPassive::WriteObjectLine(i32 x0, i32 y0, CNarrowString& line) {
  // The kinds are tried in a fixed order, so a record with bits of several kinds is written as the
  // first that matches.
  const u32 kind = GetPassiveFlags();
  const i32 x = CellOf(position.x) - x0;
  const i32 y = CellOf(position.y) - y0;
  const i32 direction = angles.values[0];
  if (kind & kPassiveBridgeBits) {
    FormatString(line, "bridge %s %d, %d, %d, %d, %d", RecordNameOf(*this), x, y, direction,
                 i32(position.z), i32(side));
  } else if (kind & kPassiveCornerOrEdgeBits) {
    // The layer is taken from the height bits: z = 0x2000 shifted by 13 is layer 1. Railroad lines
    // carry the layer and the full height.
    FormatString(line, "CornerOrEdge %s %d, %d, %d, %d, %d", RecordNameOf(*this), x, y,
                 i32(position.z >> 13), direction, i32(side));
  } else if (kind & kPassiveRailroadBits) {
    FormatString(line, "railroad %s %d, %d, %d, %d, %d, %d, %d", RecordNameOf(*this), x, y,
                 i32(position.z >> 13), direction, i32(position.z), i32(railBytes[0]),
                 i32(railBytes[1]));
  } else {
    return 0;
  }
  return 1;
}

const char* RecordNameOf(const CGeneric& object) {
  const CRecordEntry* entry = GetRecordEntry(object.recordId);
  // Gives an empty string in place of null, so the result can go straight into a %s format.
  return entry && entry->GetName() ? entry->GetName() : "";
}
