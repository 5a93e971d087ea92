// The two cells a squad counts itself on, and what its members do on crowded cells, bridges
// and past walled corners.
#include <utility>

#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "objects/cell_occupancy.h"
#include "objects/map_object.h"
#include "humans/human.h"
#include "humans/human_squad.h"

namespace {

// Turns a mark index into the kind kept in a record. Kind 0 marks a record as free, so indexes 0
// and 5 count nothing. Indexes 1 and 6 share kind 1, and 4 and 9 share kind 4.
constexpr u8 kMarkKinds[10] = {0, 1, 2, 2, 4, 0, 1, 2, 2, 4};
constexpr i32 kBridgeCategory = 4;
constexpr i32 kBridgeClass = 5;

bool OnMap(i32 x, i32 y, i32 level) { return IsCellOnMap(x, y) && level >= 0 && level < 2; }

// Kind 1 counts in the low byte, every other kind in the high byte; both stop at 0 and 255.
void Count(i32 x, i32 y, i32 level, u8 kind, i32 by) {
  // Ignoring kind 0 lets MarkCells pass a free record here without testing it first.
  if (!OnMap(x, y, level) || kind == 0) return;
  u16& word = cellMaps.squadPresence[level][CellIndex(x, y)];
  const i32 shift = kind == 1 ? 0 : 8;
  const i32 counter = (word >> shift) & 0xFF;
  // Clamping keeps one byte from carrying or borrowing into the other. With word 0x0102, kind 2
  // and by +1, the high counter goes from 1 to 2 and the word becomes 0x0202.
  const i32 next = counter + by < 0 ? 0 : counter + by > 255 ? 255 : counter + by;
  word = u16((word & ~(0xFF << shift)) | (next << shift));
}

i32 TotalMarks(i32 x, i32 y, i32 level) {
  if (!OnMap(x, y, level)) return 0;
  const u16 word = cellMaps.squadPresence[level][CellIndex(x, y)];
  // The sum includes this squad's own mark, which is why callers compare with 1 on cells the squad
  // has marked.
  return (word & 0xFF) + (word >> 8);
}

bool IsBridgeCell(i32 x, i32 y, i32 level) {
  return level == 0 && IsCellOnMap(x, y) && CellKind(cellMaps.cellWords[CellIndex(x, y)]) == kBridgeClass;
}

u32 WallField(i32 x, i32 y, i32 level) {
  if (!IsCellOnMap(x, y) || level < 0 || level > 1) return 0;
  return CellObjectMarker(cellMaps.cellWords[CellIndex(x, y)], level);
}

}  // namespace

// The kind is tested first because a released record keeps its old x and y.
bool CHumanSquad::IsMarkedOnCell(i32 x, i32 y, i32 level) const {
  for (const CSquadCellMark& m : cellMarks)
    if (m.kind && m.x == x && m.y == y && m.level == level) return true;
  return false;
}

// Compares kinds, not indexes, so a mark set with index 2 also answers to 3, 7 and 8. Indexes 0
// and 5 match no record.
bool CHumanSquad::IsMarkedOnCellAs(i32 markIndex, i32 x, i32 y, i32 level) const {
  if (markIndex < 0 || markIndex > 9) return false;
  for (const CSquadCellMark& m : cellMarks)
    if (m.kind && m.kind == kMarkKinds[markIndex] && m.x == x && m.y == y && m.level == level)
      return true;
  return false;
}

void CHumanSquad::ShiftMembers(bool on) {
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (CHuman* member = GetMember(s)) member->SetSideShift(on);
}

