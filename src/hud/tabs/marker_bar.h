// CMarkerBar: a bar that shows, instead of a fill, a row of marker images (the production
// pages mark the pending purchases of an item with them). CBarMarker: one marker, standing at
// a fraction of the bar's inner width. The bar holds its markers counted; its child by index
// is the marker there, so they are drawn and released with it.
#pragma once

#include <vector>

#include "core/base_objects.h"
#include "platform/types.h"
#include "ui/control.h"

class CDialog;
class CMarkerBar;
class CSkin;

inline constexpr u32 kMarkerLayer = 65;

// value / maximum within 0..1; 0 for a maximum of 0 or less (no NaN ever reaches a position).
float MarkerFraction(i32 value, i32 maximum);

class CBarMarker : public CUIElement {
 public:
  CUIElement* GetParent() override;
  u32 GetLayer() override { return kMarkerLayer; }

  // Places the marker at that fraction (clamped to 0..1) of the bar's inner rectangle: its
  // left edge at fraction 0, its right edge on the bar's at 1; the image's fixed size.
  void ComputeRect(float newFraction);

  CMarkerBar* bar = nullptr;  // not counted: the bar holds the marker
  float fraction = 0.0f;
};

class CMarkerBar : public CControl {
 public:
  CMarkerBar() = default;
  ~CMarkerBar() override;

  using CControl::Create;
  // The markers' image is the skin that entry 0 of the bar skin's companion list names; a bar
  // skin without one gives markers without an image.
  i32 Create(u32 style, const UIRect& r, CDialog* newParent, i32 id, CSkin* barSkin);
  i32 Close() override;
  CUIElement* GetChild(i32 index) override { return GetMarker(index); }

  void SetMaximum(i32 newMaximum) { maximum = newMaximum; }
  // The new marker's index.
  i32 AddMarker(i32 value);
  // Out-of-range indexes do nothing.
  void SetMarker(i32 index, i32 value);
  void RemoveMarker(i32 index);
  CBarMarker* GetMarker(i32 index) const;
  i32 GetMarkerCount() const { return i32(markers.size()); }
  CSkin* MarkerSkin() const { return markerSkin; }

  i32 maximum = 100;

 private:
  CSkin* markerSkin = nullptr;
  std::vector<CRefPtr<CBarMarker>> markers;
};
