/*
 * Turns the editor's tool state into a tabbed set of controls and the user's actions on them into
 * queued editor commands. Refresh runs the first direction: it empties the tab control, builds a
 * page per enabled feature, sets the controls from the snapshot and enters the current tab.
 * HandleMessage runs the other, routing a notification by control id to a handler that posts a
 * command. Pages are stored by tab position, and tabIndex translates a tab kind into that
 * position, so BuildTabs must fill it before controls can be looked up by kind. The palette
 * pointer and the selection history are shared by the handlers of the objects page.
 */
#include "editor/tool_panel.h"

#include <bit>

#include "core/strings.h"
#include "core/translation.h"
#include "editor/editor_command_record.h"
#include "editor/editor_globals.h"
#include "editor/editor_interface.h"
#include "editor/editor_palette.h"
#include "editor/tool_panel_layout.h"
#include "objects/order.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/side_panels.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/popup_menu.h"
#include "ui/scroll_bar.h"
#include "ui/tab_control.h"

namespace {

// Indexed by EditorTabKind, as is kBuilders in BuildTabs; a new tab kind needs its entry at the
// same place in both tables.
constexpr const char* kTabCaptions[kEditorTabCount] = {
    "translateTabTextures",      "translateEditorAltitiudes", "translateTabEditorBuildings", "translateEditorTabSpecial",
    "translateEditorTabTunnels", "translateEditorGenerator",  "translateEditorView"};

// Commands the panel posts beyond those the command record names.
enum : u16 {
  kCmdTrashAdd = 345,
  kCmdTrashDelete = 346,
  kCmdTextureFill = 347,
  kCmdRace = 350,
  kCmdGroup = 351,
  kCmdMarkerStep = 353,
  kCmdPlayersDialog = 354,
  kCmdUndoWater = 360,
  kCmdRemoveWater = 361,
  kCmdGenerate = 362,
  kCmdAddTextures = 365,
  kCmdAltitudeUndo = 366,
};

CButton* AsButton(CUIElement* e) { return dynamic_cast<CButton*>(e); }

// A null page, a missing control and a control that is not a button all read as 0, so callers may
// pass Page() straight in for a tab that was not built.
i32 Checked(CDialog* page, i32 id) {
  CButton* b = page != nullptr ? AsButton(page->GetItem(id)) : nullptr;
  return b != nullptr && b->GetCheck() ? 1 : 0;
}

// Does nothing when the page or the button is absent, which lets SetControls run through the tabs
// without first asking which of them exist.
void SetChecked(CDialog* page, i32 id, i32 on) {
  if (CButton* b = page != nullptr ? AsButton(page->GetItem(id)) : nullptr) b->SetCheck(on ? i32(kButtonChecked) : 0);
}

}  // namespace

// Requires a combo, but not a drop-down list: a combo without its list answers -1, the same as one
// with no row chosen.
i32 ComboRow(const CComboBox* combo) { return combo->GetList() != nullptr ? combo->GetList()->GetCurSel() : -1; }

// An accepted order belongs to the queue from then on; a refused one is still held here and must
// be released. The handlers below ignore the result, so a refused command is dropped and not tried
// again.
i32 PostPanelCommand(u16 command, u32 value) {
  COrder* order = MakeEditorOrder(command, value);
  if (order == nullptr) return 0;
  if (PostEditorCommand(order)) return 1;
  order->Release();
  return 0;
}

CTabControl* EditorToolTabControl() {
  if (!ObjectPanelWindow) return nullptr;
  return dynamic_cast<CTabControl*>(ObjectPanelWindow->GetItem(kEditorToolTabControl));
}

void EnableAltitudeBrushControls(CDialog* page, i32 shape) {
  if (page == nullptr) return;
  for (i32 id : {1444, 1097, 1446, 1057})
    if (CControl* c = dynamic_cast<CControl*>(page->GetItem(id))) c->Enable(shape == 9 ? 0 : 5);
}

// Goes from kind to position to page. With the altitudes feature off, for instance, the objects
// tab (kind 2) sits at position 1, and kind 1 gives null because its index stays -1.
CTabPage* CEditorToolPanel::Page(i32 kind) const {
  const i32 index = TabIndex(kind);
  return index >= 0 ? pages[index].Get() : nullptr;
}

template <class T>
T* CEditorToolPanel::Item(i32 kind, i32 id) const {
  CTabPage* page = Page(kind);
  return page != nullptr ? dynamic_cast<T*>(page->GetItem(id)) : nullptr;
}

