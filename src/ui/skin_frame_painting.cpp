// Skin frames: the nine pieces of the element's current part around its client area. Pieces
// next to the centre in the same image fold into the centre's quad (fewer quads, no seams);
// a centre larger than its piece repeats by texture wrapping when its source is a whole image
// and by quads between caps otherwise. Quads are made in the order centre, left, right, top and
// bottom edge, then the corners.
#include <cmath>

#include "render/texture_cache.h"
#include "ui/display_list.h"
#include "ui/image_quads.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_element.h"

namespace {

// Paints an element's frame from the pieces of one skin part, using as few quads as the images
// allow. PaintFrame picks the part, or copies the items of an earlier list; CFramePainter then
// chooses for each axis how the centre fills its area, decides which neighbours join the centre's
// quad, and emits the rest. The steps share the bits in mode: whoever takes a piece into its own
// quad sets that piece's fold bit, and later steps skip it. Their order therefore matters: sides
// may claim corners before the top and bottom edges do, and Corners draws what is left.
enum FrameMode : u32 {
  kWrapX = 0x1, kRepeatX = 0x2, kStretchX = 0x4, kNarrowX = 0x8,
  kWrapY = 0x10, kRepeatY = 0x20, kStretchY = 0x40, kNarrowY = 0x80,
  kFoldLeft = 0x100, kFoldRight = 0x200, kFoldTop = 0x400, kFoldBottom = 0x800,
  kFoldTopLeft = 0x1000, kFoldBottomLeft = 0x2000, kFoldTopRight = 0x4000, kFoldBottomRight = 0x8000,
};

// Made for a single Paint: mode starts at 0 and bits are only added, so a second run on the same
// object would start from the folds of the first.
class CFramePainter {
 public:
  CFramePainter(CUIElement& e, const CSkin& s, i32 id, const CSkinPart& p, CDisplayItemArray& out)
      : element(e), skin(s), partId(id), part(p), items(out), r(e.rect), src(p.source) {}

  void Paint();

 private:
  // One quad samples one image, so pieces can share it only when both texture and frame agree.
  bool Same(i32 a, i32 b) const {
    return SkinPieceTexture(&skin, partId, a) == SkinPieceTexture(&skin, partId, b) &&
           SkinPieceFrame(&skin, partId, a) == SkinPieceFrame(&skin, partId, b);
  }
  u32 Flags(bool centre, u32 stretchMask) const {
    // Bits 4 and 5 of the skin's flags move to bits 0 and 1, bits 6 and 7 to bits 4 and 5: 0x50
    // becomes 0x11. The stretch mask lets a caller hold one axis back, so that a plain edge quad
    // stretches along its length and keeps its thickness.
    u32 flags = ((skin.flags >> 4) & 0x3) | (((skin.flags >> 6) & 0x3) << 4);
    if (skin.flags & (centre ? kSkinScaleCentre : kSkinScaleEdges)) flags |= kQuadScreenScale;
    if (mode & stretchMask & kStretchX) flags |= kQuadStretchX;
    if (mode & stretchMask & kStretchY) flags |= kQuadStretchY;
    return flags;
  }
  void Quad(const UIRect& dest, const UIRect& source, i32 piece, u32 flags) {
    // On an element smaller than its edges the area between them turns negative; such rectangles
    // are dropped here.
    if (dest.Width() <= 0 || dest.Height() <= 0) return;
    AddImageQuad(items, dest, source, SkinPieceTexture(&skin, partId, piece), u32(SkinPieceFrame(&skin, partId, piece)),
                 flags, skin.scale);
  }
  // The caps are the folded neighbours of the piece: the texels of source before and after the
  // piece's own.
  void Tiles(bool vertical, const UIRect& dest, const UIRect& source, i32 piece, i32 startCap, i32 endCap, u32 flags) {
    if (dest.Width() <= 0 || dest.Height() <= 0) return;
    CTexture* texture = SkinPieceTexture(&skin, partId, piece);
    const u32 frame = u32(SkinPieceFrame(&skin, partId, piece));
    const UIRect& own = src[piece];
    CTileCaps caps;
    caps.startPixels = startCap, caps.endPixels = endCap;
    // Pixels are the cap's size on the screen, texels its size in the image. With the piece
    // starting at texel 4, the source at 0 and a start cap of 6 pixels, 4 texels fill those 6
    // pixels.
    caps.startTexels = startCap > 0 ? (vertical ? own.top - source.top : own.left - source.left) : 0;
    caps.endTexels = endCap > 0 ? (vertical ? source.bottom - own.bottom : source.right - own.right) : 0;
    if (vertical) TileImageVertical(items, dest, source, texture, frame, caps, flags, skin.scale);
    else TileImageHorizontal(items, dest, source, texture, frame, caps, flags, skin.scale);
  }
  bool WholeImage(bool horizontal) const;
  void ChooseMode();
  void Fold();
  bool RowFolds(bool top, bool left, bool right) const;
  void Centre();
  void SideEdge(bool right);
  void TopEdge(bool bottomEdge);
  void Corners();

