// Dialogs shown, hidden and slid: the shown and hidden positions, the choice of the screen
// edge, the animation counter and its two stepping modes (the skin's table of percentages, or
// eased by fifths), and the following mode that keeps an edge with another window.
#include "ui/dialog.h"

#include "core/base_objects.h"
#include "ui/interface_sounds.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_clock.h"
#include "ui/ui_game.h"

namespace {

// Counters 2 to N + 2 select percentages 0 to N, 1 marks the end of a hide and N + 3 the end of a
// show, so 252 brings the largest value to 255.
constexpr i32 kMaxSlideSteps = 252;  // the counter is a byte: N + 3 must fit
// The order is relied on: the values index the distance array, and those up to kEdgeBottom mean a
// vertical slide.
enum : i32 { kEdgeTop, kEdgeBottom, kEdgeLeft, kEdgeRight };
// Without a table the counter only says that an animation runs.
constexpr i32 kEasedCounter = 2;

}  // namespace

void PlaySkinPartSound(const CSkin* skin, i32 partId) {
  const i32 number = skin != nullptr ? skin->GetPartSound(partId) : -1;
  if (number >= 0) interfaceSounds->PlayInterfaceSound(number, GetInterfaceSoundName(number));
}

// The property holds N and then the percentages. With 5 values and an N of 10, n becomes 3, which
// covers the 4 percentages present. A result of 0 is still a table, with one percentage; callers
// must test for a negative value, and on -1 the pointer is left unset.
i32 CDialog::GetSlideTable(const u32** values) const {
  const CSkinPart* zero = skin != nullptr ? skin->GetPart(0) : nullptr;
  const u32 count = zero != nullptr ? zero->PropertyValueCount(kPropertySlideTable) : 0;
  if (count < 2) return -1;
  const u32* table = zero->FindProperty(kPropertySlideTable);
  i32 n = i32(table[0]);
  // A table lists N + 1 percentages after N; a damaged one gives the steps it holds.
  if (n > i32(count) - 2) n = i32(count) - 2;
  if (n > kMaxSlideSteps) n = kMaxSlideSteps;
  if (n < 0) n = 0;
  *values = table + 1;
  return n;
}

void CDialog::SetAnimationCounter(i32 counter) {
  // Only the top byte is replaced; the flags below it keep their values.
  dialogState = (dialogState & ~u32(kDialogAnimationMask)) | (u32(counter & 0xFF) << 24);
}

// Records the slide without moving the dialog. Equal positions leave the stored axis and positions
// as they were.
void CDialog::SetAnchor(i32 vertical, i32 shown, i32 hidden) {
  if (shown == hidden) {
    dialogState &= ~u32(kDialogSliding);
    return;
  }
  if (vertical) dialogState |= kDialogVertical;
  else dialogState &= ~u32(kDialogVertical);
  dialogState |= kDialogSliding;
  shownPosition = shown;
  hiddenPosition = hidden;
}

i32 CDialog::ChooseHiddenPosition(const UIRect& r, i32* edge) {
  // Each entry is the travel that takes the rectangle wholly off through that edge. On an 800 by
  // 600 screen, a rectangle with left 700, top 100, right 780 and bottom 200 gives 200, 500, 780
  // and 100. If the right edge is allowed it wins, and the hidden left is 700 + 100 = 800.
  const i32 distance[4] = {r.bottom, UIScreenHeight() - r.top, r.right, UIScreenWidth() - r.left};
  const i32 own = i32(uiGame->InterfaceOptions() & 3);
  // The interface's own edge is never used; asking for it is asking for the nearest.
  const i32 asked = (*edge == own) ? -1 : *edge;
  i32 best = -1;
  for (i32 e = kEdgeTop; e <= kEdgeRight; ++e) {
    if (e == own || (asked != -1 && asked != e)) continue;
    if (best < 0 || distance[e] < distance[best]) best = e;
  }
  // Reached when the requested number is none of the four edges.
  if (best < 0) best = kEdgeLeft;
  *edge = best <= kEdgeBottom ? 1 : 0;
  switch (best) {
    case kEdgeTop: return r.top - distance[best];
    case kEdgeBottom: return r.top + distance[best];
    case kEdgeLeft: return r.left - distance[best];
    default: return r.left + distance[best];
  }
}

