// SPDX-License-Identifier: GPL-3.0-or-later
// The fit of shown texts: each text split into lines as the caption painter splits it and
// measured with the font its skin part draws it in.
#include "ui/text_fit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/translation.h"
#include "ui/edit.h"
#include "ui/list_box.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/text_element.h"
#include "ui/ui_font.h"
#include "ui/ui_manager.h"

namespace {

// No interface nests deeper or holds more children under one element.
constexpr i32 kMaxDepth = 16, kMaxChildren = 4096;

CUIFont* DrawnFont(CUIElement& element, i32 part) {
  const CSkin* skin = element.skin;
  if (skin == nullptr) return nullptr;
  return skin->GetPart(part) != nullptr ? skin->GetPartFont(part) : skin->GetPartFont(0);
}

// A list's last row may stand cut by the list's bottom edge, half in view: the list scrolls.
bool IsCutListRow(CUIElement& element, CUIElement* parent) {
  auto* list = dynamic_cast<CListBox*>(parent);
  if (list == nullptr || dynamic_cast<CListBoxRow*>(&element) == nullptr) return false;
  UIRect client{};
  list->GetClientRect(&client);
  return element.rect.bottom >= client.bottom;
}

// A closing line break starts a line that shows nothing.
i32 ShownLength(const CWideString& text) {
  i32 n = text.Length();
  while (n > 0 && (text.Text()[n - 1] == u'\n' || text.Text()[n - 1] == u'\r')) --n;
  return n;
}

UIRect Intersection(const UIRect& a, const UIRect& b) {
  UIRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// visible: the screen, or for a tooltip waiting for its hover, which places it, everywhere.
void CheckOne(CUIElement& element, CUIElement* parent, const UIRect& visible, i32 part, CTextCheck* check) {
  const CWideString* text = element.GetText();
  const u32 flags = element.GetTextFlags();
  // An edit field scrolls its text: a line of it must fit, even before anything is typed.
  const bool edit = (flags & kTextEditMode) != 0 || dynamic_cast<CEdit*>(&element) != nullptr;
  if (text == nullptr || (text->Length() == 0 && !edit)) return;
  CUIFont* font = DrawnFont(element, part);
  if (font == nullptr) return;
  UIRect client{};
  element.GetClientRect(&client);
  std::vector<RichTextLine> lines;
  // Lines are laid out in the whole client area; the screen's edges cut what lies beyond them. A
  // text wholly off the screen is not shown at all.
  const UIRect shown = Intersection(client, visible);
  if (shown.Width() <= 0 || shown.Height() <= 0) return;
  const RichTextSize block = SplitRichTextLines(text->Text(), ShownLength(*text), flags, font, client.Width(), &lines);
  ++check->texts;
  CTextFault fault;
  // An edit field scrolls its text sideways; only a line's height must fit. A drop shadow
  // may fall outside by its offset: the lines themselves must fit.
  fault.width = edit ? 0 : block.width - std::abs(i32(font->shadowX));
  fault.height = edit ? font->lineHeight : block.height - std::abs(i32(font->shadowY));
  if (IsCutListRow(element, parent)) fault.height = 0;
  // A text laid out from the client's left or top edge shows whole only from that edge on.
  fault.clipped = fault.width > client.Width() || fault.height > client.Height() ||
                  (fault.width > 0 && (shown.left > client.left || shown.left + fault.width > shown.right)) ||
                  (fault.height > 0 && (shown.top > client.top || shown.top + fault.height > shown.bottom));
  fault.client = shown;
  fault.raw = IsRawText(*text);
  if (!fault.clipped && !fault.raw) return;
  fault.element = &element;
  fault.text = *text;
  check->faults.push_back(fault);
}

void Walk(CUIElement* element, CUIElement* parent, const UIRect& visible, CTextCheck* check, i32 depth) {
  if (element == nullptr || depth > kMaxDepth) return;
  auto* tip = dynamic_cast<CTextElement*>(element);
  const i32 part = element->GetSkinPartId();
  if (part < 0 && tip == nullptr) return;
  // Children are not cut by their parents: a check box's caption stands beside its box.
  CheckOne(*element, parent, part < 0 ? element->rect : visible, part < 0 ? 0 : part, check);
  for (i32 i = 0; i < kMaxChildren; ++i) {
    CUIElement* child = element->GetChild(i);
    if (child == nullptr) break;
    Walk(child, element, visible, check, depth + 1);
  }
}

UIRect Screen() { return UIRect{0, 0, UIScreenWidth(), UIScreenHeight()}; }

}  // namespace

bool IsRawText(const CWideString& text) {
  const CNarrowString narrow = text.ToNarrow();
  if (narrow.Length() == 0) return false;
  if (std::strncmp(narrow.Text(), "translate", 9) == 0) return true;
  // A name without a blank that the tables lack is an internal one (a file's, a record's); a
  // title of words a level or a player gave shows as it was written.
  return std::strchr(narrow.Text(), ' ') == nullptr && IsUntranslatedKey(narrow.Text());
}

void CheckTextsOf(CUIElement* root, CTextCheck* check) { Walk(root, nullptr, Screen(), check, 0); }

void CheckShownTexts(CTextCheck* check) {
  for (i32 i = 0; i < CUIManager::GetWindowCount(); ++i) Walk(CUIManager::GetWindow(i), nullptr, Screen(), check, 0);
}
