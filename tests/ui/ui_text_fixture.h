// What the text tests share: fonts of fixed advances (7 pixels, ascent = height - 3, descent
// 3), skin 0 with parts whose fonts and colours differ, and an element whose text, flags, text
// state and offsets a test sets.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/interface_fonts.h"
#include "ui/display_list.h"
#include "ui/skin_set.h"
#include "ui/ui_element.h"
#include "ui/ui_font.h"
#include "ui_fixture.h"

namespace ui_text_fixture {

inline std::unique_ptr<platform::IGlyphSource> SizedGlyphs(const platform::FontRequest& request) {
  return std::make_unique<testing_support::FixedGlyphSource>(6, request.pixelHeight - 3, 3);
}

class CCaptionElement : public CUIElement {
 public:
  const CWideString* GetText() override { return &text; }
  u32 GetTextFlags() override { return flags; }
  u64 GetTextState() override { return textState; }
  i32 GetSkinPartId() override { return part; }
  void GetTextOffsets(i32* h, i32* v) override { *h = offsetX, *v = offsetY; }

  CWideString text;
  u32 flags = kTextLeft | kTextTop;
  u64 textState = 0;
  i32 part = 0;
  i32 offsetX = 0, offsetY = 0;
};

inline constexpr u32 kPartZeroColour = 0xFFF0E8C8u;
inline constexpr u32 kPartOneColour = 0xFF00FF00u;
inline constexpr u32 kHoverColour = 0xFFFFFF80u;

// Fonts: 0 of height 13, 1 of 20, 2 of 16, 3 of 16 with a shadow (0, 2). Skin 0: part 0 font 0
// (edge 4) whose selection skin is 5, part 1 font 1, part 2 font 2, part 3 font 0 (edge 6, the
// hover colour), part 4 font 3. Skin 5: the selection highlight.
class TextTest : public testing::Test {
 protected:
  void SetUp() override {
    FreeSkinSet();
    SetUIScreenSize(640, 480);
    platform::SetGlyphSourceFactory(&SizedGlyphs);
    texture.Attach(CTexture::Create(64, 64, 1, 0, nullptr, -1));
    const i32 number = AddSkinTexture(texture.Get());
    const i16 heights[] = {13, 20, 16, 16};
    for (i32 i = 0; i < 4; ++i) {
      CUIFont* font = new CUIFont;
      EXPECT_EQ(font->CreateFromFields("Arial", heights[i], 400, false, 0, i8(i == 3 ? 2 : 0), 0xFFFFFFFFu,
                                       0xFF000000u),
                1);
      fonts[i] = font;
      AddFont(font);
    }
    skin = new CSkin;
    ui_fixture::AddPart(*skin, 0, ui_fixture::FramePart(number, 4, 16, 8, {0, 0xFFFFFFFFu, 0x00000001u,
                                                                           kPartZeroColour, 0x00010001u, 5}));
    ui_fixture::AddPart(*skin, 1, ui_fixture::FramePart(number, 4, 16, 8, {1, 0xFFFFFFFFu, 0x00000001u, kPartOneColour}));
    ui_fixture::AddPart(*skin, 2, ui_fixture::FramePart(number, 4, 16, 8, {2, 0xFFFFFFFFu}));
    ui_fixture::AddPart(*skin, 3, ui_fixture::FramePart(number, 6, 16, 8, {0, 0xFFFFFFFFu, 0x00000001u, kHoverColour}));
    ui_fixture::AddPart(*skin, 4, ui_fixture::FramePart(number, 4, 16, 8, {3, 0xFFFFFFFFu}));
    SetSkin(0, skin);
    CSkin* selection = new CSkin;
    ui_fixture::AddPart(*selection, 0, ui_fixture::FramePart(number, 0, 8, 8));
    SetSkin(5, selection);
  }
  void TearDown() override {
    FreeSkinSet();
    platform::SetGlyphSourceFactory(nullptr);
  }

  // The element over rect (client: 4 in from each side) painted with its current settings.
  CDisplayList& Paint(CCaptionElement& element, const char16_t* text, u32 flags, UIRect rect = {0, 0, 308, 108}) {
    element.text = CWideString(text);
    element.flags = flags;
    EXPECT_EQ(element.Create(rect, skin), 1);
    element.Repaint();
    return *element.GetCurrentLook();
  }
  // The glyph items that draw something, in order.
  static std::vector<const CDisplayItem*> Drawn(const CDisplayList& list) {
    std::vector<const CDisplayItem*> out;
    for (const CDisplayItem* item : list.glyphItems) {
      if (item->texture) out.push_back(item);
    }
    return out;
  }

  CRefPtr<CTexture> texture;
  CUIFont* fonts[4] = {};
  CSkin* skin = nullptr;
};

}  // namespace ui_text_fixture