void CDialog::SetPosition(i32 x, i32 y, i32 edge) {
  const UIRect target{x, y, x + rect.Width(), y + rect.Height()};
  if (!(dialogState & kDialogSliding)) {
    Move(x - rect.left, y - rect.top);
    return;
  }
  i32 axis = edge;
  hiddenPosition = ChooseHiddenPosition(target, &axis);
  if (axis == 1) dialogState |= kDialogVertical;
  else dialogState &= ~u32(kDialogVertical);
  shownPosition = axis == 1 ? y : x;
  // The dialog goes to its shown place first, which also settles the coordinate across the slide
  // axis. The step offset below reads the axis, both positions and the current rectangle, so it
  // has to come after all of them.
  Move(x - rect.left, y - rect.top);
  if (dialogState & kDialogHidden) {
    i32 dx = 0, dy = 0;
    GetSlideStepOffset(0, 0, 0, &dx, &dy);
    Move(dx, dy);
  }
}

UIRect CDialog::GetPlacementRect() {
  UIRect placed = rect;
  if (!(dialogState & kDialogSliding)) return placed;
  i32 dx = 0, dy = 0;
  ChildOffset(&dx, &dy);
  // Taking the offset away gives the rectangle the dialog has when fully shown, even in mid-slide.
  placed.left -= dx, placed.right -= dx;
  placed.top -= dy, placed.bottom -= dy;
  return placed;
}

void CDialog::ChildOffset(i32* dx, i32* dy) const {
  *dx = *dy = 0;
  if (dialogState & kDialogVertical) *dy = rect.top - shownPosition;
  else *dx = rect.left - shownPosition;
}

void CDialog::GetSlideStepOffset(i32 k, i32 offsetX, i32 offsetY, i32* dx, i32* dy) {
  const bool vertical = (dialogState & kDialogVertical) != 0;
  const i32 off = vertical ? offsetY : offsetX;
  const i32 current = vertical ? rect.top : rect.left;
  const u32* table = nullptr;
  const i32 n = GetSlideTable(&table);
  // The step is clamped to the table, and without a table the percentage is 0, the hidden
  // position.
  const i32 p = n < 0 ? 0 : i32(table[k < 0 ? 0 : k > n ? n : k]);
  i32 target = shownPosition;
  // From hidden -200 to shown 100, 40 percent gives -200 + 300 * 40 / 100 = -80. The offset shifts
  // the hidden end alone, so 100 percent lands exactly on the shown position. The product is taken
  // in 64 bits so that it cannot overflow.
  if (p == 0) target = hiddenPosition + off;
  else if (p != 100) target = hiddenPosition + off + i32(i64(shownPosition - hiddenPosition - off) * p / 100);
  *dx = vertical ? 0 : target - current;
  *dy = vertical ? target - current : 0;
}

void CDialog::GetSlideEaseOffset(i32 offsetX, i32 offsetY, i32* dx, i32* dy) {
  const bool vertical = (dialogState & kDialogVertical) != 0;
  const i32 current = vertical ? rect.top : rect.left;
  const i32 target = (style & kStyleShown) ? shownPosition : hiddenPosition + (vertical ? offsetY : offsetX);
  const i32 d = target - current;
  // The extra pixel keeps the step from being zero before the target is reached: 12 pixels left
  // moves 3, then 9 moves 2, and 1 moves 1. A zero step therefore means arrival, which StepSlide
  // relies on.
  const i32 step = d / 5 + (d > 0 ? 1 : d < 0 ? -1 : 0);
  *dx = vertical ? 0 : step;
  *dy = vertical ? step : 0;
}

void CDialog::ShowGameViewsAsShown() {
  if (!(dialogState & kDialogOpaque)) return;
  uiGame->HideGameViews((dialogState & (kDialogHidden | kDialogAnimationMask)) == 0 ? 1 : 0);
}

// The style bit holds where the dialog is heading, not whether it has arrived, so repeating a
// request in mid-slide changes nothing.
i32 CDialog::Show(i32 show) {
  const bool visible = (style & kStyleShown) != 0;
  if ((show != 0) == visible) return visible ? 1 : 0;
  if (show) style |= kStyleShown;
  else style &= ~u32(kStyleShown);
  if (dialogState & kDialogSliding) {
    const u32* table = nullptr;
    const i32 n = GetSlideTable(&table);
    const i32 c = GetAnimationCounter();
    // A new slide starts from rest or from an end mark. Showing begins at counter 3, percentage 1,
    // because the dialog already stands at percentage 0; hiding begins at N + 1 for the same
    // reason. Setting the last tick one back lets the first step happen within the current tick.
    if (c == 0 || (n >= 0 && (c == 1 || c == n + 3))) {
      dialogState &= ~u32(kDialogHidden);
      SetAnimationCounter(n < 0 ? kEasedCounter : show ? 3 : n + 1);
      lastStepTick = UITickCount.load() - 1;
      PlaySkinPartSound(skin, show ? 0 : 1);
    } else if (n >= 0) {
      // Turning in mid-slide: the next step goes back from the percentage reached, not on.
      SetAnimationCounter(show ? c + 2 : c - 2);
    }
  }
  if (show) dialogState &= ~u32(kDialogHidden);
  else if (GetAnimationCounter() == 0) dialogState |= kDialogHidden;
  ShowGameViewsAsShown();
  Repaint();
  return visible ? 1 : 0;
}

