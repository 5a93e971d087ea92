// The command popup: its place at the cursor, its own command list for one object, the
// buttons and keys that give commands, and the presses that close it.
#include "hud/panel/command_popup.h"

#include "objects/command_ids.h"

#include <algorithm>

#include "core/trace_log.h"
#include "gamedata/class_ids.h"
#include "hud/game_interface_command_dispatcher.h"
#include "hud/frame_update.h"
#include "hud/game_interface.h"
#include "hud/game_view_keys.h"
#include "hud/panel/dialog_area.h"
#include "hud/shortcuts.h"
#include "objects/command_definitions.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "ui/button.h"
#include "ui/input_system.h"
#include "ui/skin.h"
#include "ui/skin_set.h"

namespace {

// Opens a command panel as a dialog at the cursor and turns its buttons and shortcut keys into
// commands. OpenAt picks one of two modes: for a selected object the popup follows the whole
// selection through CCommandPanel, otherwise it keeps one object in PopupObject and builds its own
// command list. The destroy message releases both object slots, so code that gives a command takes
// what it needs before calling Close. PopupSlot holds the current popup, and the functions at the
// end replace, refresh, update or release it.
constexpr u32 kPopupStyle = 0x10000001;
constexpr u32 kFlagPlaced = 4;
constexpr u32 kCommandsChanged = 0x100, kCommandMarks = 0x180;
constexpr u32 kKeyEscapeVirtual = 27;
constexpr u32 kWideScrollBack = 221, kWideScrollForward = 222, kTallScrollBack = 223, kTallScrollForward = 224;

enum PopupMouse : u32 {
  kLeftDown = 513,
  kLeftUp = 514,
  kRightDown = 516,
  kRightUp = 517,
  kMiddleDown = 519,
  kMiddleUp = 520,
};

bool IsLocalAndPlaced(CGeneric* object) {
  CGameInterface* local = LocalInterface();
  // Both flags must be set; comparing with the full mask rejects an object that has just one of
  // them.
  return object != nullptr && object->IsInitialized() && (object->flags & (kFlagActive | kFlagPlaced)) ==
                                                             (kFlagActive | kFlagPlaced) &&
         local != nullptr && local->IsOwn(object);
}

// Places one axis: at the cursor, or before it when the popup would pass the area's far edge.
i32 PlaceOnAxis(i32 cursor, i32 size, i32 low, i32 high, i32 frameLow, i32 frameHigh) {
  i32 at = cursor;
  if (high - low >= size) {
    // For an area of 0 to 1000, a size of 300 and frames of 5, a cursor at 100 keeps the popup at
    // 100, while at 900 the sum is 1210 and the popup goes to 600.
    if (at + size + frameHigh + frameLow > high) at -= size;
  } else if (cursor >= (high - low) / 2) {
    at -= size;
  }
  // A size of 900 at cursor 200 in that area first gives -700 and is brought back to 5 here. The
  // far edge is tested last, so it wins when both edges can't be kept.
  at = std::max(at, low + frameLow);
  if (at + size >= high - frameHigh) at = high - size - frameLow;
  return at;
}

CObjectRef<>& InterfaceSlot(i32 index, CObjectRef<>& own) {
  CGameInterface* local = LocalInterface();
  // The references live in the interface when there is one; the caller's static stands in
  // otherwise, so a valid reference is returned either way.
  return local != nullptr ? local->commandPanelObjects[index] : own;
}

}  // namespace

CObjectRef<>& PopupObject() {
  static CObjectRef<> own;
  return InterfaceSlot(1, own);
}

CObjectRef<>& PopupShownObject() {
  static CObjectRef<> own;
  return InterfaceSlot(2, own);
}

CCommandPopup::CCommandPopup() {
  // The popup is both the dialog and the panel, so the panel creates its children in the popup
  // itself.
  owner = this;
  PopupObject().Release();
}

CCommandPopup::~CCommandPopup() { ownList.RemoveAll(); }

CObjectRef<>& CCommandPopup::ShownObjectSlot() { return PopupShownObject(); }

// The object is checked anew on each call, since it can lose its flags or its owner while the
// popup is open. In selection mode the slot is empty and the answer is null.
CGeneric* CCommandPopup::LiveObject() {
  CGeneric* object = AsGenericOrNull(PopupObject().Get());
  return IsLocalAndPlaced(object) ? object : nullptr;
}