  CUIElement& element;
  const CSkin& skin;
  i32 partId;
  const CSkinPart& part;
  CDisplayItemArray& items;
  UIRect r;
  const UIRect* src;
  u32 mode = 0;
  // The centre's own scaled width and height, then the thickness of the left, right, top and
  // bottom edges. The next four bound the area between the edges, which the centre has to fill.
  i32 cw = 0, ch = 0, lw = 0, rw = 0, th = 0, bh = 0;
  i32 L = 0, T = 0, R = 0, B = 0;
};

// Wrapping repeats a complete image, so it fits only when the centre's source spans the image on
// that axis. Part 0 and the first image of its texture decide for every part of the skin; if
// either is missing the answer is false and the centre is repeated by quads.
bool CFramePainter::WholeImage(bool horizontal) const {
  const CSkinPart* zero = skin.GetPart(0);
  CTexture* texture = SkinPieceTexture(&skin, 0, kPieceCentre);
  if (zero == nullptr || texture == nullptr || texture->images.GetSize() == 0 || texture->images[0] == nullptr) {
    return false;
  }
  const CTextureImage& image = *texture->images[0];
  const UIRect& s = zero->source[kPieceCentre];
  return horizontal ? s.left == 0 && s.right == i32(image.width) : s.top == 0 && s.bottom == i32(image.height);
}

void CFramePainter::ChooseMode() {
  const UIRect* d = part.destination;
  cw = d[kPieceCentre].Width(), ch = d[kPieceCentre].Height();
  lw = d[kPieceLeft].Width(), rw = d[kPieceRight].Width();
  th = d[kPieceTop].Height(), bh = d[kPieceBottom].Height();
  L = r.left + lw, T = r.top + th, R = r.right - rw, B = r.bottom - bh;
  // An exact fit or a centre without width sets no bit. An element 100 wide with edges of 10
  // leaves 80: a centre of 96 is narrowed, one of 32 is wrapped or repeated. A fixed width in
  // force is tested first and stretches in both cases.
  if (R - L != cw && cw != 0) {
    if (skin.flags & kSkinFixedWidthInForce) mode |= kStretchX;
    else if (R - L < cw) mode |= kNarrowX;
    else mode |= WholeImage(true) ? kWrapX : kRepeatX;
  }
  if (B - T != ch && ch != 0) {
    if (skin.flags & kSkinFixedHeightInForce) mode |= kStretchY;
    else if (B - T < ch) mode |= kNarrowY;
    else mode |= WholeImage(false) ? kWrapY : kRepeatY;
  }
}

// A top or bottom row folds into the centre when it has no height, or when
// its edge and the corners of the folded sides lie flush against the centre
// on the centre's own texture, so that one quad can take them all.
bool CFramePainter::RowFolds(bool top, bool left, bool right) const {
  const UIRect& s0 = src[kPieceCentre];
  const i32 edge = top ? kPieceTop : kPieceBottom;
  const i32 leftCorner = top ? kPieceTopLeft : kPieceBottomLeft;
  const i32 rightCorner = top ? kPieceTopRight : kPieceBottomRight;
  const auto flush = [&](const UIRect& r) { return top ? r.bottom == s0.top : r.top == s0.bottom; };
  if ((top ? th : bh) == 0) return true;
  // The two rows differ on purpose in the test: a narrowed centre rules out the bottom row but not
  // the top one, just as Fold rules out the right side but not the left.
  if (!Same(edge, 0) || (mode & (top ? u32(kStretchY) : u32(kStretchY | kNarrowY))) || !flush(src[edge])) return false;
  // The joined quad is a rectangle and would cover this corner too, so one corner that does not
  // fit keeps the whole row out. Corners are asked about only on sides that fold and have a width.
  if (left && !(Same(leftCorner, 0) && src[leftCorner].right == s0.left && flush(src[leftCorner]))) return false;
  return !right || (Same(rightCorner, 0) && src[rightCorner].left == s0.right && flush(src[rightCorner]));
}

void CFramePainter::Fold() {
  const UIRect& s0 = src[kPieceCentre];
  // Sides come first because the rows depend on them. A left edge on texels 0 to 4 and a centre
  // from 4 to 20 of the same image become one source from 0 to 20.
  if (lw == 0 || (Same(kPieceLeft, 0) && !(mode & kStretchX) && src[kPieceLeft].right == s0.left)) mode |= kFoldLeft;
  if (rw == 0 || (Same(kPieceRight, 0) && !(mode & (kStretchX | kNarrowX)) && src[kPieceRight].left == s0.right)) {
    mode |= kFoldRight;
  }
  // A side without width counts as folded but has no corner to check, so it must not hold a row
  // back.
  const bool left = (mode & kFoldLeft) && lw > 0, right = (mode & kFoldRight) && rw > 0;
  if (RowFolds(true, left, right)) {
    mode |= kFoldTop;
    if (mode & kFoldLeft) mode |= kFoldTopLeft;
    if (mode & kFoldRight) mode |= kFoldTopRight;
  }
  if (RowFolds(false, left, right)) {
    mode |= kFoldBottom;
    if (mode & kFoldLeft) mode |= kFoldBottomLeft;
    if (mode & kFoldRight) mode |= kFoldBottomRight;
  }
}

void CFramePainter::Centre() {
  if (cw == 0 || ch == 0) return;
  UIRect dest{L, T, R, B};
  UIRect source = src[kPieceCentre];
  // Destination and source grow together, so each folded edge keeps its own texels at its own
  // place.
  if (mode & kFoldLeft) dest.left = r.left, source.left = src[kPieceLeft].left;
  if (mode & kFoldRight) dest.right = r.right, source.right = src[kPieceRight].right;
  if (mode & kFoldTop) dest.top = r.top, source.top = src[kPieceTop].top;
  if (mode & kFoldBottom) dest.bottom = r.bottom, source.bottom = src[kPieceBottom].bottom;
  const u32 flags = Flags(true, kStretchX | kStretchY);
  // Each cap is the edge's thickness when that side is folded, and 0 otherwise: a folded left edge
  // of 6 puts dest.left at r.left and gives 0 + 6, an unfolded one puts it at r.left + 6 and gives
  // -6 + 6.
  const i32 startX = (r.left - dest.left) + lw, endX = (dest.right - r.right) + rw;
  const i32 startY = (r.top - dest.top) + th, endY = (dest.bottom - r.bottom) + bh;
  // Wrapped, stretched, narrowed and exact centres need a single quad. Repeating on one axis lays
  // tiles along it; repeating on both builds rows from top to bottom, each tiled horizontally.
  if (!(mode & (kRepeatX | kRepeatY))) {
    Quad(dest, source, kPieceCentre, flags);
  } else if (!(mode & kRepeatX)) {
    Tiles(true, dest, source, kPieceCentre, startY, endY, flags);
  } else if (!(mode & kRepeatY)) {
    Tiles(false, dest, source, kPieceCentre, startX, endX, flags);
  } else {
    const UIRect& s0 = src[kPieceCentre];
    const i32 end = (mode & kFoldBottom) ? r.bottom : r.bottom - bh;
    i32 y = dest.top;
    // Rows count destination pixels, their sources texels: at a screen or skin scale the
    // bottom row's quad must still end on the bottom edge's last texel.
    const float per = QuadPixelsPerTexel(flags, true, skin.scale);
    const auto texels = [per](i32 pixels) { return i32(std::floor(float(pixels) / per + 0.5f)); };
    // The first row carries a folded top edge along with a full centre. At scale 1, a top edge of
    // 4 above a centre of 16 makes it 20 high; in an element from 0 to 50 the next row starts at
    // 20.
    const i32 firstHeight = i32(std::floor(float(s0.bottom - source.top) * per + 0.5f));
    if (firstHeight > 0 && y + firstHeight <= end) {
      Tiles(false, {dest.left, y, dest.right, y + firstHeight}, {source.left, source.top, source.right, s0.bottom},
            kPieceCentre, startX, endX, flags);
      y += firstHeight;
    }
    // Full rows stop above the bottom edge even when that edge is folded, so the rest can share
    // the last row with it. With a bottom edge of 4 the limit is 46: the row from 20 to 36 fits,
    // the next would end at 52. The test of ch keeps a centre without positive height from looping
    // forever.
    while (ch > 0 && y + ch <= r.bottom - bh) {
      Tiles(false, {dest.left, y, dest.right, y + ch}, {source.left, s0.top, source.right, s0.bottom}, kPieceCentre,
            startX, endX, flags);
      y += ch;
    }
    // In the same example 14 pixels remain. With the bottom edge folded they take the last 14
    // texels up to its end: 10 of the centre and 4 of the edge. Without the fold they would take
    // the centre's first texels.
    i32 last = end - y;
    if (per != 1.0f && (mode & kFoldBottom) && last > bh && bh > 0) {
      // Scaled, the bottom edge keeps its own size and the cut centre row above it its texels.
      const i32 cut = last - bh;
      Tiles(false, {dest.left, y, dest.right, y + cut}, {source.left, s0.bottom - texels(cut), source.right, s0.bottom},
            kPieceCentre, startX, endX, flags);
      y += cut;
      last = bh;
    }
    if (last > 0) {
      const UIRect rowSource = (mode & kFoldBottom)
                                   ? UIRect{source.left, src[kPieceBottom].bottom - texels(last), source.right,
                                            src[kPieceBottom].bottom}
                                   : UIRect{source.left, s0.top, source.right, s0.top + texels(last)};
      Tiles(false, {dest.left, y, dest.right, end}, rowSource, kPieceCentre, startX, endX, flags);
    }
  }
}

void CFramePainter::SideEdge(bool right) {
  const i32 piece = right ? kPieceRight : kPieceLeft;
  const i32 upper = right ? kPieceTopRight : kPieceTopLeft, lower = right ? kPieceBottomRight : kPieceBottomLeft;
  const u32 upperBit = right ? kFoldTopRight : kFoldTopLeft, lowerBit = right ? kFoldBottomRight : kFoldBottomLeft;
  if (mode & (right ? kFoldRight : kFoldLeft)) return;
  const UIRect& s = src[piece];
  UIRect dest{right ? r.right - rw : r.left, T, right ? r.right : r.left + lw, B};
  UIRect source{s.left, s.top, s.right, s.bottom};
  // A corner joins the side when it shares the image and its texels continue the side's without a
  // gap or shift. Setting its bit here keeps TopEdge and Corners from drawing it a second time. A
  // vertical stretch forbids this, since it would distort the corner.
  if (!(mode & upperBit) && (th == 0 || (Same(upper, piece) && !(mode & kStretchY) && src[upper].left == s.left &&
                                         src[upper].bottom == s.top))) {
    mode |= upperBit;
    dest.top = r.top, source.top = src[upper].top;
  }
  if (!(mode & lowerBit) && (bh == 0 || (Same(lower, piece) && !(mode & kStretchY) && src[lower].left == s.left &&
                                         src[lower].top == s.bottom))) {
    mode |= lowerBit;
    dest.bottom = r.bottom, source.bottom = src[lower].bottom;
  }
  if (mode & kRepeatY) {
    // The caps work as in Centre: th or bh for a corner taken in, 0 for one left out, so the
    // corners are not repeated with the side.
    Tiles(true, dest, source, piece, (r.top - dest.top) + th, (dest.bottom - r.bottom) + bh,
          Flags(false, kStretchX | kStretchY));
  } else {
    Quad(dest, source, piece, Flags(false, kStretchY));
  }
}

void CFramePainter::TopEdge(bool bottomEdge) {
  const i32 piece = bottomEdge ? kPieceBottom : kPieceTop;
  const i32 leftCorner = bottomEdge ? kPieceBottomLeft : kPieceTopLeft;
  const i32 rightCorner = bottomEdge ? kPieceBottomRight : kPieceTopRight;
  const u32 leftBit = bottomEdge ? kFoldBottomLeft : kFoldTopLeft, rightBit = bottomEdge ? kFoldBottomRight : kFoldTopRight;
  if (mode & (bottomEdge ? kFoldBottom : kFoldTop)) return;
  const UIRect& s = src[piece];
  UIRect dest{L, bottomEdge ? r.bottom - bh : r.top, R, bottomEdge ? r.bottom : r.top + th};
  UIRect source = s;
  // A corner already claimed by the centre or a side is out of reach. Otherwise a corner on texels
  // 0 to 4 before an edge from 4 to 20 widens the source to 0 to 20 and moves the destination out
  // to r.left.
  if (!(mode & leftBit) && (lw == 0 || (Same(leftCorner, piece) && !(mode & kStretchX) &&
                                        src[leftCorner].top == s.top && src[leftCorner].right == s.left))) {
    mode |= leftBit;
    dest.left = r.left, source.left = src[leftCorner].left;
  }
  if (!(mode & rightBit) && (rw == 0 || (Same(rightCorner, piece) && !(mode & kStretchX) &&
                                         src[rightCorner].top == s.top && src[rightCorner].left == s.right))) {
    mode |= rightBit;
    dest.right = r.right, source.right = src[rightCorner].right;
  }
  if (mode & kRepeatX) {
    Tiles(false, dest, source, piece, (r.left - dest.left) + lw, (dest.right - r.right) + rw,
          Flags(false, kStretchX | kStretchY));
  } else {
    Quad(dest, source, piece, Flags(false, kStretchX));
  }
}

void CFramePainter::Corners() {
  // Corners are neither stretched nor tiled. Their size is the thickness of the two edges that
  // meet there, not their own destination size, so they line up with both.
  const u32 flags = (skin.flags & kSkinScaleEdges) ? u32(kQuadScreenScale) : 0u;
  const struct {
    u32 bit;
    i32 piece;
    UIRect dest;
  } corners[4] = {{kFoldTopLeft, kPieceTopLeft, {r.left, r.top, r.left + lw, r.top + th}},
                  {kFoldTopRight, kPieceTopRight, {r.right - rw, r.top, r.right, r.top + th}},
                  {kFoldBottomLeft, kPieceBottomLeft, {r.left, r.bottom - bh, r.left + lw, r.bottom}},
                  {kFoldBottomRight, kPieceBottomRight, {r.right - rw, r.bottom - bh, r.right, r.bottom}}};
  for (const auto& corner : corners) {
    if ((mode & corner.bit) || corner.dest.Width() <= 0 || corner.dest.Height() <= 0) continue;
    element.AddSkinPieceQuad(items, corner.dest, partId, corner.piece, flags, skin.scale);
  }
}

void CFramePainter::Paint() {
  ChooseMode();
  Fold();
  Centre();
  SideEdge(false);
  SideEdge(true);
  TopEdge(false);
  TopEdge(true);
  Corners();
}

}  // namespace

