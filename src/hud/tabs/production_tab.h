// CProductionTab: the common base of the production tab bar's pages (armed and civil units,
// buildings, strikes). A page is a grid of item buttons that scrolls through a longer list of
// items, with a back and a forward scroll button. The base keeps the layout, the scrolling and
// the page procedure; the pages differ only in the properties below, whose base answers are
// the ones a plain page needs. The procedure, the wheel and the drag run on the main thread;
// the scroll operations are also called from the pages' updates on the logic thread, under
// the frame semaphore.
#pragma once

#include <vector>

#include "core/base_objects.h"
#include "core/strings.h"
#include "hud/tabs/item_lists.h"
#include "platform/types.h"
#include "ui/button.h"
#include "ui/tab_page.h"

class CAnimButton;
class CTabControl;
struct CPortraitMeshes;

inline constexpr i32 kTabBackButtonId = 0x6011;
inline constexpr i32 kTabForwardButtonId = 0x6012;
inline constexpr i32 kTabItemButtonId = 0x6200;  // + slot
inline constexpr i32 kTabDefaultBarSkin = 17;
inline constexpr i32 kTabDefaultItemButtonSkin = 20;

class CProductionTab : public CTabPage {
 public:
  CProductionTab();
  ~CProductionTab() override;

  i32 GetCursor(i32 x, i32 y, u32 keyState) override;
  i32 OnMouseWheel(i32 x, i32 y, i32 delta, u32 keyState) override;

  // The page's own operations, in their slot order; the base's answers.
  // 1 when the message was handled; else the tab bar passes it on.
  virtual i32 Proc(u32 message, u32 wParam, u32 lParam);
  // Before the current tab changes: (1, 0) to the page that was current, (0, 1) to the new one.
  virtual void OnTabChange(i32 wasCurrent, i32 isNew) { (void)wasCurrent, (void)isNew; }
  virtual void AdjustItemArea(UIRect& area) { (void)area; }
  // The items get tooltips whatever ShowDescriptionsAsTooltips says.
  virtual i32 WantsTooltips() { return 0; }
  virtual i32 UsesExtendedTooltips() { return 0; }
  virtual i32 TooltipShowsNameAndDescription() { return 1; }
  virtual i32 HasLeftTexts() { return 0; }
  virtual i32 LeftTextInTooltip() { return 0; }
  virtual void FormatLeftText(const CWideString& text, CWideString& result) { (void)text, (void)result; }
  virtual i32 HasRightTexts() { return 0; }
  virtual i32 RightTextInTooltip() { return 0; }
  virtual void FormatRightText(const CWideString& text, CWideString& result) { (void)text, (void)result; }
  virtual i32 HasItemBars() { return 0; }
  virtual i32 UsesMarkerBars() { return 0; }
  // The item buttons are check buttons with a stored state per item.
  virtual i32 HasToggleItems() { return 0; }
  // A click flips the stored state.
  virtual i32 CanToggleItem() { return 0; }
  virtual i32 AllowsTabCycling() { return 1; }
  virtual i32 OnItemClick(i32 item, i32 doubleClick) { return (void)item, (void)doubleClick, 0; }
  // Whether the page acted.
  virtual i32 OnItemRightClick(i32 item) { return (void)item, 0; }
  virtual float GetItemRotation(i32 item) { return (void)item, 0.0f; }
  // The item's button-data record (its view values) or null; fills the nine mesh handles.
  virtual const u32* GetItemMeshes(i32 item, CPortraitMeshes& meshes) { return (void)item, (void)meshes, nullptr; }
  // The colour index the item's meshes are drawn with: the local player's side colour.
  virtual i32 GetSideColor(i32 item);
  virtual i32 HasCaptions() { return 0; }
  // -1 from the page's shape, 0 column by column, other row by row.
  virtual i32 GetWantedFillOrder() { return -1; }
  virtual i32 GetWantedRows() { return -1; }  // -1 computed
  virtual i32 GetWantedColumns() { return -1; }
  virtual i32 GetGridMarginX() { return 4; }  // unscaled pixels
  virtual i32 GetGridMarginY() { return 4; }
  virtual i32 GetItemMargin() { return 2; }  // inside an item button
  virtual i32 GetBarSkin() { return kTabDefaultBarSkin; }  // global skin table numbers
  virtual i32 GetItemButtonSkin() { return kTabDefaultItemButtonSkin; }
  virtual i32 HasAreaMargin() { return 1; }
  virtual i32 WrapsTooltipTexts() { return 1; }
  virtual i32 KeepsTooltipMarkup() { return 0; }
  virtual i32 HasCornerIcons() { return 0; }
  // The caption static is left-aligned without word wrap, else right-aligned.
  virtual i32 UsesLeftCaptionStyle() { return 1; }

