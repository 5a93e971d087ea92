// One dialog's input-method support: its composition window and candidate list, attached to
// the dialog's focused edit.
#include "ui/ime_support.h"

#include <algorithm>
#include <cstdlib>

#include "platform/input_method.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/ime_state.h"
#include "ui/list_box.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_font.h"

namespace {

constexpr u32 kPopupBorder = 0x80000000u | 0x00800000u;  // WS_POPUP | WS_BORDER
constexpr i32 kCompositionSkin = 222;
constexpr i32 kFallbackCompositionSkin = 6;

// The count is tested before the slot is read. The result may be null, which the height and inset
// helpers below accept as size zero.
CSkin* CompositionSkin() {
  if (GetSkinCount() >= kCompositionSkin + 1 && GetSkin(kCompositionSkin) != nullptr) return GetSkin(kCompositionSkin);
  if (GetSkinCount() >= kFallbackCompositionSkin + 1) return GetSkin(kFallbackCompositionSkin);
  return nullptr;
}

// The shadow may fall above or below the text, so its distance counts by absolute value.
i32 CompositionHeight(const CSkin* skin) {
  CUIFont* font = skin != nullptr ? skin->GetPartFont(0) : nullptr;
  return font != nullptr ? font->lineHeight + std::abs(i32(font->shadowY)) : 0;
}

// One part of the composition into a program-wide buffer: at most kImeMaxString units, then
// the terminator. Answers the units (or bytes, for attributes) read.
i32 ReadCompositionPart(platform::InputContext context, u32 part, void* buffer, i32 unitSize) {
  // The system answers in bytes, or with a negative code on failure, which the clamp turns into an
  // empty string. Reading at most 511 units leaves the last place of the 512-element buffers for
  // the terminator.
  const i32 bytes = platform::ImmGetCompositionString(context, part, buffer, u32(kImeMaxString * unitSize));
  const i32 units = std::clamp(bytes, 0, kImeMaxString * unitSize) / unitSize;
  if (unitSize == 2) {
    static_cast<char16_t*>(buffer)[units] = 0;
  } else {
    static_cast<u8*>(buffer)[units] = 0;
  }
  return units;
}

// The shown text: white, the converted clause (the characters with attribute 1) yellow.
CWideString CompositionMarkup(const ImeState& ime) {
  const i32 length = ime.compositionLength;
  i32 first = -1, last = -1;
  // Bounded by both lengths, since the attributes may be missing or shorter than the text.
  // Attributes 0, 1, 1, 0, 0 over five characters give first = 1 and last = 2: one white, two
  // yellow, two white.
  for (i32 i = 0; i < std::min(length, ime.attributeLength); ++i) {
    if (ime.attributes[i] != platform::kAttrTargetConverted) continue;
    if (first < 0) first = i;
    last = i;
  }
  CWideString text(u"<0xFFFFFFFF>");
  if (first < 0) {
    text.Append(ime.composition, length);
    text.Append(u"<*>");
    return text;
  }
  text.Append(ime.composition, first);
  text.Append(u"<0xFFFFFF00>");
  text.Append(ime.composition + first, last - first + 1);
  text.Append(u"<0xFFFFFFFF>");
  text.Append(ime.composition + last + 1, length - last - 1);
  return text;
}

UIRect PartZeroInsets(const CSkin* skin) {
  const CSkinPart* part = skin != nullptr ? skin->GetPart(0) : nullptr;
  return part != nullptr ? SkinPartInsets(*part) : UIRect{};
}

// Move takes a distance, not a position, hence the subtraction.
void MoveCornerTo(CUIElement* element, i32 x, i32 y) { element->Move(x - element->rect.left, y - element->rect.top); }

}  // namespace