void CUIElement::AddSkinPieceQuad(CDisplayItemArray& items, const UIRect& destination, i32 partId, i32 piece,
                                  u32 flags, float scale) {
  const CSkinPart* part = skin != nullptr ? skin->GetPart(partId) : nullptr;
  if (part == nullptr) return;
  AddImageQuad(items, destination, part->source[piece], SkinPieceTexture(skin, partId, piece),
               u32(SkinPieceFrame(skin, partId, piece)), flags, scale);
}

i32 CUIElement::PaintFrame(CDisplayList& list, CDisplayList* reuse) {
  // An earlier list is copied item by item, without a look at the skin or the current part, so it
  // has to show the same state at the same place. A copy that fails is left out.
  if (reuse != nullptr) {
    for (const CDisplayItem* item : reuse->frameItems) {
      if (CDisplayItem* copy = CDisplayItem::Copy(*item)) list.frameItems.Add(copy);
    }
    return 1;
  }
  if (skin == nullptr) return 1;
  i32 partId = list.skinPartId;
  const CSkinPart* part = skin->GetPart(partId);
  if (part == nullptr) {
    // A state the skin does not draw is painted as the reference part.
    partId = 0;
    part = skin->GetPart(0);
    if (part == nullptr) return 1;
  }
  // The id goes along with the part because textures and frames are looked up by id; after the
  // fallback above both must name part 0.
  CFramePainter(*this, *skin, partId, *part, list.frameItems).Paint();
  return 1;
}
