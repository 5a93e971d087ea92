// The production tab bar: its pages and their order, the fill once the mission has ticked,
// the guarded tab switches, the tab memory in the interface and the tab-name tooltips.
#include "hud/tabs/tab_bar.h"

#include "frontend/front_end_state.h"
#include "gamedata/level.h"
#include "gamedata/mission_host.h"
#include "hud/campaign_interface_mask.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "hud/panel/kept_text.h"
#include "hud/panel/panel_settings.h"
#include "hud/side_panels.h"
#include "hud/tabs/buildings_tab.h"
#include "hud/tabs/strikes_tab.h"
#include "hud/tabs/units_tab.h"
#include "hud/view_frames.h"
#include "players/player.h"
#include "ui/input_system.h"
#include "ui/skin_set.h"
#include "ui/ui_manager.h"

namespace {

// Builds and runs the tab bar dialog and its five production pages. CreateTabBarWindow replaces
// the old main panel and calls Create, which attaches DialogProc and has CreatePages add the pages
// to the tab control. The pages stay empty until missionStarted is set; from then on Tick passes
// updates to them. Switches made from code go through SwitchTo, while a kTabAskSwitch message is
// answered in DialogProc, and both tell the pages through OnTabChange. Scroll positions and the
// selected tab are written to the interface on kDialogDestroy and read back once the pages exist.
constexpr u32 kHiddenStyle = 0x400001, kShownStyle = 0x10400001;
constexpr u32 kTabControlStyle = 0x90000000;
constexpr i32 kTabButtonSkins[kTabBarPages] = {169, 170, 171, 172, 173};
constexpr i32 kBuildingsPageSkin = 167;

CPlayer* TabBarPlayer() {
  CGameInterface* local = LocalInterface();
  return local != nullptr ? local->player : nullptr;
}

// The mission host of the local player's world has run its first tick.
bool MissionHasTicked() {
  CPlayer* player = TabBarPlayer();
  CLevel* world = player != nullptr ? player->world : nullptr;
  return world != nullptr && world->missionHost != nullptr && world->missionHost->ticked != 0;
}

// Gives -1 without a local player. DialogProc checks for a player before it saves, so the destroy
// path does not file positions under -1.
i32 PlayerWorld() {
  CPlayer* player = TabBarPlayer();
  return player != nullptr ? player->GetWorldIndex() : -1;
}

// The concrete class is found by cast; a page that is none of the three types is left as it is.
void RebuildPage(CProductionTab& page) {
  if (auto* units = dynamic_cast<CUnitsTab*>(&page)) units->Rebuild();
  else if (auto* buildings = dynamic_cast<CBuildingsTab*>(&page)) buildings->Rebuild();
  else if (auto* strikes = dynamic_cast<CStrikesTab*>(&page)) strikes->Rebuild();
}

void UpdatePage(CProductionTab& page) {
  if (auto* units = dynamic_cast<CUnitsTab*>(&page)) units->Update();
  else if (auto* buildings = dynamic_cast<CBuildingsTab*>(&page)) buildings->Update();
  else if (auto* strikes = dynamic_cast<CStrikesTab*>(&page)) strikes->Update();
}

CWideString TabNameOf(CProductionTab& page) {
  static CKeptTranslation strikes("translateTabTooltipNameArtilery");
  if (auto* units = dynamic_cast<CUnitsTab*>(&page)) return units->GetTabName();
  if (auto* buildings = dynamic_cast<CBuildingsTab*>(&page)) return buildings->GetTabName();
  // Whatever is neither a units nor a buildings page gets the strikes name. The static is built on
  // the first call and shared by later ones.
  return strikes.Get();
}

// A page laid out empty, or filled when the mission has started.
void StartPage(CProductionTab& page, i32 filled) {
  if (filled) {
    RebuildPage(page);
    return;
  }
  page.requestedFirstItem = page.firstVisibleItem;
  page.LayoutVisibleItems();
}

}  // namespace

// The tooltips are windows of their own on the window stack, so dropping the bar's references
// would not close them.
CTabBar::~CTabBar() { RemoveTabTooltips(); }

// Gives 0 before the tab control exists, so loops bounded by it run no pass and need no null check
// of their own.
i32 CTabBar::PageCount() const { return tabControl != nullptr ? tabControl->GetTabCount() : 0; }

CProductionTab* CTabBar::Page(i32 index) const {
  return tabControl != nullptr ? GetProductionPage(*tabControl, index) : nullptr;
}

// With no tab selected the index is -1, which GetProductionPage turns into null.
CProductionTab* CTabBar::CurrentPage() const {
  return tabControl != nullptr ? Page(tabControl->GetCurSel()) : nullptr;
}