CImeSupport* CImeSupport::Create(CDialog* dialog) {
  // The dialog takes each control's first reference when the control is made.
  CStatic* text = new CStatic;
  CSkin* skin = CompositionSkin();
  const UIRect textRect{0, 0, 300, CompositionHeight(skin)};
  if (!text->CreateAligned(CWideString(), kPopupBorder, textRect, dialog, kImeCompositionId, skin)) {
    text->Release();
    return nullptr;
  }
  // The composition's colours are rich-text tags.
  text->controlState |= kControlMarkup;
  CListBox* list = new CListBox;
  if (!list->Create(kPopupBorder, UIRect{0, 21, 100, 300}, dialog, kImeCandidateListId, nullptr)) {
    ReleaseFailedControl(list);
    return nullptr;
  }
  text->Show(0);
  list->Show(0);
  CImeSupport* support = new CImeSupport;
  // Plain pointers without a reference of their own: the dialog keeps the controls alive, so the
  // support must not be used once they are gone.
  support->composition = text;
  support->candidateList = list;
  support->dialog = dialog;
  return support;
}

i32 CImeSupport::Attach(CEdit* newEdit) {
  ImeState& ime = Ime();
  const platform::InputContext context = platform::ImmGetContext(ime.window);
  if (context != 0) {
    // The first use has to create the program's context and save the window's; later ones just
    // associate the existing one. The context fetched above is released in both cases.
    if (ime.programContext == 0 || ime.windowContext == 0) {
      EnsureProgramContext();
    } else {
      platform::ImmAssociateContext(ime.window, ime.programContext);
    }
    platform::ImmReleaseContext(ime.window, context);
  }
  lastEdit = nullptr;
  // Set before the two Show calls, because placing the composition needs the edit. The candidates
  // come second: they hang under the composition window, and ShowComposition may hide their list.
  edit = newEdit;
  ime.ready = true;
  ime.active = this;
  ShowComposition(ime.composing ? 1 : 0);
  ShowCandidates(ime.candidatesOpen ? 1 : 0);
  return 0;
}

CEdit* CImeSupport::Detach() {
  ImeState& ime = Ime();
  ShowComposition(0);
  if (ime.windowContext != 0) platform::ImmAssociateContext(ime.window, ime.windowContext);
  CEdit* served = edit;
  // Remembered so that SelectCandidate can return the focus after a click on the list has taken it
  // from the edit.
  lastEdit = edit;
  edit = nullptr;
  // Another dialog's support may have attached in the meantime, and its registration must stay.
  if (ime.active == this) ime.active = nullptr;
  ime.ready = false;
  return served;
}

// There is one slot for a held key, so a later key replaces it. It ends in one of two ways:
// OnComposition drops it because the input method used it, or ReplayDeferredKey hands it to the
// edit.
i32 CImeSupport::FilterKey(u32 keyWord, u32 modifiers) {
  ImeState& ime = Ime();
  if (ime.ready && ime.open && ime.composing) {
    deferredKey = keyWord;
    deferredModifiers = u8(modifiers);
    ime.nothingDeferred = false;
    return 1;
  }
  // The virtual key sits in the second byte of the word, so 0x0D00 is Enter. The flag is cleared
  // on use and swallows a single Enter; other keys pass and leave it set.
  if (ime.compositionEnded && ((keyWord >> 8) & 0xFF) == 13) {
    ime.compositionEnded = false;
    return 1;
  }
  return 0;
}

void CImeSupport::ReplayDeferredKey() {
  ImeState& ime = Ime();
  if (ime.nothingDeferred) return;
  // While ready is false FilterKey cannot hold a key back, so the replayed one reaches the edit
  // instead of landing in the slot again. The caret may move, hence the new placement at the end.
  ime.ready = false;
  if (edit != nullptr) edit->OnKeyDown(deferredKey, deferredModifiers);
  ime.nothingDeferred = true;
  ime.ready = true;
  PlaceComposition();
}

