// Skin set files: the screen scale from the design size, pieces scaled and rounded half up,
// parts that keep part 0's rounding, fixed sizes, property look-ups, and the files refused.
#include "ui/skin_set.h"

#include <gtest/gtest.h>

#include <cmath>

#include "data_writers/skin_set_writer.h"
#include "support/interface_fonts.h"
#include "support/texture_files.h"
#include "ui/skin.h"
#include "ui/ui_element.h"
#include "ui/ui_font.h"

namespace {

using data_writers::SkinSetParts;
using data_writers::SkinParts;
using data_writers::FramedPart;

// Builds skin set files in memory, loads them through LoadSkinSet and checks the skin table,
// fonts, properties and piece rectangles that come out. Each test starts from OneSkin, alters a
// field or two and passes the result to Load, which writes the body and its version's tag under
// one file name. The screen is held at 800 x 600, so lengths that follow it grow by 1.25. The
// loaded set and the scales are global, so TearDown has to put them back for the next test.
class SkinSetTest : public testing::Test {
 protected:
  void SetUp() override {
    SetUIScreenSize(800, 600);
    // OneSkin lists this texture as plain "Frame"; without the file its loads would end in
    // MissingTexture.
    files.Put("Interface\\Frame.tex");
  }
  void TearDown() override {
    FreeSkinSet();
    SetUIScreenSize(0, 0);
    UIScaleX = UIScaleY = 1.0f;
  }
  SkinSetResult Load(const SkinSetParts& set) {
    files.Put("Interface\\Test.dat", data_writers::WriteSkinSetBody(set), data_writers::SkinSetTag(set.version));
    return LoadSkinSet("Interface\\Test.dat");
  }
  static SkinSetParts OneSkin(u32 flags, u32 version = 2) {
    SkinSetParts set;
    set.version = version;
    set.textures = {"Frame"};
    // No file of this name is put, so each load of OneSkin also covers a sound that cannot be
    // found.
    set.sounds = {"NoSuchSound"};
    SkinParts skin;
    skin.number = 3;
    skin.flags = flags;
    // Two leading words come before the records; the font test puts a font number in the first.
    // Each record is a header, id in the high half and count of values in the low half, then its
    // values: id 0 with one, id 2 with two, id 3 with none.
    skin.parts.push_back(FramedPart(0, 0, 0, 0, 17, 100, 10, {u32(-1), u32(-1), 0x00000001, 0xFF00FF00,
                                                                0x00020002, 7, 8, 0x00030000}));
    set.skins.push_back(skin);
    return set;
  }

  testing_support::ScopedFixedGlyphs glyphs;
  fixture::TextureFiles files;
};

TEST_F(SkinSetTest, PiecesFollowTheScreenScaleRoundedHalfUp) {
  struct Case {
    u32 flags;
    UIRect cornerDestination;  // piece 5, source (0, 0, 17, 17)
    UIRect centreDestination;  // piece 0, source (17, 17, 117, 27)
  };
  // 17 x 1.25 = 21.25 gives 21, 117 x 1.25 = 146.25 gives 146 and 27 x 1.25 = 33.75 gives 34.
  // Flags 0x300 scale frame and centre, 0x100 the frame alone; with neither bit the source sizes
  // stay.
  const Case cases[] = {
      {0x300, {0, 0, 21, 21}, {21, 21, 146, 34}},
      {0x100, {0, 0, 21, 21}, {17, 17, 117, 27}},
      {0x000, {0, 0, 17, 17}, {17, 17, 117, 27}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(OneSkin(c.flags)), SkinSetResult::Ok);
    EXPECT_FLOAT_EQ(UIScaleX, 1.25f);
    EXPECT_FLOAT_EQ(UIScaleY, 1.25f);
    const CSkinPart* part = GetSkin(3)->GetPart(0);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->destination[kPieceTopLeft], c.cornerDestination) << std::hex << c.flags;
    EXPECT_EQ(part->destination[kPieceCentre], c.centreDestination) << std::hex << c.flags;
    EXPECT_EQ(part->source[kPieceTopLeft], (UIRect{0, 0, 17, 17}));
  }
  EXPECT_EQ(GetSkin(0), nullptr) << "numbers without a record stay empty";
  // The one record has number 3, so the table runs from 0 to 3 with three empty places.
  EXPECT_EQ(GetSkinCount(), 4);
}

TEST_F(SkinSetTest, AFixedWidthIsTheFrameAndTheScaledCentre) {
  SkinSetParts set = OneSkin(kSkinFixedWidth);
  set.skins[0].parts[0] = FramedPart(0, 0, 0, 0, 8, 100, 10, {});
  ASSERT_EQ(Load(set), SkinSetResult::Ok);
  CSkin* skin = GetSkin(3);
  // The frame keeps its 8 pixels a side while the centre's 100 becomes 125, so the skin is 141
  // wide.
  EXPECT_EQ(skin->fixedWidth, 8 + 8 + 125);
  EXPECT_TRUE(skin->flags & kSkinFixedWidthInForce);
  EXPECT_EQ(skin->fixedHeight, -16) << "without flag 2: minus the frame";
  CUIElement element;
  // One pixel short of the fixed width is refused, and the same element can still be created
  // afterwards.
  EXPECT_EQ(element.Create({0, 0, 140, 40}, skin), 0);
  EXPECT_EQ(element.Create({0, 0, 141, 40}, skin), 1);
}