// A control with the right id but another type does not end the search; the next page is tried.
// Empty places in pages are skipped.
template <class T>
T* CEditorToolPanel::AnyItem(i32 id) const {
  for (const CRefPtr<CTabPage>& page : pages)
    if (page)
      if (T* item = dynamic_cast<T*>(page->GetItem(id))) return item;
  return nullptr;
}

// The panel's other files look controls up by kind; an optimising build inlines every use here
// and would otherwise leave them nothing to link against.
template CButton* CEditorToolPanel::Item<CButton>(i32, i32) const;
template CComboBox* CEditorToolPanel::Item<CComboBox>(i32, i32) const;
template CListBox* CEditorToolPanel::Item<CListBox>(i32, i32) const;
template CTrackBar* CEditorToolPanel::Item<CTrackBar>(i32, i32) const;

// Drops only this panel's references. The tabs in the tab control and the numbers in tabIndex
// stay, but Page() answers null from here on because the stored pointers are empty.
void CEditorToolPanel::ReleasePages() {
  for (CRefPtr<CTabPage>& page : pages) page.Release();
}

// Every index is set to -1 before the tab control is looked up, so a failed build cannot leave
// positions from an earlier one. Disabled features are passed over without using up a position,
// which keeps pages and the tab control numbered alike from 0.
i32 CEditorToolPanel::BuildTabs() {
  for (i32& index : tabIndex) index = -1;
  CTabControl* tabs = EditorToolTabControl();
  if (tabs == nullptr) return 0;
  UIRect area{};
  tabs->GetInnerRect(&area);
  // A square area counts as tall too. The test uses the inner rectangle, while Refresh turns away
  // a control by its outer one, so a tall layout can still occur after that check.
  const bool tall = !(area.right - area.left > area.bottom - area.top);
  using Builder = void (CEditorToolPanel::*)(CTabPage*, const UIRect&, bool);
  static constexpr Builder kBuilders[kEditorTabCount] = {
      &CEditorToolPanel::BuildTexturesTab, &CEditorToolPanel::BuildAltitudesTab, &CEditorToolPanel::BuildObjectsTab,
      &CEditorToolPanel::BuildSpecialsTab, &CEditorToolPanel::BuildTunnelsTab,   &CEditorToolPanel::BuildGeneratorTab,
      &CEditorToolPanel::BuildViewTab};
  i32 n = 0;
  for (i32 kind = 0; kind < kEditorTabCount; ++kind) {
    if (!IsEditorFeatureEnabled(kind)) continue;
    CRefPtr<CTabPage> page;
    page.Attach(new CTabPage);
    page->Create(kPanelPageStyle, area, nullptr);
    pages[n] = page;
    tabIndex[kind] = n;
    CWideString caption = Translate(kTabCaptions[kind]);
    // Narrow tabs show just the first character of the translated caption.
    if (tall && caption.Length() > 1) {
      const char16_t first[2] = {caption.Text()[0], 0};
      caption = CWideString(first);
    }
    if (!tabs->InsertTab(n, page.Get(), &caption, nullptr)) return 0;
    (this->*kBuilders[kind])(page.Get(), area, tall);
    ++n;
  }
  tabCount = n;
  return 1;
}

// The order matters: old pages and tabs go first, the palette is stored before anything that reads
// it, and the controls are set before the tab is entered, because OnTabChange posts commands from
// what the controls then show.
i32 CEditorToolPanel::Refresh(const CEditorToolState& state) {
  ReleasePages();
  CTabControl* tabs = EditorToolTabControl();
  if (tabs == nullptr) return 0;
  while (tabs->GetTabCount() > 0) tabs->DeleteTab(tabs->GetTabCount() - 1);
  // Checked after the old tabs are deleted, so a control that has become too tall is left empty
  // and does not keep stale pages.
  if (tabs->rect.bottom - tabs->rect.top > tabs->rect.right - tabs->rect.left) return 0;
  palette = state.palette;
  if (!BuildTabs()) return 0;
  SetControls(state);
  // currentTab is a position and survives a rebuild, so the user stays on the same tab; if fewer
  // tabs were built and the position no longer exists, the first one is taken.
  if (currentTab < 0 || currentTab >= tabCount) currentTab = 0;
  tabs->SetCurSel(currentTab);
  OnTabChange(currentTab);
  return 1;
}

