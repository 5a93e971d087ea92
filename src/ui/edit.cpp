/*
 * Keeps one editable text with its caret and selection, and turns keys, clipboard contents and
 * text set by the program into changes of it. OnKeyDown takes a copy of the state, sends the key
 * down the character path or the movement and editing path, then compares, so the parent is told
 * and the field repainted only after a real change. Typed, pasted and assigned text all goes
 * through InsertText, which applies the length limit and cleans up characters. Painting reads the
 * result through GetText, GetTextFlags, GetTextOffsets and GetTextState. A caret of -1 means there
 * is none, and a selection of 0 and -1 means nothing is selected.
 */
#include "ui/edit.h"

#include <algorithm>
#include <string>

#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "ui/dialog.h"
#include "ui/ime_support.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_font.h"

namespace {

// Window styles an edit field reads.
enum EditStyle : u32 {
  kEditEsCenter = 0x1,
  kEditEsRight = 0x2,
  kEditEsMultiLine = 0x4,
  kEditEsLowerCase = 0x10,
  kEditEsPassword = 0x20,
  kEditEsAutoVScroll = 0x40,
  kEditEsAutoHScroll = 0x80,
  kEditEsNoHideSel = 0x100,
  kEditEsReadOnly = 0x800,
  kEditEsNumber = 0x2000,
  kEditWsGroup = 0x00020000,
  kEditWsHScroll = 0x00100000,
  kEditWsVScroll = 0x00200000,
  kEditWsBorder = 0x00800000,
  kEditWsDisabled = 0x08000000,
  kEditWsVisible = 0x10000000,
};

enum EditKey : u32 {
  kEditKeyBack = 0x08,
  kEditKeyTab = 0x09,
  kEditKeyEnter = 0x0D,
  kEditKeyPageUp = 0x21,
  kEditKeyPageDown = 0x22,
  kEditKeyEnd = 0x23,
  kEditKeyHome = 0x24,
  kEditKeyLeft = 0x25,
  kEditKeyUp = 0x26,
  kEditKeyRight = 0x27,
  kEditKeyDown = 0x28,
  kEditKeyInsert = 0x2D,
  kEditKeyDelete = 0x2E,
};

// The caret and selection fields of the text state; "none" is the field's top value.
constexpr u64 kEditNoCaret = kTextFieldMask, kEditNoStart = kTextFieldMask - 1, kEditNoEnd = kTextFieldMask - 2;
constexpr i32 kEditTabSpaces = 8;

// Shown in place of a password: one '*' per character, line breaks kept. Main thread only.
CWideString& PasswordScratch() {
  // One buffer serves all password fields, so the pointer GetText returns for one holds good only
  // until the next such call.
  static CWideString scratch;
  return scratch;
}

// The index may equal the text's length. In "ab\ncd" index 4 gives 3, the place just after the
// line break.
i32 EditLineStart(const CWideString& text, i32 index) {
  while (index > 0 && text[index - 1] != u'\n') --index;
  return index;
}

// Stops on the line break itself, so the result is a valid caret position at the end of the line:
// index 1 in "ab\ncd" gives 2.
i32 EditLineEnd(const CWideString& text, i32 index) {
  while (index < text.Length() && text[index] != u'\n') ++index;
  return index;
}

}  // namespace

