// Image quads: the covered texel range per axis, the tiles between caps, and the mosaic.
#include "ui/image_quads.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/interface_render_state.h"
#include "render/texture_cache.h"
#include "ui/skin_set.h"
#include "ui/ui_element.h"

namespace {

// The texel range [start, end) one axis of a quad covers.
struct CAxisRange {
  i32 start = 0, end = 0;
};

// A stretched axis covers exactly its source range. A repeated one covers as many texels as its
// pixels need at the scale, starting at the source's start plus a phase, so there the source
// length only shapes the phase.
CAxisRange CoverAxis(i32 destLength, i32 sourceStart, i32 sourceLength, u32 align, bool stretch, bool screen,
                     float screenScale, float scale) {
  CAxisRange range;
  i32 n = destLength;
  if (stretch) {
    range.start = sourceStart;
    range.end = sourceStart + sourceLength;
  } else {
    if (screen || scale != 1.0f) {
      const float per = screen ? screenScale * scale : scale;
      // Rounded the same way as ToTexels, because TileAxis cuts its pieces by that function and
      // neighbouring quads must meet on the same texel. 150 pixels at 1.5 pixels to a texel give
      // 100 texels. A scale of zero or less counts as one to one.
      n = per > 0.0f ? i32(std::floor(float(destLength) / per + 0.5f)) : destLength;
    }
    const i32 s = sourceLength;
    const i32 r = s > 0 ? n % s : 0;
    // g is what the last repeat lacks to be whole. With 64 source texels and n = 150, r is 22 and
    // g is 42: end alignment covers 42 to 192, finishing on a repeat's edge, while centring starts
    // at 21 and leaves 21 missing at the end. The random phase runs from 0 to g inclusive.
    const i32 g = s > 0 ? (s - r) % s : 0;
    i32 phase = 0;
    if (align == 1) phase = g / 2;
    else if (align == 2) phase = i32(i64(std::rand() % 32768) * g / 32767);
    else if (align == 3) phase = g;
    range.start = sourceStart + phase;
    range.end = range.start + n;
  }
  // The term is (n - covered texels) / (n - 1), truncated toward zero, and n = 1 is kept out as it
  // would divide by zero. A repeated axis covers n texels, so nothing changes. Stretching 100
  // texels over 10 pixels gives -90 / 9 and pulls the end back by 10.
  if (n >= 2) range.end += (range.start - range.end + n) / (n - 1);
  return range;
}

// Images with a zero side are turned away here because AddImageQuad divides by width and height.
const CTextureImage* SelectedImage(CTexture* texture, u32 frameCode) {
  if (texture == nullptr) return nullptr;
  const u32 index = texture->ImageIndex(frameCode);
  if (i32(index) >= texture->images.GetSize()) return nullptr;
  const CTextureImage* image = texture->images[i32(index)];
  return image != nullptr && image->width > 0 && image->height > 0 ? image : nullptr;
}

// Texels over a length of destination pixels and back, at per pixels to the texel; rounded
// as a repeating quad rounds the texels it covers.
i32 ToTexels(i32 pixels, float per) { return per == 1.0f ? pixels : i32(std::floor(float(pixels) / per + 0.5f)); }
i32 ToPixels(i32 texels, float per) { return per == 1.0f ? texels : i32(std::floor(float(texels) * per + 0.5f)); }

// The pieces of one axis: dest [a0, a1) against source [s0, s1), the caps at either end, per
// destination pixels to a texel. Every source offset is counted in texels, so the end cap's
// quad, covering its pixels' texels, ends on the source's last texel, and the repeated middle
// never reaches into a cap's texels.
template <class Emit>
void TileAxis(i32 a0, i32 a1, i32 s0, i32 s1, const CTileCaps& caps, float per, Emit emit) {
  // Traced at scale 1 with 32 source texels, caps of 8 and destination 0 to 100: the opening quad
  // fills 0 to 24, the 16 middle texels repeat four times up to 88, and the closing quad fills 88
  // to 100 from texels 20 to 32.
  const i32 h = s1 - s0;
  if (h <= 0 || a1 <= a0) return;
  const i32 startCap = std::max(caps.startPixels, 0), endCap = std::max(caps.endPixels, 0);
  // The caps' own texels bound the middle; the end cap's quad shows the texels its pixels
  // cover, up to the source's last.
  const i32 startTexels = std::clamp(caps.startTexels, 0, h), endTexels = std::clamp(caps.endTexels, 0, h);
  const i32 endCapTexels = ToTexels(endCap, per);
  const i32 length = ToPixels(h, per);
  i32 y = a0;
  if (startCap > 0) {
    // A destination shorter than the source keeps room for the end cap.
    const i32 firstEnd = std::max(a0, std::min(a0 + length - endCap, a1 - endCap));
    // The opening quad is more than the cap: it runs through the source up to where the end cap
    // begins, so the first middle is already part of it and the loop below adds further ones.
    if (firstEnd > a0) emit(a0, firstEnd, s0, s0 + ToTexels(firstEnd - a0, per));
    y = firstEnd;
  }
  const i32 middleTexels = h - startTexels - endTexels;
  const i32 middle = ToPixels(middleTexels, per);
  if (middleTexels > 0 && middle > 0) {
    // Whole middles are laid while they leave the end cap its room. The check above on middle
    // matters: a thin middle can round to 0 pixels at a small scale, and y would then stop
    // advancing.
    while (y + middle <= a1 - endCap) {
      emit(y, y + middle, s0 + startTexels, s1 - endTexels);
      y += middle;
    }
  }
  if (y >= a1) return;
  if (endCap > 0) {
    // Holds the leftover cut of the middle plus the end cap, or less than the cap when the
    // destination is shorter than it. The limit of one source length keeps the texels at scale 1
    // from starting before s0.
    const i32 rows = std::min(a1 - y, length);
    if (per != 1.0f && rows > endCap) {
      // Scaled, the cap keeps its own size and the cut middle before it its own texels.
      const i32 cut = rows - endCap;
      // At 1.5 pixels to a texel, a 12 pixel cap of 8 texels and rows = 16 leave a cut of 4
      // pixels, or 3 texels. Two quads round separately, so the cap still starts on its own first
      // texel.
      emit(a1 - rows, a1 - endCap, s1 - endTexels - ToTexels(cut, per), s1 - endTexels);
      emit(a1 - endCap, a1, s1 - endCapTexels, s1);
    } else {
      emit(a1 - rows, a1, s1 - ToTexels(rows, per), s1);
    }
  } else if (middleTexels > 0 && middle > 0) {
    // With no end cap the last middle is simply cut off at a1; on a repeating axis CoverAxis takes
    // just the texels these pixels need.
    emit(y, a1, s0 + startTexels, s1 - endTexels);
  }
}

}  // namespace