// Sets each tab in turn; controls of tabs that were not built are skipped by the helpers. On the
// objects page this also posts race, group and shape commands, since the selection handlers are
// called directly.
void CEditorToolPanel::SetControls(const CEditorToolState& state) {
  // The range is set before the position, so that the position is applied within the tab's own
  // limits.
  auto slider = [this](i32 kind, i32 id, i32 low, i32 high, i32 position) {
    if (CTrackBar* t = Item<CTrackBar>(kind, id)) {
      t->SetRange(low, high, 0);
      t->SetPos(position);
    }
  };
  if (CListBox* kinds = Item<CListBox>(kTabTextures, 1439)) kinds->SetCurSel(state.textureKind);
  // Bit i of the mask stands for row i: a mask of 5 selects rows 0 and 2 and clears the others.
  // The 32-bit mask can describe rows 0 to 31.
  if (CListBox* held = Item<CListBox>(kTabTextures, 1440))
    for (i32 i = 0; i < held->GetCount(); ++i) held->SetSel(i, i32((state.heldTextureMask >> i) & 1));
  SetChecked(Page(kTabTextures), 1269, state.editorFlags & kEditorAutoTexture);
  SetChecked(Page(kTabTextures), 1268, state.editorFlags & kEditorTextureTrash);
  slider(kTabTextures, 1056, 0, 7, state.textureSize);

  // Shape buttons have consecutive ids from 1072, so shape 9 checks 1081 and the call below then
  // disables the brush controls.
  SetChecked(Page(kTabAltitudes), 1072 + state.heightShape, 1);
  slider(kTabAltitudes, 1097, 2, 24, state.heightSize);
  slider(kTabAltitudes, 1057, 5, 20, state.heightForce);
  EnableAltitudeBrushControls(Page(kTabAltitudes), state.heightShape);

  if (Page(kTabObjects) != nullptr && palette != nullptr) {
    // A combo too low for its drop-down list has none: nothing to fill or choose.
    if (CComboBox* races = Item<CComboBox>(kTabObjects, 1434); races != nullptr && races->GetList() != nullptr) {
      // The handlers use the chosen row directly as the race index, so the rows must stand in
      // palette order without gaps. The same holds for the group and entry lists.
      for (i32 r = -1; palette->NextRace(r);) races->GetList()->AddString(palette->GetRaceName(r), 0);
      if (state.paletteRace >= 0) {
        races->SetCurSel(state.paletteRace);
        FillGroups(state.paletteRace);
        PostPanelCommand(kCmdRace, u32(state.paletteRace));
        if (state.paletteGroup < 0) OnGroupSelected(0);
      }
    }
    // Race, group and entry are restored in that order because choosing each one refills the list
    // of the next; an entry selected earlier would be wiped by the group's refill.
    if (state.paletteGroup >= 0) {
      if (CComboBox* groups = Item<CComboBox>(kTabObjects, 1435)) groups->SetCurSel(state.paletteGroup);
      OnGroupSelected(state.paletteGroup);
    }
    if (state.paletteEntry >= 0) {
      if (CListBox* entries = Item<CListBox>(kTabObjects, 1436)) entries->SetCurSel(state.paletteEntry);
      OnEntrySelected(state.paletteEntry);
    }
    // The history lives as long as the panel: a panel built again (the bar rebuilds its side
    // windows) keeps the entries chosen so far; only the first build starts it from the state.
    if (history.Used() == 0 && state.paletteRace >= 0 && state.paletteGroup >= 0)
      history.Reset(CHistorySlot{state.paletteRace, state.paletteGroup, state.paletteEntry});
  }

  if (IsEditorFeatureEnabled(kFeatureResources)) {
    slider(kTabSpecials, 1447, 1, 5, state.resourceSize);
    slider(kTabSpecials, 1448, 5, 15, state.resourceAmount);
  }

  // Three id ranges share this page: kinds from 1209, the 16 variants from 1213 to 1228, and sizes
  // counted from 1, so that size 1 is button 1229.
  SetChecked(Page(kTabTunnels), 1209 + state.tunnelKind, 1);
  for (i32 i = 0; i < 16; ++i) SetChecked(Page(kTabTunnels), 1213 + i, (state.tunnelVariantMask >> i) & 1);
  SetChecked(Page(kTabTunnels), 1228 + state.tunnelSize, 1);

  // These two sliders have no counterpart in the state snapshot and go back to fixed starting
  // positions at each rebuild.
  slider(kTabGenerator, 1305, 100, 1000, 1000);
  slider(kTabGenerator, 1307, 1, 10, 5);

  // The button shows the opposite of the flag: it is checked while kEditorViewMargin is clear.
  // Buttons 1309 and 1310 are set as a pair with exactly one checked.
  SetChecked(Page(kTabView), 1308, !(state.editorFlags & kEditorViewMargin));
  SetChecked(Page(kTabView), 1309, state.editorFlags & kEditorViewChosen);
  SetChecked(Page(kTabView), 1310, !(state.editorFlags & kEditorViewChosen));
}

