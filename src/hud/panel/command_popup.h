// CCommandPopup: the small dialog of command buttons that opens at the cursor when the player
// right-clicks one of his own objects with Shift. It serves that object, or the selection when
// the object is selected; a button or a bound key gives the command and closes it, as do Esc,
// a press outside (which then acts where it was made) and a release inside.
#pragma once

#include "core/base_objects.h"
#include "core/object_ref_array.h"
#include "hud/panel/command_panel.h"
#include "objects/command_entries.h"
#include "platform/types.h"
#include "ui/dialog.h"

class CGeneric;

inline constexpr i32 kPopupWindowKind = 16;

class CCommandPopup : public CDialog, public CCommandPanel {
 public:
  CCommandPopup();
  ~CCommandPopup() override;

  i32 GetWindowKind() override { return kPopupWindowKind; }
  void Refresh() override;
  i32 Update(i32 force) override;
  i32 HasInfoArea() override { return 0; }
  i32 HasLowerArea() override { return 0; }
  i32 KeepsArrowsVisible() override { return 0; }
  CObjectRef<>& ShownObjectSlot() override;

  i32 IsSelectionMode() const { return selectionMode; }
  // Binds the popup to the object, sizes and places it at the cursor inside the dialog area and
  // runs it; 1.
  i32 OpenAt(CGeneric* object);
  static i32 Proc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);
  void ExecuteEntry(i32 index);

  i32 selectionMode = 0;
  CCommandEntryList ownList;

 private:
  // The object the popup serves while it is alive, placed and the local player's; else null.
  CGeneric* LiveObject();
  void RebuildOwnList(CGeneric* object);
  void ScanShortcuts(u32 key);
  bool OnArrow(i32 x, i32 y);
  void Close() { EndDialog(-1); }
};

// The object the popup serves (empty in selection mode), and the popup panel's shown object:
// the other two panel references the interface saves.
CObjectRef<>& PopupObject();
CObjectRef<>& PopupShownObject();

// The interface's one popup: a new one replaces the old; the tick refreshes it, a change of
// the selection or its commands updates it; a closed popup is let go at the next of these.
void OpenCommandPopup(CGeneric* object);
void RefreshCommandPopup();
void UpdateCommandPopup(i32 force);
void ReleaseCommandPopup();
CCommandPopup* CurrentCommandPopup();