i32 CTabBar::GetCursor(i32 x, i32 y, u32 keyState) {
  if (CProductionTab* page = CurrentPage()) {
    // The page answers first; -1 means it has no cursor to offer and the dialog decides.
    const i32 cursor = page->GetCursor(x, y, keyState);
    if (cursor != -1) return cursor;
  }
  return CDialog::GetCursor(x, y, keyState);
}

i32 CTabBar::OnMouseWheel(i32 x, i32 y, i32 delta, u32 keyState) {
  if (CProductionTab* page = CurrentPage())
    if (page->OnMouseWheel(x, y, delta, keyState)) return 1;
  return CDialog::OnMouseWheel(x, y, delta, keyState);
}

i32 CTabBar::Create(const UIRect& rect, i32 panelShown) {
  // A failed creation returns 1 as well, so the result says nothing about success;
  // CreateTabBarWindow asks IsOpen instead.
  if (!CDialog::Create(panelShown ? kShownStyle : kHiddenStyle, rect, GetSkin(kTabBarSkin))) return 1;
  Run(&CTabBar::DialogProc, 0, 0, 0);
  CreatePages();
  return 1;
}

void CTabBar::CreatePages() {
  UIRect client;
  GetClientRect(&client);
  // The dialog takes over the reference the tab control is made with.
  auto* tabs = new CTabControl;
  if (!tabs->Create(kTabControlStyle, client, this, kTabControlId, GetSkin(kTabControlSkin))) {
    // The dialog has not taken over the reference, so it is given back here. tabControl stays null
    // and the bar counts no pages.
    tabs->Release();
    return;
  }
  tabControl = tabs;
  // Read once before the loop, so the five pages start alike, either filled or empty. When it is
  // 0, Tick fills them later.
  missionStarted = MissionHasTicked() ? 1 : 0;
  for (i32 tab = 0; tab < kTabBarPages; ++tab) {
    if (tab < 2) {
      CRefPtr<CUnitsTab> units;
      units.Attach(new CUnitsTab);
      units->Init(*tabControl, tab, tab == 0 ? kArmedTabMask : kCivilTabMask, missionStarted);
      continue;
    }
    CRefPtr<CProductionTab> page;
    if (tab < kStrikesTab) {
      auto* buildings = new CBuildingsTab;
      buildings->tabMask = tab == 2 ? kArmedTabMask : kCivilTabMask;
      page.Attach(buildings);
    } else {
      page.Attach(new CStrikesTab);
    }
    const CWideString empty;
    page->AddToTabControl(*tabControl, tab, &empty, &empty, GetSkin(kBuildingsPageSkin),
                          GetSkin(kTabButtonSkins[tab]));
    StartPage(*page, missionStarted);
  }
  const i32 current = tabControl->GetCurSel();
  if (current != -1 && current != 0) SwitchTo(0);
  // Recorded here so that the first Tick does not see a change and make the tooltips a second
  // time.
  tooltipSwitchSeen = ShowTabNameTooltips;
  // Must follow the filling of the pages, because it clamps the remembered positions to their item
  // counts.
  RestoreTabState();
  Rebuild();
}

void CTabBar::SelectTab(i32 tab) {
  if (tabControl != nullptr && tab >= 0 && tab < tabControl->GetTabCount()) SwitchTo(tab);
}

// The page being left is looked up through the current selection, so it has to be told before
// SetCurSel changes that. Callers make sure that tabControl is not null.
void CTabBar::SwitchTo(i32 to) {
  if (CProductionTab* was = CurrentPage()) was->OnTabChange(1, 0);
  if (CProductionTab* now = Page(to)) now->OnTabChange(0, 1);
  tabControl->SetCurSel(to);
}

