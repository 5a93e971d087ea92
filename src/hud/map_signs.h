// The map signs over the mini-map: one entry per sign of the shown world's displayed layer,
// kept sorted by the sign's running number and brought in step with the level every frame,
// and a CMapSignControl for each sign inside the map window, drawing one frame of a 2 x 2
// sheet of "MapSign.tex". Main thread only.
#pragma once

#include <vector>

#include "core/base_objects.h"
#include "platform/types.h"
#include "ui/control.h"

class CTexture;

// The sign's pixels are 16 interface units square.
inline constexpr i32 kMapSignUnits = 16;

class CMapSignControl : public CControl {
 public:
  ~CMapSignControl() override;
  // The texture coordinates of the visible part of the frame's quarter.
  void SetFrame(i32 frame);
  void Render(u32 renderFlags) override;
  i32 OnMove(i32 dx, i32 dy) override;
  CUIElement* ChildFromPoint(i32, i32) override { return nullptr; }

  CRefPtr<CTexture> texture;
  i32 image = 0;
  i32 frame = 0;
  i32 counter = 0;
  bool visible = false;
  UIRect clip{};
  float uLeft = 0.0f, uRight = 0.0f, vTop = 0.0f, vBottom = 0.0f;
};

struct CMapSignEntry {
  u32 number = 0;
  i32 x = 0, y = 0;
  i32 layer = 0;
  i32 kind = 0;
  i32 windowX = 0, windowY = 0;
  bool seen = false;
  CRefPtr<CMapSignControl> control;
};
using CMapSignEntryArray = std::vector<CMapSignEntry>;

// The frame a sign shows at its animation counter: 0..3 (and back with backAndForth), with
// the counter's next value; a frame time below 1 counts as 1.
i32 MapSignFrame(i32 counter, i32 frameTime, bool backAndForth, i32* nextCounter);