u32 EditStyleToState(u32 style) {
  u32 state = 0;
  if (!(style & kEditWsVisible)) state |= kControlHidden;
  if (style & kEditWsDisabled) state |= kControlDisabled;
  if (style & kEditWsGroup) state |= kControlGroupStart;
  if (style & kEditEsCenter) state |= kEditCentred;
  if (style & kEditEsRight) state |= kEditRight;
  if (style & kEditEsMultiLine) state |= kEditMultiLine;
  // Either style sets this bit, so it does not tell them apart; kEditMultiLine alone stands for
  // several lines.
  if (style & (kEditEsMultiLine | kEditEsLowerCase)) state |= kEditLowerCaseOrMulti;
  if (style & kEditEsPassword) state |= kEditPassword;
  if (style & kEditEsAutoVScroll) state |= kEditAutoVScroll;
  if (style & kEditEsAutoHScroll) state |= kEditAutoHScroll;
  // The no-hide-selection style carries word wrap in this control, and the border style below
  // carries markup.
  if (style & kEditEsNoHideSel) state |= kEditWordWrap;
  if (style & kEditEsReadOnly) state |= kEditReadOnly;
  if (style & kEditEsNumber) state |= kEditDigitsOnly;
  if (style & kEditWsHScroll) state |= kViewHorizontalAlways;
  if (style & kEditWsVScroll) state |= kViewVerticalAlways;
  if (style & kEditWsBorder) state |= kEditMarkup;
  return state;
}

i32 CEdit::Create(u32 windowStyle, const UIRect& r, CDialog* newParent, i32 id, CSkin* newSkin) {
  const u32 newState = EditStyleToState(windowStyle);
  // A read-only field has no caret, and the key handling tests for the -1.
  caret = (newState & kEditReadOnly) ? -1 : 0;
  selectionStart = 0, selectionEnd = -1;
  horizontalOffset = verticalOffset = 0;
  maxLength = kEditNoLimit;
  if (newSkin == nullptr) newSkin = GetSkin(kDefaultEditSkin);
  if (CControl::Create(newState, r, newSkin, newParent, id, StyleSignToCreateFlag(windowStyle)) == 0) return 0;
  if (!(state & kElementCreated)) return 0;
  if (windowStyle & kEditWsVScroll) CreateVerticalScrollBar(0, 0);
  if (windowStyle & kEditWsHScroll) CreateHorizontalScrollBar(0, 0);
  if (windowStyle & kEsOemConvert) maxLength = MaxLengthForWidth(windowStyle);
  return 1;
}

// As many 'W's as the client area holds, times the lines of a multi-line field.
i32 CEdit::MaxLengthForWidth(u32 windowStyle) {
  CSkin* fontSkin = CompanionSkin(0);
  CUIFont* font = fontSkin != nullptr ? fontSkin->GetPartFont(0) : nullptr;
  // Without a font, or with a zero advance that would divide by zero below, the present limit
  // stays.
  if (font == nullptr || font->Advance(u'W') == 0) return maxLength;
  UIRect client;
  GetClientRect(&client);
  // Rounded down: 200 pixels at 12 per 'W' hold 16 characters, and a multi-line field 50 high with
  // lines of 16 takes 3 times that, 48.
  i32 length = (client.right - client.left) / font->Advance(u'W');
  if ((windowStyle & kEditEsMultiLine) && font->lineHeight > 0) {
    const i32 lines = (client.bottom - client.top) / font->lineHeight;
    if (lines > 1) length *= lines;
  }
  return std::max(length, 0);
}

const CWideString* CEdit::GetText() {
  // Other fields hand out the live text, so the pointer shows later changes.
  if (!(controlState & kEditPassword)) return &text;
  std::u16string stars(size_t(text.Length()), u'*');
  for (i32 i = 0; i < text.Length(); ++i) {
    // The stars match the real text in length and line breaks, so caret and selection positions
    // fit both.
    if (text[i] == u'\n') stars[size_t(i)] = u'\n';
  }
  CWideString& shown = PasswordScratch();
  shown.Assign(stars.c_str(), i32(stars.size()));
  return &shown;
}

// The offsets take 10 bits each, from bit 12 and from bit 22. Larger ones are held at 1023 so that
// the horizontal offset cannot spill into the vertical one.
u32 CEdit::GetTextFlags() {
  u32 flags = kTextTop | kTextNoMnemonic;
  if (controlState & kEditWordWrap) flags |= kTextWordWrap;
  if (controlState & kEditMarkup) flags |= kTextMarkup;
  if (!IsReadOnly()) flags |= kTextEditMode;
  if (controlState & kEditRight) flags |= kTextRight;
  else if (!(controlState & kEditCentred)) flags |= kTextLeft;
  // The 10-bit offset fields stay for older readers; the painting takes GetTextOffsets.
  return flags | (u32(std::min(horizontalOffset, 1023)) << 12) | (u32(std::min(verticalOffset, 1023)) << 22);
}

