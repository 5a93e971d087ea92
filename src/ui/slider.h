// CSliderBase: the common part of scroll bars and track bars. A channel skin with a thumb
// element (child 0) that the user drags, pages or steps; the position is a fraction 0..1 of
// the thumb's travel. Mouse input becomes fractions handed to SnapFraction and
// OnFractionChanged, which concrete sliders turn into whole positions and messages. A press on
// the thumb or an arrow captures the mouse until the release; every interface frame the
// capture's cursor query tracks the drag or steps the held arrow.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "ui/control.h"

enum SliderStateBits : u32 {
  kSliderVertical = 0x10000,
};

// Where a point lies along the slider's axis.
enum SliderPart : i32 {
  kSliderOnThumb = 0,
  kSliderDecrementArrow = 1,
  kSliderPageBack = 2,
  kSliderPageForward = -2,
  kSliderIncrementArrow = -1,
};

// The thumb draws in its owner's state and takes no input of its own.
class CSliderThumb : public CUIElement {
 public:
  explicit CSliderThumb(CUIElement* slider) : owner(slider) {}
  CUIElement* GetParent() override { return owner; }
  i32 GetSkinPartId() override { return owner != nullptr ? owner->GetSkinPartId() : -1; }

  CUIElement* owner = nullptr;
};

class CSliderBase : public CControl {
 public:
  ~CSliderBase() override;

  using CControl::Create;
  // controlState is already converted from the item style; flags as CControl::Create's.
  i32 Create(u32 controlState, const UIRect& rect, CDialog* parent, i32 id, CSkin* channelSkin, CSkin* thumbSkin,
             u32 flags);
  // Stores a fraction that differs and moves the thumb there; no notification.
  void SetThumbFraction(float newFraction);
  i32 HitPart(i32 x, i32 y) const;

  CUIElement* GetChild(i32 index) override;
  i32 GetCursor(i32 x, i32 y, u32 keyState) override;
  i32 OnLButtonDown(i32 x, i32 y, u32 keyState) override;
  i32 OnLButtonUp(i32 x, i32 y, u32 keyState) override;
  i32 OnMove(i32 dx, i32 dy) override;

  // Rounds to a whole position and steps by one toward the start (direction 1) or the end
  // (-1); the bare slider has no positions and returns the fraction.
  virtual float SnapFraction(float value, i32 direction);
  // final: 1 for a click or a release, 0 while dragging or holding an arrow.
  virtual void OnFractionChanged(float value, i32 final);

  bool IsVertical() const { return (controlState & kSliderVertical) != 0; }
  float GetFraction() const { return fraction; }
  CSliderThumb* GetThumb() const { return thumb.Get(); }
  i32 GetTrackStart() const { return trackStart; }
  i32 GetTrackLength() const { return trackLength; }
  i32 GetThumbLength() const { return thumbLength; }
  // The thumb's leading edge: its top (vertical) or left edge at the track's scale.
  i32 GetThumbEdge() const { return thumbEdge; }

 protected:
  // A length along the track as a fraction of the travel; 0 without travel.
  float TrackFraction(i32 offset) const;
  void PlaceThumb(i32 leadingEdge);
  bool HoldsCapture();

  CRefPtr<CSliderThumb> thumb;
  float fraction = 0.0f;  // -1: none, so that the next move happens
  i32 trackLength = 0;
  i32 trackStart = 0;
  i32 thumbLength = 0;
  i32 thumbEdge = 0;
  i32 pressedPart = 0;
};
