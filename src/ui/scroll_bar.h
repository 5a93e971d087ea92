// CScrollBar and CTrackBar: the concrete sliders. Each keeps an integer range and position,
// snaps its thumb to whole positions and reports changes to the procedure of its top-level
// dialog: 0x114 while the thumb is dragged or an arrow held (every frame), 0x115 when the
// position settles, with (id, position); id -1 sends nothing. A scroll bar pages by its page
// size on clicks in the channel (0: the thumb jumps to the click) and hides itself for an empty
// range; a track bar keeps a range of its own, is always horizontal and never pages.
#pragma once

#include "platform/types.h"
#include "ui/slider.h"

inline constexpr u32 kMessageScrolling = 0x114;
inline constexpr u32 kMessageScrolled = 0x115;
inline constexpr i32 kVerticalScrollBarSkin = 10;
inline constexpr i32 kHorizontalScrollBarSkin = 13;
inline constexpr i32 kTrackBarSkin = 15;

// Item styles of bars.
enum ScrollBarStyle : u32 {
  kScrollBarVertical = 0x1,
  kScrollBarAlignStart = 0x2,  // left edge (vertical) or top (horizontal) of the rectangle
  kScrollBarAlignEnd = 0x4,
  kScrollBarPixels = 0x80000000,
};

class CScrollBar : public CSliderBase {
 public:
  using CSliderBase::Create;
  // A null skin selects skin 10 (vertical) or 13; the thumb skin is the first entry of the
  // channel skin's companion list.
  i32 Create(u32 itemStyle, const UIRect& rect, CDialog* parent, i32 id, CSkin* skin);
  // 0 for a position outside the range (nothing changes).
  i32 SetPos(i32 newPosition, i32 redraw);
  // An empty range hides an enabled, visible bar; the bar never shows itself again.
  void SetRange(i32 newMinimum, i32 newMaximum, i32 redraw);

  i32 OnLButtonDown(i32 x, i32 y, u32 keyState) override;
  float SnapFraction(float value, i32 direction) override;
  void OnFractionChanged(float value, i32 final) override;
  virtual void Notify(i32 newPosition, i32 final);

  i32 GetPos() const { return position; }
  i32 GetMinimum() const { return minimum; }
  i32 GetMaximum() const { return maximum; }

  i32 position = 0;
  i32 minimum = 0;
  i32 maximum = 100;
  i32 page = 0;  // set directly by the owner

 protected:
  // wParam the id, lParam the position; nothing for id -1.
  void SendPosition(i32 value, i32 final);
};

class CTrackBar : public CScrollBar {
 public:
  using CScrollBar::Create;
  // A null skin selects skin 15.
  i32 Create(u32 itemStyle, const UIRect& rect, CDialog* parent, i32 id, CSkin* skin);
  // Clamps the position into the range; the thumb follows only with redraw.
  void SetRange(i32 newMinimum, i32 newMaximum, i32 redraw);
  // Unclamped; the thumb follows even beyond the ends.
  void SetPos(i32 newPosition);

  float SnapFraction(float value, i32 direction) override;
  void OnFractionChanged(float value, i32 final) override;

  i32 GetPos() const { return trackPosition; }

  i32 trackMinimum = 0;
  i32 trackMaximum = 100;
  i32 trackPosition = 0;
};

// Fractions and positions of a range: an empty range has fraction 0 everywhere.
i32 PositionFromFraction(float fraction, i32 minimum, i32 maximum);
float FractionFromPosition(i32 position, i32 minimum, i32 maximum);
// Rounded to a whole position, then one step toward the start (direction 1) or the end (-1).
float SnapToPosition(float fraction, i32 direction, i32 minimum, i32 maximum);
