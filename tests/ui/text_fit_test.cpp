// SPDX-License-Identifier: GPL-3.0-or-later
// The check of shown texts against where they are drawn: texts too wide or too tall for their
// controls, edit fields lower than a line, raw keys and internal names, and what does not count
// (a hidden control, a closing line break, a title of words the tables lack).
#include "ui/text_fit.h"

#include <gtest/gtest.h>

#include <string>

#include "core/translation.h"
#include "support/interface_fonts.h"
#include "ui/control.h"
#include "ui/edit.h"
#include "ui_fixture.h"

namespace {

class TextFitTest : public testing::Test {
 protected:
  void SetUp() override {
    CUIManager::Shutdown();
    SetUIScreenSize(640, 480);
    UIScaleX = UIScaleY = 1.0f;
    texture.Attach(CTexture::Create(64, 64, 1, 0, nullptr, -1));
    const i32 number = AddSkinTexture(texture.Get());
    font = new CUIFont;
    ASSERT_EQ(font->CreateFromFields("Arial", 13, 400, false, 0, 0, 0xFFFFFFFF, 0), 1);
    AddFont(font);
    skin = new CSkin;
    for (i32 part : {0, 1, 2, 3, 4}) ui_fixture::AddPart(*skin, part, ui_fixture::FramePart(number, 0, 16, 8, {0, u32(-1), 0x00000001, 0xFFFFFF00u + u32(part)}));
    SetSkin(2, skin);
    dialog = new CDialog;
    ASSERT_EQ(dialog->Create(0x10000001, {0, 0, 640, 480}, skin), 1);
  }
  void TearDown() override {
    dialog->Release();
    ClearTranslationTable();
    CUIManager::Shutdown();
    SetUIScreenSize(0, 0);
  }
  // A static of the text on a row of that size, shown unless hidden.
  void Label(const char16_t* text, i32 width, i32 height, bool hidden = false) {
    (new CStatic)->Create(CWideString(text), hidden ? u32(kControlHidden) : 0u, {10, top, 10 + width, top + height}, skin,
                          dialog, ++id, kCreatePixels);
    top += height + 4;
  }
  std::string Faults() {
    CTextCheck check;
    CheckTextsOf(dialog, &check);
    std::string out;
    for (const CTextFault& fault : check.faults)
      out += std::string(fault.text.ToNarrow().Text()) + (fault.clipped ? " clipped" : "") + (fault.raw ? " raw" : "") + ";";
    return out;
  }

  testing_support::ScopedFixedGlyphs glyphs;
  CRefPtr<CTexture> texture;
  CUIFont* font = nullptr;
  CSkin* skin = nullptr;
  CDialog* dialog = nullptr;
  i32 top = 10, id = 100;
};

TEST_F(TextFitTest, TextsThatLeaveTheirControlsOrShowRawNamesAreFound) {
  const i32 line = font->lineHeight;
  ASSERT_GT(line, 8);
  Translate("Teren9");         // looked up, not in the tables: an internal name
  Translate("Duel at dawn");   // a title of words, shown as written
  const struct {
    const char16_t* text;
    i32 width, height;
    bool hidden;
  } labels[] = {
      {u"Fits", 200, line + 4, false},
      {u"A caption far wider than its row", 40, line + 4, false},
      {u"Short", 200, line - 4, false},
      {u"Hidden and short", 20, line - 4, true},
      {u"One line\n", 200, line + 2, false},
      {u"translateNoSuchKey", 400, line + 4, false},
      {u"Teren9", 200, line + 4, false},
      {u"Duel at dawn", 200, line + 4, false},
  };
  for (const auto& l : labels) Label(l.text, l.width, l.height, l.hidden);
  (new CEdit)->Create(0x50010000, {10, 300, 210, 300 + line - 4}, dialog, 200, skin);
  (new CEdit)->Create(0x50010000, {10, 340, 210, 340 + line + 4}, dialog, 201, skin);
  EXPECT_EQ(Faults(), "A caption far wider than its row clipped;Short clipped;translateNoSuchKey raw;Teren9 raw;"
                      " clipped;");
}

}  // namespace
