// The command panel's selection update, its five views and what fills them.
#include "hud/panel/command_panel.h"

#include "core/object_list.h"
#include "gamedata/class_ids.h"
#include "hud/game_interface.h"
#include "hud/interface_options.h"
#include "hud/panel/child_controls.h"
#include "hud/panel/kept_text.h"
#include "hud/panel/object_names.h"
#include "hud/panel/panel_settings.h"
#include "hud/panel/text_wrap.h"
#include "objects/command_entries.h"
#include "objects/generic.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/progress_bar.h"
#include "ui/text_element.h"

// Shows the local player's selection by switching one set of child controls between five views.
// Update finds the live objects of the selection and picks the view; a Show method sets viewMode
// and which children are visible, then the matching Fill method stores the object in the slot and
// fills in the info and, for the player's own objects, the command buttons. PanelPageSwitch is
// shared by all panels, so a page chosen in one holds for the next object and for the other
// panels.
i32 PanelPageSwitch = 1;

namespace {

constexpr i32 kShown = 5;

template <class T>
void Show(CRefPtr<T>& control, bool shown) {
  // A child that was not created is skipped, so ShowNothing can run without asking HasInfoArea
  // first.
  if (control) control->Show(shown ? kShown : 0);
}

template <class T>
void CloseAndRelease(CRefPtr<T>& control) {
  if (control && control->IsOpen()) control->Close();
  control.Release();
}

void SetText(CRefPtr<CStatic>& control, const CWideString& text) {
  if (control) control->SetText(text);
}

}  // namespace

// The shown object stays in its slot, which the derived class owns.
CCommandPanel::~CCommandPanel() { ReleaseControls(); }

// Only this path empties the slot: ShownObjectSlot is pure virtual and can't be called from the
// base destructor, which therefore stops at ReleaseControls.
void CCommandPanel::ReleaseChildren() {
  ReleaseControls();
  ShownObjectSlot().Release();
}

void CCommandPanel::ReleaseControls() {
  RemoveCommandButtons();
  ReleaseInfoTooltip();
  for (CRefPtr<CStatic>* text : {&nameText, &descriptionText}) CloseAndRelease(*text);
  for (CRefPtr<CStatic>& line : stateLines) CloseAndRelease(line);
  CloseAndRelease(hitPointBar);
  CloseAndRelease(selectionList);
  CloseAndRelease(portrait);
  for (CRefPtr<CButton>& arrow : arrows) CloseAndRelease(arrow);
  titleString = CWideString();
  // With the list pointer null, the next Update takes the interface's list again unless a derived
  // class sets its own. The paging fields below return to their initial values, where last (-1)
  // before first (0) is an empty range.
  commandList = nullptr;
  shownCount = imageCount = fixedCount = 0;
  singleBlock = 1;
  firstPosition = 0;
  lastPosition = -1;
}

void CCommandPanel::ReleaseInfoTooltip() {
  CloseAndRelease(infoTooltip);
  titleString = CWideString();
}

CGeneric* CCommandPanel::FirstLiveSelected() {
  CGameInterface* local = LocalInterface();
  if (local == nullptr) return nullptr;
  CObjectRefArray* selection = local->GetCurrentSelection();
  // NextLive starts after the given index, so -1 makes it look from entry 0; i is used as an index
  // only when it reports a live entry.
  i32 i = -1;
  return NextLive(selection, i) ? AsGeneric((*selection)[i].Get()) : nullptr;
}

void CCommandPanel::TakeShownObject(CGeneric* object) { ShownObjectSlot().Reset(object); }