// An unknown race or a missing palette leaves the list empty. Nothing is posted and the entry list
// is untouched, so callers follow with OnGroupSelected to bring both into line.
void CEditorToolPanel::FillGroups(i32 race) {
  CComboBox* groups = Item<CComboBox>(kTabObjects, 1435);
  if (groups == nullptr || groups->GetList() == nullptr) return;
  groups->GetList()->ResetContent();
  groups->SetText(CWideString());
  if (palette != nullptr && race >= 0 && race < palette->GetSize())
    for (i32 g = -1; palette->NextGroup(race, g);) groups->GetList()->AddString(palette->GetGroup(race, g).name, 0);
  groups->SetCurSel(0);
}

// Refills without posting a command or touching the history, unlike OnGroupSelected. The list is
// cleared before the race and group are checked, so an invalid choice leaves it empty; a row
// outside the new list selects nothing.
void CEditorToolPanel::FillEntryList(i32 row) {
  CListBox* entries = Item<CListBox>(kTabObjects, 1436);
  CComboBox* races = Item<CComboBox>(kTabObjects, 1434);
  CComboBox* groups = Item<CComboBox>(kTabObjects, 1435);
  if (entries == nullptr || races == nullptr || groups == nullptr || palette == nullptr) return;
  const i32 race = ComboRow(races), group = ComboRow(groups);
  entries->ResetContent();
  if (race < 0 || race >= palette->GetSize() || group < 0 || group >= (*palette)[race].groups.GetSize()) return;
  for (i32 e = -1; palette->NextEntry(race, group, e);) entries->AddString(palette->GetEntryDisplayName(race, group, e), 0);
  entries->SetCurSel(row >= 0 && row < entries->GetCount() ? row : -1);
}

// The race is read from its combo but the group comes as row, so the race must already be chosen.
// An unknown row still empties the entry list and is posted, with -1 going out as 0xFFFFFFFF;
// without the controls or a palette nothing is posted.
void CEditorToolPanel::OnGroupSelected(i32 row) {
  CListBox* entries = Item<CListBox>(kTabObjects, 1436);
  CComboBox* races = Item<CComboBox>(kTabObjects, 1434);
  if (entries == nullptr || races == nullptr || palette == nullptr) return;
  const i32 race = ComboRow(races);
  entries->ResetContent();
  const bool known = race >= 0 && race < palette->GetSize() && row >= 0 && row < (*palette)[race].groups.GetSize();
  if (known)
    for (i32 e = -1; palette->NextEntry(race, row, e);) entries->AddString(palette->GetEntryDisplayName(race, row, e), 0);
  // A marker group stands for its marker tool: the history keeps it once, with entry 0.
  const i32 kind = known ? palette->GetGroupKind(race, row) : -1;
  if (HistoryBar() != nullptr) {
    if (IsMarkerKind(kind)) {
      bool added = false;
      const i32 slot = history.Record(CHistorySlot{race, row, 0}, kind, &SlotGroupKind, palette, &added);
      // A new choice becomes the newest, slot 0, and shifts the others, so all buttons are
      // redrawn; a choice already held only moves the check mark to its slot.
      if (added) RefreshHistoryBar(0);
      else CheckHistoryButton(slot);
    } else {
      CheckHistoryButton(-1);
    }
  }
  PostPanelCommand(kCmdGroup, u32(row));
}

// The untyped context lets the history call this without knowing the palette. Race and group are
// checked against the current palette, because a slot may hold indices that it no longer has.
i32 SlotGroupKind(const void* context, const CHistorySlot& s) {
  const CEditorPalette* palette = static_cast<const CEditorPalette*>(context);
  if (palette == nullptr || s.race < 0 || s.race >= palette->GetSize() || s.group < 0 ||
      s.group >= (*palette)[s.race].groups.GetSize())
    return -1;
  return palette->GetGroupKind(s.race, s.group);
}

