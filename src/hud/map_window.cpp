// The mini-map's picture window: its layout with the scroll bars, the conversions between
// window pixels and cells, and the mouse.
#include "hud/map_window.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "gamedata/level.h"
#include "hud/game_interface.h"
#include "hud/game_views.h"
#include "hud/minimap.h"
#include "hud/minimap_window.h"
#include "mesh/camera.h"
#include "render/texture_cache.h"
#include "ui/dialog.h"
#include "ui/input_system.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

// Places the map's picture in its window and turns mouse input into scrolling, zooming, orders and
// camera moves. Layout computes the turned square with ComputeQuad, reconciles it with the scroll
// bars, and hands the result to the picture and the signs. It leaves heading, zoom, quad and
// turningCentre behind, and WindowToCell and CellToWindow work from these four, so a conversion is
// only as current as the last Layout. Drags run through GetCursor, which keeps its progress in
// controlState, and ReleaseButton reads those bits to tell a click from the end of a drag.
i32 MiniMapDragZoom = 1;

namespace {

constexpr u32 kMapWindowStyle = 0x90000000;
constexpr u32 kPictureStyle = 0x90080000;
constexpr i32 kZoomDragThreshold = 15, kScrollDragThreshold = 3, kZoomDragStep = 31;
constexpr i32 kCursorDragging = 2;
constexpr u32 kButtonMask = kInputLeftButton | kInputRightButton | kInputMiddleButton;

i32 Abs(i32 v) { return v < 0 ? -v : v; }
// Approximates the length of a movement without a square root: the longer side plus half the
// shorter, so 4 by 3 gives 4 + 1 = 5.
i32 DragDistance(i32 dx, i32 dy) { return std::max(Abs(dx), Abs(dy)) + std::min(Abs(dx), Abs(dy)) / 2; }
i32 Thickness(const CSkin* skin, bool height) {
  if (skin == nullptr) return 0;
  const i32 v = height ? skin->fixedHeight : skin->fixedWidth;
  return v > 0 ? v : 0;
}

// x' = (x - X) cos a + (y - Y) sin a + X, y' = (y - Y) cos a - (x - X) sin a + Y.
CMapPoint TurnForward(CMapPoint p, CMapPoint c, i32 heading) {
  // The heading is cut to its low eight bits, so 256 turns the map no further than 0.
  const float cs = Cosine(u8(heading)), sn = Sine(u8(heading));
  const float dx = p.x - c.x, dy = p.y - c.y;
  return {dx * cs + dy * sn + c.x, dy * cs - dx * sn + c.y};
}
// The same turn with the sine's sign reversed. It undoes TurnForward only when given the same
// centre and heading.
CMapPoint TurnBack(CMapPoint p, CMapPoint c, i32 heading) {
  const float cs = Cosine(u8(heading)), sn = Sine(u8(heading));
  const float dx = p.x - c.x, dy = p.y - c.y;
  return {dx * cs - dy * sn + c.x, dx * sn + dy * cs + c.y};
}

}  // namespace

// The dialog's list may be letting go of its children as the window goes: the destructor leaves
// the list alone, and the picture and the signs go with the dialog.
CMapWindow::~CMapWindow() {
  CMapView::ForgetWindow(this);
  signs.clear();
  signTexture.Release();
  picture.Release();
}

// The controls leave the dialog first, while the references that name them still exist; clearing
// signs and picture before that would leave nothing to pass to RemoveChild.
i32 CMapWindow::Close() {
  if (parent != nullptr) {
    for (CMapSignEntry& entry : signs)
      if (entry.control) parent->RemoveChild(entry.control.Get());
    if (picture) parent->RemoveChild(picture.Get());
  }
  signs.clear();
  picture.Release();
  CMapView::ForgetWindow(this);
  return CScrollView::Close();
}