i32 CCommandPanel::Update(i32 force) {
  CGameInterface* local = LocalInterface();
  if (local == nullptr) {
    ShownObjectSlot().Release();
    ShowNothing();
    return 1;
  }
  // This is a reference to the interface's own pointer, so setting it to null after the delete
  // leaves no dangling pointer behind in the interface.
  CObjectRefArray*& selection = local->GetCurrentSelection();
  if (commandList == nullptr) commandList = &local->commands;
  i32 first = -1;
  if (selection != nullptr && !NextLive(selection, first)) {
    // Nothing live is left: the selection goes as a whole.
    delete selection;
    selection = nullptr;
  }
  if (selection == nullptr) {
    ShownObjectSlot().Release();
    ShowNothing();
    return 1;
  }
  CGeneric* object = AsGeneric((*selection)[first].Get());
  // The search goes on after the first live entry. With entries dead, live, dead, live, first is 1
  // and second becomes 3, so the view for several objects is used.
  i32 second = first;
  const bool several = NextLive(selection, second) != 0;
  // For a mixed group the first live object alone decides whether the selection counts as the
  // player's own.
  const i32 ownObject = local->IsOwn(object) ? 1 : 0;
  if (several) {
    ShowSeveral(ownObject);
    FillSeveral();
    return 1;
  }
  // An unforced call leaves an unchanged single object alone. The view for several objects is
  // excepted because FillSeveral also puts its first live object in the slot: when a group shrinks
  // to that object the slot already matches, yet the view must change.
  if (!force && ShownObjectSlot().Get() == object && viewMode != kViewSeveral) return 1;
  const u32 classId = object->GetClassId();
  if (IsOfClass(classId, kClassBuilding)) {
    ShowBuilding(ownObject);
    FillBuilding(nullptr);
  } else if (IsOfClass(classId, kClassTrain)) {
    ShowTrain(ownObject);
    FillTrain(nullptr);
  } else {
    ShowSingle(ownObject, object);
    FillSingle(nullptr);
  }
  return 1;
}

void CCommandPanel::CloseEconomyItem() {
  // Without an owner or an economy item the pointer is null, the cast yields null and nothing is
  // closed.
  CUIElement* item = owner != nullptr ? owner->GetItem(kPanelEconomy) : nullptr;
  if (CControl* control = dynamic_cast<CControl*>(item)) control->Close();
}

// The slot is not touched here, which is why Update releases it before calling this.
void CCommandPanel::ShowNothing() {
  viewMode = kViewNothing;
  Show(portrait, false);
  Show(nameText, false);
  Show(hitPointBar, false);
  Show(descriptionText, false);
  for (CRefPtr<CStatic>& line : stateLines) Show(line, false);
  Show(selectionList, false);
  for (CRefPtr<CButton>& arrow : arrows) Show(arrow, false);
  ReleaseInfoTooltip();
  RemoveCommandButtons();
  CloseEconomyItem();
}

void CCommandPanel::ShowInfoPage(bool shown) {
  if (!HasInfoArea()) return;
  // With PanelPageSwitch at 1 the name, bar and description show and the six state lines hide; at
  // 0 it is the reverse. The portrait belongs to both pages, the selection list to neither.
  const bool descriptionPage = PanelPageSwitch == 1;
  Show(portrait, shown);
  Show(nameText, shown && descriptionPage);
  Show(hitPointBar, shown && descriptionPage);
  Show(descriptionText, shown && descriptionPage);
  for (CRefPtr<CStatic>& line : stateLines) Show(line, shown && !descriptionPage);
  Show(selectionList, false);
}

void CCommandPanel::PlaceArrows(bool atAreaB) {
  for (CRefPtr<CButton>& arrow : arrows) Show(arrow, true);
  // The arrows move by a relative offset, so a second move the same way would push them too far.
  // Going from one building to another stops here; going back to a single object moves them by the
  // negative offset.
  if (atAreaB == (arrowsMoved != 0)) return;
  const i32 sign = atAreaB ? 1 : -1;
  for (CRefPtr<CButton>& arrow : arrows)
    if (arrow) arrow->Move(sign * arrowOffsetX, sign * arrowOffsetY);
  arrowsMoved = atAreaB ? 1 : 0;
}

void CCommandPanel::ShowObjectView(u8 mode, i32 ownObject, bool atAreaB) {
  viewMode = mode;
  own = ownObject;
  ReleaseInfoTooltip();
  if (ownObject) {
    PlaceArrows(atAreaB);
  } else {
    for (CRefPtr<CButton>& arrow : arrows) Show(arrow, false);
    // FillObject returns before building buttons for an object that isn't the player's, so the
    // previous object's buttons have to go here.
    RemoveCommandButtons();
  }
  CloseEconomyItem();
}

void CCommandPanel::ShowSingle(i32 ownObject, CGeneric* object) {
  (void)object;
  ShowInfoPage(true);
  ShowObjectView(kViewSingle, ownObject, false);
}

// Buildings and trains have their arrows at the end of area B, single objects and groups at the
// end of area A.
void CCommandPanel::ShowBuilding(i32 ownObject) {
  ShowInfoPage(true);
  ShowObjectView(kViewBuilding, ownObject, true);
}