i32 CImeSupport::SelectCandidate(CListBox* list, i32 index) {
  if (list != candidateList) return 0;
  ImeState& ime = Ime();
  // Done before the context is fetched, since the focus change can swap the window's context
  // through Attach. Attach also clears lastEdit, so it cannot be read afterwards.
  if (dialog != nullptr) dialog->SetFocusedChild(lastEdit, 1);
  const platform::InputContext context = platform::ImmGetContext(ime.window);
  platform::CandidateList candidates;
  if (platform::ImmGetCandidateList(context, &candidates)) {
    // The list shows one page, so the row is relative to it: selection 13 with 9 to a page starts
    // at 9, and row 2 means candidate 11.
    const u32 pageStart = candidates.pageSize != 0 ? candidates.selection / candidates.pageSize * candidates.pageSize : 0;
    platform::ImmNotifyIME(context, platform::kNotifySelectCandidateStr, 0, pageStart + u32(index));
  }
  platform::ImmReleaseContext(ime.window, context);
  ime.candidatesOpen = false;
  return 1;
}

void CImeSupport::OnComposition(platform::WindowHandle window, platform::WParam, platform::LParam lParam) {
  ImeState& ime = Ime();
  // The input method took the held-back key.
  ime.nothingDeferred = true;
  const platform::InputContext context = platform::ImmGetContext(window);
  const u32 parts = u32(lParam);
  // A part whose bit is not set in the message counts as empty, so text from an earlier message
  // does not linger.
  ime.compositionLength = (parts & platform::kGcsCompStr) ? ReadCompositionPart(context, platform::kGcsCompStr, ime.composition, 2) : 0;
  ime.composition[ime.compositionLength] = 0;
  ime.attributeLength = (parts & platform::kGcsCompAttr) ? ReadCompositionPart(context, platform::kGcsCompAttr, ime.attributes, 1) : 0;
  ime.resultLength = (parts & platform::kGcsResultStr) ? ReadCompositionPart(context, platform::kGcsResultStr, ime.result, 2) : 0;
  ime.result[ime.resultLength] = 0;
  constexpr u32 kOtherParts = platform::kGcsCompReadStr | platform::kGcsCompReadAttr | platform::kGcsCompReadClause | platform::kGcsCompClause |
                              platform::kGcsResultReadStr | platform::kGcsResultReadClause | platform::kGcsResultClause;
  bool arrived = ime.compositionLength > 0 || ime.attributeLength > 0 || ime.resultLength > 0;
  // Tries the flag bits one by one; a null buffer asks just for the size. These parts are not
  // kept, but they count as a sign that something arrived.
  for (u32 part = 1; part <= platform::kGcsResultClause; part <<= 1) {
    if ((parts & kOtherParts & part) && platform::ImmGetCompositionString(context, part, nullptr, 0) > 0) arrived = true;
  }
  platform::ImmReleaseContext(window, context);
  // Committed text goes in before the window is refreshed below, so the composition is placed at
  // the caret's new position. A message with a result and no composition makes ShowComposition
  // hide both controls.
  if (ime.resultLength > 0 && edit != nullptr) {
    edit->caret = edit->InsertText(CWideString(ime.result, ime.resultLength));
    edit->Repaint();
  }
  if (arrived) ShowComposition(1);
}

i32 CImeSupport::ShowComposition(i32 show) {
  ImeState& ime = Ime();
  if (ime.compositionLength == 0 || !show || !ime.open) {
    composition->Show(0);
    candidateList->Show(0);
    return 0;
  }
  composition->SetText(CompositionMarkup(ime));
  // Placed twice: first to bring the corner to the caret, from which the new size is laid out,
  // then again after resizing, because the wider window may no longer fit in the edit.
  PlaceComposition();
  CUIFont* font = composition->skin != nullptr ? composition->skin->GetPartFont(0) : nullptr;
  // Measures the bare composition, without the colour tags put into the shown text; the skin's
  // frame is added on top.
  const RichTextSize size = MeasureRichText(CWideString(ime.composition, ime.compositionLength),
                                            composition->GetTextFlags(), font, 0, nullptr);
  const UIRect frame = PartZeroInsets(composition->skin);
  const UIRect& at = composition->rect;
  composition->SetRect({at.left, at.top, at.left + size.width + frame.left + frame.right,
                        at.top + size.height + frame.top + frame.bottom});
  composition->Repaint();
  composition->Show(1);
  if (ime.candidatesOpen) {
    candidateList->Show(1);
  } else {
    candidateList->Show(0);
  }
  PlaceComposition();
  return 1;
}