// Index 0 releases the squad's record on the cell; another index sets or replaces one. A negative
// coordinate or level selects the squad's own cell. When the cell is not its own, the members are
// also adapted to the step.
void CHumanSquad::MarkCells(u32 markIndex, i32 x, i32 y, i32 level, i32 updateHeight) {
  if (x < 0 || y < 0 || level < 0) {
    x = GetCellX();
    y = GetCellY();
    level = GetLevel();
  }
  // The unit movement reserves and releases the cells it steps through in the cell words like
  // any unit's; left there, the squad's trail would stay reserved behind it.
  if (markIndex <= kCellStructure) CUnit::MarkCells(markIndex, x, y, level, updateHeight);
  const i32 ownX = GetCellX();
  const i32 ownY = GetCellY();
  const i32 ownLevel = GetLevel();
  const bool own = x == ownX && y == ownY && level == ownLevel;
  if (markIndex == 0) {
    for (CSquadCellMark& m : cellMarks) {
      if (!m.kind || m.x != x || m.y != y || m.level != level) continue;
      Count(x, y, level, m.kind, -1);
      m.level = 0;
      // Clearing the kind is what frees the record for the next mark.
      m.kind = 0;
    }
    if (own) return;
    // The squad has stepped off a bridge: the released cell was one and its own cell is not, so
    // the passage limits are lifted.
    if (!IsBridgeCell(ownX, ownY, ownLevel) && IsBridgeCell(x, y, level))
      for (i32 s = 0; s < kCrewSeats; ++s)
        if (CHuman* member = GetMember(s)) member->SetPassage(0, 0, 0);
    // A total of 1 is at most this squad's own mark, so nobody shares the cell and the members go
    // back from the side.
    if (TotalMarks(ownX, ownY, ownLevel) <= 1) ShiftMembers(false);
    return;
  }
  const u8 kind = markIndex < 10 ? kMarkKinds[markIndex] : 0;
  // A record already on this cell is reused, so one cell does not take up both records. Changing
  // kind 1 to kind 2 there moves the count from the low byte to the high byte.
  CSquadCellMark* record = nullptr;
  for (CSquadCellMark& m : cellMarks)
    if (m.kind && m.x == x && m.y == y && m.level == level) record = &m;
  if (!record) {
    for (CSquadCellMark& m : cellMarks)
      if (!m.kind && !record) record = &m;
    if (!record) {
      const CSquadCellMark& first = cellMarks[0];
      // With no free record, the one that is not on the squad's own cell gives way, so the cell it
      // stands on stays counted.
      record = first.x == ownX && first.y == ownY && first.level == ownLevel ? &cellMarks[1]
                                                                             : &cellMarks[0];
    }
  }
  // The grid is not saved: a replaced record that kept its count would hold the cell for good.
  Count(record->x, record->y, record->level, record->kind, -1);
  *record = CSquadCellMark{u16(x), u16(y), u8(level), kind};
  Count(x, y, level, kind, 1);
  if (own) return;
  FitToBridges(x, y, level);
  const bool diagonal = x != ownX && y != ownY;
  // The target was counted just above and the squad's own cell normally holds its mark, so company
  // starts at 2. The two cells beside a diagonal step are not marked by it, so there a single mark
  // is enough.
  bool crowded = TotalMarks(x, y, level) > 1 || TotalMarks(ownX, ownY, ownLevel) > 1;
  if (diagonal)
    crowded = crowded || TotalMarks(ownX, y, level) > 0 || TotalMarks(x, ownY, level) > 0;
  ShiftMembers(crowded);
  if (diagonal) ShiftCornerPlaces(x, y, level);
}

void CHumanSquad::FitToBridges(i32 x, i32 y, i32 level) {
  const i32 ownX = GetCellX();
  const i32 ownY = GetCellY();
  const i32 ownLevel = GetLevel();
  i32 bx = x, by = y, bl = level;
  // The bridge being entered goes before the one being left. With neither, the passage stays as it
  // was.
  if (!IsBridgeCell(x, y, level)) {
    if (!IsBridgeCell(ownX, ownY, ownLevel)) return;
    bx = ownX;
    by = ownY;
    bl = ownLevel;
  }
  CObjectRef<CMapObject> found;
  CMapObject* bridge = FindObjectAtCell(kBridgeCategory, bx, by, bl, found, this);
  CObjectMesh* mesh = bridge ? bridge->GetMesh(0) : nullptr;
  if (!mesh) return;
  u16 sizes[4] = {};
  u16 height = 0;
  mesh->GetExtents(sizes, &height);
  i32 width = sizes[0] + sizes[1];
  i32 length = sizes[2] + sizes[3];
  // The direction byte is split into quarters of 64. A bridge at 64 or 192 lies across, so its
  // width and length trade places; at 0 or 128 they stay.
  const i32 quarter = (bridge->GetDirection() >> 6) & 3;
  if (quarter == 1 || quarter == 3) std::swap(width, length);
  for (i32 s = 0; s < kCrewSeats; ++s)
    if (CHuman* member = GetMember(s)) member->SetPassage(1, width, length);
}

// Needs a diagonal step. On a straight one, the two cells tested for walls would be the squad's
// own cell and its target.
void CHumanSquad::ShiftCornerPlaces(i32 x, i32 y, i32 level) {
  const i32 ownX = GetCellX();
  const i32 ownY = GetCellY();
  const bool wallA = WallField(ownX, y, level) != 0;
  const bool wallB = WallField(x, ownY, level) != 0;
  const bool xGrows = x > ownX;
  const bool yGrows = y > ownY;
  struct Shift {
    i32 place;
    i32 by;
  };
  // Side A walled, side B walled, by the step's quadrant.
  static constexpr Shift kShifts[2][2][2] = {{{{5, -1}, {7, 1}}, {{8, 1}, {4, -1}}},
                                             {{{4, 1}, {8, -1}}, {{7, -1}, {5, 1}}}};
  // For a step from (10, 10) to (11, 11) the row is {7, -1}, {5, 1}: a wall on (10, 11) shifts the
  // member in place 7 by -1, and one on (11, 10) shifts place 5 by 1. Both can apply in one step.
  const Shift(&row)[2] = kShifts[xGrows][yGrows];
  for (i32 side = 0; side < 2; ++side) {
    if (!(side == 0 ? wallA : wallB)) continue;
    for (i32 s = 0; s < kCrewSeats; ++s) {
      CHuman* member = GetMember(s);
      if (member && member->GetFormationPlace() == row[side].place) member->ShiftBy(row[side].by);
    }
  }
}