void CCommandPanel::ShowTrain(i32 ownObject) {
  ShowInfoPage(true);
  ShowObjectView(kViewTrain, ownObject, true);
}

void CCommandPanel::ShowSeveral(i32 ownObject) {
  if (HasInfoArea()) {
    // As a list, the group replaces portrait and state lines with the selection list; otherwise
    // the state lines stay visible for the text ShowGroupDescription writes.
    const bool list = SeveralAsList > 0;
    Show(nameText, false);
    Show(hitPointBar, false);
    Show(descriptionText, false);
    Show(portrait, !list);
    for (CRefPtr<CStatic>& line : stateLines) Show(line, !list);
    Show(selectionList, list);
  }
  ShowObjectView(kViewSeveral, ownObject, false);
}

void CCommandPanel::FillObject(CGeneric* object, u8 kind) {
  if (object == nullptr) object = FirstLiveSelected();
  if (object == nullptr) return;
  CGameInterface* local = LocalInterface();
  own = local != nullptr && local->IsOwn(object) ? 1 : 0;
  noStateLines = 0;
  TakeShownObject(object);
  ShowObjectModel(object);
  ShowObjectInfo(object);
  // Another player's object gets its model and info but no commands.
  if (!own) return;
  BuildCommandButtons();
  if (kind == kViewSingle) return;
  CloseEconomyItem();
  if (kind == kViewBuilding) UpdateBuildingText();
}

void CCommandPanel::FillSingle(CGeneric* object) { FillObject(object, kViewSingle); }
void CCommandPanel::FillBuilding(CGeneric* object) { FillObject(object, kViewBuilding); }
void CCommandPanel::FillTrain(CGeneric* object) { FillObject(object, kViewTrain); }

void CCommandPanel::FillSeveral() {
  CGameInterface* local = LocalInterface();
  if (local == nullptr) return;
  CObjectRefArray* selection = local->GetCurrentSelection();
  ShownObjectSlot().Release();
  const bool list = SeveralAsList > 0;
  if (list && selectionList) selectionList->ResetContent();
  i32 count = 0;
  for (i32 i = -1; NextLive(selection, i);) {
    CGeneric* object = AsGeneric((*selection)[i].Get());
    // The first live object stands for the group in the slot; Update allows for this when it
    // compares the slot.
    if (count == 0) TakeShownObject(object);
    ++count;
    if (!list || !selectionList) continue;
    CWideString name;
    GetObjectDisplayName(object, name);
    selectionList->AddString(name, 0);
  }
  if (!list) ShowGroupDescription(count);
  BuildCommandButtons();
}

void CCommandPanel::ShowGroupDescription(i32 count) {
  if (!HasInfoArea()) return;
  static CKeptTranslation title("translateGroupDescrTitle");
  static CKeptTranslation countFormat("translateGroupDescrCountFormat");
  for (CRefPtr<CStatic>& line : stateLines) SetText(line, CWideString());
  SetText(stateLines[1], title.Get());
  CWideString counted;
  FormatString(counted, countFormat.Get().Text(), count);
  SetText(stateLines[2], counted);
}

void CCommandPanel::TogglePanelPage() {
  if (viewMode == kViewSeveral) return;
  // The switch flips even when no object is shown or the panel has no info area, so the next
  // ShowInfoPage already uses the new page.
  PanelPageSwitch = PanelPageSwitch == 0 ? 1 : 0;
  if (!HasInfoArea() || (viewMode != kViewSingle && viewMode != kViewBuilding && viewMode != kViewTrain)) return;
  const bool descriptionPage = PanelPageSwitch == 1;
  Show(nameText, descriptionPage);
  Show(hitPointBar, descriptionPage);
  Show(descriptionText, descriptionPage);
  ReleaseInfoTooltip();
  for (CRefPtr<CStatic>& line : stateLines) Show(line, !descriptionPage);
  CGeneric* shown = AsGenericOrNull(ShownObjectSlot().Get());
  if (shown == nullptr) return;
  // ShowObjectInfo fills only the page the switch names, so the newly visible controls need
  // filling after the flip.
  ShowObjectModel(shown);
  ShowObjectInfo(shown);
}

// The children stay as they are, unlike in ShowNothing. With the slot empty, the next Update
// rebuilds the view even when not forced.
void CCommandPanel::ClearShownObject() {
  viewMode = kViewNothing;
  ShownObjectSlot().Release();
}