// Gives the full values: an offset of 1500 is 1500 here but 1023 in the flags.
void CEdit::GetTextOffsets(i32* horizontal, i32* vertical) {
  *horizontal = horizontalOffset;
  *vertical = verticalOffset;
}

// The caret is packed only while the field has the focus and can be edited; the selection is
// packed regardless of focus. The three highest field values mean "none", so real positions must
// stay below them.
u64 CEdit::GetTextState() {
  const bool shown = caret >= 0 && !IsReadOnly() && (controlState & kEditFocused);
  const u64 caretField = shown ? u64(caret) : kEditNoCaret;
  if (!HasSelection()) return PackTextFields(caretField, kEditNoStart, kEditNoEnd);
  return PackTextFields(caretField, u64(selectionStart), u64(selectionEnd));
}

i32 CEdit::SendToParent(u32 message, u32 parameter) { return SendToTopLevel(message, u32(controlId), parameter); }

void CEdit::DeleteSelection() {
  if (!HasSelection()) return;
  RemoveRange(selectionStart, selectionEnd);
  caret = selectionStart;
  selectionStart = 0, selectionEnd = -1;
}

// Changes the text only: the caller must put the caret and selection right afterwards and repaint
// where needed.
void CEdit::RemoveRange(i32 start, i32 end) {
  start = std::clamp(start, 0, text.Length());
  // The end is held at or after the start, so a reversed range removes nothing.
  end = std::clamp(end, start, text.Length());
  text = text.Substring(0, start).Concat(text.SubstringFrom(end));
  UpdateScroll(1);
}

// Replaces the selection and returns the position after the inserted text without moving the caret
// there. Key and paste handling store the result; SetText does not.
i32 CEdit::InsertText(const CWideString& insertion) {
  // Done before the room is measured, so the characters being replaced make space for the new
  // ones.
  DeleteSelection();
  // A read-only field's caret of -1 becomes 0, which lets SetText fill it.
  const i32 at = std::clamp(caret, 0, text.Length());
  i32 room = std::max(maxLength - text.Length(), 0);
  std::u16string taken;
  for (i32 i = 0; i < insertion.Length() && room > 0; ++i) {
    const char16_t c = insertion[i];
    if (c == u'\t') {
      // A tab near the limit shrinks to what fits: with 3 characters of room it becomes 3 spaces,
      // not 8.
      const i32 spaces = std::min(kEditTabSpaces, room);
      taken.append(size_t(spaces), u' ');
      room -= spaces;
      continue;
    }
    // Control characters become spaces, and so does a line break in a single-line field.
    taken += (c >= 0x20 || (c == u'\n' && IsMultiLine())) ? c : u' ';
    --room;
  }
  CWideString middle;
  middle.Assign(taken.c_str(), i32(taken.size()));
  text = text.Substring(0, at).Concat(middle).Concat(text.SubstringFrom(at));
  UpdateScroll(1);
  return at + i32(taken.size());
}

i32 CEdit::SetText(const CWideString& newText) {
  text = CWideString();
  // The old selection must go first, since InsertText begins by deleting whatever is selected.
  selectionStart = selectionEnd = 0;
  caret = IsReadOnly() ? -1 : 0;
  // The caret stays at the start, or at -1 when read-only, rather than after the new text.
  const i32 keptCaret = caret;
  InsertText(newText);
  caret = keptCaret;
  selectionStart = 0, selectionEnd = -1;
  Repaint();
  return 1;
}