i32 CCommandPopup::OpenAt(CGeneric* object) {
  COwnedObject* owned = dynamic_cast<COwnedObject*>(object);
  // The mode and the slot are set before the dialog is created, because Layout runs on the create
  // message and its update reads both.
  if (owned != nullptr && owned->IsSelected()) {
    PopupObject().Release();
    selectionMode = 1;
  } else {
    PopupObject().Reset(object);
    selectionMode = 0;
  }
  CSkin* frameSkin = GetSkin(0);
  const CSkinPart* part = frameSkin != nullptr ? frameSkin->GetPart(0) : nullptr;
  const UIRect frame = part != nullptr ? SkinPartInsets(*part) : UIRect{};
  const float s = UIScaleX;
  // The margin is negative, so subtracting it adds space. At scale 1 it is -2: a picture skin 40
  // high gives a height of 2 * 40 + 6 = 86, and a width of 5 * 40 + 14 = 214 plus the two skin
  // widths.
  const i32 margin = i32(-2 * s);
  CSkin* image = PanelSkin(kPanelImageButtonSkin);
  CSkin* separator = PanelSkin(kPanelSeparatorWideSkin);
  const i32 h100 = PanelSkinHeight(image);
  const i32 height = image != nullptr ? 2 * h100 - 3 * margin : i32(80 * UIScaleY);
  const i32 width = image != nullptr && separator != nullptr
                        ? 5 * h100 - 7 * margin + PanelSkinWidth(PanelSkin(42)) + PanelSkinWidth(separator)
                        : 4 * height;
  UIRect area;
  GetDialogArea(area);
  const i32 cx = CInputSystem::GetCursorX(), cy = CInputSystem::GetCursorY();
  const i32 x = PlaceOnAxis(cx, width, area.left, area.right, frame.left, frame.right);
  const i32 y = PlaceOnAxis(cy, height, area.top, area.bottom, frame.top, frame.bottom);
  // The result is 1 whether or not the dialog could be created; OpenCommandPopup asks IsOpen
  // instead.
  if (!Create(kPopupStyle, UIRect{x, y, x + width, y + height}, frameSkin)) return 1;
  Run(&CCommandPopup::Proc, 0, 1, 0);
  return 1;
}

void CCommandPopup::RebuildOwnList(CGeneric* object) {
  CGameInterface* local = LocalInterface();
  if (local == nullptr) return;
  // BuildCommandList works on a selection array, so the object is wrapped in a temporary one that
  // is deleted once ownList is filled.
  auto* one = new CObjectRefArray;
  one->Add(CObjectRef<>(object));
  COwnedObject* owned = dynamic_cast<COwnedObject*>(object);
  local->BuildCommandList(ownList, &one, owned != nullptr && !owned->IsSelected() ? 1 : 0);
  delete one;
}

void CCommandPopup::Refresh() {
  if (selectionMode) {
    CCommandPanel::Refresh();
    return;
  }
  CGeneric* object = LiveObject();
  if (object == nullptr) {
    Close();
    return;
  }
  const u32 marks = object->flags & kCommandMarks;
  if (marks == 0) {
    CCommandPanel::Refresh();
    return;
  }
  const i32 before = ownList.GetSize();
  RebuildOwnList(object);
  // A changed list size or the 0x100 mark rebuilds the whole view. With only the other mark (0x80)
  // and an equal size, the standing buttons are just brought in line with the new entries.
  if (ownList.GetSize() != before || (marks & kCommandsChanged)) Update(1);
  else RefreshCommandButtons();
  // Update closes the popup when the list has become empty, so the base refresh runs only if it is
  // still open.
  if (IsOpen()) CCommandPanel::Refresh();
}

