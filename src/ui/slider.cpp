// The slider base: geometry of the track from the channel skin's frame, the thumb's
// placement, and the press, tracking and release of thumb, arrows and channel.
#include "ui/slider.h"

#include "ui/dialog.h"
#include "ui/skin.h"

CSliderBase::~CSliderBase() = default;

i32 CSliderBase::Create(u32 newState, const UIRect& r, CDialog* newParent, i32 id, CSkin* channelSkin,
                        CSkin* thumbSkin, u32 flags) {
  fraction = 0.0f;
  // The thumb holds a plain pointer back to this slider.
  thumb.Attach(new CSliderThumb(this));
  // The geometry below reads rect and controlState, so it has to follow the base class's Create.
  CControl::Create(newState, r, channelSkin, newParent, id, flags);
  const CSkinPart* channel = channelSkin != nullptr ? channelSkin->GetPart(0) : nullptr;
  const CSkinPart* thumbZero = thumbSkin != nullptr ? thumbSkin->GetPart(0) : nullptr;
  const UIRect insets = channel != nullptr ? SkinPartInsets(*channel) : UIRect{};
  UIRect thumbRect;
  // trackLength is the travel of the thumb's leading edge, not the length of the channel. A slider
  // from 0 to 200 with insets of 16 and a thumb of 20 has trackStart 16 and trackLength 200 - 16 -
  // 16 - 20 = 148, so the edge runs from 16 to 164.
  if (IsVertical()) {
    trackStart = rect.top + insets.top;
    thumbLength = thumbZero != nullptr ? thumbZero->destination[kPieceCentre].Height() : 0;
    trackLength = rect.bottom - insets.bottom - trackStart - thumbLength;
    thumbRect = {rect.left, trackStart, rect.right, trackStart + thumbLength};
  } else {
    trackStart = rect.left + insets.left;
    thumbLength = thumbZero != nullptr ? thumbZero->destination[kPieceCentre].Width() : 0;
    trackLength = rect.right - insets.right - trackStart - thumbLength;
    thumbRect = {trackStart, rect.top, trackStart + thumbLength, rect.bottom};
  }
  thumbEdge = trackStart;
  AlignRectInRect(&thumbRect, thumbSkin, 0);
  if (thumb->Create(thumbRect, thumbSkin)) thumb->Repaint();
  return 1;
}

float CSliderBase::TrackFraction(i32 offset) const {
  // A channel without room for travel has one place only.
  return trackLength > 0 ? float(offset) / float(trackLength) : 0.0f;
}

// Moves the thumb by the difference instead of to a position, because AlignRectInRect may have set
// its rectangle off from thumbEdge. The fraction is left alone.
void CSliderBase::PlaceThumb(i32 leadingEdge) {
  const i32 delta = leadingEdge - thumbEdge;
  thumbEdge = leadingEdge;
  if (delta == 0) return;
  if (IsVertical()) thumb->Move(0, delta);
  else thumb->Move(delta, 0);
}

void CSliderBase::SetThumbFraction(float newFraction) {
  // An equal fraction moves nothing, so callers whose thumb may be out of step set fraction to -1
  // first.
  if (newFraction == fraction) return;
  fraction = newFraction;
  PlaceThumb(trackStart + i32(float(trackLength) * fraction));
}

// Only the coordinate along the axis counts. With trackStart 16, travel 148 and a thumb of 20,
// points below 16 are the first arrow and points from 184 on are the second.
i32 CSliderBase::HitPart(i32 x, i32 y) const {
  const i32 at = IsVertical() ? y : x;
  if (at < trackStart) return kSliderDecrementArrow;
  if (at < thumbEdge) return kSliderPageBack;
  if (at < thumbEdge + thumbLength) return kSliderOnThumb;
  if (at < trackStart + trackLength + thumbLength) return kSliderPageForward;
  return kSliderIncrementArrow;
}

CUIElement* CSliderBase::GetChild(i32 index) { return index == 0 ? thumb.Get() : nullptr; }