void CEdit::CopyToClipboard() {
  // A password stays in its field: it never reaches the desktop.
  if (!HasSelection() || (controlState & kEditPassword)) return;
  std::string narrow;
  for (i32 i = selectionStart; i < selectionEnd && i < text.Length(); ++i) {
    // Line breaks go out as a carriage return and a line feed; pasting removes the carriage return
    // again.
    if (text[i] == u'\n') narrow += '\r';
    narrow += platform::WideCharToNarrow(text[i]);
  }
  if (!platform::OpenClipboard()) return;
  platform::EmptyClipboard();
  platform::SetClipboardNarrowText(narrow);
  platform::CloseClipboard();
}

void CEdit::PasteFromClipboard() {
  if (!platform::OpenClipboard()) return;
  std::u16string wide;
  // Wide text is preferred; the narrow form is converted only when there is none.
  if (!platform::GetClipboardWideText(wide)) {
    std::string narrow;
    if (platform::GetClipboardNarrowText(narrow)) {
      for (char c : narrow) wide += platform::NarrowCharToWide(c);
    }
  }
  platform::CloseClipboard();
  // InsertText would otherwise turn each carriage return into a space.
  std::erase(wide, u'\r');
  CWideString pasted;
  pasted.Assign(wide.c_str(), i32(wide.size()));
  caret = InsertText(pasted);
  UpdateScroll(1);
  Repaint();
}

// 0: not handled; 1: handled at once; 2: the characters are applied.
i32 CEdit::OnCharacterKey(u32 key) {
  if (caret < 0 || IsReadOnly()) return 0;
  // A key carries up to two characters, in bits 8 to 15 and 16 to 23; a zero byte means there is
  // none.
  for (u32 shift = 8; shift <= 16; shift += 8) {
    const char byte = char((key >> shift) & 0xFF);
    if (byte == 0) continue;
    const char16_t c = platform::NarrowCharToWide(byte);
    if ((controlState & kEditDigitsOnly) && (c < u'0' || c > u'9')) continue;
    // The parent can refuse a single character by answering 0; the other one is still tried.
    if (SendToParent(kEditAskChar, c) == 0) continue;
    if (c == u'\r') {
      if (!IsMultiLine()) {
        // In a single-line field Enter goes to the parent and is not put into the text.
        SendToParent(kEditEnter, 1);
        return 1;
      }
      caret = InsertText(CWideString(u"\n"));
      continue;
    }
    // Dropped here because InsertText would make spaces of them; a tab passes so that it can be
    // expanded.
    if (c < 0x20 && c != u'\t') continue;
    const char16_t one[2] = {c, 0};
    caret = InsertText(CWideString(one));
  }
  return 2;
}

// Needs a caret of 0 or more. A key that does not move the caret gives -1, while a movement that
// is blocked gives the old position.
i32 CEdit::MovedCaret(u32 virtualKey) const {
  const i32 length = text.Length();
  switch (virtualKey) {
    case kEditKeyLeft: return caret > 0 ? caret - 1 : caret;
    case kEditKeyRight: return caret < length ? caret + 1 : caret;
    case kEditKeyHome: return EditLineStart(text, caret);
    case kEditKeyEnd: return EditLineEnd(text, caret);
    case kEditKeyPageUp: return 0;
    case kEditKeyPageDown: return length;
    case kEditKeyUp: {
      const i32 start = EditLineStart(text, caret);
      if (start == 0) return caret;
      const i32 previous = EditLineStart(text, start - 1);
      // Keeps the column where the line above is long enough. In "ab\ncdef" with the caret at 6,
      // column 3, the target 0 + 3 is cut to 2, the end of "ab".
      return std::min(previous + (caret - start), start - 1);
    }
    case kEditKeyDown: {
      const i32 end = EditLineEnd(text, caret);
      if (end >= length) return caret;
      const i32 next = end + 1;
      // The same rule downwards: in "abcd\nef" from 4, the target 5 + 4 is cut to 7, the end of
      // "ef".
      return std::min(next + (caret - EditLineStart(text, caret)), EditLineEnd(text, next));
    }
    default: return -1;
  }
}

