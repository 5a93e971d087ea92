// CTexImage: a picture from a texture file in a dialog: the whole image, a part of it, or a
// large picture assembled from a grid of tiles (frames, rows, columns of the texture's
// images). It has no skin and never takes the mouse: clicks reach what lies under it. The
// factory makes one for the class "Tex", its item text naming the picture and its extended
// style the visible part.
#pragma once

#include "core/base_objects.h"
#include "core/strings.h"
#include "platform/types.h"
#include "ui/control.h"

class CTexture;

// Item style bits of a picture.
inline constexpr u32 kTexSixteenths = 0x08000000;  // the visible part counts in sixteenths
inline constexpr u32 kTexFixedLayout = 0x00010000;  // one of the 6, 12 or 20 tile layouts
inline constexpr u32 kTexNoGutterStyle = 0x00080000;
// Its state bit: the tiles have no 2-texel gutter.
inline constexpr u32 kTexNoGutter = 0x10000;

class CTexImage : public CControl {
 public:
  CTexImage() = default;
  ~CTexImage() override;

  CUIElement* ChildFromPoint(i32, i32) override { return nullptr; }
  // Records the picture's look; 0 when no list could be made.
  virtual i32 PaintImage();

  // A name without '\' or '.' is a picture of the interface folder ("Interface\NAME.tex");
  // another is a file name, used only when it stays inside the data (else no picture). 0 for
  // a fixed layout whose texture has another image count.
  i32 Create(const CWideString* name, u32 itemStyle, u32 exStyle, const UIRect& rect, CDialog* parent, i32 id);
  i32 CreateFromFile(const CNarrowString& name, u32 itemStyle, u32 exStyle, const UIRect& rect, CDialog* parent,
                     i32 id);
  // A null name makes the control without a picture.
  i32 CreateFromString(const char* name, u32 itemStyle, u32 exStyle, const UIRect& rect, CDialog* parent, i32 id);
  i32 CreateWithTexture(CTexture* texture, u32 itemStyle, u32 exStyle, const UIRect& rect, CDialog* parent, i32 id);
  // Another texture (null: none), visible part and grid (each null: kept); the grid is 1, 1, 1
  // for a single image.
  i32 SetImage(CTexture* texture, const float part[4], const i32 grid[3]);

  CTexture* GetTexture() const { return texture.Get(); }

  // Left, right, top, bottom as fractions of the whole picture.
  float visiblePart[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  i32 grid[3] = {1, 1, 1};  // columns, rows, frames

 private:
  CRefPtr<CTexture> texture;
};
