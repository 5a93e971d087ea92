// The dilation of the drawn cells, on one 256-bit set per column (bit y of column x is cell
// (x, y)) so that a pass spreads 64 cells a word instead of one byte at a time.
#include <algorithm>
#include <cstring>

#include "terrain/visible_cells.h"

namespace {

constexpr u32 kDilationPasses = 3;
constexpr i32 kColumnWords = kMapSize / 64;
constexpr u64 kLowBitOfEachByte = 0x0101010101010101ull;

struct CColumnBits {
  u64 w[kColumnWords] = {};
};

CColumnBits operator&(const CColumnBits& a, const CColumnBits& b) {
  CColumnBits out;
  for (i32 i = 0; i < kColumnWords; ++i) out.w[i] = a.w[i] & b.w[i];
  return out;
}

CColumnBits operator|(const CColumnBits& a, const CColumnBits& b) {
  CColumnBits out;
  for (i32 i = 0; i < kColumnWords; ++i) out.w[i] = a.w[i] | b.w[i];
  return out;
}

CColumnBits operator~(const CColumnBits& a) {
  CColumnBits out;
  for (i32 i = 0; i < kColumnWords; ++i) out.w[i] = ~a.w[i];
  return out;
}

// Each cell together with the cells one row above and below it.
CColumnBits WithinOneRow(const CColumnBits& a) {
  CColumnBits out;
  for (i32 i = 0; i < kColumnWords; ++i) {
    const u64 below = i > 0 ? a.w[i - 1] >> 63 : 0;
    const u64 above = i + 1 < kColumnWords ? a.w[i + 1] << 63 : 0;
    out.w[i] = a.w[i] | a.w[i] << 1 | below | a.w[i] >> 1 | above;
  }
  return out;
}

// Rows lo..hi, within 0..255.
CColumnBits RowRange(i32 lo, i32 hi) {
  CColumnBits out;
  for (i32 i = 0; i < kColumnWords; ++i) {
    const i32 a = std::max(lo - 64 * i, 0), b = std::min(hi - 64 * i, 63);
    if (a > b) continue;
    const u64 upTo = b == 63 ? ~0ull : (1ull << (b + 1)) - 1;
    out.w[i] = upTo & ~((1ull << a) - 1);
  }
  return out;
}

// One bit of each of eight mark bytes, gathered into the byte's order.
u64 GatherBit(u64 bytes, u32 bit) { return (((bytes >> bit) & kLowBitOfEachByte) * 0x0102040810204080ull) >> 56; }

// Eight bits spread into the low bit of eight bytes.
u64 SpreadBits(u64 bits) {
  const u64 picked = (bits * kLowBitOfEachByte) & 0x8040201008040201ull;
  return ((picked + 0x7F7F7F7F7F7F7F7Full) & 0x8080808080808080ull) >> 7;
}

void ReadColumn(const u8* column, CColumnBits& drawn, CColumnBits& dilated) {
  for (i32 group = 0; group < kMapSize / 8; ++group) {
    u64 bytes;
    std::memcpy(&bytes, column + 8 * group, 8);
    drawn.w[group / 8] |= GatherBit(bytes, 1) << (8 * (group % 8));
    dilated.w[group / 8] |= GatherBit(bytes, 4) << (8 * (group % 8));
  }
}

void WriteColumn(u8* column, const CColumnBits& drawn, const CColumnBits& dilated) {
  constexpr u64 kBoth = (u64(kCellMarkDrawn) | kCellDilationMark) * kLowBitOfEachByte;
  for (i32 group = 0; group < kMapSize / 8; ++group) {
    u64 bytes;
    std::memcpy(&bytes, column + 8 * group, 8);
    const u32 shift = 8 * (group % 8);
    bytes = (bytes & ~kBoth) | SpreadBits((drawn.w[group / 8] >> shift) & 0xFF) << 1 |
            SpreadBits((dilated.w[group / 8] >> shift) & 0xFF) << 4;
    std::memcpy(column + 8 * group, &bytes, 8);
  }
}

}  // namespace

void DilateVisibleCells(const CVisibleArea& area) {
  static CColumnBits drawn[kMapSize], dilated[kMapSize], nearDrawn[kMapSize];
  // The columns any pass reads or marks.
  const i32 firstColumn = std::max(area.x0 - i32(kDilationPasses), 1) - 1;
  const i32 lastColumn = std::min(area.x1 + i32(kDilationPasses) - 1, kMapSize - 2) + 1;
  if (firstColumn > lastColumn) return;
  u8* const marks = VisibilityMap.marks;
  for (i32 x = firstColumn; x <= lastColumn; ++x) {
    drawn[x] = dilated[x] = CColumnBits();
    ReadColumn(marks + VisibilityIndex(x, 0), drawn[x], dilated[x]);
  }
  const CColumnBits none;
  for (i32 r = 1; r <= i32(kDilationPasses); ++r) {
    const i32 xa = std::max(area.x0 - r, 1), xb = std::min(area.x1 + r - 1, kMapSize - 2);
    const i32 ya = std::max(area.y0 - r, 1), yb = std::min(area.y1 + r - 1, kMapSize - 2);
    if (xa > xb || ya > yb) continue;
    const CColumnBits range = RowRange(ya, yb);
    for (i32 x = xa; x <= xb; ++x) nearDrawn[x] = WithinOneRow(drawn[x] & range);
    // A cell next to a drawn cell of the range, not drawn itself, is marked; the marked cells
    // of the range are drawn, the others wait for the next pass.
    for (i32 x = xa - 1; x <= xb + 1; ++x) {
      const CColumnBits& left = x - 1 >= xa ? nearDrawn[x - 1] : none;
      const CColumnBits& self = x >= xa && x <= xb ? nearDrawn[x] : none;
      const CColumnBits& right = x + 1 <= xb ? nearDrawn[x + 1] : none;
      dilated[x] = dilated[x] | ((left | self | right) & ~drawn[x]);
    }
    for (i32 x = xa; x <= xb; ++x) {
      drawn[x] = drawn[x] | (dilated[x] & range);
      dilated[x] = dilated[x] & ~range;
    }
  }
  for (i32 x = firstColumn; x <= lastColumn; ++x) WriteColumn(marks + VisibilityIndex(x, 0), drawn[x], dilated[x]);
}