// The shape is posted first and whatever the combos say; the history takes the choice only when
// race, group and row are all chosen.
void CEditorToolPanel::OnEntrySelected(i32 row) {
  PostPanelCommand(kEditorCmdShape, u32(row));
  CComboBox* races = Item<CComboBox>(kTabObjects, 1434);
  CComboBox* groups = Item<CComboBox>(kTabObjects, 1435);
  if (races == nullptr || groups == nullptr || row < 0) return;
  const CHistorySlot choice{ComboRow(races), ComboRow(groups), row};
  if (choice.race < 0 || choice.group < 0) return;
  bool added = false;
  const i32 slot = history.Record(choice, SlotGroupKind(palette, choice), &SlotGroupKind, palette, &added);
  if (added) RefreshHistoryBar(0);
  else CheckHistoryButton(slot);
}

// A message type it knows counts as handled even when the control id matches nothing; only other
// message types return 0.
i32 CEditorToolPanel::HandleMessage(u32 message, i32 id, i32 value) {
  switch (message) {
    case kDialogCommand: OnButton(id); return 1;
    case kComboChanged:
      if (id == 1434) {
        CComboBox* races = Item<CComboBox>(kTabObjects, 1434);
        const i32 race = races != nullptr ? ComboRow(races) : -1;
        // The new race's groups must be in place before OnGroupSelected(0), which fills the
        // entries for the first group and posts the group after the race.
        FillGroups(race);
        PostPanelCommand(kCmdRace, u32(race));
        OnGroupSelected(0);
      } else if (id == 1435) {
        CComboBox* groups = Item<CComboBox>(kTabObjects, 1435);
        OnGroupSelected(groups != nullptr ? ComboRow(groups) : -1);
      }
      return 1;
    case kListMessageChosen:
      if (id == 1436) OnEntrySelected(value);
      else if (id == 1439) PostPanelCommand(kEditorCmdShape, u32(value));
      else if (id == 1440) PostPanelCommand(kEditorCmdLayerSwitch, u32(value));
      return 1;
    case kMessageScrolling:
    case kMessageScrolled:
      switch (id) {
        // Sliders of several pages share a command, and the command carries no slider id, only the
        // value.
        case 1056: case 1097: case 1443: case 1447: PostPanelCommand(kEditorCmdRange, u32(value)); break;
        case 1057: case 1445: case 1448: PostPanelCommand(kEditorCmdValue, u32(value)); break;
        case 1458: PostPanelCommand(kEditorCmdMoney, u32(value)); break;
        default: break;
      }
      return 1;
    case kTabAskSwitch:
      if (id == kEditorToolTabControl) OnTabChange(value);
      return 1;
    default: return 0;
  }
}