i32 CMapWindow::Create(const UIRect& r, CDialog* newParent) {
  if (!CControl::Create(kMapWindowStyle, r, GetSkin(kMapWindowSkin), newParent, kMapWindowId, kCreatePixels)) return 0;
  signTexture.Attach(CTexture::GetByName("Interface\\MapSign.tex", 0));
  if (picture && parent != nullptr) parent->RemoveChild(picture.Get());
  picture.Attach(new CMapPictureControl);
  UIRect client{};
  GetClientRect(&client);
  // The dialog's list adopts a reference of its own.
  picture->AddRef();
  // A picture that cannot be created does not fail the window: it is taken out again and Create
  // goes on to return 1. That is why the other methods test picture before using it.
  if (!picture->Create(kPictureStyle, client, nullptr, parent, -1, kCreatePixels)) {
    if (parent != nullptr) parent->RemoveChild(picture.Get());
    picture.Release();
  }
  CMapView::DropBitmap();
  CMapView::SetWindow(this);
  if (CMapView::GetWorld() != nullptr) CMapView::CreateBitmap();
  heading = 0;
  if (CMapView::GetTexture() != nullptr && CMapView::GetViewer() != nullptr) CMapView::Rebuild(1);
  CMapView::RedrawArea(-1, -1, -1, -1, 1);
  return 1;
}

// Puts cell cx, cy at the middle of w and turns the square about that point. With a window 0 to
// 200 wide, a world from 0 to 100, a border of 10 and zoom 2, the square is 160 wide; cx = 60 puts
// its left edge at 20 - 20 = 0, and the turning centre at (60 - 10) * 2 + 0 = 100, the window's
// middle.
void CMapWindow::ComputeQuad(const UIRect& w, const CLevel* world, float z, i32 cx, i32 cy) {
  const CCellRect& r = world->rect;
  const i32 b = world->borderWidth;
  const i32 pw = i32(float(r.x1 - r.x0 - 2 * b) * z), ph = i32(float(r.y1 - r.y0 - 2 * b) * z);
  const i32 qx = i32(float((w.left + w.right) / 2 - pw / 2) - float(cx - (r.x0 + r.x1) / 2) * z);
  const i32 qy = i32(float((w.top + w.bottom) / 2 - ph / 2) - float(cy - (r.y0 + r.y1) / 2) * z);
  turningCentre = {float(cx - r.x0 - b) * z + float(qx), float(cy - r.y0 - b) * z + float(qy)};
  const CMapPoint corners[4] = {{float(qx), float(qy)},
                                {float(qx + pw), float(qy)},
                                {float(qx + pw), float(qy + ph)},
                                {float(qx), float(qy + ph)}};
  for (i32 i = 0; i < 4; ++i) quad[i] = TurnForward(corners[i], turningCentre, heading);
}

i32 CMapWindow::BarPosition(const CScrollViewBar* bar) const { return bar != nullptr ? bar->position : 0; }

