// Scroll bars and track bars: whole positions over the slider's fractions, paging, and the
// position messages.
#include "ui/scroll_bar.h"

#include "ui/dialog.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

namespace {

// The thumb's skin: the first companion of the channel skin's part 0.
CSkin* ThumbSkinOf(const CSkin* channel) {
  // A missing channel, part 0 or companion list yields nullptr, which Create passes on as the
  // thumb skin.
  const CSkinPart* zero = channel != nullptr ? channel->GetPart(0) : nullptr;
  if (zero == nullptr || zero->PropertyValueCount(kPropertyCompanionSkins) == 0) return nullptr;
  return GetSkin(i32(zero->FindProperty(kPropertyCompanionSkins)[0]));
}

u32 PixelFlag(u32 itemStyle) { return (itemStyle & kScrollBarPixels) ? kCreatePixels : 0u; }

}  // namespace

// The added half makes the truncating cast round positions from zero up to the nearest: in 0 to
// 10, 0.26 becomes 3.1 and so 3.
i32 PositionFromFraction(float fraction, i32 minimum, i32 maximum) {
  return i32(float(minimum) + float(maximum - minimum) * fraction + 0.5f);
}

float FractionFromPosition(i32 position, i32 minimum, i32 maximum) {
  // Equal bounds would divide by zero.
  if (maximum == minimum) return 0.0f;
  return float(position - minimum) / float(maximum - minimum);
}

// Rounds to a whole position, then steps one back against direction, stopping at the bounds. In 0
// to 10, 0.52 rounds to 5; direction 1 gives 0.4, -1 gives 0.6, and any other value 0.5.
float SnapToPosition(float fraction, i32 direction, i32 minimum, i32 maximum) {
  i32 v = PositionFromFraction(fraction, minimum, maximum);
  if (direction == 1 && v > minimum) --v;
  else if (direction == -1 && v < maximum) ++v;
  return FractionFromPosition(v, minimum, maximum);
}

i32 CScrollBar::Create(u32 itemStyle, const UIRect& r, CDialog* newParent, i32 id, CSkin* newSkin) {
  const bool vertical = (itemStyle & kScrollBarVertical) != 0;
  // The default must be chosen before ThumbSkinOf looks up the thumb in it.
  if (newSkin == nullptr) newSkin = GetSkin(vertical ? kVerticalScrollBarSkin : kHorizontalScrollBarSkin);
  u32 align = 0;
  if (itemStyle & kScrollBarAlignStart) align = vertical ? kTextLeft : kTextTop;
  else if (itemStyle & kScrollBarAlignEnd) align = vertical ? kTextRight : kTextBottom;
  const u32 newState = StyleToControlState(itemStyle) | (vertical ? u32(kSliderVertical) : 0u);
  return CSliderBase::Create(newState, r, newParent, id, newSkin, ThumbSkinOf(newSkin), align | PixelFlag(itemStyle));
}

i32 CScrollBar::SetPos(i32 newPosition, i32 redraw) {
  // A position outside the range is refused, not clamped; 0 tells the caller nothing changed.
  if (newPosition < minimum || newPosition > maximum) return 0;
  if (newPosition == position) return 1;
  position = newPosition;
  SetThumbFraction(FractionFromPosition(position, minimum, maximum));
  if (redraw) Repaint();
  return 1;
}

void CScrollBar::SetRange(i32 newMinimum, i32 newMaximum, i32 redraw) {
  minimum = newMinimum;
  maximum = newMaximum;
  // An empty range hides the bar and leaves position and thumb as they were. This repaint does not
  // depend on redraw.
  if (minimum >= maximum) {
    if (!(controlState & (kControlDisabled | kControlHidden))) {
      controlState |= kControlHidden;
      Repaint();
    }
    return;
  }
  // Clamped first, so the fraction computed from it stays within 0 and 1.
  position = position < minimum ? minimum : (position > maximum ? maximum : position);
  SetThumbFraction(FractionFromPosition(position, minimum, maximum));
  if (redraw) Repaint();
}

i32 CScrollBar::OnLButtonDown(i32 x, i32 y, u32 keyState) {
  if (controlState & kControlDisabled) return 0;
  pressedPart = HitPart(x, y);
  // Paging counts in whole positions only when page is set; with page 0 the press goes to the base
  // class like a press on any other part.
  if ((pressedPart == kSliderPageBack || pressedPart == kSliderPageForward) && page != 0) {
    i32 p = PositionFromFraction(fraction, minimum, maximum);
    p += pressedPart == kSliderPageBack ? -page : page;
    // In 0 to 100 with page 10, paging forward from 95 gives 105 and stops at 100.
    p = p < minimum ? minimum : (p > maximum ? maximum : p);
    SetThumbFraction(FractionFromPosition(p, minimum, maximum));
    // Runs after SetThumbFraction so that it takes over the fraction left there; the final flag
    // makes this a finished scroll.
    OnFractionChanged(fraction, 1);
    return 1;
  }
  return CSliderBase::OnLButtonDown(x, y, keyState);
}

float CScrollBar::SnapFraction(float value, i32 direction) { return SnapToPosition(value, direction, minimum, maximum); }

void CScrollBar::OnFractionChanged(float value, i32 final) {
  // Stored before Notify, so whoever handles the message already finds the new position.
  position = PositionFromFraction(value, minimum, maximum);
  Notify(position, final);
}

void CScrollBar::Notify(i32 newPosition, i32 final) { SendPosition(newPosition, final); }

void CScrollBar::SendPosition(i32 value, i32 final) {
  // A control with id -1 sends no messages.
  if (controlId == -1) return;
  // The value travels as u32, so a receiver must cast it back to i32 to get negative positions.
  SendToTopLevel(final ? kMessageScrolled : kMessageScrolling, u32(controlId), u32(value));
}

i32 CTrackBar::Create(u32 itemStyle, const UIRect& r, CDialog* newParent, i32 id, CSkin* newSkin) {
  if (newSkin == nullptr) newSkin = GetSkin(kTrackBarSkin);
  return CSliderBase::Create(StyleToControlState(itemStyle), r, newParent, id, newSkin, ThumbSkinOf(newSkin),
                             PixelFlag(itemStyle));
}

// Clamps the position against the new bounds before storing them. The thumb is moved here only
// when redraw is set.
void CTrackBar::SetRange(i32 newMinimum, i32 newMaximum, i32 redraw) {
  if (trackPosition < newMinimum) trackPosition = newMinimum;
  if (trackPosition > newMaximum) trackPosition = newMaximum;
  trackMinimum = newMinimum;
  trackMaximum = newMaximum;
  if (redraw) SetThumbFraction(FractionFromPosition(trackPosition, trackMinimum, trackMaximum));
}

// Does not clamp: the caller must stay within the range, since 12 in 0 to 10 would give a fraction
// of 1.2.
void CTrackBar::SetPos(i32 newPosition) {
  trackPosition = newPosition;
  SetThumbFraction(FractionFromPosition(trackPosition, trackMinimum, trackMaximum));
}

float CTrackBar::SnapFraction(float value, i32 direction) {
  return SnapToPosition(value, direction, trackMinimum, trackMaximum);
}

void CTrackBar::OnFractionChanged(float value, i32 final) {
  // Updated before the message goes out, as in CScrollBar, but sent directly without Notify.
  trackPosition = PositionFromFraction(value, trackMinimum, trackMaximum);
  SendPosition(trackPosition, final);
}