// The parent records the capture; the slider keeps no flag of its own and has to ask each time.
bool CSliderBase::HoldsCapture() {
  CUIElement* holder = GetParent();
  i32 capture = 0;
  return holder != nullptr && holder->GetFocusedChild(&capture) == this && capture != 0;
}

i32 CSliderBase::OnLButtonDown(i32 x, i32 y, u32) {
  if (controlState & kControlDisabled) return 0;
  pressedPart = HitPart(x, y);
  if (pressedPart == kSliderPageBack || pressedPart == kSliderPageForward) {
    // A click in the channel centres the thumb on the pointer instead of moving it by a page. At
    // 100, with a thumb of 20 and trackStart 16, t is 100 - 10 - 16 = 74, which is 0.5 of a travel
    // of 148.
    i32 t = (IsVertical() ? y : x) - thumbLength / 2 - trackStart;
    t = t < 0 ? 0 : (t > trackLength ? trackLength : t);
    const float snapped = SnapFraction(TrackFraction(t), 0);
    fraction = -1.0f;
    if (snapped != -1.0f) SetThumbFraction(snapped);
    OnFractionChanged(fraction, 1);
    return 1;
  }
  // A press on the thumb or an arrow changes nothing yet; GetCursor and OnLButtonUp do the work
  // while the capture lasts.
  if (CUIElement* holder = GetParent()) holder->SetFocusedChild(this, 1);
  return 1;
}

i32 CSliderBase::GetCursor(i32 x, i32 y, u32) {
  if (!HoldsCapture()) return -1;
  if (pressedPart == kSliderOnThumb) {
    const i32 thickness = IsVertical() ? rect.Width() : rect.Height();
    const i32 t = (IsVertical() ? y : x) - thickness / 2;
    // Past either end the thumb stops at the limit and exactly 0 or 1 is reported, without going
    // through SnapFraction.
    if (t < trackStart) {
      PlaceThumb(trackStart);
      OnFractionChanged(0.0f, 0);
    } else if (t > trackStart + trackLength) {
      PlaceThumb(trackStart + trackLength);
      OnFractionChanged(1.0f, 0);
    } else {
      const float value = SnapFraction(TrackFraction(t - trackStart), 0);
      // PlaceThumb leaves fraction at its value from before the drag. Only thumbEdge follows the
      // pointer, and the release works from that.
      PlaceThumb(trackStart + i32(float(trackLength) * value));
      OnFractionChanged(value, 0);
    }
  } else if ((pressedPart == kSliderDecrementArrow || pressedPart == kSliderIncrementArrow) &&
             HitPart(x, y) == pressedPart) {
    // Each call steps once while the pointer stays on the arrow that was pressed. The arrow
    // constants 1 and -1 double as SnapFraction's direction.
    SetThumbFraction(SnapFraction(fraction, pressedPart));
    OnFractionChanged(fraction, 0);
  }
  return -1;
}

i32 CSliderBase::OnLButtonUp(i32, i32, u32) {
  if (!HoldsCapture()) return 0;
  if (pressedPart == kSliderOnThumb) {
    const float snapped = SnapFraction(TrackFraction(thumbEdge - trackStart), 0);
    // fraction is stale after a drag; -1 makes sure SetThumbFraction stores the new value and
    // settles the thumb on it.
    fraction = -1.0f;
    if (snapped != -1.0f) SetThumbFraction(snapped);
  }
  // The final notification goes out while the capture is still held; clearing it comes last.
  OnFractionChanged(fraction, 1);
  if (CUIElement* holder = GetParent()) holder->SetFocusedChild(nullptr, 0);
  return 1;
}

// trackStart and thumbEdge are in the same coordinates as rect, so they must shift with it; the
// lengths stay.
i32 CSliderBase::OnMove(i32 dx, i32 dy) {
  const i32 delta = IsVertical() ? dy : dx;
  trackStart += delta;
  thumbEdge += delta;
  return 1;
}

float CSliderBase::SnapFraction(float value, i32) { return value; }

void CSliderBase::OnFractionChanged(float, i32) {}