// The end of the selection that sat at the old caret follows it and the other stays fixed. With 3
// to 5 selected and the caret at 5, Shift+Home gives 3 and 0, which are swapped to 0 to 3.
void CEdit::ExtendSelection(i32 oldCaret, i32 newCaret, u32 modifiers) {
  if (!(modifiers & kEditShift)) {
    selectionStart = 0, selectionEnd = -1;
    return;
  }
  if (!HasSelection()) selectionStart = oldCaret, selectionEnd = newCaret;
  else if (selectionStart == oldCaret) selectionStart = newCaret;
  else selectionEnd = newCaret;
  if (selectionStart > selectionEnd) std::swap(selectionStart, selectionEnd);
  // A selection shrunk to nothing returns to the "none" pair.
  if (selectionStart == selectionEnd) selectionStart = 0, selectionEnd = -1;
}

void CEdit::OnEditingKey(u32 virtualKey, u32 modifiers) {
  switch (virtualKey) {
    case kEditKeyDelete:
      if (IsReadOnly()) return;
      if (HasSelection()) {
        // Shift+Delete cuts: the copy must come before the text is removed.
        if (modifiers & kEditShift) CopyToClipboard();
        DeleteSelection();
        Repaint();
      } else if (caret >= 0 && caret < text.Length()) {
        RemoveRange(caret, caret + 1);
      }
      return;
    case kEditKeyInsert:
      if (modifiers & kEditControl) {
        CopyToClipboard();
      } else if (modifiers & kEditShift) {
        if (!IsReadOnly()) {
          DeleteSelection();
          PasteFromClipboard();
        }
      } else {
        controlState ^= kEditInsertToggle;
      }
      return;
    case kEditKeyBack:
      if (IsReadOnly() || caret <= 0) return;
      if (HasSelection()) {
        DeleteSelection();
        Repaint();
      } else {
        // The range is taken from the old caret, so the caret steps back only afterwards.
        RemoveRange(caret - 1, caret);
        --caret;
      }
      return;
    default: return;
  }
}

i32 CEdit::OnKeyDown(u32 key, u32 modifiers) {
  // The input method sees the key first, and one it takes goes no further.
  if (IsImeActiveFor(this) && ActiveImeSupport()->FilterKey(key, modifiers)) return 1;
  // The handlers do not report what they changed; comparing with this copy shows it.
  const CWideString oldText = text;
  const i32 oldCaret = caret, oldStart = selectionStart, oldEnd = selectionEnd;
  const u32 first = (key >> 8) & 0xFF;
  // The second byte decides the path. Backspace as 0x0808 has 0x08 there and goes on as a virtual
  // key, while 0x4141 is the character 'A'.
  if ((first >= 0x20) || first == kEditKeyEnter || first == kEditKeyTab) {
    const i32 result = OnCharacterKey(key);
    if (result != 2) return result;
  } else {
    const u32 virtualKey = key & 0xFF;
    if (SendToParent(kEditAskKey, virtualKey) == 0) return 0;
    if (caret >= 0) {
      const i32 moved = MovedCaret(virtualKey);
      // Delete, Insert and Backspace give -1 here, so the selection survives for OnEditingKey to
      // act on.
      if (moved >= 0) {
        caret = moved;
        ExtendSelection(oldCaret, moved, modifiers);
      }
    }
    OnEditingKey(virtualKey, modifiers);
  }
  const bool textChanged = !(text == oldText);
  // The key still counts as handled when nothing changed, for example Left at the start of the
  // text.
  if (!textChanged && caret == oldCaret && selectionStart == oldStart && selectionEnd == oldEnd) return 1;
  if (textChanged || caret != oldCaret) UpdateScroll(0);
  // The parent is told once before the repaint and once after it; code that relies on either
  // message depends on this order.
  SendToParent(kEditChanged, 0);
  Repaint();
  SendToParent(kEditRepainted, 0);
  return 1;
}