// Must agree with the scale CoverAxis applies to the same flags, including the fallback to 1, or
// the tiler's texel counts would differ from those the quads cover.
float QuadPixelsPerTexel(u32 flags, bool vertical, float scale) {
  if (flags & (vertical ? kQuadStretchY : kQuadStretchX)) return 1.0f;
  const float per = (flags & kQuadScreenScale) ? (vertical ? UIScaleY : UIScaleX) * scale : scale;
  return per > 0.0f ? per : 1.0f;
}

i32 AddImageQuad(CDisplayItemArray& items, const UIRect& dest, const UIRect& source, CTexture* texture,
                 u32 frameCode, u32 flags, float scale) {
  const CTextureImage* image = SelectedImage(texture, frameCode);
  if (image == nullptr) return 0;
  const bool screen = (flags & kQuadScreenScale) != 0;
  const CAxisRange x = CoverAxis(dest.Width(), source.left, source.Width(), flags & kQuadAlignMask,
                                 (flags & kQuadStretchX) != 0, screen, UIScaleX, scale);
  const CAxisRange y = CoverAxis(dest.Height(), source.top, source.Height(), (flags >> 4) & 0x3,
                                 (flags & kQuadStretchY) != 0, screen, UIScaleY, scale);
  const float w = float(image->width), h = float(image->height);
  const float o1 = 32.0f * UITexelOffsets.pointStart, o2 = 32.0f * UITexelOffsets.pointEnd;
  // On a repeated axis the end may lie beyond the image, giving coordinates above 1: one item
  // carries the whole repetition, without a quad per repeat.
  const float uv[4] = {(float(x.start) + o1) / w, (float(y.start) + o1) / h, (float(x.end) + o2) / w,
                       (float(y.end) + o2) / h};
  CDisplayItem* item = new CDisplayItem(dest);
  if (item == nullptr) return 0;
  items.Add(item);
  item->SetTexture(uv, texture, frameCode, 0xFFFFFFFFu, 0, true, false, 0, 0, 0);
  return 1;
}

