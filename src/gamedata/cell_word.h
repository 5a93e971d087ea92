// The 32-bit cell word of the cell-word map: cell kind, step bits of both layers, object
// and placement markers, passage and layer-1 floor bits.
#pragma once

#include "platform/types.h"

inline constexpr u32 kCellKindMask = 0xF;
inline constexpr u32 kCellKindBorder = 15;
inline constexpr u32 kCellPassage = 1u << 18;
inline constexpr u32 kCellLayer1Floor = 1u << 19;
inline constexpr u32 kCellWordLayer1Floor = 0x80000;  // a fresh cell with a layer-1 floor
inline constexpr u32 kCellWordBorder = 0xFF;          // kind 15, all layer-0 steps open

// The four steps stored in a cell, towards the cell above, left, upper-left, upper-right.
enum ECellStep : u32 { kStepUp = 0, kStepLeft = 1, kStepUpLeft = 2, kStepUpRight = 3 };

constexpr u32 CellKind(u32 word) { return word & kCellKindMask; }
constexpr u32 WithCellKind(u32 word, u32 kind) { return (word & ~kCellKindMask) | (kind & 15); }
// On layer 1 a cell is level ground where it has a floor and border elsewhere.
constexpr u32 CellKindOnLayer(u32 word, i32 layer) {
  if (layer == 0) return CellKind(word);
  return (word & kCellLayer1Floor) ? 0 : kCellKindBorder;
}
constexpr u32 CellStepBit(i32 layer, u32 step) { return 1u << (4 + 4 * (layer != 0) + (step & 3)); }
constexpr bool IsCellStepOpen(u32 word, i32 layer, u32 step) {
  return (word & CellStepBit(layer, step)) != 0;
}
constexpr u32 CellObjectMarker(u32 word, i32 layer) { return (word >> (layer ? 15 : 12)) & 7; }
constexpr u32 WithCellObjectMarker(u32 word, i32 layer, u32 marker) {
  u32 shift = layer ? 15 : 12;
  return (word & ~(7u << shift)) | ((marker & 7) << shift);
}
// The two 6-bit placement marker fields (0 or 1). The interface's cursor writes them to show
// what the player points at and has planned; nothing of the game's own reads them.
inline constexpr u32 kCellPlacementMarkerBits = 0xFFFu << 20;
constexpr u32 CellPlacementMarker(u32 word, i32 field) { return (word >> (field ? 26 : 20)) & 0x3F; }
constexpr u32 WithCellPlacementMarker(u32 word, i32 field, u32 marker) {
  u32 shift = field ? 26 : 20;
  return (word & ~(0x3Fu << shift)) | ((marker & 0x3F) << shift);
}
inline constexpr u32 kCellKindBridge = 5;
constexpr bool IsWaterCellKind(u32 kind) { return (kind >= 8 && kind <= 10) || kind == 14; }
