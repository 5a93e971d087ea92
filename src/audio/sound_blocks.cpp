// The sound update's window of blocks and the order it visits them in.
#include "audio/sound_blocks.h"

#include <algorithm>

#include "gamedata/cell_maps.h"

// Picks the map blocks the sound update visits: a window is cut around the listener, then walked
// in a square spiral that keeps the blocks Contains accepts.
bool SoundBlockWindow::Contains(i32 bx, i32 by) const {
  return bx >= x0 && bx <= x1 && by >= y0 && by <= y1 && IsBlockOnMap(bx, by);
}

SoundBlockWindow SoundWindowAround(i32 cx, i32 cy, i32 radius, const CCellRect& world) {
  SoundBlockWindow window;
  window.x0 = std::max(cx - radius, world.x0) / kBlockSize;
  // The far block is left out: with 4-cell blocks, cx 20 and radius 8 give blocks 3 to 6 around
  // block 5.
  window.x1 = std::min(cx + radius, world.x1) / kBlockSize - 1;
  window.y0 = std::max(cy - radius, world.y0) / kBlockSize;
  window.y1 = std::min(cy + radius, world.y1) / kBlockSize - 1;
  return window;
}

void ListBlocksOutward(const SoundBlockWindow& window, i32 cx, i32 cy, i32 radius,
                       std::vector<i32>& blocksX, std::vector<i32>& blocksY) {
  blocksX.clear();
  blocksY.clear();
  i32 bx = cx / kBlockSize;
  i32 by = cy / kBlockSize;
  const auto add = [&] {
    if (!window.Contains(bx, by)) return;
    blocksX.push_back(bx);
    blocksY.push_back(by);
  };
  add();
  for (i32 k = 1; k <= 2 * (radius / kBlockSize) + 1; ++k) {
    // Odd k goes up and even k down: +1, +1, then -2, -2, so the rings close around the start.
    const i32 step = (k & 1) ? 1 : -1;
    for (i32 s = 0; s < k; ++s) {
      bx += step;
      add();
    }
    for (i32 s = 0; s < k; ++s) {
      by += step;
      add();
    }
  }
}