i32 CTabBar::DialogProc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  if (ForwardToInterfaceWindowProc(dialog, message, wParam, lParam)) return 1;
  auto* bar = static_cast<CTabBar*>(dialog);
  switch (message) {
    case kDialogShown:
      for (i32 tab = 0; tab < bar->PageCount(); ++tab)
        if (CProductionTab* page = bar->Page(tab); page != nullptr && (InterfaceState & kStateObjectPanelShown))
          page->RebuildTooltips();
      bar->Rebuild();
      // A hidden panel must not keep the focus.
      if (!(InterfaceState & kStateMainPanelShown) && CUIManager::GetFocus() == bar) CUIManager::ReleaseFocus();
      return 1;
    case kDialogCreate:
      return 1;
    case kDialogDestroy:
      // Saved while the tab control and its pages can still be read; the positions are filed by
      // the player's world, hence the player check.
      if (TabBarPlayer() != nullptr && bar->tabControl != nullptr) bar->SaveTabState();
      // Destruction goes to each page, whereas messages that reach the end of this procedure go to
      // the current page alone.
      for (i32 tab = 0; tab < bar->PageCount(); ++tab)
        if (CProductionTab* page = bar->Page(tab)) page->Proc(message, wParam, lParam);
      return 1;
    case kTabAskSwitch: {
      if (CGameInterface* local = LocalInterface()) local->placementCursor.Hide();
      if (bar->tabControl == nullptr) return 1;
      CProductionTab* asked = bar->Page(i32(lParam));
      // Returning 0 refuses the switch, so a tab without items cannot be opened by a click.
      if (asked == nullptr || asked->GetItemCount() == 0) return 0;
      // Each page hears whether it was current and whether it will be. Going from tab 0 to tab 2,
      // page 0 gets (1, 0), page 2 gets (0, 1) and the others (0, 0).
      for (i32 tab = 0; tab < bar->PageCount(); ++tab)
        if (CProductionTab* page = bar->Page(tab))
          page->OnTabChange(tab == bar->tabControl->GetCurSel() ? 1 : 0, tab == i32(lParam) ? 1 : 0);
      return 1;
    }
    default:
      break;
  }
  CProductionTab* page = bar->CurrentPage();
  // The current page may consume the message; otherwise the dialog's default handling applies.
  if (page != nullptr && page->Proc(message, wParam, lParam)) return 1;
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}

void CTabBar::Tick() {
  if (ShowTabNameTooltips != tooltipSwitchSeen) {
    tooltipSwitchSeen = ShowTabNameTooltips;
    Rebuild();
  }
  // Until the mission has ticked the pages stay empty: their updates would fill them.
  if (missionStarted == 0) {
    if (!MissionHasTicked()) return;
    missionStarted = 1;
    // This tick fills the pages and returns; their updates begin with the next one.
    RefreshPages(1, 1, 1);
    return;
  }
  for (i32 tab = 0; tab < PageCount(); ++tab)
    if (CProductionTab* page = Page(tab)) UpdatePage(*page);
}

void CTabBar::ForceRefresh() {
  // Setting the flag lets Tick go straight to updates, without waiting for the mission or filling
  // the pages again.
  missionStarted = 1;
  RefreshPages(1, 1, 1);
}

void CTabBar::OnPlayerWorldAttached() {
  // Rebuilding comes first, since restoring clamps against the new world's item counts.
  if (missionStarted) RefreshPages(1, 1, 1);
  RestoreTabState();
}

// The arguments choose pages by kind: (0, 0, 1) rebuilds the strikes page alone.
void CTabBar::RefreshPages(i32 units, i32 buildings, i32 strikes) {
  for (i32 tab = 0; tab < PageCount(); ++tab) {
    CProductionTab* page = Page(tab);
    if (page == nullptr) continue;
    const i32 kind = page->GetWindowKind();
    if ((kind == kUnitsPageKind && units) || (kind == kBuildingsPageKind && buildings) ||
        (kind == kStrikesPageKind && strikes))
      RebuildPage(*page);
  }
}

void CTabBar::RemoveTabTooltips() {
  for (CRefPtr<CTextElement>& tooltip : tabTooltips)
    if (tooltip && tooltip->IsOpen()) tooltip->Close();
  tabTooltips.clear();
}

void CTabBar::Rebuild() {
  // The old tooltips go before the conditions are tested, so hiding the panel or turning the
  // switch off leaves none behind.
  RemoveTabTooltips();
  if (!(InterfaceState & kStateMainPanelShown) || tabControl == nullptr || ShowTabNameTooltips == 0) return;
  for (i32 tab = 0; tab < PageCount(); ++tab) {
    CProductionTab* page = Page(tab);
    CTabHeader* header = tabControl->GetHeader(tab);
    if (page == nullptr || header == nullptr) continue;
    // The tooltip joins the window stack with the reference it was made with.
    auto* made = new CTextElement;
    if (!made->Create(TabNameOf(*page), header->rect, 1, nullptr, nullptr, nullptr)) {
      made->Release();
      continue;
    }
    // A second reference beside the window stack's, so RemoveTabTooltips can still ask a tooltip
    // that was closed elsewhere whether it is open.
    CRefPtr<CTextElement> tooltip(made);
    if (FullScreenScreenOpen) tooltip->SetVisible(0);
    tabTooltips.push_back(tooltip);
  }
}

