// Fixture maps for path finding: cell kinds painted from rows of text or carved as a maze,
// steps opened between crossable cells, and a world over the whole map to rebuild sectors in.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string_view>

#include "gamedata/cell_maps.h"
#include "gamedata/cell_word.h"
#include "gamedata/path_regions.h"

namespace testing_support {

inline constexpr u32 kWallKind = 11;

// Text cells: '.' level ground, '#' too steep, '~' shallow and '=' deep water, digits and
// 'A'..'F' the kind itself.
constexpr u32 KindOfChar(char c) {
  switch (c) {
    case '.': return 0;
    case '#': return kWallKind;
    case '~': return 8;
    case '=': return 9;
    default: return c >= 'A' ? u32(c - 'A' + 10) : u32(c - '0');
  }
}

inline void ClearPathMaps() {
  ClearPathSectors();
  std::memset(cellMaps.cellWords, 0, sizeof cellMaps.cellWords);
  std::memset(cellMaps.regions, 0, sizeof cellMaps.regions);
  std::memset(cellMaps.flight, 0, sizeof cellMaps.flight);
  std::memset(cellMaps.flier, 0, sizeof cellMaps.flier);
}

inline void FillKind(const CCellRect& r, u32 kind) {
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) {
      u32& word = cellMaps.cellWords[CellIndex(x, y)];
      word = WithCellKind(word, kind);
    }
}

inline void PaintKinds(i32 x0, i32 y0, std::initializer_list<std::string_view> rows) {
  i32 y = y0;
  for (std::string_view row : rows) {
    for (i32 i = 0; i < i32(row.size()); ++i) FillKind({x0 + i, y, x0 + i + 1, y + 1}, KindOfChar(row[i]));
    ++y;
  }
}

inline bool IsCrossable(i32 x, i32 y) {
  return IsCellOnMap(x, y) && CellKind(cellMaps.cellWords[CellIndex(x, y)]) < kWallKind;
}

// Each layer-0 step stored in a cell of r opens when both its cells are crossable; diagonal
// ones only with diagonals and when neither cell beside the diagonal is a wall.
inline void OpenSteps(const CCellRect& r, bool diagonals) {
  for (i32 y = r.y0; y < r.y1; ++y)
    for (i32 x = r.x0; x < r.x1; ++x) {
      u32& word = cellMaps.cellWords[CellIndex(x, y)];
      word &= ~0xF0u;
      if (!IsCrossable(x, y)) continue;
      if (IsCrossable(x, y - 1)) word |= CellStepBit(0, kStepUp);
      if (IsCrossable(x - 1, y)) word |= CellStepBit(0, kStepLeft);
      if (!diagonals) continue;
      if (IsCrossable(x - 1, y - 1) && IsCrossable(x - 1, y) && IsCrossable(x, y - 1))
        word |= CellStepBit(0, kStepUpLeft);
      if (IsCrossable(x + 1, y - 1) && IsCrossable(x + 1, y) && IsCrossable(x, y - 1))
        word |= CellStepBit(0, kStepUpRight);
    }
}

// A perfect maze inside r: passages on every other cell from r's corner, walls between,
// carved depth first from a seeded generator, so any two passages join by one path.
inline void CarveMaze(const CCellRect& r, u32 seed) {
  FillKind(r, kWallKind);
  const i32 w = (r.x1 - r.x0) / 2, h = (r.y1 - r.y0) / 2;
  static u8 seen[128 * 128];
  static i32 stack[128 * 128];
  std::memset(seen, 0, sizeof seen);
  i32 top = 0;
  stack[top++] = 0;
  seen[0] = 1;
  FillKind({r.x0, r.y0, r.x0 + 1, r.y0 + 1}, 0);
  static constexpr i32 kDx[4] = {0, 1, 0, -1};
  static constexpr i32 kDy[4] = {-1, 0, 1, 0};
  while (top > 0) {
    const i32 cell = stack[top - 1];
    const i32 cx = cell % w, cy = cell / w;
    i32 open[4];
    i32 count = 0;
    for (i32 d = 0; d < 4; ++d) {
      const i32 nx = cx + kDx[d], ny = cy + kDy[d];
      if (nx >= 0 && ny >= 0 && nx < w && ny < h && !seen[ny * w + nx]) open[count++] = d;
    }
    if (count == 0) {
      --top;
      continue;
    }
    seed = seed * 214013u + 2531011u;
    const i32 d = open[((seed >> 16) & 0x7FFF) % u32(count)];
    const i32 nx = cx + kDx[d], ny = cy + kDy[d];
    seen[ny * w + nx] = 1;
    const i32 px = r.x0 + 2 * cx, py = r.y0 + 2 * cy;
    FillKind({px + kDx[d], py + kDy[d], px + kDx[d] + 1, py + kDy[d] + 1}, 0);
    FillKind({px + 2 * kDx[d], py + 2 * kDy[d], px + 2 * kDx[d] + 1, py + 2 * kDy[d] + 1}, 0);
    stack[top++] = ny * w + nx;
  }
}

// A world over the whole map with the border band of every level, updates enabled.
struct CPathWorld {
  CPathWorld() {
    level.rect = {0, 0, kMapSize, kMapSize};
    level.levelFlags = 0;
    ClearPathMaps();
    FillKind(level.rect, 15);
    FillKind(Interior(), 0);
  }
  ~CPathWorld() { ClearPathSectors(); }
  CPathWorld(const CPathWorld&) = delete;
  CPathWorld& operator=(const CPathWorld&) = delete;

  CCellRect Interior() const { return level.rect.Grown(-level.borderWidth); }
  // Opens the steps of the whole map and rebuilds every sector of layer 0.
  void Build(bool diagonals = true) {
    OpenSteps(level.rect, diagonals);
    UpdatePathSectors(level, level.rect, 0);
  }

  CLevelMaps level;
};

}  // namespace testing_support
