// The skin table's lookups for the in-game interface: the table's bounds, part ids by their low
// 16 bits, a part's frame rectangles and the command buttons' width from skin 168 or 8.
#include "ui/skin_lookups.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace {

using ui_fixture::ScopedInterface;

TEST(SkinLookups, TheTableAndThePartsAnswerOnlyWithinTheirBounds) {
  ScopedInterface ui;
  CSkin* skin = ui.Skin(3, {0, 0x1234});
  EXPECT_EQ(GetSkin(-1), nullptr);
  EXPECT_EQ(GetSkin(GetSkinCount()), nullptr);
  EXPECT_EQ(GetSkin(3), skin);
  // Ids that differ only above bit 15 find one part.
  EXPECT_EQ(skin->GetPart(0x1234), skin->GetPart(0x51234));
  EXPECT_NE(skin->GetPart(0x51234), nullptr);
  const UIRect* corner = skin->GetPartFrame(0x1234, kPieceBottomRight);
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->left, 18);
  EXPECT_EQ(corner->bottom, 12);
  EXPECT_EQ(skin->GetPartFrame(0x1234, kPieceCount), nullptr);
  EXPECT_EQ(skin->GetPartFrame(7, 0), nullptr);
}

TEST(SkinLookups, TheButtonWidthIsFiveThirdsOfTheNamedButtonSkin) {
  struct Case {
    bool with168;  // skin 168 names the button skin, else skin 8 does
    i32 width;
    i32 expected;
  };
  const Case cases[] = {{false, -30, 50}, {false, 30, 50}, {true, -31, 51}, {true, 7, 11}};
  for (const Case& c : cases) {
    ScopedInterface ui;
    ui.Skin(40, {0}, {}, c.width, 10);
    ui.Skin(41, {0}, {}, 99, 10);
    const u32 property2 = 0x00020001;  // one word, property id 2
    ui.Skin(8, {0}, {property2, c.with168 ? 41u : 40u});
    if (c.with168) {
      ui.Skin(169, {0});
      ui.Skin(168, {0}, {property2, 40u});
    }
    EXPECT_EQ(GetInterfaceButtonWidth(), c.expected) << c.width;
  }
  ScopedInterface empty;
  EXPECT_EQ(GetInterfaceButtonWidth(), 0);
}

}  // namespace
