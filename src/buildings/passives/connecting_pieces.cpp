// Connecting pieces: pieces of one record group that show their links to the pieces on the
// four neighbouring cells, growing their links as neighbours arrive.
#include "buildings/passives/passive.h"

#include <vector>

#include "buildings/building.h"
#include "gamedata/level.h"
#include "gamedata/parameter_database.h"
#include "gamedata/record_entry.h"
#include "gamedata/worlds.h"
#include "objects/top_objects.h"

namespace {

// Link mask bits: 1 above, 2 right, 4 below, 8 left.
constexpr u8 kPieceVariant[16] = {0, 1, 1, 3, 1, 2, 3, 4, 1, 3, 2, 4, 3, 4, 4, 5};
constexpr u8 kPieceQuadrant[16] = {0, 2, 3, 2, 0, 0, 3, 3, 1, 1, 1, 2, 0, 1, 0, 0};
constexpr u8 kImpliedPieceLinks[4][kConnectingVariants] = {
    {0, 4, 5, 12, 14, 15}, {0, 8, 10, 9, 13, 15}, {0, 1, 5, 3, 11, 15}, {0, 2, 10, 6, 7, 15}};

bool IsConnectingPiece(CMapObject& object) {
  CPassive* piece = AsPassive(&object);
  return piece && (piece->GetPassiveFlags() & kPassiveConnecting);
}

// The blocks that can hold an edge neighbour of (x, y): its own and those across a block
// edge the cell touches, inside the level's block columns and rows.
template <class F>
void ForEachObjectNear(i32 x, i32 y, F&& visit) {
  const i32 bx = x >> 2, by = y >> 2;
  i32 bx0 = 0, by0 = 0, bx1 = kBlockMapSize, by1 = kBlockMapSize;
  if (currentWorld) {
    bx0 = currentWorld->rect.x0 >> 2;
    by0 = currentWorld->rect.y0 >> 2;
    bx1 = currentWorld->rect.x1 >> 2;
    by1 = currentWorld->rect.y1 >> 2;
  }
  const i32 blocks[5][2] = {{bx, by},
                            {(x & 3) == 0 ? bx - 1 : -1, by},
                            {(x & 3) == 3 ? bx + 1 : -1, by},
                            {bx, (y & 3) == 0 ? by - 1 : -1},
                            {bx, (y & 3) == 3 ? by + 1 : -1}};
  for (const auto& [cx, cy] : blocks) {
    if (cx < bx0 || cy < by0 || cx >= bx1 || cy >= by1 || !IsBlockOnMap(cx, cy)) continue;
    WalkTopObjects(BlockIndex(cx, cy), [&](CMapObject& object) {
      visit(object);
      return false;
    });
  }
}

u8 LinkTowards(i32 dx, i32 dy) {
  if (dx == 0 && dy == -1) return 1;
  if (dx == 0 && dy == 1) return 4;
  if (dy == 0 && dx == -1) return 8;
  if (dy == 0 && dx == 1) return 2;
  return 0;
}

// A building whose connecting group is this one joins the piece beyond an end of its axis.
u8 BuildingLinkTowards(CMapObject& object, i32 group, i32 x, i32 y, i32 level) {
  CBuilding* building = AsBuilding(&object);
  const i32 joins = building ? i32(RecordValue(*building, kValueJoinGroup)) : -1;
  if (joins == -1 || (joins & ~0xFFFF) != group || !building->IsEndCell(x, y, level)) return 0;
  const i32 bx = building->position.CellX(), by = building->position.CellY();
  if (x == bx) return y > by ? 1 : y < by ? 4 : 0;
  if (y == by) return x > bx ? 8 : x < bx ? 2 : 0;
  return 0;
}

std::vector<CPassive*> NeighboursOf(CPassive& piece) {
  std::vector<CPassive*> found;
  const i32 x = piece.position.CellX(), y = piece.position.CellY();
  ForEachObjectNear(x, y, [&](CMapObject& object) {
    if (&object == &piece || !IsConnectingPiece(object)) return;
    CPassive* other = AsPassive(&object);
    if (other->GetRecordGroup() != piece.GetRecordGroup()) return;
    if (LinkTowards(other->position.CellX() - x, other->position.CellY() - y)) found.push_back(other);
  });
  return found;
}

// Grows a piece's links by what stands around it; true when its look changed.
bool RefreshConnection(CPassive& piece) {
  const i32 variant = piece.GetVariant();
  if (variant >= kConnectingVariants) return false;
  const u8 implied = kImpliedPieceLinks[piece.angles.values[0] >> 6][variant];
  const u8 links = u8(implied | GetConnectionMask(piece.recordId, piece.position.CellX(),
                                                  piece.position.CellY(), piece.position.Layer()));
  if (links == implied) return false;
  const u8 direction = u8(kPieceQuadrant[links] << 6);
  const bool turned = piece.angles.values[0] != direction;
  piece.angles.values[0] = direction;
  if (kPieceVariant[links] != variant) piece.ChangeRecord(piece.GetRecordGroup() | kPieceVariant[links]);
  // A group that lacks the variant keeps its record; spreading on would then never end.
  return turned || piece.GetVariant() != variant;
}

// The spreading from piece to piece, depth first in the order the neighbours are met, kept
// on an explicit stack so that a long line of pieces cannot exhaust the call stack.
void SpreadFrom(CPassive& start) {
  struct CFrame {
    std::vector<CPassive*> neighbours;
    size_t next = 0;
  };
  std::vector<CFrame> stack;
  stack.push_back(CFrame{NeighboursOf(start), 0});
  while (!stack.empty()) {
    CFrame& top = stack.back();
    if (top.next == top.neighbours.size()) {
      stack.pop_back();
      continue;
    }
    CPassive* next = top.neighbours[top.next++];
    if (RefreshConnection(*next)) stack.push_back(CFrame{NeighboursOf(*next), 0});
  }
}

}  // namespace

void CPassive::UpdateConnectedPiece() {
  if (RefreshConnection(*this)) SpreadFrom(*this);
}

void CPassive::UpdateConnectedNeighbours() { SpreadFrom(*this); }

u8 GetConnectionMask(i32 recordId, i32 x, i32 y, i32 level) {
  u8 mask = 0;
  const i32 group = recordId & ~0xFFFF;
  ForEachObjectNear(x, y, [&](CMapObject& object) {
    if (IsOfClass(object.GetClassId(), kClassPassive)) {
      if (!IsConnectingPiece(object) || (object.recordId & ~0xFFFF) != group ||
          object.position.Layer() != level)
        return;
      mask = u8(mask | LinkTowards(object.position.CellX() - x, object.position.CellY() - y));
      return;
    }
    if (IsOfClass(object.GetClassId(), kClassBuilding) && object.position.Layer() == level)
      mask = u8(mask | BuildingLinkTowards(object, group, x, y, level));
  });
  return mask;
}

void ChooseConnectedPiece(i32 recordId, i32 x, i32 y, i32 level, i32 px, i32 py,
                          i32* outVariant, u8* outDirection) {
  *outVariant = 0;
  *outDirection = 0;
  const CRecordEntry* entry = GetRecordEntry(recordId);
  if (!entry || !(entry->GetValue(kValuePassiveFlags) & kPassiveConnecting)) return;
  u8 mask = GetConnectionMask(recordId, x, y, level);
  if (px != -1 && py != -1) mask = u8(mask | LinkTowards(px - x, py - y));
  *outVariant = kPieceVariant[mask];
  *outDirection = u8(kPieceQuadrant[mask] << 6);
}
