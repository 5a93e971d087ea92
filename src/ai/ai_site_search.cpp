// The building-site search: breadth first from a cell over the world's playable rectangle,
// first over cells that hold an object (the base grows beside what stands), then over all.
// One ring of packed cells and one visited map serve every computer player; no allocation.
#include "ai/ai_player.h"

#include <cstring>

#include "ai/ai_cells.h"
#include "gamedata/cell_word.h"
#include "gamedata/level.h"
#include "objects/map_object.h"
#include "players/player.h"

namespace {

constexpr i32 kRingSize = 2049;
constexpr i32 kStepX[8] = {1, -1, 0, 0, 1, -1, 1, -1};
constexpr i32 kStepY[8] = {0, 0, 1, -1, 1, 1, -1, -1};

u32 searchRing[kRingSize];
u32 searchVisited[kMapSize * kMapSize / 32];

// A ring that overwrites its oldest cell when full; the overwritten cells go unsearched.
struct CSearchRing {
  i32 head = 0;
  i32 tail = 0;

  bool IsEmpty() const { return head == tail; }
  void Push(i32 x, i32 y) {
    searchVisited[(y * kMapSize + x) >> 5] |= 1u << (x & 31);
    searchRing[tail] = u32(y) << 16 | u32(x);
    tail = (tail + 1) % kRingSize;
    if (tail == head) head = (head + 1) % kRingSize;
  }
  u32 Pop() {
    const u32 cell = searchRing[head];
    head = (head + 1) % kRingSize;
    return cell;
  }
};

bool IsVisited(i32 x, i32 y) { return searchVisited[(y * kMapSize + x) >> 5] & (1u << (x & 31)); }

// The world's rectangle less its border on every side.
CCellRect PlayableRect(const CPlayer* player) {
  CCellRect rect = AIWorldRect(player);
  const i32 border = player && player->world ? player->world->borderWidth : 0;
  rect.x0 += border;
  rect.y0 += border;
  rect.x1 -= border;
  rect.y1 -= border;
  return rect;
}

// An object of any kind (a building is kind 4) marks its cells on layer 0.
bool HoldsObject(i32 x, i32 y) {
  return CellObjectMarker(cellMaps.cellWords[CellIndex(x, y)], 0) != 0;
}

}  // namespace

i32 CAIPlayer::FindBuildingSite(CGeneric* prototype, i32 x, i32 y, i32 rotation, i32& outX,
                                i32& outY, i32 skipClearance) {
  if (rotation < 0 || rotation > 3) rotation = 0;
  auto* object = dynamic_cast<CMapObject*>(prototype);
  const CCellRect rect = PlayableRect(player);
  if (x < 0 || y < 0 || x >= kMapSize || y >= kMapSize) return 0;
  for (i32 pass = 0; pass < 2; ++pass) {
    std::memset(searchVisited, 0, sizeof searchVisited);
    CSearchRing ring;
    ring.Push(x, y);
    while (!ring.IsEmpty()) {
      const u32 cell = ring.Pop();
      const i32 cx = i32(cell & 0xFFFF), cy = i32(cell >> 16);
      if (pass == 0 && !HoldsObject(cx, cy)) continue;
      if (object && CanPlaceBuilding(*object, cx, cy, rotation) &&
          (skipClearance || IsSiteClear(*object, cx, cy, rotation))) {
        outX = cx;
        outY = cy;
        return 1;
      }
      for (i32 k = 0; k < 8; ++k) {
        const i32 nx = cx + kStepX[k], ny = cy + kStepY[k];
        if (rect.Contains(nx, ny) && !IsVisited(nx, ny)) ring.Push(nx, ny);
      }
    }
  }
  return 0;
}
