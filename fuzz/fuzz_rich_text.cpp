// Fuzz target for rich text: the first two bytes choose the text flags (wrap, mnemonics,
// markup, single line, edit mode, alignment) and the width, the rest is the text as UTF-16.
// The text is split, measured with a caret and painted into an element of a skin whose parts
// have fonts of fixed advances, so tags, paragraphs, tab columns and images all run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/texture_cache.h"
#include "support/interface_fonts.h"
#include "ui/display_list.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_element.h"
#include "ui/ui_font.h"

namespace {

class CFuzzedText : public CUIElement {
 public:
  const CWideString* GetText() override { return &text; }
  u32 GetTextFlags() override { return flags; }
  u64 GetTextState() override { return state; }
  CWideString text;
  u32 flags = 0;
  u64 state = 0;
};

CSkin* Skin() {
  static CSkin* skin = [] {
    SetUIScreenSize(800, 600);
    CTexture* texture = CTexture::Create(32, 32, 1, 0, "Interface\\Icons.tex", -1);
    const i32 number = AddSkinTexture(texture);
    texture->Release();  // the skin table holds its own reference from here on
    for (i32 f = 0; f < 2; ++f) {
      CUIFont* font = new CUIFont;
      font->CreateFromFields("Arial", i16(13 + 7 * f), 400, false, i8(f), i8(f), 0xFFFFFFFFu, 0xFF000000u);
      AddFont(font);
    }
    CSkin* made = new CSkin;
    made->parts.SetBucketCount(17);
    for (i32 id = 0; id < 2; ++id) {
      CRefPtr<CSkinPart> part;
      part.Attach(new CSkinPart);
      const u32 words[] = {u32(id), 0xFFFFFFFFu, 0x00000001u, 0xFFFFFFFFu, 0x00010001u, 0, 0xFFFFFFFFu};
      part->propertyCount = 7;
      part->properties = static_cast<u32*>(AllocateZeroed(sizeof words));
      for (i32 i = 0; i < 7; ++i) part->properties[i] = words[i];
      for (i32 i = 0; i < kPieceCount; ++i) part->pieceTexture[i] = number;
      part->source[kPieceCentre] = part->destination[kPieceCentre] = {4, 4, 28, 28};
      made->parts.SetAt(u16(id), part);
    }
    SetSkin(0, made);
    // The tables' statics go before the leak check runs; their texture reference must not.
    std::atexit(FreeSkinSet);
    return made;
  }();
  return skin;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1 << 14)) return 0;
  static testing_support::ScopedFixedGlyphs glyphs;
  CSkin* skin = Skin();
  CFuzzedText element;
  element.flags = u32(data[0]) << 4 | (data[1] & 0xF);
  const i32 width = 40 + (data[1] >> 4) * 40;
  std::vector<char16_t> chars;
  for (size_t i = 2; i + 1 < size; i += 2) chars.push_back(char16_t(data[i] | data[i + 1] << 8));
  element.text = CWideString(chars.data(), i32(chars.size()));
  u64 caret = chars.size() / 2;
  MeasureRichText(element.text, element.flags, GetFont(0), width, &caret);
  element.state = PackTextFields(chars.size() / 3, 1, kTextFieldMask);
  if (element.Create({0, 0, width, 200}, skin) == 1) element.Repaint();
  return 0;
}
