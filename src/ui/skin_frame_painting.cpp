// Skin frames, in their least form: each of the nine pieces of the element's current part
// stretched over its place around the client area (centre, left, right, top, bottom edges,
// then the four corners), white and point-filtered.
#include "ui/display_list.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_element.h"
#include "render/interface_render_state.h"

namespace {

void AddPieceQuad(CDisplayList& list, const CSkin& skin, i32 partId, const CSkinPart& part, i32 piece,
                  const UIRect& destination) {
  if (destination.Width() <= 0 || destination.Height() <= 0) return;
  CTexture* texture = SkinPieceTexture(&skin, partId, piece);
  if (texture == nullptr) return;
  const i32 frame = SkinPieceFrame(&skin, partId, piece);
  const u32 index = texture->ImageIndex(u32(frame));
  if (i32(index) >= texture->images.GetSize() || texture->images[i32(index)] == nullptr) return;
  const CTextureImage& image = *texture->images[i32(index)];
  if (image.width == 0 || image.height == 0) return;
  const UIRect& s = part.source[piece];
  const float start = 32.0f * UITexelOffsets.pointStart, end = 32.0f * UITexelOffsets.pointEnd;
  const float w = float(image.width), h = float(image.height);
  const float uv[4] = {(float(s.left) + start) / w, (float(s.top) + start) / h, (float(s.right) + end) / w,
                       (float(s.bottom) + end) / h};
  CDisplayItem* item = new CDisplayItem(destination);
  if (item == nullptr) return;
  item->SetTexture(uv, texture, u32(frame), 0xFFFFFFFFu, 0, true, false, 0, 0, 0);
  list.frameItems.Add(item);
}

}  // namespace

i32 CUIElement::PaintFrame(CDisplayList& list, CDisplayList* reuse) {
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
    // A state the skin does not draw falls back to the reference part.
    partId = 0;
    part = skin->GetPart(0);
    if (part == nullptr) return 1;
  }
  const UIRect in = SkinPartInsets(*part);
  const UIRect& r = rect;
  const i32 l = r.left + in.left, t = r.top + in.top, rr = r.right - in.right, b = r.bottom - in.bottom;
  const UIRect places[kPieceCount] = {
      {l, t, rr, b},                   // centre
      {l, r.top, rr, t},               // top
      {l, b, rr, r.bottom},            // bottom
      {r.left, t, l, b},               // left
      {rr, t, r.right, b},             // right
      {r.left, r.top, l, t},           // top-left
      {rr, r.top, r.right, t},         // top-right
      {r.left, b, l, r.bottom},        // bottom-left
      {rr, b, r.right, r.bottom},      // bottom-right
  };
  static constexpr i32 kOrder[kPieceCount] = {kPieceCentre, kPieceLeft,    kPieceRight,      kPieceTop,
                                              kPieceBottom, kPieceTopLeft, kPieceTopRight, kPieceBottomLeft,
                                              kPieceBottomRight};
  for (i32 piece : kOrder) AddPieceQuad(list, *skin, partId, *part, piece, places[piece]);
  return 1;
}
