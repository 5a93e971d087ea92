// The quads every picture of the interface ends up as: part of a texture image over a
// destination rectangle, stretched or repeated with a pattern alignment and scale, and the
// same part repeated along one axis between a start cap and an end cap. The mosaic layer of
// a picture split over many images is CUIElement::AddTextureMosaicLayer.
#pragma once

#include "platform/types.h"
#include "ui/display_item.h"
#include "ui/display_list.h"

class CTexture;

// AddImageQuad flags.
enum ImageQuadFlag : u32 {
  kQuadAlignMask = 0x3,  // repeat phase: 0 start, 1 centred, 2 random, 3 end
  kQuadStretchX = 0x4,
  kQuadVerticalAlignMask = 0x30,
  kQuadStretchY = 0x40,
  kQuadScreenScale = 0x80,  // the repeat scale includes the skin set's screen scale
};

// One white, point-filtered item over dest showing source (texels of the image frameCode
// selects); scale is destination pixels per texel when repeating. 0 when no item was made.
i32 AddImageQuad(CDisplayItemArray& items, const UIRect& dest, const UIRect& source, CTexture* texture,
                 u32 frameCode, u32 flags, float scale);
// Destination pixels to a texel along one axis of a repeating quad with these flags: 1 when
// the axis stretches, else the scale, times the screen scale when the flags ask for it.
float QuadPixelsPerTexel(u32 flags, bool vertical, float scale);
// The caps at both ends of a tiled axis: their destination pixels and the source texels they
// show. At a scale that is not whole the pixels do not give back the texels, so both are said.
struct CTileCaps {
  i32 startPixels = 0, endPixels = 0;
  i32 startTexels = 0, endTexels = 0;
};
// Repeats the middle of source along the axis between the caps so that the start cap opens the
// destination and the end cap closes it flush, on the source's last texel; the middle repeats
// only the texels between the caps' own.
void TileImageVertical(CDisplayItemArray& items, const UIRect& dest, const UIRect& source, CTexture* texture,
                       u32 frameCode, const CTileCaps& caps, u32 flags, float scale);
void TileImageHorizontal(CDisplayItemArray& items, const UIRect& dest, const UIRect& source, CTexture* texture,
                         u32 frameCode, const CTileCaps& caps, u32 flags, float scale);
