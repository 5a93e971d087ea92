// The cell word's fields: kinds per layer, steps, markers.
#include "gamedata/cell_word.h"

#include <gtest/gtest.h>

// Each layer has four step bits in the same order, from bit 4 for layer 0 and from bit 8 for layer
// 1.
TEST(CellWord, StepBitsOfBothLayers) {
  struct Case {
    i32 layer;
    u32 step;
    u32 bit;
  } cases[] = {{0, kStepUp, 4},  {0, kStepLeft, 5},  {0, kStepUpLeft, 6},  {0, kStepUpRight, 7},
               {1, kStepUp, 8},  {1, kStepLeft, 9},  {1, kStepUpLeft, 10}, {1, kStepUpRight, 11}};
  for (const Case& c : cases) {
    EXPECT_EQ(CellStepBit(c.layer, c.step), 1u << c.bit);
    EXPECT_TRUE(IsCellStepOpen(1u << c.bit, c.layer, c.step));
    EXPECT_FALSE(IsCellStepOpen(~(1u << c.bit), c.layer, c.step));
  }
}

// 0x8000B is kind 11 with bit 19 set. With that bit layer 1 reads as kind 0, without it as 15,
// whatever the ground's kind.
TEST(CellWord, KindOnLayerOneFollowsTheFloorBit) {
  EXPECT_EQ(CellKindOnLayer(0x8000Bu, 0), 11u);
  EXPECT_EQ(CellKindOnLayer(0x8000Bu, 1), 0u);
  EXPECT_EQ(CellKindOnLayer(0x0000Bu, 1), 15u);
  EXPECT_EQ(CellKind(kCellWordBorder), kCellKindBorder);
}

TEST(CellWord, MarkersStayInTheirFields) {
  u32 word = 0xFFFFFFFFu;
  word = WithCellObjectMarker(word, 0, 4);
  EXPECT_EQ(CellObjectMarker(word, 0), 4u);
  EXPECT_EQ(CellObjectMarker(word, 1), 7u);
  // Going from 7 to 4 clears the field's two lower bits, 12 and 13, and leaves bit 14 and all
  // others set.
  EXPECT_EQ(word, 0xFFFFFFFFu & ~(3u << 12));
  word = WithCellObjectMarker(0, 1, 5);
  EXPECT_EQ(word, 5u << 15);
  word = WithCellPlacementMarker(0, 1, 0x3F);
  // Layer 1's placement field is the top six bits: 0x3F << 26.
  EXPECT_EQ(word, 0xFC000000u);
  EXPECT_EQ(CellPlacementMarker(WithCellPlacementMarker(word, 0, 9), 0), 9u);
}

TEST(CellWord, WaterKinds) {
  for (u32 kind = 0; kind < 16; ++kind)
    EXPECT_EQ(IsWaterCellKind(kind), kind == 8 || kind == 9 || kind == 10 || kind == 14) << kind;
}