i32 CCommandPopup::Update(i32 force) {
  if (selectionMode) {
    CCommandPanel::Update(force);
    // The popup stays only while the selection offers at least one command; 0 tells the caller
    // that it was closed.
    if (viewMode != kViewNothing && commandList != nullptr && commandList->GetSize() > 0) return 1;
    Close();
    return 0;
  }
  CGeneric* object = LiveObject();
  if (object == nullptr) {
    // Before the first view has been shown the popup is not closed from here; the next Refresh
    // does that.
    if (viewMode != kViewNothing) Close();
    return 0;
  }
  if (viewMode != kViewNothing && !force) return 1;
  const bool shown = viewMode != kViewNothing;
  RebuildOwnList(object);
  // This is set again on each rebuild because ReleaseControls clears the pointer, and the base
  // class would otherwise fall back to the interface's list.
  commandList = &ownList;
  if (shown && ownList.GetSize() == 0) {
    Close();
    return 0;
  }
  CGameInterface* local = LocalInterface();
  const i32 ownObject = local != nullptr && local->IsOwn(object) ? 1 : 0;
  if (IsOfClass(object->GetClassId(), kClassBuilding)) {
    ShowBuilding(ownObject);
    // The object is passed explicitly: null would stand for the first selected object, and this
    // one is not taken from the selection.
    FillBuilding(object);
  } else {
    ShowSingle(ownObject, object);
    FillSingle(object);
  }
  return 1;
}

void CCommandPopup::ExecuteEntry(i32 index) {
  CGameInterface* local = LocalInterface();
  if (local == nullptr || commandList == nullptr || index < 0 || index >= commandList->GetSize()) return;
  // The entry is copied because it is still needed after Close.
  const CCommandEntry entry = (*commandList)[index];
  const CommandDefinition* definition = FindShortcut(i32(entry.command));
  if (definition == nullptr) return;
  if (selectionMode) {
    Close();
    local->BeginCommand(entry, index, nullptr, 0);
    return;
  }
  // Closing releases PopupObject, so this second reference is what still leads to the object
  // afterwards.
  CObjectRef<> held = PopupObject();
  Close();
  CGeneric* object = AsGenericOrNull(held.Get());
  if (object == nullptr) return;
  if (definition->targetingKind != kTargetImmediate) {
    // The player picks the target next, for this object alone.
    local->SelectSingle(object);
    local->BeginCommand(entry, index, nullptr, 0);
  } else {
    // An immediate command names its object directly, so this method leaves the player's selection
    // as it was.
    local->BeginCommand(entry, index, object, 0);
  }
}

void CCommandPopup::ScanShortcuts(u32 key) {
  CGameInterface* local = LocalInterface();
  if (local == nullptr) return;
  // Close can drop the slot's reference to the popup; this one keeps its members readable until
  // the scan ends.
  CRefPtr<CCommandPopup> self(this);
  for (i32 row = 0; row < kShortcutRows; ++row) {
    // Several rows can match the same key. A row whose command is available in the list ends the
    // scan; the others let it go on.
    if (!ShortcutRowMatchesKey(row, key, true)) continue;
    const u32 id = ShortcutTable[row].commandId;
    i32 index = -1;
    if (commandList != nullptr)
      for (i32 i = 0; i < commandList->GetSize(); ++i)
        if ((*commandList)[i].command == id && (*commandList)[i].available) {
          index = i;
          break;
        }
    const bool interfaceCommand = id >= kFirstInterfaceCommand && id <= kLastInterfaceCommand;
    if (!interfaceCommand && index >= 0) {
      ExecuteEntry(index);
      return;
    }
    if (interfaceCommand && index >= 0) {
      CObjectRef<> held = PopupObject();
      Close();
      CGeneric* object = AsGenericOrNull(held.Get());
      // These two dialogs get the popup's object as the selection first. In selection mode the
      // selection already stands.
      if (!selectionMode && object != nullptr && (id == kCommandChangeScriptDialog || id == kCommandGiveUnitsDialog))
        local->SelectSingle(object);
      local->ExecuteCommand(id, 1, 1);
      return;
    }
    // Each scroll pair works for one layout only. In the other layout the key does nothing, and
    // the popup stays open.
    if (id == kWideScrollBack || id == kWideScrollForward) {
      if (wide) id == kWideScrollBack ? ScrollCommandsBack() : ScrollCommandsForward();
    } else if (id == kTallScrollBack || id == kTallScrollForward) {
      if (!wide) id == kTallScrollBack ? ScrollCommandsBack() : ScrollCommandsForward();
    } else if (id == kCommandModeSwitch) {
      local->ExecuteCommand(id, 1, 1);
    } else {
      // A shortcut the popup doesn't offer closes it and goes to the interface.
      Close();
      local->ExecuteCommand(id, 1, 1);
    }
  }
}

bool CCommandPopup::OnArrow(i32 x, i32 y) {
  for (CRefPtr<CButton>& arrow : arrows)
    if (arrow && !(arrow->controlState & kControlHidden) && arrow->rect.Contains(x, y)) return true;
  return false;
}