// Finds the page holding the id, then sorts the click by id range, then by the table, then by the
// single cases. Only this panel's pages are searched, so 1239 here is not the history bar's first
// button, which has the same number.
void CEditorToolPanel::OnButton(i32 id) {
  CDialog* page = nullptr;
  for (const CRefPtr<CTabPage>& p : pages)
    if (p && p->GetItem(id) != nullptr) page = p.Get();
  if (page == nullptr) return;
  const i32 c = Checked(page, id);
  if (id >= 1072 && id <= 1082) {
    if (page->GetItem(1097) != nullptr) EnableAltitudeBrushControls(page, id - 1072);
    PostPanelCommand(kEditorCmdShape, u32(id - 1072));
    return;
  }
  if (id >= 1209 && id <= 1212) {
    PostPanelCommand(kEditorCmdShape, u32(id - 1209));
    return;
  }
  // Any variant button sends the whole set again: with 1213 and 1216 checked the mask is 1 | 8 =
  // 9.
  if (id >= 1213 && id <= 1228) {
    u32 mask = 0;
    for (i32 i = 0; i < 16; ++i) mask |= u32(Checked(page, 1213 + i)) << i;
    PostPanelCommand(kEditorCmdValue, mask);
    return;
  }
  if (id >= 1229 && id <= 1231) {
    PostPanelCommand(kEditorCmdRange, u32(id - 1228));
    return;
  }
  if (id >= 1449 && id <= 1454) {
    OnChoiceButton(page, id);
    return;
  }
  if (id == 1304 || id == 1306) {
    PostGenerator(page, id == 1304 ? 1 : 0);
    return;
  }
  struct Single {
    i32 id;
    u16 command;
  };
  static constexpr Single kSingles[] = {
      {1052, kCmdTrashAdd},       {1053, kCmdTrashDelete},   {1168, kCmdTextureFill},         {1236, kEditorCmdNormalize},
      {1238, kCmdUndoWater},      {1268, kEditorCmdTrash},   {1269, kEditorCmdAutoTexture},   {1302, kCmdAddTextures},
      {1303, kEditorCmdInvert},   {1308, kEditorCmdViewMargin}, {1318, kEditorCmdRoughen},   {1327, kCmdPlayersDialog},
      {1389, kCmdRemoveWater}};
  for (const Single& s : kSingles)
    if (s.id == id) {
      PostPanelCommand(s.command, u32(c));
      return;
    }
  switch (id) {
    case 1239: case 1316: case 1324:
      // The three switches travel as one value, so a click on one reads all of them; 1239 and 1324
      // checked give 0x804.
      PostPanelCommand(kEditorCmdTunnels,
                       (Checked(page, 1239) ? 0x800u : 0u) | (Checked(page, 1316) ? 0x10u : 0u) | (Checked(page, 1324) ? 4u : 0u));
      break;
    case 1248: PostPanelCommand(kEditorCmdToolMode, 10); break;
    case 1267: PostPanelCommand(kEditorCmdToolMode, 12); break;
    case 1281: PostPanelCommand(kCmdMarkerStep, u32(-1)); break;
    case 1282: PostPanelCommand(kCmdMarkerStep, 1); break;
    // 1309 and 1310 act as one choice: each click sets the partner to the opposite. Checking 1309
    // posts 0, checking 1310 posts 1.
    case 1309:
      PostPanelCommand(kEditorCmdView, u32(!c));
      SetChecked(page, 1310, !c);
      break;
    case 1310:
      PostPanelCommand(kEditorCmdView, u32(c));
      SetChecked(page, 1309, !c);
      break;
    case 1321: PostPanelCommand(kCmdAltitudeUndo, 1); break;
    default: break;
  }
}

void CEditorToolPanel::PostGenerator(CDialog* page, i32 spectral) {
  CTrackBar* altitude = dynamic_cast<CTrackBar*>(page->GetItem(1305));
  CTrackBar* sharpness = dynamic_cast<CTrackBar*>(page->GetItem(1307));
  if (altitude == nullptr || sharpness == nullptr) return;
  CEditorCommand* record = new CEditorCommand(kCmdGenerate);
  if (record == nullptr) return;
  record->parameter = u32(spectral);
  // Sharpness runs opposite ways in the two methods: slider 5 gives 1.26 - 0.30 = 0.96 for the
  // spectral run and 0.22 + 0.135 = 0.355 for the noise run. Over 1 to 10 the results span 1.20
  // down to 0.66 and 0.247 up to 0.49.
  const float shape = spectral ? 1.26f - 0.06f * float(sharpness->GetPos()) : 0.22f + 0.027f * float(sharpness->GetPos());
  // The record holds integers, so both floats are stored as their bit patterns and must be read
  // back the same way; an altitude of 1000 becomes 0x447A0000, not 1000.
  record->values[0] = std::bit_cast<i32>(float(altitude->GetPos()));
  record->values[1] = std::bit_cast<i32>(shape);
  record->values[2] = Checked(page, 1317) ? 0 : 1;
  if (!PostEditorCommand(record)) record->Release();
}