void CTabBar::RestoreTabState() {
  if (tabControl == nullptr) return;
  CGameInterface* local = LocalInterface();
  if (local == nullptr) return;
  if (local->player != nullptr) {
    const i32 world = local->player->GetWorldIndex();
    for (i32 tab = 0; tab < PageCount(); ++tab) {
      CProductionTab* page = Page(tab);
      if (page == nullptr) continue;
      // A save holds the positions: one past the page's items is clamped to them.
      const u32 remembered = local->GetTabValue(world, tab);
      const i32 count = page->GetItemCount();
      // With 5 items, a remembered 3 scrolls to 3 and a remembered 7 to 5. Comparing unsigned also
      // catches values too large for i32, which the cast would make negative.
      page->ScrollToItem(remembered > u32(count) ? count : i32(remembered));
    }
  }
  const u32 selected = local->GetCurrentTab();
  // A saved selection of -1 reads back as 4294967295, fails the range test and leaves the current
  // tab alone.
  if (selected >= u32(PageCount()) || i32(selected) == tabControl->GetCurSel()) return;
  SwitchTo(i32(selected));
}

void CTabBar::SaveTabState() {
  CGameInterface* local = LocalInterface();
  if (tabControl == nullptr || local == nullptr) return;
  const i32 world = PlayerWorld();
  for (i32 tab = 0; tab < PageCount(); ++tab)
    if (CProductionTab* page = Page(tab)) local->SetTabValue(world, tab, u32(page->firstVisibleItem));
  // Unlike the scroll positions, the selected tab is stored once for all worlds.
  local->SetCurrentTab(u32(tabControl->GetCurSel()));
}

void CTabBar::SelectNonEmptyTab() {
  if (tabControl == nullptr || tabControl->GetCurSel() < 0) return;
  CProductionTab* current = CurrentPage();
  // A current page with items is kept, even when an earlier tab has some too. If no page has
  // items, the selection does not change.
  if (current != nullptr && current->GetItemCount() > 0) return;
  for (i32 tab = 0; tab < PageCount(); ++tab) {
    CProductionTab* page = Page(tab);
    if (page == nullptr || page->GetItemCount() <= 0) continue;
    SwitchTo(tab);
    return;
  }
}

CUnitsTab* CTabBar::GetUnitItemUnderMouse(i32& recordId, i32& item) {
  // Set before the checks, so both early returns leave -1 in each.
  recordId = -1;
  item = -1;
  auto* units = dynamic_cast<CUnitsTab*>(CurrentPage());
  if (units == nullptr) return nullptr;
  UIRect client;
  GetClientRect(&client);
  if (!client.Contains(CInputSystem::GetCursorX(), CInputSystem::GetCursorY())) return nullptr;
  units->GetItemUnderMouse(recordId, item);
  return units;
}

void CTabBar::ReleaseItemResources() {
  for (i32 tab = 0; tab < PageCount(); ++tab)
    if (CProductionTab* page = Page(tab)) page->items.meshes.clear();
}

bool CTabBar::IsCurrentPage(CUIElement* element) const {
  CProductionTab* page = CurrentPage();
  // The element must be a direct child of the page; one nested deeper does not count.
  return page != nullptr && element != nullptr && element->GetParent() == page;
}

CProductionTab* CTabBar::GetStrikePage() const { return PageCount() >= kTabBarPages ? Page(kStrikesTab) : nullptr; }

i32 CreateTabBarWindow() {
  if (MainPanelWindow) {
    // This reference keeps the old panel alive after the global lets go. The global is cleared
    // before EndDialog, so GetTabBar no longer finds the closing bar.
    CRefPtr<CDialog> replaced = MainPanelWindow;
    MainPanelWindow.Release();
    replaced->SetAnchor(0, 0, 0);
    replaced->EndDialog(-1);
  }
  // Tested after the old panel is closed, so a mask that forbids the main panel also removes an
  // existing one.
  if (CurrentInterfaceMask() & kMaskNoMainPanel) return 1;
  const bool shown = (InterfaceState & kStateMainPanelShown) != 0;
  const CPanelPlacement placed = GetTabBarRect(shown);
  CRefPtr<CTabBar> bar;
  bar.Attach(new CTabBar);
  // Registered before Create, so that GetTabBar already finds the bar while its pages are being
  // made; a failed creation takes it back below.
  MainPanelWindow.Reset(bar.Get());
  bar->Create(placed.rect, shown ? 1 : 0);
  if (!bar->IsOpen()) {
    MainPanelWindow.Release();
    return 1;
  }
  bar->SetAnchor(placed.anchor, placed.shownPosition, placed.hiddenPosition);
  if (ViewFrame2Window) CUIManager::MoveAbove(bar.Get(), ViewFrame2Window.Get());
  frontEndScreens->MainMenuDialogProc(bar.Get(), kDialogInitialise, 0, kTabBarInitArgument);
  return 1;
}