void TileImageVertical(CDisplayItemArray& items, const UIRect& dest, const UIRect& source, CTexture* texture,
                       u32 frameCode, const CTileCaps& caps, u32 flags, float scale) {
  TileAxis(dest.top, dest.bottom, source.top, source.bottom, caps, QuadPixelsPerTexel(flags, true, scale),
           [&](i32 a0, i32 a1, i32 s0, i32 s1) {
    // The full width goes into each piece, so the horizontal flags still stretch or repeat across
    // it, while the tiler has settled the vertical cut.
    AddImageQuad(items, {dest.left, a0, dest.right, a1}, {source.left, s0, source.right, s1}, texture, frameCode,
                 flags, scale);
  });
}

void TileImageHorizontal(CDisplayItemArray& items, const UIRect& dest, const UIRect& source, CTexture* texture,
                         u32 frameCode, const CTileCaps& caps, u32 flags, float scale) {
  TileAxis(dest.left, dest.right, source.left, source.right, caps,
           QuadPixelsPerTexel(flags, false, scale), [&](i32 a0, i32 a1, i32 s0, i32 s1) {
    AddImageQuad(items, {a0, dest.top, a1, dest.bottom}, {s0, source.top, s1, source.bottom}, texture, frameCode,
                 flags, scale);
  });
}

