// The small widgets on a production tab page's item buttons: their control ids and skins.
// CItemIconButton is a corner icon: a button that never takes the mouse, so that clicks reach
// the item button beneath it.
#pragma once

#include "platform/types.h"
#include "ui/button.h"

inline constexpr i32 kItemBarId = 0x6400;         // + slot
inline constexpr i32 kItemRightLabelId = 0x6380;  // + slot
inline constexpr i32 kItemIconId = 0x6580;        // + 2 x slot + icon
inline constexpr i32 kItemLabelSkin = 52;
inline constexpr u32 kItemIconInsetProperty = 3;  // of an item button skin's part 0

class CSkin;

// A skin of the global table; a number past it is none.
CSkin* ItemTableSkin(i32 number);
// A single space in the label skin's font; a label skin without a font gives 0.
i32 ItemLabelTextHeight();

class CItemIconButton : public CButton {
 public:
  i32 HitTest(i32, i32) override { return 0; }
};