// Entering a tab puts the editor into the matching tool. Refresh calls it directly after a build,
// so the commands go out for the initial tab as well.
void CEditorToolPanel::OnTabChange(i32 index) {
  currentTab = index;
  i32 kind = -1;
  // Kinds that were not built hold -1, so index must be checked too; otherwise -1 would match one
  // of them.
  for (i32 k = 0; k < kEditorTabCount; ++k)
    if (tabIndex[k] == index && index >= 0) kind = k;
  switch (kind) {
    case kTabTextures: ShowMainPanel(0); PostPanelCommand(kEditorCmdToolMode, 2); break;
    case kTabAltitudes: ShowMainPanel(0); PostPanelCommand(kEditorCmdToolMode, 1); break;
    case kTabObjects: {
      CComboBox* races = Item<CComboBox>(kTabObjects, 1434);
      CComboBox* groups = Item<CComboBox>(kTabObjects, 1435);
      CListBox* entries = Item<CListBox>(kTabObjects, 1436);
      const i32 race = races != nullptr ? ComboRow(races) : -1;
      const i32 group = groups != nullptr ? ComboRow(groups) : -1;
      // Race and group are posted again from the combos, so the editor gets the choice this page
      // shows after work on another tab.
      PostPanelCommand(kCmdRace, u32(race));
      PostPanelCommand(kCmdGroup, u32(group));
      const i32 row = entries != nullptr ? entries->GetCurSel() : -1;
      bool marker = false;
      if (palette != nullptr && race >= 0 && race < palette->GetSize() && group >= 0 &&
          group < (*palette)[race].groups.GetSize()) {
        const i32 groupKind = palette->GetGroupKind(race, group);
        marker = groupKind >= kPaletteStartPoints && groupKind <= kPaletteLevelProductionPoints;
      }
      // A marker group stands for a tool of its own, so no entry is sent as a shape for it.
      if (row >= 0 && !marker) PostPanelCommand(kEditorCmdShape, u32(row));
      // The history bar belongs to this tab: it comes out while the panel is shown.
      if (InterfaceState & kStateObjectPanelShown) {
        if (!historyBarShown) RefreshHistoryBar(-1);
        ShowMainPanel(1);
      }
      break;
    }
    case kTabSpecials: {
      // Buttons 1248 and 1267 post the same modes 10 and 12 when clicked; if both are checked,
      // 1248 wins, provided the resources feature is on.
      const i32 mode = IsEditorFeatureEnabled(kFeatureResources) && Checked(Page(kTabSpecials), 1248) ? 10
                       : Checked(Page(kTabSpecials), 1267)                                          ? 12
                                                                                                    : 0;
      ShowMainPanel(0);
      PostPanelCommand(kEditorCmdToolMode, u32(mode));
      break;
    }
    case kTabTunnels: ShowMainPanel(0); PostPanelCommand(kEditorCmdToolMode, 11); break;
    case kTabGenerator:
      PostPanelCommand(kEditorCmdToolMode, 0);
      PostPanelCommand(kCmdAltitudeUndo, 0);
      ShowMainPanel(0);
      break;
    // The view tab ends here: it posts nothing, so the tool of the previous tab stays active, and
    // it leaves the main panel as it is.
    default: break;
  }
}

// A menu that is still open is closed before its reference is dropped and the new one loaded.
void CEditorToolPanel::CreateMenu() {
  if (menu) menu->Close();
  menu.Release();
  menu.Attach(LoadMenuResource("#126"));
}

// A kind that was not built leaves currentTab at -1, which the next Refresh turns into 0. No
// command is posted here directly.
void CEditorToolPanel::SelectTab(i32 kind) {
  currentTab = TabIndex(kind);
  if (CTabControl* tabs = EditorToolTabControl(); tabs != nullptr && currentTab >= 0) tabs->SetCurSel(currentTab);
}

// Kinds 0 and 1 both use the water texts, 2 the lava texts; any other kind leaves the captions
// alone.
void CEditorToolPanel::ShowLiquidKind(i32 kind) {
  CTabPage* page = Page(kTabSpecials);
  if (page == nullptr || kind < 0 || kind > 2) return;
  const bool lava = kind == 2;
  const struct {
    i32 id;
    const char* water;
    const char* lava;
  } texts[] = {{1267, "translateEditorWater", "translateEditorLava"},
               {1238, "translateEditorUndoWater", "translateEditorUndoLava"},
               {1389, "translateEditorRemoveWater", "translateEditorRemoveLava"}};
  for (const auto& t : texts)
    if (CButton* b = AsButton(page->GetItem(t.id))) b->SetText(Translate(lava ? t.lava : t.water));
}

// Takes 8 for field 1325 and 9 for field 1326 and ignores other numbers. The value is printed
// unsigned, so -1 would show as 4294967295.
void CEditorToolPanel::ShowResourceValue(i32 which, i32 value) {
  CTabPage* page = Page(kTabSpecials);
  if (page == nullptr || !IsEditorFeatureEnabled(kFeatureResources) || (which != 8 && which != 9)) return;
  CWideString text;
  FormatString(text, u"%u", u32(value));
  if (CControl* field = dynamic_cast<CControl*>(page->GetItem(which == 8 ? 1325 : 1326))) field->SetText(text);
}
