// CEditorToolPanel: the editor's tool panel in the tab control (8479) of the editor's object
// panel. It builds up to seven pages, sets their controls from a snapshot of the editor's tool
// state and turns their notifications into editor commands; it never changes the editor's
// state itself, so a command the queue refuses leaves the editor as it was.
#pragma once

#include "core/base_objects.h"
#include "editor/history_bar.h"
#include "platform/types.h"
#include "ui/popup_menu.h"
#include "ui/tab_page.h"
#include "ui/ui_element.h"

class CDialog;
class CEditorPalette;
class CComboBox;
class CControl;
class CTabControl;

inline constexpr i32 kEditorToolTabControl = 8479;
// The history bar's button of slot i is this id + i.
inline constexpr i32 kHistoryFirstButton = 1239;
// The mesh-preview switch (a console variable): 0 leaves the history buttons without meshes.
extern i32 editorMeshPreviews;

// Tab kinds, in the order the panel builds them.
enum EditorTabKind : i32 {
  kTabTextures = 0,
  kTabAltitudes = 1,
  kTabObjects = 2,
  kTabSpecials = 3,
  kTabTunnels = 4,
  kTabGenerator = 5,
  kTabView = 6,
  kEditorTabCount = 7,
};

// The snapshot of the editor's tool state the controls show.
struct CEditorToolState {
  u32 editorFlags = 0;
  i32 textureKind = 0;
  i32 textureSize = 0;
  u32 heldTextureMask = 0;
  i32 heightShape = 0;
  i32 heightSize = 2;
  i32 heightForce = 5;
  i32 resourceSize = 1;
  i32 resourceAmount = 5;
  i32 tunnelKind = 0;
  u32 tunnelVariantMask = 0;
  i32 tunnelSize = 1;
  const CEditorPalette* palette = nullptr;
  i32 paletteRace = -1, paletteGroup = -1, paletteEntry = -1;
  i32 hitPoints = 100, crewPercent = 100, moneyPercent = 0;
};

// The combo's chosen row, -1 without one.
i32 ComboRow(const CComboBox* combo);
// An order with that command and parameter into the editor's queue; 0 (the order released)
// when the queue is full.
i32 PostPanelCommand(u16 command, u32 value);

class CEditorToolPanel {
 public:
  // Builds the pages in the tab control and sets them from state; 0 when nothing was built (no
  // panel, a tab control taller than wide, a tab that could not be inserted).
  i32 Refresh(const CEditorToolState& state);
  i32 BuildTabs();
  // The notifications of the panel's controls (message, control id, value); 1 when handled.
  i32 HandleMessage(u32 message, i32 id, i32 value);
  void OnButton(i32 id);
  void OnTabChange(i32 index);
  void SelectTab(i32 kind);
  // The objects page's entry list filled afresh from the palette for the chosen race and group
  // (a level opened or a point placed changes the marker groups' entries), row selected (-1 none).
  void FillEntryList(i32 row);
  // The texts of the specials tab.
  void ShowLiquidKind(i32 kind);
  void ShowResourceValue(i32 which, i32 value);
  // The objects page's properties for the entry kind (8: tool mode 8): first the hit points,
  // brush or bridge size, second the crew percentage or brush force, third the money percentage
  // (kinds 20, 21); crew count -1 leaves the crew label without a number.
  void ShowObjectProperties(i32 kind, i32 first, i32 second, i32 third, i32 crewCount);
  // Rewrites the crew label alone (the crew slider moved).
  void ShowCrewCount(i32 crewCount);
  i32 propertyKind = 0;
  // The size slider of tool mode 1, 2, 8 or 10 at value; other modes change nothing.
  void SetToolSizeSlider(i32 mode, i32 value);
  // Mode 1: the altitudes tab's shape button checked alone, the brush controls following it;
  // mode 2: the textures tab's row chosen; other modes nothing.
  void ShowToolShape(i32 shape, i32 mode);
  void SetTunnelDragCheck(i32 checked);
  // The interface bar showed or hid the panel: hidden on the objects tab, the history bar goes too.
  void OnPanelVisibility(i32 show);
  // The entries chosen on the objects page, newest first.
  CEditorHistory history;
  // The history bar (the editor's main panel): its creation, closing and button clicks; 1 when
  // a click was taken.
  i32 HistoryBarMessage(CDialog* bar, u32 message, u32 wParam, u32 lParam);
  // N buttons for the bar's height, the history given N slots, the current choice checked.
  void BuildHistoryBar(CDialog* bar);
  // The buttons redrawn from the slots, slot selected's checked (-1 none).
  void RefreshHistoryBar(i32 selected);
  // The slot's entry chosen again on the objects page.
  void SelectHistoryEntry(i32 slot);
  // From the bar's creation to its closing.
  bool historyBarShown = false;
  // The page of a tab kind; null when that tab was not built.
  CTabPage* Page(i32 kind) const;
  i32 TabIndex(i32 kind) const { return kind >= 0 && kind < kEditorTabCount ? tabIndex[kind] : -1; }
  i32 TabCount() const { return tabCount; }
  // Drops every page (the panel closes or a new build follows).
  void ReleasePages();
  // The editor menu (menu 126) built anew; the interface bar shows it as its menu strip.
  void CreateMenu();
  CPopupMenu* GetMenu() const { return menu.Get(); }

