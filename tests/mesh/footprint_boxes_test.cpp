// The footprint block: both box layouts, the side-bit sources, and the lines that reject it.
#include "mesh/footprint_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "mesh_text_parse.h"

namespace {

// The header line goes into the text with the block, and only the mesh and the reader are handed
// on, so the box count has to come from the text itself. A block given without its closing brace
// ends the text right after its last box.
bool Read(CMesh& mesh, const char* boxesLine, std::vector<std::string> block) {
  std::string text = std::string(boxesLine) + "\n";
  for (const std::string& line : block) text += line + "\n";
  MeshTextLines lines(text);
  return ReadFootprintBoxes(mesh, lines.Reader());
}

// A box at column x and row y belongs to cell x - 4 * y, and cell n has mask bit 15 - n: 1,0 and
// 0,-1 are cells 1 and 4, so bits 14 and 11 make 0x4800. Heights are kept in 256ths, 0.5 as 128.
// The integers 1,0,0,1 set side bits 0 and 3, which is 9.
TEST(FootprintBoxes, OlderLayoutTakesSideBitsFromTheFourIntegersInOrder) {
  CMesh mesh;
  mesh.formatVersion = 132;
  ASSERT_TRUE(Read(mesh, "Boxes 2",
                   {"{", "Box 1,0,0.5,1,0,0,1", "Box 0,-1,1.0,0,0,0,0", "}"}));
  EXPECT_EQ(mesh.footprintMask, 0x4800u);
  EXPECT_EQ(mesh.cellHeights[1], 128);
  EXPECT_EQ(mesh.cellHeights[4], 256);
  EXPECT_EQ(mesh.cellSides[1], 9);
  EXPECT_EQ(mesh.cellSides[4], 0);
}

// At version 133 nine integers follow the height, and the seventh, first, third and ninth give the
// side bits worth 1, 2, 4 and 8. A bit is set by a nonzero value of either sign, as 7, -1 and 3
// show. Cell 2 + 4 * 3 = 14 has mask bit 1.
TEST(FootprintBoxes, NewerLayoutTakesSideBitsFromTheSeventhFirstThirdAndNinth) {
  struct Case {
    const char* line;
    u8 sides;
  };
  const Case cases[] = {
      {"Box 2,-3,0.25,1,0,1,0,0,0,1,0,1", 15},
      {"Box 2,-3,0.25,0,1,0,1,1,1,0,1,0", 0},  // only the unused integers
      {"Box 2,-3,0.25,0,0,0,0,0,0,7,0,0", 1},
      {"Box 2,-3,0.25,-1,0,0,0,0,0,0,0,0", 2},
      {"Box 2,-3,0.25,0,0,0,0,0,0,0,0,3", 8},
  };
  for (const Case& c : cases) {
    CMesh mesh;
    mesh.formatVersion = 133;
    ASSERT_TRUE(Read(mesh, "Boxes 1", {"{", c.line, "}"})) << c.line;
    EXPECT_EQ(mesh.footprintMask, 0x0002u) << c.line;
    EXPECT_EQ(mesh.cellHeights[14], 64) << c.line;
    EXPECT_EQ(mesh.cellSides[14], c.sides) << c.line;
  }
}

// The second box replaces the sides of the first instead of adding to them: 0,1,0,0 leaves 2,
// where merging with 1,1,1,1 would leave 15. The seven values are read in the older layout without
// a version being set.
TEST(FootprintBoxes, LaterBoxOfACellWinsAndKeywordsIgnoreCase) {
  CMesh mesh;
  ASSERT_TRUE(Read(mesh, "Boxes 2", {"{", "box 3,-2,2,1,1,1,1", "BOX 3,-2,0.75,0,1,0,0", "}"}));
  EXPECT_EQ(mesh.footprintMask, 1u << 4);
  EXPECT_EQ(mesh.cellHeights[11], 192);
  EXPECT_EQ(mesh.cellSides[11], 2);
}

// A missing or negative count is taken as zero. The closing brace must then follow the opening one
// directly, so a well-formed box line in between is an error.
TEST(FootprintBoxes, NoBoxesAcceptsExactlyTheTwoBraces) {
  for (const char* header : {"Boxes 0", "Boxes", "Boxes -3"}) {
    CMesh mesh;
    EXPECT_TRUE(Read(mesh, header, {"{", "}"})) << header;
    EXPECT_EQ(mesh.footprintMask, 0u);
  }
  CMesh mesh;
  EXPECT_FALSE(Read(mesh, "Boxes 0", {"{", "Box 0,0,0,0,0,0,0", "}"}));
}

// In most cases a good box follows the bad line, so a reader that skipped the bad line would find
// its one box and the closing brace and wrongly succeed. Column 4 of row -3 would be cell 16 and
// row 1 would be cell -4, both outside cells 0 to 15.
TEST(FootprintBoxes, MalformedBlocksFailWithoutWritingOutsideTheBlock) {
  struct Case {
    const char* name;
    const char* header;
    u16 version;
    std::vector<std::string> block;
  };
  const std::vector<Case> cases = {
      {"no opening brace", "Boxes 1", 132, {"Box 0,0,0,0,0,0,0", "}"}},
      {"brace with trailing blank", "Boxes 1", 132, {"{ ", "Box 0,0,0,0,0,0,0", "}"}},
      {"fewer boxes than announced", "Boxes 2", 132, {"{", "Box 0,0,0,0,0,0,0", "}"}},
      {"not a box line", "Boxes 1", 132, {"{", "Bax 0,0,0,0,0,0,0", "Box 0,0,0,0,0,0,0", "}"}},
      {"bare keyword", "Boxes 1", 132, {"{", "Box", "Box 0,0,0,0,0,0,0", "}"}},
      {"column past the block", "Boxes 1", 132, {"{", "Box 4,-3,0,0,0,0,0", "Box 0,0,0,0,0,0,0", "}"}},
      {"row above the block", "Boxes 1", 132, {"{", "Box 0,1,0,0,0,0,0", "Box 0,0,0,0,0,0,0", "}"}},
      {"huge coordinate", "Boxes 1", 132, {"{", "Box 1e30,0,0,0,0,0,0", "Box 0,0,0,0,0,0,0", "}"}},
      {"huge height", "Boxes 1", 132, {"{", "Box 0,0,1e30,0,0,0,0", "Box 0,0,0,0,0,0,0", "}"}},
      {"older values too few", "Boxes 1", 132, {"{", "Box 0,0,0,0,0,0", "Box 0,0,0,0,0,0,0", "}"}},
      {"newer values too few", "Boxes 1", 133, {"{", "Box 0,0,0,0,0,0,0", "Box 0,0,0,0,0,0,0", "}"}},
      {"not a number", "Boxes 1", 132, {"{", "Box 0,zero,0,0,0,0,0", "Box 0,0,0,0,0,0,0", "}"}},
      {"no closing brace", "Boxes 1", 132, {"{", "Box 0,0,0,0,0,0,0"}},
      {"closing brace with text", "Boxes 1", 132, {"{", "Box 0,0,0,0,0,0,0", "} x"}},
  };
  for (const Case& c : cases) {
    CMesh mesh;
    mesh.formatVersion = c.version;
    EXPECT_FALSE(Read(mesh, c.header, c.block)) << c.name;
    // Only the well-formed box of cell 0 may have been taken.
    EXPECT_EQ(mesh.footprintMask & 0x7FFFu, 0u) << c.name;
  }
}

// A failed read does not roll back: cell 1 keeps its height and its mask bit 14 after column 16 is
// refused, so a caller can't take false to mean an untouched mesh.
TEST(FootprintBoxes, CellsSetBeforeAFailureStay) {
  CMesh mesh;
  EXPECT_FALSE(Read(mesh, "Boxes 2", {"{", "Box 1,0,0.5,0,0,0,0", "Box 16,0,0,0,0,0,0", "}"}));
  EXPECT_EQ(mesh.footprintMask, 0x4000u);
  EXPECT_EQ(mesh.cellHeights[1], 128);
}

// The height times 256 is cut off, not rounded: 0.1 gives 25.6 and is stored as 25, while
// 1.00390625 gives exactly 257. Leading blanks, a plus sign, a bare decimal point and exponents of
// either case are accepted.
TEST(FootprintBoxes, HeightsParseTheSameWhateverTheLocale) {
  struct Case {
    const char* height;
    u16 cellHeight;
  };
  const Case cases[] = {{"0.1", 25},      {"2.5e-1", 64}, {".5", 128},   {" 0.75", 192},
                        {"1.00390625", 257}, {"+3", 768},  {"-0.0", 0},   {"1E1", 2560}};
  for (const Case& c : cases) {
    CMesh mesh;
    const std::string line = std::string("Box 0,0,") + c.height + ",0,0,0,0";
    ASSERT_TRUE(Read(mesh, "Boxes 1", {"{", line, "}"})) << c.height;
    EXPECT_EQ(mesh.cellHeights[0], c.cellHeight) << c.height;
  }
}

}  // namespace