i32 CCommandPopup::Proc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  auto* popup = static_cast<CCommandPopup*>(dialog);
  // The low 16 bits are x and the high 16 bits y: 0x012C0064 gives x = 100 and y = 300. Only the
  // mouse messages below use them.
  const i32 x = i32(lParam & 0xFFFF), y = i32(lParam >> 16);
  const bool inside = popup->rect.Contains(x, y);
  switch (message) {
    case kDialogCreate:
      popup->Layout();
      return 1;
    case kDialogDestroy:
      PopupObject().Release();
      PopupShownObject().Release();
      return 1;
    case kDialogCommand: {
      // Control id 0x6183 gives slot 3; the portrait, arrows and state lines have lower ids, give
      // a negative slot and go to HandleControlMessage.
      const i32 slot = i32(wParam) - kPanelCommandButton;
      if (popup->commandList != nullptr && slot >= 0 && slot < popup->slots.GetSize()) {
        CRefPtr<CCommandPopup> held(popup);
        // The slot's entry is used rather than the slot number, because after scrolling the first
        // button no longer shows the first entry.
        popup->ExecuteEntry(popup->slots[slot].entry);
        return 1;
      }
      popup->HandleControlMessage(message, wParam, lParam);
      return 1;
    }
    case kDialogKeyDown:
      if ((lParam & 0xFF) == kKeyEscapeVirtual) popup->Close();
      else popup->ScanShortcuts(LastInputKey);
      return 1;
    case kLeftDown:
    case kRightDown:
    case kMiddleDown: {
      // Presses inside the popup, or with the left button on an arrow, are used up here; the
      // others close it.
      if ((message == kLeftDown && popup->OnArrow(x, y)) || inside) return 1;
      CRefPtr<CCommandPopup> held(popup);
      popup->Close();
      // The press acts where it was made.
      CInputEvent event;
      event.mouse.x = x, event.mouse.y = y;
      DispatchInputMessage(message, event, InputKeyState);
      return 1;
    }
    case kLeftUp:
      // Letting go on an arrow keeps the popup open, so the commands can be scrolled with several
      // clicks.
      if (!popup->OnArrow(x, y) && inside) popup->Close();
      return 1;
    case kRightUp:
    case kMiddleUp:
      if (inside) popup->Close();
      return 1;
    default:
      if (popup->HandleControlMessage(message, wParam, lParam)) return 1;
      return CDialog::DefaultProc(dialog, message, wParam, lParam);
  }
}

namespace {

CRefPtr<CCommandPopup>& PopupSlot() {
  static CRefPtr<CCommandPopup> slot;
  return slot;
}

// The open popup, the slot let go once it closed.
CCommandPopup* OpenPopup() {
  CRefPtr<CCommandPopup>& slot = PopupSlot();
  if (slot && !slot->IsOpen()) slot.Release();
  return slot.Get();
}

}  // namespace

CCommandPopup* CurrentCommandPopup() { return OpenPopup(); }

void ReleaseCommandPopup() {
  CRefPtr<CCommandPopup> held = PopupSlot();
  // The slot is emptied before the dialog ends, so code that runs during closing finds no current
  // popup, while held keeps it alive.
  PopupSlot().Release();
  if (held && held->IsOpen()) held->EndDialog(-1);
}

void OpenCommandPopup(CGeneric* object) {
  // An earlier popup must end before the new one takes its object, because both use the same
  // object slots.
  ReleaseCommandPopup();
  CRefPtr<CCommandPopup> popup;
  popup.Attach(new CCommandPopup);
  PopupSlot() = popup;
  popup->OpenAt(object);
  WriteTraceLog("Command popup: %s with %d buttons at %d, %d\n", popup->IsOpen() ? "open" : "closed",
                popup->slots.GetSize(), popup->rect.left, popup->rect.top);
}

void RefreshCommandPopup() {
  if (CCommandPopup* popup = OpenPopup()) {
    // Refresh can close the popup, and a later OpenPopup would then release the slot; this
    // reference keeps it alive until the call returns.
    CRefPtr<CCommandPopup> held(popup);
    popup->Refresh();
  }
}

void UpdateCommandPopup(i32 force) {
  if (CCommandPopup* popup = OpenPopup()) {
    CRefPtr<CCommandPopup> held(popup);
    popup->Update(force);
  }
}
