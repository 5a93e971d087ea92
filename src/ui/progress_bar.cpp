// Progress bars: the inner length from the skin, the fill rebuilt per fraction, and the crop
// of a picture fill.
#include "ui/progress_bar.h"

#include <algorithm>

#include "render/interface_render_state.h"
#include "render/texture_cache.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

namespace {

// Draws a bar and its fill as two elements, where the bar owns the fill and replaces it whenever
// the shown fraction changes. Create takes the inner start and length from the skin and makes a
// fill of zero length, so it has to run before SetRange, SetPos or SetFraction can give a
// meaningful rectangle. SetRange and SetPos turn the stored numbers into a fraction and pass it to
// SetFraction, which moves one edge of lastFillRect. A picture fill then crops its source in
// PaintFrame, while a frame fill leaves painting to CUIElement.
constexpr u32 kPropertyFillInsets = 3;

// Both dimension flags must be set; a skin fixed in just one direction still counts as a frame.
bool IsPicture(const CSkin* skin) {
  return skin != nullptr && (skin->flags & (kSkinFixedWidth | kSkinFixedHeight)) == (kSkinFixedWidth | kSkinFixedHeight);
}

// The end correction of an image quad: the last texel reaches the far edge.
i32 EndCorrection(i32 pixels, i32 texels) { return pixels >= 2 ? (pixels - texels) / (pixels - 1) : 0; }

}  // namespace

CUIElement* CProgressFill::GetParent() { return owner; }

i32 CProgressFill::GetSkinPartId() { return owner != nullptr ? owner->GetSkinPartId() : 0; }

i32 CProgressFill::Create(const UIRect& r, CSkin* newSkin, CProgressBar* newOwner, i32 newHorizontal,
                          float newFraction) {
  owner = newOwner;
  fraction = newFraction;
  horizontal = newHorizontal;
  // A picture bypasses the fitting below, because PaintFrame shows a matching part of it at
  // whatever length the fill has.
  if (IsPicture(newSkin)) {
    skin = newSkin;
    SetRect(r);
    Repaint();
    return 1;
  }
  UIRect fitted = r;
  AlignRectInRect(&fitted, newSkin, 0);
  const i32 result = CUIElement::Create(fitted, newSkin);
  if (result != 0) Repaint();
  return result;
}

i32 CProgressFill::PaintFrame(CDisplayList& list, CDisplayList* reuse) {
  if (!IsPicture(skin)) return CUIElement::PaintFrame(list, reuse);
  const i32 part = GetSkinPartId();
  const UIRect* piece = skin->GetPartFrame(part, kPieceCentre);
  CTexture* texture = SkinPieceTexture(skin, part, kPieceCentre);
  const i32 frame = SkinPieceFrame(skin, part, kPieceCentre);
  if (piece == nullptr || texture == nullptr) return 0;
  const u32 image = texture->ImageIndex(u32(frame));
  // The frame number maps to an image index that may be out of range or have no image loaded;
  // nothing is drawn then.
  if (image >= u32(texture->images.GetSize()) || texture->images[i32(image)] == nullptr) return 0;
  const float w = float(texture->images[i32(image)]->width), h = float(texture->images[i32(image)]->height);
  UIRect source = *piece;
  // A quarter-full bar with a piece 200 texels wide shows source texels 0 to 50, so the picture is
  // uncovered and not squeezed.
  if (horizontal) source.right = source.left + i32(float(piece->Width()) * fraction);
  else source.bottom = source.top + i32(float(piece->Height()) * fraction);
  const float o1 = 32.0f * UITexelOffsets.pointStart, o2 = 32.0f * UITexelOffsets.pointEnd;
  // One texel over ten pixels gives 9 / 9 = 1, and fifty texels over ten pixels give -40 / 9 = -4;
  // stretching two or more texels gives 0.
  const i32 cx = EndCorrection(rect.Width(), source.Width()), cy = EndCorrection(rect.Height(), source.Height());
  const float uv[4] = {(float(source.left) + o1) / w, (float(source.top) + o1) / h,
                       (float(source.right + cx) + o2) / w, (float(source.bottom + cy) + o2) / h};
  CDisplayItem* item = new CDisplayItem(rect);
  if (item == nullptr) return 0;
  item->SetTexture(uv, texture, u32(frame), 0xFFFFFFFFu, 0, true, false, 0, 0, 0);
  list.frameItems.Add(item);
  return 1;
}

