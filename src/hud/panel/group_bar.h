// CGroupBar: the strip of group buttons beside the main command panel, one per unit group of
// the interface. A button shows the group's number and member count, is checked while the
// whole group is selected, and selects, adds, deselects, looks at, clears or makes its group.
// It shows while some group has members or a Ctrl key is held (then empty slots show too, to
// make a group there). Main thread, and the panel's refresh in the interface's tick.
#pragma once

#include <vector>

#include "core/base_objects.h"
#include "platform/types.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"

class CMainCommandPanel;

enum GroupBarControl : i32 {
  kGroupBarButton = 0x6700,  // + slot
  kGroupBarNumber = 0x6780,
  kGroupBarCount = 0x6800,
};
inline constexpr i32 kGroupBarSlots = 10;
inline constexpr i32 kGroupBarSkin = 185, kGroupButtonSkin = 186, kGroupLabelSkin = 187;

// A checked group button takes a press and does nothing, so that a click on a wholly selected
// group leaves it so.
class CGroupButton : public CButton {
 public:
  i32 OnLButtonDown(i32 x, i32 y, u32 keyState) override;
};

class CGroupBar : public CDialog {
 public:
  // Made beside the panel (or at the screen's bottom-left without one), shown when a group has
  // members; 1, or 0 when the dialog could not be made.
  i32 Create(CMainCommandPanel* panel);
  void Refresh(i32 force);
  void ComputePosition(CMainCommandPanel* panel, i32* x, i32* bottom);
  void OnGroupClick(i32 slot, i32 right);
  void ShowGroupControls(i32 slot, i32 show);
  void BuildButtons(i32 count);
  static i32 Proc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);

  // The framework's animated show without its change of the visible style, which Refresh
  // alone decides: a sliding bar starts its slide in or out with the skin's open or close
  // sound; 1 when show was 0.
  i32 Show(i32 show) override;
  // A running slide advances at every call, not at the interface clock's next step.
  void StepSlide(CUIElement* reference, i32 noTable, i32 offsetX, i32 offsetY) override;
  // A slide in progress stops where it stands (the panel moved the bar).
  void StopSlide();
  i32 HitTest(i32 x, i32 y) override;
  i32 GetCursor(i32 x, i32 y, u32 keyState) override;
  i32 OnRButtonClick(i32 x, i32 y, u32 keyState) override;
  i32 OnLButtonClick(i32 x, i32 y, u32 keyState) override;

  // The first present slot whose button holds the point, -1 for none.
  i32 SlotAt(i32 x, i32 y);

  i32 groupCount = 0;
  i32 ctrlHeld = 0;
  // The running slide's way: 1 in (the counter rises to its end), -1 out (it falls to 1).
  i32 slideStep = 1;
  std::vector<i32> present, shownCounts, shownAllSelected;
  std::vector<CRefPtr<CGroupButton>> buttons;
  std::vector<CRefPtr<CStatic>> numbers, counts;
};

// The button layout of the bar's button skin (property 3 of part 0): the design size and the
// number and count rectangles, scaled to a button of that width and inner height; all zero
// without the property, and zero rectangles for a design size of 0.
struct CGroupButtonLayout {
  UIRect number{}, count{};
};
CGroupButtonLayout GetGroupButtonLayout(const CSkin* skin, i32 width, i32 innerHeight);