TEST_F(SkinSetTest, PiecesOfPartZerosSizeKeepItsRounding) {
  SkinSetParts set = OneSkin(0x300);
  // Part 1 lies one texel further in: its left edge would round to 22 pixels, part 0's to 21.
  set.skins[0].parts.push_back(FramedPart(1, 0, 1, 1, 17, 100, 10, {}));
  ASSERT_EQ(Load(set), SkinSetResult::Ok);
  const CSkinPart* zero = GetSkin(3)->GetPart(0);
  const CSkinPart* one = GetSkin(3)->GetPart(1);
  EXPECT_EQ(zero->destination[kPieceLeft].Width(), 21);
  // Scaled alone, the left edge 18 x 1.25 = 22.5 would end at 23 and the bottom 28 x 1.25 at 35.
  // Only the near corner is rounded, to (1, 23); part 0's size of 21 x 13 is then added, which
  // gives 22 and 36.
  EXPECT_EQ(one->destination[kPieceLeft], (UIRect{1, 23, 22, 36}));
}

TEST_F(SkinSetTest, FontsAndPropertiesComeFromTheirRecords) {
  SkinSetParts set = OneSkin(0);
  set.fonts.push_back({"Arial", 13, 700, 0, 2, 2, 0xFFFFFFFF, 0xFF000000});
  set.skins[0].parts[0].properties[0] = 0;
  ASSERT_EQ(Load(set), SkinSetResult::Ok);
  ASSERT_EQ(GetFontCount(), 1);
  const CSkinPart* part = GetSkin(3)->GetPart(0);
  EXPECT_EQ(GetSkin(3)->GetPartFont(0), GetFont(0));
  EXPECT_EQ(GetFont(0)->textHeight, 13);
  ASSERT_NE(part->FindProperty(0), nullptr);
  EXPECT_EQ(*part->FindProperty(0), 0xFF00FF00u);
  EXPECT_EQ(part->GetTextColour(), 0xFF00FF00u);
  // The 1 in the first header is its count of values, not an id, so a search has to step from
  // header to header.
  EXPECT_EQ(part->FindProperty(1), nullptr);
  ASSERT_NE(part->FindProperty(2), nullptr);
  EXPECT_EQ(part->FindProperty(2)[1], 8u);
  EXPECT_NE(part->FindProperty(3), nullptr) << "a record without values is still found";
  EXPECT_EQ(part->FindProperty(4), nullptr);
  EXPECT_EQ(GetInterfaceSoundName(0), CNarrowString("NoSuchSound")) << "a missing sound does not fail";
}

TEST_F(SkinSetTest, AVersionOneFileHasByteNumbersAndNoScales) {
  ASSERT_EQ(Load(OneSkin(0x300, 1)), SkinSetResult::Ok);
  EXPECT_FLOAT_EQ(GetSkin(3)->scale, 1.0f);
  // The skin's own scale is 1, yet the corner still grows from 17 to 21 by the screen's 1.25.
  EXPECT_EQ(GetSkin(3)->GetPart(0)->destination[kPieceTopLeft], (UIRect{0, 0, 21, 21}));
}

TEST_F(SkinSetTest, DamagedOrIncompleteFilesAreRefused) {
  SkinSetParts missingTexture = OneSkin(0);
  missingTexture.textures.push_back("Nowhere");
  EXPECT_EQ(Load(missingTexture), SkinSetResult::MissingTexture);

  SkinSetParts noPartZero = OneSkin(0);
  noPartZero.skins[0].parts[0].id = 1;
  EXPECT_EQ(Load(noPartZero), SkinSetResult::MissingPartZero);

  SkinSetParts badFont = OneSkin(0);
  badFont.fonts.push_back({"Arial", 300, 400, 0, 0, 0, 0, 0});
  EXPECT_EQ(Load(badFont), SkinSetResult::Ok) << "the fixed glyphs are 13 high whatever is asked";

  for (const float scale : {0.0f, -1.0f, std::nanf(""), 1e30f}) {
    SkinSetParts badScale = OneSkin(0);
    // This scale belongs to the whole set and a bad value refuses the file, unlike a skin's own
    // scale further down.
    badScale.scaleY = scale;
    EXPECT_EQ(Load(badScale), SkinSetResult::BadStream) << scale;
  }

  // A skin's own scale beyond any screen, or no number, gives sizes held to the screen's limits.
  for (const float scale : {-1e30f, std::nanf(""), 1e30f}) {
    SkinSetParts hugeSkin = OneSkin(0x300);
    hugeSkin.skins[0].scale = scale;
    EXPECT_EQ(Load(hugeSkin), SkinSetResult::Ok) << scale;
  }

  const std::vector<u8> whole = data_writers::WriteSkinSetBody(OneSkin(0));
  // The cuts start with an empty body and stay below the full size, so no pass sees a whole file.
  // The tag is given by hand, as an untagged file would be turned down as NotFound before its body
  // mattered.
  for (size_t cut = 0; cut < whole.size(); cut += 7) {
    files.Put("Interface\\Cut.dat", std::vector<u8>(whole.begin(), whole.begin() + long(cut)), 0x02004449);
    EXPECT_NE(LoadSkinSet("Interface\\Cut.dat"), SkinSetResult::Ok) << cut;
  }
  files.Put("Interface\\Untagged.dat", whole);
  EXPECT_EQ(LoadSkinSet("Interface\\Untagged.dat"), SkinSetResult::NotFound);
  EXPECT_EQ(LoadSkinSet("Interface\\Absent.dat"), SkinSetResult::NotFound);
}

}  // namespace
