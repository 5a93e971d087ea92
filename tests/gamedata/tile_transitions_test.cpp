// Canonical corner patterns, variant transforms and the transition table's entries.
#include "gamedata/tile_transitions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how corner patterns are reduced to one canonical form and how the transition table uses
// that form as its key. Tiles are added under their own pattern, and a lookup by four corners
// returns the tiles with the same canonical form, each with the transform that fits it to the
// corners asked for. The table is global, so the tests that fill it reset it first and empty it
// again at the end.
TEST(TileTransitions, CanonicalPatternsAndTransforms) {
  struct Case {
    u16 pattern;
    u16 canonical;
    u32 transform;
  } cases[] = {
      {MakeCornerPattern(0, 0, 0, 0, false), 0x000, 0},
      {MakeCornerPattern(1, 0, 0, 0, false), MakeCornerPattern(0, 0, 0, 1, false), 3},
      {MakeCornerPattern(0, 1, 0, 0, false), MakeCornerPattern(0, 0, 0, 1, false), 2},
      {MakeCornerPattern(0, 0, 1, 0, false), MakeCornerPattern(0, 0, 0, 1, false), 1},
      {MakeCornerPattern(0, 0, 0, 1, false), MakeCornerPattern(0, 0, 0, 1, false), 0},
      {MakeCornerPattern(2, 1, 0, 0, false), MakeCornerPattern(0, 0, 1, 2, false), 4},
      {MakeCornerPattern(1, 2, 0, 0, false), MakeCornerPattern(0, 0, 1, 2, false), 2},
      {MakeCornerPattern(3, 1, 2, 0, true), MakeCornerPattern(0, 2, 1, 3, true), 4},
      {u16(0xE000 | MakeCornerPattern(5, 5, 5, 5, false)), u16(0xE000 | MakeCornerPattern(5, 5, 5, 5, false)), 0},
  };
  for (const Case& c : cases) {
    u16 p = c.pattern;
    EXPECT_EQ(CanonicalizeCornerPattern(p), c.transform) << std::hex << c.pattern;
    EXPECT_EQ(p, c.canonical) << std::hex << c.pattern;
  }
}

// Every pattern's canonical form is reached again from each of its eight transforms.
TEST(TileTransitions, CanonicalFormIsSharedByAllTransforms) {
  // Steps of 7 sample 586 of the 4096 twelve-bit patterns, from 0 up to 4095.
  for (u32 q = 0; q < 0x1000; q += 7) {
    u16 base = u16(q);
    CanonicalizeCornerPattern(base);
    for (u32 t = 0; t < 8; ++t) {
      // Bit 2 of the transform mirrors and the low two bits rotate, with the mirror applied first.
      u16 p = RotateCornerPattern((t & 4) ? MirrorCornerPattern(u16(q)) : u16(q), t & 3);
      u16 c = p;
      CanonicalizeCornerPattern(c);
      EXPECT_EQ(c, base) << std::hex << q << " " << t;
    }
  }
}

TEST(TileTransitions, VariantsCarryTheRelativeTransform) {
  ResetTileTransitions();
  AddTileTransition(MakeCornerPattern(0, 0, 0, 1, false), 7);   // canonical itself, t 0
  AddTileTransition(MakeCornerPattern(1, 0, 0, 0, false), 9);   // t 3
  AddTileTransition(MakeCornerPattern(0, 0, 0, 1, true), 11);   // the flag is another key
  AddTileTransition(MakeCornerPattern(2, 2, 2, 2, false), 300);
  struct Case {
    u8 corners[4];
    i32 flag;
    u32 forced;
    std::vector<u16> words;
  } cases[] = {
      {{0, 0, 0, 1}, 0, 0, {u16(7), u16(9 | 3 << 9)}},
      {{1, 0, 0, 0}, 0, 0, {u16(7 | 1 << 9), u16(9)}},
      {{0, 0, 1, 0}, 0, 0, {u16(7 | 3 << 9), u16(9 | 2 << 9)}},
      {{0, 0, 0, 1}, 1, 0, {u16(11)}},
      {{2, 2, 2, 2}, 0, 3, {u16(300 | 3 << 9)}},
      {{4, 4, 4, 1}, 0, 0, {}},
  };
  // Without a mirror, the rotation in a word is the tile's transform minus that of the corners
  // asked for, modulo 4. Corners 1, 0, 0, 0 have transform 3: tile 7 (0) gets (0 - 3) & 3 = 1 and
  // tile 9 (3) gets 0. Corners that match no tile give an empty list.
  for (const Case& c : cases) {
    u16 out[16] = {};
    const i32 n = GetTerrainTileVariants(c.corners, c.flag, out, 16, c.forced);
    EXPECT_EQ(std::vector<u16>(out, out + n), c.words);
  }
  u16 one[1];
  const u8 corners[4] = {0, 0, 0, 1};
  // Two tiles match, but the count stops at the room given, so nothing is written past the single
  // element.
  EXPECT_EQ(GetTerrainTileVariants(corners, 0, one, 1, 0), 1);
  ResetTileTransitions();
  EXPECT_EQ(GetTerrainTileVariants(corners, 0, one, 1, 0), 0);
}

TEST(TileTransitions, MirroredVariantFlipsRotationAndFlag) {
  ResetTileTransitions();
  // (0, 0, 1, 2) is canonical; (0, 0, 2, 1) reaches it mirrored with rotation 2 (t = 6).
  AddTileTransition(MakeCornerPattern(0, 0, 2, 1, false), 20);
  const u8 same[4] = {0, 0, 1, 2};
  u16 out[4];
  ASSERT_EQ(GetTerrainTileVariants(same, 0, out, 4, 0), 1);
  // The corners asked for have transform 0, so the tile's whole transform 6 remains: mirror at bit
  // 11, rotation 2 at bits 9 and 10.
  EXPECT_EQ(out[0], u16(1 << 11 | 2 << 9 | 20));
  const u8 itself[4] = {0, 0, 2, 1};
  ASSERT_EQ(GetTerrainTileVariants(itself, 0, out, 4, 0), 1);
  // Asked for its own corners, the tile has the same transform on both sides; the two cancel and
  // the bare tile number is left.
  EXPECT_EQ(out[0], u16(20));
  ResetTileTransitions();
}

}  // namespace