  // Creates the page in the tab control's page area and lays it out; the result of Layout.
  i32 AddToTabControl(CTabControl& tabs, i32 index, const CWideString* wideCaption, const CWideString* tallCaption,
                      CSkin* pageSkin, CSkin* tabSkin);
  // Fixes the fill order, the scroll buttons and the grid for the page rectangle; 1.
  i32 Layout(const UIRect& pageRect);

  // The number of items the page lists (a page without items is never made current).
  virtual i32 GetItemCount() { return i32(items.names.size()); }
  // page 0 moves the first visible item one line, 1 one window.
  virtual void ScrollBack(i32 page);
  virtual void ScrollForward(i32 page);
  // Moves to the next tab of the owning tab control, from the last back to the first.
  void NextTab();
  // Each button is on while there is something to scroll to on its side.
  void UpdateScrollButtons();
  void SetBackButtonOn(i32 on);
  void SetForwardButtonOn(i32 on);
  // After OnlyRequiredTooltips changed: both buttons active (and shown with the option off),
  // then the usual rule.
  void ApplyOnlyRequiredTooltips();
  // Puts the items of the current window into the existing slots and hides the slots without
  // an item. Virtual so that the pages' tests can count the refreshes.
  virtual void RefreshItemButtons();
  // Moves the window to the requested first item (clamped to the last full window, on a whole
  // line), refreshing only when it moved; sets the scroll buttons in both cases.
  void LayoutVisibleItems();
  // Moves the window to the line of item (clamped likewise) and sets the scroll buttons.
  void ScrollToItem(i32 item);
  // Removes every item and closes every slot widget; the requested first item stays.
  void ClearItems();

  // Items per line: a row of columns (row by row) or a column of rows (column by column).
  i32 LineLength() const { return fillOrder == 0 ? columns : rows; }

  i32 fillOrder = 0;  // 0 row by row (scrolls vertically), 1 column by column
  CRefPtr<CButton> backButton;
  CRefPtr<CButton> forwardButton;
  UIRect itemArea;
  i32 gridOriginX = 0, gridOriginY = 0;  // the item area's top-left less the page's
  i32 visibleSlots = 0, rows = 0, columns = 0;
  i32 itemWidth = 0, itemHeight = 0;
  i32 itemCount = 0, firstVisibleItem = 0;
  i32 requestedFirstItem = 0;  // the pages set it before LayoutVisibleItems
  i32 textWidth = 0;  // captions and tooltips are wrapped to it
  // The option values when the page was made; the pages compare them on every update.
  i32 onlyRequiredTooltipsSeen = 0, showDescriptionsSeen = 0;

  // Appends an item to the lists and, while it fits the window, makes its button and the
  // widgets on it; the new item's index. The two gauges are for pages that show extra ones.
  i32 AddItem(const CWideString& name, const CWideString& description, const CWideString& leftText,
              const CWideString& rightText, const CWideString& caption, i32 active, i32 gaugeA, i32 gaugeB,
              i32 icon0, i32 icon1);

  // Closes every slot widget and makes the widgets of the visible window again; hidden
  // fillers keep one button per slot while the window stands at the end of a longer list.
  void CreateItemButtons();

