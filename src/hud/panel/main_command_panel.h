// CMainCommandPanel: the interface bar's main panel, the dialog in which the command panel
// shows the local player's selection; the interface keeps it as ObjectPanelWindow, creates it
// with the game windows and refreshes it from its tick. It holds the group shortcut bar while
// the option to show it is on.
#pragma once

#include "hud/panel/command_panel.h"
#include "hud/panel/group_bar.h"
#include "platform/types.h"
#include "ui/dialog.h"

class CMainCommandPanel : public CDialog, public CCommandPanel {
 public:
  CMainCommandPanel();
  ~CMainCommandPanel() override;

  // The dialog (skin 166, shown or not) run with Proc, then the panel laid out; 1.
  i32 Create(const UIRect& rect, i32 visible);
  static i32 Proc(CDialog* dialog, u32 message, u32 wParam, u32 lParam);

  void Refresh() override;
  i32 Update(i32 force) override;
  CObjectRef<>& ShownObjectSlot() override;
  i32 GetWindowKind() override { return 1; }
  i32 OnMove(i32 dx, i32 dy) override;
  // The group bar's height, 0 without a bar.
  i32 GetGroupBarHeight() const { return groupBar ? groupBar->rect.Height() : 0; }
  // Makes or ends the group bar for the option.
  void FollowGroupsOption();
  void EndGroupBar();

  i32 showGroupsCopy = 0;
  CRefPtr<CGroupBar> groupBar;
};

// The counted reference of the object the main panel shows: the first of the three panel
// references the local interface saves, or a reference of its own while there is none.
CObjectRef<>& MainPanelShownObject();
// The command panel of ObjectPanelWindow, null while that is not a main command panel.
CMainCommandPanel* ObjectCommandPanel();
// Makes ObjectPanelWindow for the state word (none under the mission's mask); 1.
i32 CreateObjectPanel();
// The group bar follows the unit groups; nothing while there is no bar.
void RefreshGroupBar();