i32 CUIElement::AddTextureMosaicLayer(CTexture* texture, const float region[4], const i32 grid[3], bool filtered,
                                      u32 flag) {
  if (texture == nullptr || texture->images.GetSize() == 0 || texture->images[0] == nullptr) return 0;
  const i32 columns = std::max(grid[0], 1), rows = std::max(grid[1], 1), frames = std::max(grid[2], 1);
  CDisplayList* list = new CDisplayList;
  if (list == nullptr) return 0;
  CRefPtr<CDisplayList> held;
  held.Attach(list);
  list->skinPartId = -1;
  list->textFlags = 0xFFFFFFFFu;
  // Filtered sampling at a tile's edge reads neighbouring texels, so split pictures must carry 2
  // border texels on each side; an image 260 wide then contributes 256. The first image's width
  // sets the tile size for both axes.
  const i32 border = filtered && (columns > 1 || rows > 1) ? 2 : 0;
  const i32 tile = i32(texture->images[0]->width) - 2 * border;
  i32 result = 1;
  if (tile > 0) {
    // The region is left, right, top, bottom as fractions of the whole mosaic, turned into texels
    // here. An empty or reversed range adds no items, which also keeps the divisions below away
    // from zero.
    const i32 x0 = i32(region[0] * float(columns * tile) + 0.5f), x1 = i32(region[1] * float(columns * tile) + 0.5f);
    const i32 y0 = i32(region[2] * float(rows * tile) + 0.5f), y1 = i32(region[3] * float(rows * tile) + 0.5f);
    if (x1 > x0 && y1 > y0) {
      const float sx = float(rect.Width()) / float(x1 - x0), sy = float(rect.Height()) / float(y1 - y0);
      const float o1 = 32.0f * (filtered ? UITexelOffsets.linearStart : UITexelOffsets.pointStart);
      const float o2 = 32.0f * (filtered ? UITexelOffsets.linearEnd : UITexelOffsets.pointEnd);
      // The tiles one axis crosses; a single tile spans the whole range.
      auto span = [&](i32 count, i32 a0, i32 a1, i32* first, i32* last) {
        *first = count == 1 ? 0 : a0 / tile;
        *last = count == 1 ? 0 : std::min((a1 + tile - 1) / tile, count) - 1;
      };
      i32 c0 = 0, c1 = 0, r0 = 0, r1 = 0;
      span(columns, x0, x1, &c0, &c1);
      span(rows, y0, y1, &r0, &r1);
      for (i32 f = 0; f < frames && result != 0; ++f) {
        for (i32 c = c0; c <= c1 && result != 0; ++c) {
          const i32 t0 = columns == 1 ? x0 : std::max(x0, c * tile), t1 = columns == 1 ? x1 : std::min(x1, (c + 1) * tile);
          // Inner edges come from one formula, so a column's right edge equals the next one's left
          // and no gap opens. The outermost edges are pinned to the element's rectangle, where
          // truncation could otherwise lose a pixel.
          const i32 left = c == c0 ? rect.left : rect.left + i32(float(c * tile - x0) * sx);
          const i32 right = c == c1 ? rect.right : rect.left + i32(float((c + 1) * tile - x0) * sx);
          for (i32 r = r0; r <= r1; ++r) {
            const i32 v0 = rows == 1 ? y0 : std::max(y0, r * tile), v1 = rows == 1 ? y1 : std::min(y1, (r + 1) * tile);
            const i32 top = r == r0 ? rect.top : rect.top + i32(float(r * tile - y0) * sy);
            const i32 bottom = r == r1 ? rect.bottom : rect.top + i32(float((r + 1) * tile - y0) * sy);
            // Images are stored frame after frame, row by row: with 4 columns and 3 rows, frame 1,
            // row 2, column 1 is (3 + 2) * 4 + 1 = 21. Frames cover the same area, later ones
            // added after earlier ones.
            const u32 index = u32((rows * f + r) * columns + c);
            const CTextureImage* image = index < u32(texture->images.GetSize()) ? texture->images[i32(index)] : nullptr;
            CDisplayItem* item = image != nullptr ? new CDisplayItem({left, top, right, bottom}) : nullptr;
            if (item == nullptr) {
              result = 0;
              break;
            }
            // Texel ranges inside the tile, past its border, with the end correction of a quad.
            const i32 u0 = t0 - (columns == 1 ? 0 : c * tile) + border, u1 = t1 - (columns == 1 ? 0 : c * tile) + border;
            const i32 w0 = v0 - (rows == 1 ? 0 : r * tile) + border, w1 = v1 - (rows == 1 ? 0 : r * tile) + border;
            const i32 nx = right - left, ny = bottom - top;
            const i32 ue = u1 + (nx >= 2 ? (u0 - u1 + nx) / (nx - 1) : 0);
            const i32 ve = w1 + (ny >= 2 ? (w0 - w1 + ny) / (ny - 1) : 0);
            const float iw = float(image->width), ih = float(image->height);
            const float uv[4] = {(float(u0) + o1) / iw, (float(w0) + o1) / ih, (float(ue) + o2) / iw,
                                 (float(ve) + o2) / ih};
            item->SetTexture(uv, texture, index, 0xFFFFFFFFu, 0, !filtered, flag != 0, 0, 0, 0);
            list->frameItems.Add(item);
          }
        }
      }
    }
  }
  // The list goes in front of the cache even when an image was missing: the result is then 0, and
  // the items made before the gap stay in it.
  cache.InsertAt(0, held);
  return result;
}
