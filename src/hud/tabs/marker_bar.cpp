/*
 * Keeps a row of images along a bar, each standing where its value falls between 0 and the bar's
 * maximum. A value becomes a clamped fraction, and the marker turns that into a rectangle inside
 * its bar, so its bar and skin must be set before it is placed. Markers are addressed by position,
 * and removing one shifts those after it.
 */
#include "hud/tabs/marker_bar.h"

#include <cmath>
#include <cstdlib>

#include "ui/dialog.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

float MarkerFraction(i32 value, i32 maximum) {
  if (maximum <= 0) return 0.0f;
  const float f = float(value) / float(maximum);
  return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
}

CUIElement* CBarMarker::GetParent() { return bar; }

void CBarMarker::ComputeRect(float newFraction) {
  // NaN is tested first because it fails both comparisons and would pass through the clamp.
  fraction = std::isnan(newFraction) ? 0.0f : newFraction < 0.0f ? 0.0f : newFraction > 1.0f ? 1.0f : newFraction;
  UIRect inner;
  if (bar != nullptr) bar->GetInnerRect(&inner);
  const i32 width = skin != nullptr ? std::abs(skin->fixedWidth) : 0;
  const i32 height = skin != nullptr ? std::abs(skin->fixedHeight) : 0;
  // With the inner rectangle from 10 to 110 and an image 20 wide, fraction 0.5 gives a left edge
  // of 50, and fraction 1 gives 90.
  const i32 left = inner.left + i32(float(inner.right - width - inner.left) * fraction);
  SetRect(UIRect{left, inner.top, left + width, inner.top + height});
}

CMarkerBar::~CMarkerBar() = default;

i32 CMarkerBar::Create(u32 style, const UIRect& r, CDialog* newParent, i32 id, CSkin* barSkin) {
  markerSkin = GetCompanionSkin(barSkin, 0);
  return CControl::Create(StyleToControlState(style), r, barSkin, newParent, id, StyleSignToCreateFlag(style));
}

i32 CMarkerBar::Close() {
  // A marker still referenced elsewhere outlives the list, so its uncounted pointer to the bar is
  // cleared first.
  for (CRefPtr<CBarMarker>& marker : markers) marker->bar = nullptr;
  markers.clear();
  return CControl::Close();
}

i32 CMarkerBar::AddMarker(i32 value) {
  CRefPtr<CBarMarker> marker;
  marker.Attach(new CBarMarker);
  marker->bar = this;
  marker->skin = markerSkin;
  marker->ComputeRect(MarkerFraction(value, maximum));
  marker->Repaint();
  markers.push_back(marker);
  return i32(markers.size()) - 1;
}

void CMarkerBar::SetMarker(i32 index, i32 value) {
  CBarMarker* marker = GetMarker(index);
  if (marker == nullptr) return;
  const UIRect before = marker->rect;
  marker->ComputeRect(MarkerFraction(value, maximum));
  if (!(marker->rect == before)) marker->Repaint();
}

void CMarkerBar::RemoveMarker(i32 index) {
  if (index < 0 || index >= GetMarkerCount()) return;
  markers[size_t(index)]->bar = nullptr;
  markers.erase(markers.begin() + index);
}

CBarMarker* CMarkerBar::GetMarker(i32 index) const {
  return index >= 0 && index < GetMarkerCount() ? markers[size_t(index)].Get() : nullptr;
}