// Works in three passes: a trial square on the full client area decides which bars are needed, a
// second square in the remaining area gives the centred reference position, and the square for the
// asked centre is then shifted to agree with the bars. cx and cy are written back when that shift
// happens. Without a usable texture or world nothing changes, the previous layout included.
void CMapWindow::Layout(CTexture* texture, CLevel* world, float z, i32 newHeading, i32& cx, i32& cy, i32 hScroll,
                        i32 vScroll) {
  if (texture == nullptr || world == nullptr || texture->images.GetSize() == 0 || texture->images[0] == nullptr) return;
  heading = newHeading;
  zoom = z;
  const CCellRect& r = world->rect;
  const i32 b = world->borderWidth;
  const float tw = float(std::max(1u, texture->images[0]->width)), th = float(std::max(1u, texture->images[0]->height));
  // The texture holds one texel per cell, border included, so the border is cut off here by
  // starting b texels in and ending b texels early.
  const float uL = float(b) / tw, uR = float(r.x1 - r.x0 - b) / tw;
  const float vT = float(b) / th, vB = float(r.y1 - r.y0 - b) / th;
  const CMapPoint uv[4] = {{uL, vT}, {uR, vT}, {uR, vB}, {uL, vB}};

  const bool hadH = horizontalBar.Get() != nullptr, hadV = verticalBar.Get() != nullptr;
  UIRect full{};
  CUIElement::GetClientRect(&full);
  ComputeQuad(full, world, z, cx, cy);
  float minX = quad[0].x, maxX = quad[0].x, minY = quad[0].y, maxY = quad[0].y;
  for (const CMapPoint& p : quad) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  const i32 mw = i32(maxX - minX), mh = i32(maxY - minY);
  const i32 hThick = Thickness(CompanionSkin(kCompanionHorizontalBar), true);
  const i32 vThick = Thickness(CompanionSkin(kCompanionVerticalBar), false);
  bool needH = false, needV = false;
  // If the turned square's bounding box overflows either way, both directions are tested against
  // the space left beside the other bar. In a 200 by 200 client with bars 16 thick, a box of 190
  // by 220 needs both, since 190 > 184, and the ranges become 6 and 36.
  if (full.Width() < mw || full.Height() < mh) {
    needV = mh > full.Height() - hThick;
    needH = mw > full.Width() - vThick;
  }
  UIRect win = full;
  if (needV) win.right -= vThick;
  if (needH) win.bottom -= hThick;
  const i32 rangeH = needH ? std::max(0, mw - win.Width()) : 0;
  const i32 rangeV = needV ? std::max(0, mh - win.Height()) : 0;
  CreateHorizontalScrollBar(0, rangeH);
  // The middle of the range stands for the centred map, so a bar that has just appeared starts
  // there.
  if (horizontalBar && !hadH) horizontalBar->SetPos(rangeH / 2, 1);
  CreateVerticalScrollBar(0, rangeV);
  if (verticalBar && !hadV) verticalBar->SetPos(rangeV / 2, 1);
  // The bars may have come or gone just now, so the client area is read again before the final
  // squares are computed.
  GetClientRect(&win);
  if (horizontalBar || verticalBar) ComputeQuad(win, world, z, cx, cy);
  const CMapPoint first = quad[0];
  const CMapPoint centre = turningCentre;
  // The square centred on the world's middle is the zero point that scroll positions are measured
  // from.
  ComputeQuad(win, world, z, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
  const CMapPoint reference = quad[0];
  // Back to the quad for the centre asked.
  const CMapPoint offsetBase{reference.x - first.x, reference.y - first.y};
  ComputeQuad(win, world, z, cx, cy);
  turningCentre = centre;
  const i32 mH = horizontalBar ? horizontalBar->GetMaximum() : 0, mV = verticalBar ? verticalBar->GetMaximum() : 0;
  auto moveBy = [&](float dx, float dy) {
    for (CMapPoint& p : quad) p.x += dx, p.y += dy;
    turningCentre.x += dx, turningCentre.y += dy;
  };
  bool moved = false;
  // Explicit positions override the asked centre. With a maximum of 36, position 0 puts the square
  // 18 right of the reference, 18 leaves it there and 36 puts it 18 to the left.
  if (hScroll != -1 && vScroll != -1) {
    const float ox = mH > 0 ? float(mH / 2 - std::min(hScroll, mH)) : 0.0f;
    const float oy = mV > 0 ? float(mV / 2 - std::min(vScroll, mV)) : 0.0f;
    moveBy(offsetBase.x + ox, offsetBase.y + oy);
    moved = true;
  } else {
    float dx = 0.0f, dy = 0.0f;
    // Otherwise the asked centre is kept as far as the bars reach: with a maximum of 36, a square
    // 30 right of the reference is pulled back by 12 to 18. A direction without a range returns to
    // the centred position.
    const float fromX = quad[0].x - reference.x, fromY = quad[0].y - reference.y;
    if (mH > 0) dx = std::clamp(fromX, -float(mH / 2), float(mH / 2)) - fromX;
    else dx = -fromX;
    if (mV > 0) dy = std::clamp(fromY, -float(mV / 2), float(mV / 2)) - fromY;
    else dy = -fromY;
    if (dx != 0.0f || dy != 0.0f) {
      moveBy(dx, dy);
      moved = true;
    }
  }
  // The shift has brought another cell to the window's middle, so the caller's centre is read back
  // from there.
  if (moved) WindowToCell(world, (win.left + win.right) / 2, (win.top + win.bottom) / 2, cx, cy);
  if (hScroll == -1 || vScroll == -1) {
    // The inverse of the explicit case above: a square 18 left of the reference with a maximum of
    // 36 gives position 36.
    if (horizontalBar && mH > 0) horizontalBar->SetPos(i32(reference.x - quad[0].x) + mH / 2, 1);
    if (verticalBar && mV > 0) verticalBar->SetPos(i32(reference.y - quad[0].y) + mV / 2, 1);
  }
  // The rectangle must be set before SetQuad, which clips against it.
  if (picture && (hadH != (horizontalBar.Get() != nullptr) || hadV != (verticalBar.Get() != nullptr) || !(picture->rect == win))) picture->SetRect(win);
  if (picture) picture->SetQuad(texture, uv, quad);
  for (CMapSignEntry& entry : signs) {
    CellToWindow(world, entry.x, entry.y, entry.windowX, entry.windowY);
    PlaceSign(entry);
  }
}

// Turns the point and the square's first corner back about the same centre; their distance divided
// by the zoom is the cell offset inside the border. With zoom 2, a border of 10 and a world
// starting at 0, 50 pixels right of the corner is cell 25 + 10 = 35.
void CMapWindow::WindowToCell(const CLevel* world, i32 px, i32 py, i32& x, i32& y) const {
  const i32 b = world->borderWidth;
  const CMapPoint u = TurnBack({float(px), float(py)}, turningCentre, heading);
  const CMapPoint u0 = TurnBack(quad[0], turningCentre, heading);
  // Keeps the division below away from zero.
  const float z = zoom > 0.0f ? zoom : 1.0f;
  x = i32((u.x - u0.x) / z) + world->rect.x0 + b;
  y = i32((u.y - u0.y) / z) + world->rect.y0 + b;
}

// Gives the window position of the cell's lower-numbered corner, not of its middle.
void CMapWindow::CellToWindow(const CLevel* world, i32 x, i32 y, i32& px, i32& py) const {
  const i32 b = world->borderWidth;
  const CMapPoint u0 = TurnBack(quad[0], turningCentre, heading);
  const CMapPoint u{u0.x + float(x - (world->rect.x0 + b)) * zoom, u0.y + float(y - (world->rect.y0 + b)) * zoom};
  const CMapPoint w = TurnForward(u, turningCentre, heading);
  px = i32(w.x);
  py = i32(w.y);
}

// x and y come in as window pixels and go out as a cell, even when the answer is 0. Passing them
// twice works because WindowToCell takes the pixels by value.
i32 CMapWindow::HitCell(const CLevel* world, i32& x, i32& y) const {
  WindowToCell(world, x, y, x, y);
  const i32 b = world->borderWidth;
  const CCellRect& r = world->rect;
  return x >= r.x0 + b && x < r.x1 - b && y >= r.y0 + b && y < r.y1 - b ? 1 : 0;
}

bool CMapWindow::HoldsCapture() {
  if (parent == nullptr) return false;
  i32 capture = 0;
  return parent->GetFocusedChild(&capture) == this && capture != 0;
}

void CMapWindow::TakeCapture() {
  if (parent != nullptr) parent->SetFocusedChild(this, 1);
}

void CMapWindow::ReleaseCapture() {
  if (parent != nullptr && parent->GetFocusedChild(nullptr) == this) parent->SetFocusedChild(nullptr, 0);
}

// Puts the cursor back on the press point, so the next x - pressX is the movement since the last
// call and not since the press.
void CMapWindow::HoldCursor() {
  InputCursorPos.x = pressX * 8;
  InputCursorPos.y = pressY * 8;
}

i32 CMapWindow::OnButtonDown(i32, i32, u32) {
  if (!picture) return 0;
  TakeCapture();
  return 1;
}

// Runs the drags, called with the current cursor and buttons. Each kind first records its press
// point, then becomes active once the movement passes its threshold, and until then answers -1.
i32 CMapWindow::GetCursor(i32 x, i32 y, u32 keyState) {
  const u32 both = kInputLeftButton | kInputRightButton;
  if ((keyState & both) == both && MiniMapDragZoom) {
    if (!(controlState & kMapZoomDragBegun)) {
      pressX = x, pressY = y;
      controlState |= kMapZoomDragBegun;
      zoomAccumulator = 0;
      TakeCapture();
    }
    if (!(controlState & kMapZoomDragActive) &&
        float(DragDistance(x - pressX, y - pressY)) > float(kZoomDragThreshold) * UIScaleY)
      controlState |= kMapZoomDragActive;
    if (!(controlState & kMapZoomDragActive)) return -1;
    HoldCursor();
    zoomAccumulator += pressY - y;
    // One zoom step per 31 pixels of upward or downward movement. The remainder is dropped, so a
    // jump of 40 still gives one step.
    if (zoomAccumulator >= kZoomDragStep) {
      ApplyMiniMapMode(kMiniMapZoomIn);
      zoomAccumulator = 0;
    } else if (zoomAccumulator <= -kZoomDragStep) {
      ApplyMiniMapMode(kMiniMapZoomOut);
      zoomAccumulator = 0;
    }
    return kCursorDragging;
  }
  if (keyState & (kInputRightButton | kInputMiddleButton)) {
    if (!(controlState & kMapScrollDragBegun)) {
      pressX = x, pressY = y;
      controlState |= kMapScrollDragBegun;
      TakeCapture();
      HoldCursor();
    }
    if (!(controlState & kMapScrollDragActive) &&
        float(DragDistance(x - pressX, y - pressY)) > float(kScrollDragThreshold) * UIScaleY)
      controlState |= kMapScrollDragActive;
    if (!(controlState & kMapScrollDragActive)) return -1;
    CCamera::PushView(CurrentViewIndex, float(pressX - x), float(pressY - y));
    if (horizontalBar || verticalBar) {
      // The positions are clamped and set before CMapView::Layout reads them back through
      // BarPosition.
      if (horizontalBar)
        horizontalBar->SetPos(std::clamp(horizontalBar->position + pressX - x, 0, horizontalBar->GetMaximum()), 1);
      if (verticalBar)
        verticalBar->SetPos(std::clamp(verticalBar->position + pressY - y, 0, verticalBar->GetMaximum()), 1);
      CMapView::Layout(BarPosition(horizontalBar.Get()), BarPosition(verticalBar.Get()));
    }
    HoldCursor();
    return kCursorDragging;
  }
  // With no drag buttons held, any drag is over, even if its release never reached this window.
  controlState &= ~kMapDragBits;
  return CScrollView::GetCursor(x, y, keyState);
}

// Only a captured press counts, so a release whose press began elsewhere is left to others.
i32 CMapWindow::ReleaseButton(i32 x, i32 y, u32 keyState, i32 button) {
  if (!HoldsCapture()) return 0;
  // A focused child, such as a scroll bar, gets the release as a left one whichever button it was.
  if (focusedChild) return CScrollView::OnLButtonUp(x, y, keyState);
  if (!(controlState & (kMapScrollDragActive | kMapZoomDragActive))) {
    ReleaseCapture();
    if (!picture || !rect.Contains(x, y)) return 0;
    CLevel* world = CMapView::GetWorld();
    if (world == nullptr || CMapView::GetWindow() != this) return 0;
    if (button == 0) {
      i32 cx = x, cy = y;
      // A click on the border or beside the map is still taken, but gives no order.
      if (!HitCell(world, cx, cy)) return 1;
      // The order aims at the cell's middle, at 256 units a cell: cell 10 becomes 2560 + 127 =
      // 2687. Cells up to 255 fit the 16 bits.
      if (CGameInterface* local = LocalInterface())
        local->IssueMoveOrder(CMapPos{u16(cx * 256 + 127), u16(cy * 256 + 127), 0}, keyState);
    } else if (button == 1) {
      CMapView::LookAtMapPoint(x, y);
    }
    return 1;
  }
  // While another drag button is down the bits stay, so letting go of one of two buttons does not
  // restart the drag.
  if ((keyState & 0xFF & kButtonMask) == 0) controlState &= ~kMapDragBits;
  ReleaseCapture();
  return 1;
}

i32 CMapWindow::OnLButtonUp(i32 x, i32 y, u32 keyState) { return ReleaseButton(x, y, keyState, 0); }
i32 CMapWindow::OnRButtonUp(i32 x, i32 y, u32 keyState) { return ReleaseButton(x, y, keyState, 1); }
i32 CMapWindow::OnMButtonUp(i32 x, i32 y, u32 keyState) { return ReleaseButton(x, y, keyState, 2); }

i32 CMapWindow::OnMouseWheel(i32, i32, i32 delta, u32) {
  ApplyMiniMapMode(delta > 0 ? kMiniMapZoomOut : kMiniMapZoomIn);
  return 1;
}

i32 CMapWindow::OnFocus(i32 gained) {
  CScrollView::OnFocus(gained);
  // A drag outlives the loss of focus while a key or button is still held.
  if (!gained && InputKeyState == 0) controlState &= ~kMapDragBits;
  return 1;
}

i32 CMapWindow::OnHScroll(i32 position, i32) {
  // Both positions are passed, never -1, so Layout takes them as they are; a missing bar counts as
  // 0 and has no range to apply it to.
  CMapView::Layout(position, BarPosition(verticalBar.Get()));
  return 1;
}

i32 CMapWindow::OnVScroll(i32 position, i32) {
  CMapView::Layout(BarPosition(horizontalBar.Get()), position);
  return 1;
}

// The square and its centre are in the same pixels as the window, so they must shift together or
// the cell conversions would drift.
i32 CMapWindow::OnMove(i32 dx, i32 dy) {
  turningCentre.x += float(dx), turningCentre.y += float(dy);
  for (CMapPoint& p : quad) p.x += float(dx), p.y += float(dy);
  return 0;
}
