// A skin's frame rectangles by part and the interface's button width.
#include "ui/skin_lookups.h"

#include "ui/skin.h"
#include "ui/skin_set.h"

namespace {

constexpr i32 kButtonWidthSkin = 168;
constexpr i32 kButtonWidthFallbackSkin = 8;
constexpr u32 kButtonSkinProperty = 2;

}  // namespace

const UIRect* CSkin::GetPartFrame(i32 partId, i32 piece) const {
  // The piece number is checked before it indexes the part's source array; a part the skin lacks
  // also gives null.
  if (piece < 0 || piece >= kPieceCount) return nullptr;
  const CSkinPart* part = GetPart(partId);
  return part != nullptr ? &part->source[piece] : nullptr;
}

i32 GetInterfaceButtonWidth() {
  // An empty slot at 168 gives null just as a short table does, so skin 8 steps in for both.
  const CSkin* source = GetSkinCount() > kButtonWidthSkin ? GetSkin(kButtonWidthSkin) : nullptr;
  if (source == nullptr) source = GetSkin(kButtonWidthFallbackSkin);
  if (source == nullptr) return 0;
  const u32* buttonSkin = source->FindPartProperty(0, kButtonSkinProperty);
  const CSkin* button = buttonSkin != nullptr ? GetSkin(i32(*buttonSkin)) : nullptr;
  if (button == nullptr) return 0;
  const i32 width = button->fixedWidth < 0 ? -button->fixedWidth : button->fixedWidth;
  // Multiplying first keeps the precision: a width of 50 gives 250 / 3 = 83, where dividing first
  // would give 80.
  return width * 5 / 3;
}