  // The item texts after the item was added; the visible item's widgets follow. Without
  // extended tooltips the stored description stays.
  void SetItemTexts(i32 item, const CWideString& name, const CWideString& description);
  void SetItemCaption(i32 item, const CWideString& caption);
  void SetItemRightText(i32 item, const CWideString& text);
  // Drops every slot's tooltip and builds those of the visible items again.
  void RebuildTooltips();

  // The widgets on the visible item buttons: a plain progress bar or a marker bar with the
  // right label above it, and two corner icons.
  void CreateItemBar(i32 slot, i32 maximum, i32 position, const std::vector<i32>& markers);
  void RemoveItemBar(i32 slot);
  void RecreateItemBars();
  void SetItemBarPosition(i32 item, i32 position);
  // The new marker's index in the item's list; 0 for an item without bar entries.
  i32 AddItemMarker(i32 item, i32 value);
  void SetItemMarker(i32 item, i32 marker, i32 value);
  void RemoveItemMarker(i32 item, i32 marker);
  // A change of skin while both icons stay is stored, and shown when the slot is rebuilt.
  void SetItemIcons(i32 item, i32 icon0, i32 icon1);
  // The item button's inner rectangle less its skin's inset.
  UIRect SlotRect(i32 slot);
  // The slot of a visible item in a slot list of that length, else -1.
  i32 VisibleSlot(i32 item, size_t listLength) const;

  CItemLists items;
  CSlotWidgets slots;

 private:
  // The visible slot of the item button that contains the point, with an item; -1 for none.
  i32 SlotAtPoint(i32 x, i32 y);
  // A right or middle release outside a drag: moves to the next tab when the page cycles.
  i32 CycleTabsOnRelease(i32 x, i32 y);
  void LineBack();
  void ClearDrag();
  // A click on a toggle item's button: the stored state flips when the page allows it, and
  // the button shows the stored state either way.
  void ToggleItem(i32 slot);
  // The item button's check mark shows the item's stored state (toggle pages only).
  void ShowCheckState(CAnimButton& button, i32 item);
  // A check button on toggle pages, which flips its mark on a click.
  u32 ItemButtonStyle();
  void PlaceRightLabel(i32 slot, i32 bottom);
  CDialog* Overlay(i32 slot);
  bool SlotShowsIcons(i32 slot, const CItemIcons& icons) const;
  void RebuildSlotIcons(i32 slot, const CItemIcons& icons);
  // The first item of the last full window, on a whole line.
  i32 LastWindowStart();
  void RefreshSlots();
  void AppendToLists(const CWideString& name, const CWideString& description, const CWideString& leftText,
                     const CWideString& rightText, const CWideString& caption, i32 active, i32 icon0, i32 icon1);
  // The meshes and view of an item on its button, its meshes made once per item; turn sets
  // the turning as well.
  void HandItemModel(CAnimButton& button, i32 item, bool turn);
  // The top-left of the grid: the parent window's inner rectangle (the page's own without a
  // parent) moved by the grid origin offset.
  void GridOrigin(i32& x, i32& y);
  // The button of slot and the widgets on it, appended to the slot lists; item -1 makes a
  // hidden filler.
  void MakeSlotWidgets(i32 slot, i32 item, i32 originX, i32 originY);
  void CloseSlotWidgets();
  bool ItemsHaveTooltips();
  // The tooltip of an item on its button: the wrapped name (and description) with the left
  // text after them; null when it could not be made.
  CRefPtr<CTextElement> BuildItemTooltip(i32 item, CAnimButton& button);
  void CloseTooltips();
  // The visible item's caption static shows its wrapped caption, or nothing.
  void ShowCaption(i32 slot, i32 item);

  i32 dragTracking = 0, dragging = 0;
  i32 anchorX = 0, anchorY = 0;
  i32 dragDistanceX = 0, dragDistanceY = 0;
};
