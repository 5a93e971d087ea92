// The view frame windows: their controls, their place on the seams and their buttons.
#include "hud/view_frames.h"

#include "hud/game_views.h"
#include "hud/interface_bar.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/minimap_window.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

// Holds the upright divider, and ViewFrame2Window the level one. Either is null when its skin is
// missing or its creation failed.
CRefPtr<CDialog> ViewFrame1Window;
CRefPtr<CDialog> ViewFrame2Window;

namespace {

constexpr u32 kFrameStyle = kStyleDialogFrame | kStyleAbsAlign;  // pixels, no frame added
constexpr u32 kFrameStaticStyle = 0x90000001;
constexpr i32 kFrameStaticId = -1;

// A fixed size of zero or below counts as none and gives 0.
i32 FrameFixedWidth(const CSkin* skin) { return skin != nullptr && skin->fixedWidth > 0 ? skin->fixedWidth : 0; }
i32 FrameFixedHeight(const CSkin* skin) { return skin != nullptr && skin->fixedHeight > 0 ? skin->fixedHeight : 0; }

// The skin's fixed size centred in area (a skin without one fills it).
UIRect CentredIn(const UIRect& area, const CSkin* skin) {
  // In an area 100 wide a skin of 40 starts 30 from the left. A skin wider than the area sticks
  // out evenly on both sides.
  const i32 w = FrameFixedWidth(skin) > 0 ? FrameFixedWidth(skin) : area.Width();
  const i32 h = FrameFixedHeight(skin) > 0 ? FrameFixedHeight(skin) : area.Height();
  const i32 left = area.left + (area.Width() - w) / 2;
  const i32 top = area.top + (area.Height() - h) / 2;
  return UIRect{left, top, left + w, top + h};
}

// With an odd height the lower half gets the extra row: 101 splits into 50 and 51, and the halves
// meet without a gap.
UIRect UpperHalf(const UIRect& r) { return UIRect{r.left, r.top, r.right, r.top + r.Height() / 2}; }
UIRect LowerHalf(const UIRect& r) { return UIRect{r.left, r.top + r.Height() / 2, r.right, r.bottom}; }

// A missing skin leaves the frame without this button; the frame itself is still used.
void AddButton(CDialog* frame, i32 id, i32 skinNumber, const UIRect& area) {
  CSkin* skin = GetSkin(skinNumber);
  if (skin == nullptr) return;
  // The frame takes over the creation reference.
  CButton* button = new CButton;
  const CWideString noCaption;
  button->Create(&noCaption, kButtonStylePixels | u32(kStyleShown), 0, CentredIn(area, skin), frame, id, skin);
}

void AddFrameStatic(CDialog* frame, const UIRect& area) {
  CSkin* skin = GetSkin(kColumnDividerFrameSkin);
  if (skin == nullptr) return;
  CStatic* frameStatic = new CStatic;
  frameStatic->Create(CWideString(), StaticStyleToState(kFrameStaticStyle), CentredIn(area, skin), skin, frame,
                      kFrameStaticId, kCreatePixels);
}

// Button presses go to InterfaceNotify under the button's id, other messages to the dialog's
// default handling.
i32 ViewFrameProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (message == kDialogCommand) {
    InterfaceNotify(i32(wParam));
    return 1;
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

// An empty frame window of that skin on rect, run without taking the keyboard.
CRefPtr<CDialog> MakeFrame(i32 skinNumber, const UIRect& rect) {
  CRefPtr<CDialog> frame;
  CSkin* skin = GetSkin(skinNumber);
  // A divider skin without a fixed width makes the column's rectangle 0 wide, so it ends here with
  // an empty reference.
  if (skin == nullptr || rect.Width() <= 0 || rect.Height() <= 0) return frame;
  frame.Attach(new CDialog);
  // The frame starts hidden unless the secondary views are already on.
  const u32 shown = (InterfaceState & kStateSecondaryViews) ? kStyleShown : 0u;
  if (!frame->Create(kFrameStyle | shown, rect, skin)) frame.Release();
  return frame;
}

// The slot is written in either case, so a frame that could not be made or run leaves it null.
void RunFrame(CRefPtr<CDialog>& slot, CRefPtr<CDialog>& made) {
  if (made && made->Run(&ViewFrameProc, 0, 0, 0) != 1) made.Release();
  slot = made;
}

// Moves a control of the frame so that it is centred in area.
void CentreControl(CDialog* frame, i32 id, const UIRect& area) {
  CUIElement* control = frame->GetItem(id);
  if (control == nullptr) return;
  const UIRect want = CentredIn(area, control->skin);
  // Move takes an offset, hence the difference between the wanted and the present corner.
  control->Move(want.left - control->rect.left, want.top - control->rect.top);
}

UIRect PlacedRect(const CRefPtr<CDialog>& window) { return window->GetPlacementRect(); }

}  // namespace

// Earlier frames are ended first, so calling this again replaces them. The new ones start at the
// top left corner, and LayoutViewFrames gives them their place.
i32 CreateViewFrames() {
  DestroyViewFrames();
  const i32 width = GetDisplayModeWidth(), height = GetDisplayModeHeight();
  const i32 columnWidth = FrameFixedWidth(GetSkin(kColumnDividerSkin));
  CRefPtr<CDialog> column = MakeFrame(kColumnDividerSkin, UIRect{0, 0, columnWidth, height});
  if (column) {
    column->templateName = kViewColumnName;
    const UIRect r = column->rect;
    AddFrameStatic(column.Get(), r);
    AddButton(column.Get(), kSwapFirstViewButton, kColumnDividerButtonSkin, UpperHalf(r));
    AddButton(column.Get(), kSwapSecondViewButton, kColumnDividerButtonSkin, LowerHalf(r));
  }
  RunFrame(ViewFrame1Window, column);
  // A third of the display wide and as high as its skin.
  CRefPtr<CDialog> row = MakeFrame(kRowDividerSkin, UIRect{0, 0, width / 3, FrameFixedHeight(GetSkin(kRowDividerSkin))});
  if (row) {
    row->templateName = kViewRowName;
    AddButton(row.Get(), kSwapSecondaryViewsButton, kRowDividerButtonSkin, row->rect);
  }
  RunFrame(ViewFrame2Window, row);
  return 1;
}

void LayoutViewFrames() {
  // The row is placed against the column, so nothing is laid out unless both exist.
  if (!ViewFrame1Window || !ViewFrame2Window) return;
  const i32 width = GetDisplayModeWidth(), height = GetDisplayModeHeight();
  const bool barAtBottom = (InterfaceState & kStateBarAtBottom) != 0;
  const bool mirrored = (InterfaceState & kStateMirroredLayout) != 0;
  // The free height between the bar and the object panel.
  i32 top = barAtBottom ? 0 : InterfaceBarHeight();
  i32 bottom = barAtBottom ? height - InterfaceBarHeight() : height;
  // In arrangement 0 the panel's lower edge replaces the top limit, in arrangement 1 its upper
  // edge replaces the bottom one. Other arrangements leave the limits set by the bar.
  if (ObjectPanelWindow) {
    const u32 arrangement = InterfaceState & kStateArrangementMask;
    if (arrangement == 0) top = PlacedRect(ObjectPanelWindow).bottom;
    else if (arrangement == 1) bottom = PlacedRect(ObjectPanelWindow).top;
  }
  const i32 mid = (top + bottom) / 2;
  CDialog& column = *ViewFrame1Window;
  CDialog& row = *ViewFrame2Window;
  i32 x = 0;
  if (mirrored) {
    const i32 p = MainPanelWindow ? PlacedRect(MainPanelWindow).right : 0;
    // The column is centred on the first third of the free width. With the panel ending at 300, a
    // display of 1200 and a column 20 wide, 300 + 300 - 10 gives 590.
    x = p + (width - p) / 3 - column.rect.Width() / 2;
  } else {
    const i32 q = MainPanelWindow ? PlacedRect(MainPanelWindow).left : width;
    // Unmirrored, the seam lies at two thirds: a panel starting at 900 and a column 20 wide give
    // 600 - 10 = 590.
    x = (2 * q) / 3 - column.rect.Width() / 2;
  }
  column.SetPosition(x, mid - column.rect.Height() / 2, -1);
  // The row joins the column on the side of the narrower third, left when mirrored and right
  // otherwise.
  const i32 rowX = mirrored ? x - row.rect.Width() : x + column.rect.Width();
  row.SetPosition(rowX, mid - row.rect.Height() / 2, -1);
  // The controls follow after both SetPosition calls, because their areas are taken from the
  // frames' new rectangles.
  CentreControl(&row, kSwapSecondaryViewsButton, row.rect);
  CentreControl(&column, kSwapFirstViewButton, UpperHalf(column.rect));
  CentreControl(&column, kSwapSecondViewButton, LowerHalf(column.rect));
  CentreControl(&column, kFrameStaticId, column.rect);
  column.Repaint();
  row.Repaint();
}

void DestroyViewFrames() {
  for (CRefPtr<CDialog>* slot : {&ViewFrame1Window, &ViewFrame2Window}) {
    // The local reference keeps the window alive while the slot is emptied, so code that runs
    // during EndDialog already finds the slot null.
    CRefPtr<CDialog> window = *slot;
    slot->Release();
    if (window) window->EndDialog(-1);
  }
}

// The frames' own buttons swap the worlds of two views: the row's button views 1 and 2, the
// column's buttons view 0 with 1 or 2. Mini-map ids go to the mini-map and the rest to the
// interface bar.
void InterfaceNotify(i32 id) {
  switch (id) {
    case kSwapSecondaryViewsButton: SwapViewWorlds(1, 2); break;
    case kSwapFirstViewButton: SwapViewWorlds(1, 0); break;
    case kSwapSecondViewButton: SwapViewWorlds(2, 0); break;
    case kMiniMapZoomIn:
    case kMiniMapZoomOut:
    case kMiniMapTerrain:
    case kMiniMapSides:
    case kMiniMapTypes: ApplyMiniMapMode(id); break;
    default: HandleInterfaceBarCommand(id); break;
  }
}