  i32 currentTab = -1;

 private:
  void BuildTexturesTab(CTabPage* page, const UIRect& area, bool tall);
  void BuildAltitudesTab(CTabPage* page, const UIRect& area, bool tall);
  void BuildObjectsTab(CTabPage* page, const UIRect& area, bool tall);
  void BuildSpecialsTab(CTabPage* page, const UIRect& area, bool tall);
  void BuildTunnelsTab(CTabPage* page, const UIRect& area, bool tall);
  void BuildGeneratorTab(CTabPage* page, const UIRect& area, bool tall);
  void BuildViewTab(CTabPage* page, const UIRect& area, bool tall);
  void SetControls(const CEditorToolState& state);
  void FillGroups(i32 race);
  void OnGroupSelected(i32 row);
  void OnEntrySelected(i32 row);
  // The objects page's choice buttons 1449 to 1454 by the current property kind.
  void OnChoiceButton(CDialog* page, i32 id);
  // The generator's spectral (1) or gradient-noise (0) run with the tab's sliders.
  void PostGenerator(CDialog* page, i32 spectral);
  CDialog* HistoryBar() const;
  void CheckHistoryButton(i32 slot);
  // The record a slot previews: a marker group's marker record, else the entry's.
  i32 HistoryRecordId(const CHistorySlot& slot) const;
  // A control of the page of that kind; null when either is not there.
  template <class T>
  T* Item(i32 kind, i32 id) const;
  // The control with that id on any page.
  template <class T>
  T* AnyItem(i32 id) const;

  CRefPtr<CTabPage> pages[kEditorTabCount];
  CRefPtr<CPopupMenu> menu;
  const CEditorPalette* palette = nullptr;
  i32 tabIndex[kEditorTabCount] = {-1, -1, -1, -1, -1, -1, -1};
  i32 tabCount = 0;
  // The objects tab's label 1446 and slider 1445 where the build put them (the properties move
  // them away and back).
  UIRect homeLabel{}, homeSlider{};
};

// The kind of a history slot's group (context: the palette); -1 for an empty slot or one the
// palette does not hold.
i32 SlotGroupKind(const void* context, const CHistorySlot& slot);
// "Crew" with the count, or without a number for a negative count.
CWideString CrewLabel(i32 crewCount);
// The control's caption, with longText as its tooltip when that is wider than the control; an
// empty longText takes the tooltip away, one that fits leaves it as it was.
void SetCaptionWithTooltip(CControl* control, const CWideString& caption, const CWideString& longText);
// The tab control of the editor's object panel; null without the panel.
CTabControl* EditorToolTabControl();
// Shape 9 (the crack) takes no size and no force: the altitudes tab's brush controls follow it.
void EnableAltitudeBrushControls(CDialog* page, i32 shape);
