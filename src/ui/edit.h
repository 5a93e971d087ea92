// CEdit: the text-entry control (names, chat input, passwords, numeric fields, read-only text
// boxes). It holds the characters ('\n' separates lines), a caret and a selection, and reports
// them to the text painting through its text state word; the painting draws the caret bar and
// the selection quads from it. Typed characters, the caret keys and the editing keys arrive in
// OnKeyDown; the desktop clipboard carries text out and in as narrow text with CR LF lines.
#pragma once

#include "core/strings.h"
#include "platform/types.h"
#include "ui/rich_text_measure.h"
#include "ui/scroll_view.h"

// State bits of an edit field, mapped from its window style by Create.
enum EditState : u32 {
  kEditFocused = 0x2,
  kEditCentred = 0x100000,
  kEditRight = 0x200000,
  kEditWordWrap = 0x400000,
  kEditMarkup = 0x800000,
  kEditDigitsOnly = 0x01000000,
  kEditReadOnly = 0x02000000,
  kEditPassword = 0x04000000,
  kEditMultiLine = 0x08000000,
  kEditAutoHScroll = 0x10000000,
  kEditAutoVScroll = 0x20000000,
  kEditLowerCaseOrMulti = 0x40000000,  // kept for the field's users; the field itself ignores it
  kEditInsertToggle = 0x80000000,      // the Insert key flips it; nothing reads it
};

// The drag scroll of the right and middle buttons.
enum EditDragState : u32 {
  kEditDragArmed = 0x40000,
  kEditDragRunning = 0x80000,
};

// Window-style bits of an edit field that have no state bit of their own.
inline constexpr u32 kEsOemConvert = 0x400;
inline constexpr i32 kDefaultEditSkin = 9;
inline constexpr i32 kEditNoLimit = 0x7FFFFFFF;

// The field's messages to its top-level window (wParam is the control id).
enum EditNotification : u32 {
  kEditAskChar = 0x102,     // lParam the character; 0 refuses it
  kEditAskKey = 0x106,      // lParam the virtual-key code; 0 leaves the key unhandled
  kEditChanged = 0x400,     // a key changed the text, caret or selection
  kEditRepainted = 0x300,   // after the repaint that follows kEditChanged
  kEditEnter = 0x501,       // Enter in a single-line field, lParam 1
};

// Key modifiers of OnKeyDown.
inline constexpr u32 kEditShift = 4, kEditControl = 8;

class CEdit : public CScrollView {
 public:
  CEdit() = default;

  using CScrollView::Create;
  // style is a window style; a null skin is the default edit skin. 0 when the control cannot
  // be made.
  i32 Create(u32 windowStyle, const UIRect& rect, CDialog* parent, i32 id, CSkin* skin);

  const CWideString* GetText() override;
  u32 GetTextFlags() override;
  u64 GetTextState() override;
  void GetTextOffsets(i32* horizontal, i32* vertical) override;
  const CWideString& GetTextChars() override { return text; }
  i32 SetText(const CWideString& newText) override;
  i32 OnKeyDown(u32 key, u32 modifiers) override;
  i32 OnLButtonDown(i32 x, i32 y, u32 keyState) override;
  i32 OnLButtonClick(i32 x, i32 y, u32 keyState) override;
  i32 OnFocus(i32 gained) override;
  i32 OnMouseWheel(i32 x, i32 y, i32 delta, u32 keyState) override;
  i32 OnRButtonDown(i32 x, i32 y, u32 keyState) override;
  i32 OnRButtonUp(i32 x, i32 y, u32 keyState) override;
  i32 OnMButtonDown(i32 x, i32 y, u32 keyState) override;
  i32 OnMButtonUp(i32 x, i32 y, u32 keyState) override;
  // Drag scrolling of a multi-line field with the right or middle button held.
  i32 GetCursor(i32 x, i32 y, u32 keyState) override;
  // A read-only field that loses its child gives the parent's focus up.
  void SetFocusedChild(CUIElement* child, i32 capture) override;
  i32 OnHScroll(i32 position, i32 final) override;
  i32 OnVScroll(i32 position, i32 final) override;
  // After laid-out paragraphs scrolled themselves: the vertical bar follows.
  i32 OnScroll() override;

  // The caret's position from the text's origin, in pixels: for the input-method window.
  void GetCaretPoint(i32* x, i32* y);

  // Fits the bars to the text when adjustBars is set (and the field has a bar style), takes
  // the offsets from them, then scrolls the caret into view where the field asks for it.
  void UpdateScroll(i32 adjustBars);

  // The character index under a point of the painted text, or -1: off the element, on an
  // empty line, or no text painted yet. Right of a line's last character gives that character.
  i32 CharIndexFromPoint(i32 x, i32 y);

  // Inserts at the caret in place of the selection, as far as the maximum length allows;
  // returns the index after the inserted characters (the caller makes it the caret).
  i32 InsertText(const CWideString& insertion);
  void DeleteSelection();
  void CopyToClipboard();
  void PasteFromClipboard();
  void SetNoHorizontalScrollBar(i32 flag) { SetStateBits(kViewNeverHorizontal, flag); }
  void SetNoVerticalScrollBar(i32 flag) { SetStateBits(kViewNeverVertical, flag); }
  // To the top-level window's procedure, with the control id; its answer.
  virtual i32 SendToParent(u32 message, u32 parameter);

  bool HasSelection() const { return selectionEnd >= selectionStart; }
  void SetMaxLength(i32 length) { maxLength = length < 0 ? 0 : length; }
  // A read-only field has no caret; one made writable gets it at the start.
  void SetReadOnly(bool readOnly) {
    controlState = readOnly ? (controlState | kEditReadOnly) : (controlState & ~u32(kEditReadOnly));
    caret = readOnly ? -1 : 0;
  }

  i32 caret = 0;            // index before which the caret stands; -1 without one
  i32 selectionStart = 0;   // first selected index
  i32 selectionEnd = -1;    // after the last selected one; below the start: no selection
  i32 horizontalOffset = 0;  // text scroll, pixels
  i32 verticalOffset = 0;
  i32 maxLength = kEditNoLimit;
  CWideString text;
  u32 dragState = 0;  // kEditDragArmed, kEditDragRunning
  u16 dragAnchorX = 0, dragAnchorY = 0;

 private:
  bool IsMultiLine() const { return (controlState & kEditMultiLine) != 0; }
  bool IsReadOnly() const { return (controlState & kEditReadOnly) != 0; }
  i32 OnCharacterKey(u32 key);
  // The caret after a movement key, or -1 when the key moves nothing.
  i32 MovedCaret(u32 virtualKey) const;
  void ExtendSelection(i32 oldCaret, i32 newCaret, u32 modifiers);
  // Delete, Insert and Backspace; other keys change nothing here.
  void OnEditingKey(u32 virtualKey, u32 modifiers);
  void RemoveRange(i32 start, i32 end);
  i32 MaxLengthForWidth(u32 windowStyle);
  void FitBars();
  void FollowCaret();
  i32 LineHeight() const;
  // One line of the vertical bar: 1, or the line height where its positions are pixels.
  i32 VerticalStep();
  // Moves the vertical bar by lines (clamped) and scrolls when it moved.
  void ScrollLines(i32 lines);
  i32 OnSideButtonDown(u32 message, i32 x, i32 y);
  i32 OnSideButtonUp(u32 message, i32 x, i32 y, u32 keyState);
  bool HoldsParentFocus(bool withCapture);
  // An editable field takes its dialog's input method with the focus and gives it back.
  void FollowFocusWithIme(i32 gained);
};

u32 EditStyleToState(u32 windowStyle);