CProgressBar::~CProgressBar() = default;

i32 CProgressBar::Create(u32 style, const UIRect& r, CDialog* newParent, i32 id, CSkin* barSkin) {
  if (barSkin == nullptr) barSkin = GetSkin(kDefaultProgressSkin);
  CControl::Create(StyleToControlState(style), r, barSkin, newParent, id, StyleSignToCreateFlag(style));
  const CSkinPart* zero = barSkin != nullptr ? barSkin->GetPart(0) : nullptr;
  const UIRect insets = zero != nullptr ? SkinPartInsets(*zero) : UIRect();
  fillSkin = nullptr;
  if (zero != nullptr && zero->PropertyValueCount(kPropertyCompanionSkins) > 0) {
    fillSkin = GetSkin(i32(zero->FindProperty(kPropertyCompanionSkins)[0]));
  }
  // A square bar counts as vertical, since the comparison is strict.
  horizontal = rect.Width() > rect.Height();
  if (horizontal) {
    fillStart = rect.left + insets.left;
    fullLength = rect.right - insets.right - fillStart;
    lastFillRect = {fillStart, rect.top, fillStart, rect.bottom};
  } else {
    i32 top = rect.top + insets.top, bottom = rect.bottom - insets.bottom;
    // These two values replace the top and bottom skin insets. They are read as signed and scaled,
    // so 4 at a UIScaleY of 1.5 becomes 6 pixels.
    if (zero != nullptr && zero->PropertyValueCount(kPropertyFillInsets) >= 2) {
      const u32* values = zero->FindProperty(kPropertyFillInsets);
      top = rect.top + i32(float(i32(values[0])) * UIScaleY);
      bottom = rect.bottom - i32(float(i32(values[1])) * UIScaleY);
    }
    fillStart = bottom;
    fullLength = bottom - top;
    lastFillRect = {rect.left, bottom, rect.right, bottom};
  }
  fill.Attach(new CProgressFill);
  fill->Create(lastFillRect, fillSkin, this, horizontal ? 1 : 0, 0.0f);
  return 1;
}

float CProgressBar::Fraction() const {
  // An empty range would divide by zero below.
  if (maximum == minimum) return 0.0f;
  // Widening to 64 bits keeps the differences from overflowing. A descending range works too: from
  // 100 to 0, position 75 gives -25 / -100 = 0.25.
  const float fraction = float(i64(position) - minimum) / float(i64(maximum) - minimum);
  return std::clamp(fraction, 0.0f, 1.0f);
}

// The position is not adjusted to the new range; Fraction clamps what is shown.
void CProgressBar::SetRange(i32 newMinimum, i32 newMaximum) {
  minimum = newMinimum;
  maximum = newMaximum;
  SetFraction(Fraction());
}

void CProgressBar::SetPos(i32 newPosition) {
  if (newPosition == position) return;
  position = newPosition;
  SetFraction(Fraction());
}

void CProgressBar::SetFraction(float fraction) {
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  // Only the moving edge changes. With a length of 200 and fraction 0.25, a horizontal fill
  // starting at 10 ends at 60, and a vertical one whose bottom is 210 has its top at 160.
  UIRect r = lastFillRect;
  if (horizontal) r.right = fillStart + i32(float(fullLength) * fraction);
  else r.top = fillStart - i32(float(fullLength) * fraction);
  lastFillRect = r;
  CRefPtr<CProgressFill> fresh;
  fresh.Attach(new CProgressFill);
  fresh->Create(r, fillSkin, this, horizontal ? 1 : 0, fraction);
  fill = fresh;
}

void CProgressBar::Render(u32 renderFlags) {
  if (fillBelow == 0) {
    CUIElement::Render(renderFlags);
    return;
  }
  // This path bypasses CUIElement::Render, so the hidden and created checks are made here.
  if ((state & kElementHidden) || !(state & kElementCreated)) return;
  // The fill goes first and without the on-top flag, so that the bar's cached frame, replayed
  // next, covers it.
  if (fill) fill->Render(renderFlags & ~kRenderOnTop);
  if (cache.GetSize() > 0) cache[0]->Replay(*this, renderFlags);
}
