// CMapWindow: the mini-map's picture window. It places the bitmap as a square of zoom pixels a
// cell, centred on a cell and turned with the camera's heading when that option is on, adds
// scroll bars while the square is larger than the window, and hands the turned square to
// CMapPictureControl, which clips it against the window and draws it as textured triangles.
// Clicks move the selection (left), fly the camera (right); drags scroll and zoom. The map's
// signs are placed by the same layout (map_signs.h). Main thread only.
#pragma once

#include "core/base_objects.h"
#include "hud/map_signs.h"
#include "platform/types.h"
#include "ui/control.h"
#include "ui/scroll_view.h"

class CLevel;
class CTexture;

struct CMapPoint {
  float x = 0.0f, y = 0.0f;
};

inline constexpr i32 kMapWindowId = 8481;
inline constexpr i32 kMapWindowSkin = 63;
// The drag bits of the window's state word.
inline constexpr u32 kMapScrollDragBegun = 0x800000;
inline constexpr u32 kMapScrollDragActive = 0x1000000;
inline constexpr u32 kMapZoomDragBegun = 0x2000000;
inline constexpr u32 kMapZoomDragActive = 0x4000000;
inline constexpr u32 kMapDragBits = 0x07800000;
// Up to this many vertices: the square's four corners, the window's four and 16 crossings.
inline constexpr i32 kMapPolygonMax = 24;

class CMapPictureControl : public CControl {
 public:
  ~CMapPictureControl() override;
  // Clips the turned square q against the control's rectangle and triangulates the rest; uv
  // are the texture coordinates of q's corners.
  void SetQuad(CTexture* texture, const CMapPoint uv[4], const CMapPoint q[4]);
  void Render(u32 renderFlags) override;
  i32 OnMove(i32 dx, i32 dy) override;
  // The picture takes no clicks: they go to the window below it.
  CUIElement* ChildFromPoint(i32, i32) override { return nullptr; }

  CRefPtr<CTexture> texture;
  float vertices[2 * kMapPolygonMax] = {};
  float texCoords[2 * kMapPolygonMax] = {};
  u16 indices[3 * kMapPolygonMax] = {};
  i32 vertexCount = 0;
  i32 triangleCount = 0;
};

class CMapWindow : public CScrollView {
 public:
  ~CMapWindow() override;
  // Takes the picture and the signs out of the dialog with the window.
  i32 Close() override;

  // The scroll view on rect (pixels) in parent, the sign texture and the picture control; the
  // mini-map registers the window and draws. 0 when the view is not created.
  i32 Create(const UIRect& rect, CDialog* parent);
  // Lays the map out for the zoom, centre and heading; the centre may change. -1, -1 keeps the
  // scroll position.
  void Layout(CTexture* texture, CLevel* world, float zoom, i32 heading, i32& cx, i32& cy, i32 hScroll, i32 vScroll);
  // Window pixels to the world's cell and back; HitCell answers 1 for a cell of the world less
  // its border.
  void WindowToCell(const CLevel* world, i32 px, i32 py, i32& x, i32& y) const;
  void CellToWindow(const CLevel* world, i32 x, i32 y, i32& px, i32& py) const;
  i32 HitCell(const CLevel* world, i32& x, i32& y) const;

  // The signs of the level's displayed layer, every frame (map_signs.cpp).
  void SyncSigns(CLevel* level);
  void PlaceSign(CMapSignEntry& entry);
  void AnimateSign(CMapSignEntry& entry);

  i32 GetCursor(i32 x, i32 y, u32 keyState) override;
  i32 OnMouseWheel(i32 x, i32 y, i32 delta, u32 keyState) override;
  i32 OnLButtonDown(i32 x, i32 y, u32 k) override { return OnButtonDown(x, y, k); }
  i32 OnRButtonDown(i32 x, i32 y, u32 k) override { return OnButtonDown(x, y, k); }
  i32 OnMButtonDown(i32 x, i32 y, u32 k) override { return OnButtonDown(x, y, k); }
  i32 OnLButtonUp(i32 x, i32 y, u32 keyState) override;
  i32 OnRButtonUp(i32 x, i32 y, u32 keyState) override;
  i32 OnMButtonUp(i32 x, i32 y, u32 keyState) override;
  // Click messages of the input system: a press's release is enough.
  i32 OnLButtonClick(i32, i32, u32) override { return 1; }
  i32 OnRButtonClick(i32, i32, u32) override { return 1; }
  i32 OnMButtonClick(i32, i32, u32) override { return 1; }
  i32 OnMove(i32 dx, i32 dy) override;
  i32 OnFocus(i32 gained) override;
  i32 OnHScroll(i32 position, i32 final) override;
  i32 OnVScroll(i32 position, i32 final) override;

  CMapPictureControl* GetPicture() const { return picture.Get(); }
  const CMapPoint* GetQuad() const { return quad; }
  CMapPoint GetTurningCentre() const { return turningCentre; }
  const CMapSignEntryArray& GetSigns() const { return signs; }

 private:
  i32 OnButtonDown(i32 x, i32 y, u32 keyState);
  // The square of the unturned map for the window rectangle and centre, turned by the heading.
  void ComputeQuad(const UIRect& window, const CLevel* world, float zoom, i32 cx, i32 cy);
  // What the three button releases share: 0 when the release is not this window's.
  i32 ReleaseButton(i32 x, i32 y, u32 keyState, i32 button);
  bool HoldsCapture();
  void TakeCapture();
  void ReleaseCapture();
  void HoldCursor();
  i32 BarPosition(const CScrollViewBar* bar) const;

  CRefPtr<CMapPictureControl> picture;
  CRefPtr<CTexture> signTexture;
  CMapSignEntryArray signs;
  u32 lastSignTick = 0;
  CMapPoint quad[4] = {};
  CMapPoint turningCentre{};
  i32 heading = 0;
  float zoom = 1.0f;
  i32 pressX = 0, pressY = 0;
  i32 zoomAccumulator = 0;
};