void CImeSupport::PlaceComposition() {
  if (edit == nullptr) return;
  i32 x = 0, y = 0;
  edit->GetCaretPoint(&x, &y);
  UIRect client;
  edit->GetClientRect(&client);
  // In a client area 200 wide, a caret at 180 and a window 50 wide give x = 150. A window larger
  // than the area starts at its left or top edge, as the outer max wins.
  x = std::max(0, std::min(x, client.Width() - composition->rect.Width()));
  y = std::max(0, std::min(y, client.Height() - composition->rect.Height()));
  MoveCornerTo(composition, client.left + x, client.top + y);
  const UIRect& at = composition->rect;
  platform::SetCompositionRect(Ime().window, platform::Rect{at.left, at.top, at.right, at.bottom});
}

i32 CImeSupport::ShowCandidates(i32 show) {
  ImeState& ime = Ime();
  if (!show || !ime.open) {
    candidateList->Show(0);
    return 0;
  }
  MoveCornerTo(candidateList, composition->rect.left, composition->rect.bottom);
  const platform::InputContext context = platform::ImmGetContext(ime.window);
  platform::CandidateList candidates;
  if (!platform::ImmGetCandidateList(context, &candidates)) {
    platform::ImmReleaseContext(ime.window, context);
    candidateList->Show(0);
    return 0;
  }
  const UIRect& corner = candidateList->rect;
  // A provisional, roomy size while the rows are filled in; FitToContents sets the final one
  // below.
  candidateList->SetRect({corner.left, corner.top, corner.left + 2000, corner.top + 3000});
  candidateList->Repaint();
  candidateList->ResetContent();
  CUIFont* font = candidateList->skin != nullptr ? candidateList->skin->GetPartFont(0) : nullptr;
  i32 widest = 0;
  const u32 pageSize = candidates.pageSize;
  if (pageSize != 0) {
    // The last page may be short: 20 candidates, 9 to a page and selection 19 list rows 18 and 19,
    // with row 1 selected. The rows must keep this order, as SelectCandidate adds the row to the
    // page's start.
    const size_t pageStart = candidates.selection / pageSize * pageSize;
    for (size_t i = pageStart; i < pageStart + pageSize && i < candidates.candidates.size(); ++i) {
      const std::u16string& candidate = candidates.candidates[i];
      candidateList->AddString(CWideString(candidate.data(), i32(candidate.size())), 0);
      i32 width = 0;
      if (font != nullptr) {
        for (char16_t c : candidate) width += font->Advance(c);
      }
      widest = std::max(widest, width);
    }
    candidateList->SetCurSel(i32(candidates.selection % pageSize));
  }
  platform::ImmReleaseContext(ime.window, context);
  // A row that paints wider than its advances add up to would get a bar that hides the rows.
  candidateList->FitToContents(std::max(widest + 5, candidateList->WidestRow()));
  // Too low for the display: above the composition window instead.
  if (candidateList->rect.bottom - PartZeroInsets(candidateList->skin).bottom > UIScreenHeight() - 10) {
    // Brings the list's bottom to the composition's top: with the composition at 700 to 720 and
    // the list at 720 to 900, it moves by -200 to 520 to 700.
    candidateList->Move(0, composition->rect.top - candidateList->rect.bottom);
  }
  candidateList->Repaint();
  candidateList->Show(1);
  return 1;
}
