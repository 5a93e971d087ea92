// CTabBar: the production tab bar, the main panel of window kind 3: a dialog whose tab control
// holds the five production pages (armed units, civil units, buildings, constructions,
// strikes). The bar fills its pages once the mission of the local player's world has ticked,
// keeps them in step at its tick, refuses empty tabs, remembers each world's scroll positions
// and the selected tab in the interface, and names its tabs with tooltips while the main panel
// is shown. Creation and the procedure run on the main thread; Tick, ForceRefresh and the
// rebuilds they start run in the interface's tick on the logic thread, under the frame
// semaphore.
#pragma once

#include <vector>

#include "core/base_objects.h"
#include "hud/interface_windows.h"
#include "hud/tabs/production_tab.h"
#include "platform/types.h"
#include "ui/dialog.h"
#include "ui/tab_control.h"
#include "ui/text_element.h"

class CUnitsTab;

inline constexpr i32 kTabBarWindowKind = 3;
inline constexpr i32 kTabBarSkin = 165, kTabControlSkin = 168;
inline constexpr i32 kTabControlId = 24606;
inline constexpr i32 kTabBarPages = 5;
inline constexpr i32 kStrikesTab = 4;
// The dialog initialisation the interface windows send through the front end's procedure,
// with the tab bar's argument.
inline constexpr u32 kDialogInitialise = 272;
inline constexpr u32 kTabBarInitArgument = 2;

// Whether a screen of the front end covers the whole game (statistics, mission screen,
// cut-scenes): tab tooltips made meanwhile start hidden. No such screen exists yet.
inline i32 FullScreenScreenOpen = 0;

class CTabBar : public CDialog {
 public:
  CTabBar() = default;
  ~CTabBar() override;

  i32 GetWindowKind() override { return kTabBarWindowKind; }
  i32 GetCursor(i32 x, i32 y, u32 keyState) override;
  i32 OnMouseWheel(i32 x, i32 y, i32 delta, u32 keyState) override;

  // The dialog (shown with the main panel or not), run with DialogProc, and its pages; 1.
  i32 Create(const UIRect& rect, i32 panelShown);
  void CreatePages();
  static i32 DialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);

  void Tick();
  // The mission counts as started and every page is rebuilt.
  void ForceRefresh();
  void OnPlayerWorldAttached();
  void RefreshPages(i32 units, i32 buildings, i32 strikes);
  // The tab-name tooltips made anew (none while the main panel is hidden or the switch is off).
  void Rebuild();
  void RemoveTabTooltips();
  // Each page's first visible item for the player's world and the current tab, into the
  // interface; and back.
  void SaveTabState();
  void RestoreTabState();
  // When the current page lists nothing, the first page that lists items becomes current.
  void SelectNonEmptyTab();
  // The units page under the mouse with its record and item; null with -1, -1 elsewhere.
  CUnitsTab* GetUnitItemUnderMouse(i32& recordId, i32& item);
  // The mesh handles every page holds for its items let go (the interface resets its world
  // state); a page's items stay listed and show no model until they are rebuilt.
  void ReleaseItemResources();
  // The element stands on the current page.
  bool IsCurrentPage(CUIElement* element) const;
  CProductionTab* GetStrikePage() const;
  CProductionTab* CurrentPage() const;
  CProductionTab* Page(i32 index) const;
  i32 PageCount() const;
  // A script's choice: a tab below the count becomes current, others change nothing.
  void SelectTab(i32 tab);

  // A child of the dialog (the dialog holds it); null until the pages are made.
  CTabControl* tabControl = nullptr;
  std::vector<CRefPtr<CTextElement>> tabTooltips;
  i32 tooltipSwitchSeen = 0;
  i32 missionStarted = 0;

 private:
  // (1, 0) to the page that was current, (0, 1) to tab to, then tab to selected.
  void SwitchTo(i32 to);
};

// The main panel when it is the tab bar, else null.
inline CTabBar* GetTabBar() {
  CDialog* panel = MainPanelWindow.Get();
  return panel && panel->GetWindowKind() == kTabBarWindowKind ? dynamic_cast<CTabBar*>(panel) : nullptr;
}

// The page of tab index of the bar's tab control; null outside the tabs or for another page.
inline CProductionTab* GetProductionPage(const CTabControl& tabs, i32 index) {
  return index >= 0 && index < tabs.GetTabCount() ? dynamic_cast<CProductionTab*>(tabs.GetPage(index)) : nullptr;
}

// The interface's main panel as the tab bar: made on the tab bar's rectangle, anchored to
// slide, above the view frames' divider; none while the campaign's mask hides it. 1.
i32 CreateTabBarWindow();