i32 CDialog::SetShown(i32 show, i32 onlyIfChanged) {
  const bool visible = (style & kStyleShown) != 0;
  if ((show != 0) != visible) {
    if (show) style |= kStyleShown;
    else style &= ~u32(kStyleShown);
  } else if (onlyIfChanged) {
    return visible ? 1 : 0;
  }
  // Hiding during a slide leaves the hidden bit clear and returns 0; the running animation reads
  // the cleared style bit, goes out and sets the hidden bit at its end.
  if (show) dialogState &= ~u32(kDialogHidden);
  else if (GetAnimationCounter() == 0) dialogState |= kDialogHidden;
  ShowGameViewsAsShown();
  Repaint();
  return (dialogState & kDialogHidden) ? 1 : 0;
}

void CDialog::FinishAnimation() {
  // The counter is cleared before the message, so the procedure finds the dialog at rest and may
  // start another slide. The message also follows a slide out that leaves the dialog open.
  SetAnimationCounter(0);
  dialogState &= ~u32(kDialogOwnerFlag);
  if (dialogState & kDialogOpen) SendMessage(kDialogShown, resultWord, 0);
}

void CDialog::EndHide() {
  // Ending may let the window stack's reference go: the dialog must live to finish.
  CRefPtr<CDialog> held(this);
  dialogState |= kDialogHidden;
  // A set sliding bit means a plain hide. EndDialog clears it when an end is waiting, and the
  // result stored then is delivered here.
  if (dialogState & kDialogSliding) Repaint();
  else EndDialog(i32(resultWord));
  FinishAnimation();
}

void CDialog::StepSlide(CUIElement* reference, i32 noTable, i32 offsetX, i32 offsetY) {
  const i32 c = GetAnimationCounter();
  if (c == 0) return;
  const bool vertical = (dialogState & kDialogVertical) != 0;
  const bool shown = (style & kStyleShown) != 0;
  if (reference != nullptr) {
    // Following has no tick check: each call closes the whole gap, and the animation finishes on a
    // call that finds the edges already level.
    const i32 d = vertical ? reference->rect.bottom - rect.bottom : reference->rect.right - rect.right;
    if (d != 0) {
      Move(vertical ? 0 : d, vertical ? d : 0);
    } else if (shown) {
      FinishAnimation();
    } else {
      const i32 back = hiddenPosition - (vertical ? rect.top : rect.left);
      Move(vertical ? 0 : back, vertical ? back : 0);
      EndHide();
    }
    return;
  }
  const u32* table = nullptr;
  const i32 n = GetSlideTable(&table);
  const u32 tick = UITickCount.load();
  if (n >= 0 && !noTable) {
    // The end marks are tested before the tick, so a finished slide settles without waiting. With
    // N = 4, showing runs counters 3 to 6 and finishes at 7; hiding runs 5 down to 2 and finishes
    // at 1.
    if (c == 1 && !shown) {
      EndHide();
    } else if (c == n + 3 && shown) {
      FinishAnimation();
    } else if (lastStepTick != tick) {
      lastStepTick = tick;
      i32 dx = 0, dy = 0;
      GetSlideStepOffset(c - 2, offsetX, offsetY, &dx, &dy);
      Move(dx, dy);
      SetAnimationCounter(shown ? c + 1 : c - 1);
    }
    return;
  }
  // Several timer calls within one tick make a single step, so the speed does not depend on how
  // often the method is called.
  if (lastStepTick == tick) return;
  lastStepTick = tick;
  i32 dx = 0, dy = 0;
  GetSlideEaseOffset(offsetX, offsetY, &dx, &dy);
  if (dx != 0 || dy != 0) Move(dx, dy);
  else if (shown) FinishAnimation();
  else EndHide();
}
