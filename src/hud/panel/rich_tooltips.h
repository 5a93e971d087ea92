// The panels' tooltips. CRichTooltip is a text element whose text may fix its content width
// with a width tag ("<d=" and a pixel count): the text then wraps to that width and the
// tooltip grows upwards to fit it. CExtendedTooltip carries a short text for a resting mouse
// and an extended one that follows after a while, or at once in the interface's tooltip mode.
// CCursorTooltip shows at the mouse cursor at once and ignores the timer. Main thread, and the
// interface's tick under the frame semaphore.
#pragma once

#include "core/strings.h"
#include "platform/types.h"
#include "ui/text_element.h"

class CControl;
class CSkin;
class CDisplayList;

// The width of the first width tag of the text, clamped to 1..screen width (a translation may
// hold any number); false when the text holds none, or "<d=" is not followed by a number.
bool FindTooltipWidthTag(const CWideString& text, i32& width);

class CRichTooltip : public CTextElement {
 public:
  // Show now 1 displays it at once; flags: the low five bits the alignment, 0x800000 markup.
  // Without a width tag it is a plain text element sized to its text.
  i32 Create(const CWideString& newText, const UIRect& hover, i32 showNow, u32 flags, CSkin* newSkin,
             const UIRect* position, CControl* newOwner);
  // A new text; the bottom-left corner stays, the tooltip grows or shrinks upwards.
  void SetText(const CWideString& newText);
  u32 GetTextFlags() override;
  i32 PaintText(CDisplayList& list, CDisplayList* reuse) override;
  i32 OnTimer(u32 now) override;

  i32 fixedWidth = 0;
  i32 contentWidth = 0;
  i32 textHeight = 0;

 protected:
  // The rectangle's right and top for the content size, kept on the screen.
  void FitOnScreen(i32 width, i32 height);
  void RepaintFresh();
  bool Hovering(i32 x, i32 y);
  // The mouse's first rest starts the wait and a move while waiting restarts it; true while
  // the tooltip still waits.
  bool HoverWaiting(u32 now, i32 x, i32 y);
};

class CExtendedTooltip : public CRichTooltip {
 public:
  // Waits for the mouse on the owner's rectangle; an extended text with "<p/>" inside moves
  // it to the end, so that the floating picture region closes after the whole text.
  i32 Create(const CWideString& newShortText, const CWideString& newExtendedText, i32 unused, CControl* newOwner,
             u32 flags, CSkin* newSkin, const UIRect* position);
  i32 OnTimer(u32 now) override;

  CWideString shortText, extendedText;
  i32 showingExtended = 0;
  i32 shownAt = -1;

 private:
  bool OwnerUnderMouse(i32 x, i32 y);
};

class CCursorTooltip : public CRichTooltip {
 public:
  i32 OnTimer(u32) override { return 1; }
  // Displayed at once above the cursor, centred on it, kept on the screen; 0 when it failed.
  i32 ShowAtCursor(const CWideString& newText);
};

// Extended text with its first inner "<p/>" moved to the end.
CWideString MoveFloatEndToTail(const CWideString& text);
// Clock steps a displayed tooltip shows its short text before the extended one.
inline constexpr u32 kExtendedTooltipDelay = 40;
