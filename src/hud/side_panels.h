// The windows beside the game views: the one-line status window against the bar with its clock,
// wind and pause fields (and the message log's lines), the sliding side panels' show and hide,
// and the chat entry line placed above the bar and the console rows. Main thread only.
#pragma once

#include "platform/types.h"
#include "ui/ui_element.h"

class CDialog;

inline constexpr i32 kStatusWindowSkin = 2;
inline constexpr i32 kStatusFieldSkin = 50;
inline constexpr i32 kChatEntrySkin = 2;

// Empties the message log and makes StatusWindow with its three fields; 1.
i32 CreateStatusWindow();
// The status window's rectangle: against the bar on the screen's side (*below 1, arrangement
// bits set) or on the other side of it (*below 0); the screen's width, one line high.
UIRect GetStatusWindowRect(i32* below);

// A sliding panel's place above the bottom edge (the top of a bottom bar, else the screen's
// height): its rectangle, moved down by its own height while hidden, and its slide anchor,
// vertical (1), from the top when shown to the bottom edge when hidden.
struct CPanelPlacement {
  UIRect rect{};
  i32 anchor = 0;
  i32 shownPosition = 0, hiddenPosition = 0;
};
// The production tab bar at the screen's right, sized by its frame and item skins.
CPanelPlacement GetTabBarRect(bool shown);
// The object panel between the mini-map (when shown and there) and the tab bar (while the main
// panel shows and the mission keeps it), else out to the screen's edges.
CPanelPlacement GetObjectPanelRect(bool shown, bool mapShown);
// The mini-map window's place, a square of the map's side less its frame with the button row:
// in a game at the left above the bottom edge, sliding down out of view; in the editor against
// the bar (arrangement 0) or above the bottom edge (1), at the left (the right when mirrored),
// sliding sideways out through the screen's edge (anchor 0).
CPanelPlacement GetMiniMapRect(bool shown);
CPanelPlacement GetEditorMiniMapRect(bool shown);

// The editor's panels. The object panel runs from the right edge of the mini-map (where the
// state word's bit 6 puts it) to the screen's right above the bottom edge, sliding down out of
// view; the main panel is a column between the bar and the far edge at the right (the left when
// mirrored) that slides sideways, shortened beside a shown object panel.
CPanelPlacement GetEditorPanelRect(bool shown);
CPanelPlacement GetEditorMainPanelRect(bool shown, bool panelShown);
// Make ObjectPanelWindow (with its tab control 8479) and MainPanelWindow for the editor; 1.
i32 CreateEditorObjectPanel();
i32 CreateEditorMainPanel();

// Show (1) or hide (0) the mini-map, the object panel and the main panel (the editor's in the
// editor), and the bar's buttons follow; nothing when the state word already says so or the
// window does not exist.
// The panel lies beside a shown mini-map: showing the mini-map while the panel is shown first
// slides the panel (and the main panel) out, and the mini-map follows when that slide ends.
void ShowMiniMapPanel(i32 show);
void ShowObjectPanel(i32 show);
void ShowMainPanel(i32 show);

// The procedure the game windows share: the side windows' slide ends and timer steps first,
// then the controls' notifications to InterfaceNotify.
i32 InterfaceDialogProc(CDialog* window, u32 message, u32 wParam, u32 lParam);
// The side windows' part of it: 1 when it handled the message. The game's brings every window
// in line with the state word at a slide's end; the editor's chains the slides, each slide end
// starting the next one still needed.
i32 InterfaceWindowProc(CDialog* window, u32 message, u32 wParam, u32 lParam);
i32 InterfaceBarProc(CDialog* window, u32 message, u32 wParam, u32 lParam);
// The one the interface mode uses; a panel with a procedure of its own offers it its messages.
i32 ForwardToInterfaceWindowProc(CDialog* window, u32 message, u32 wParam, u32 lParam);

// Where OpenChatEntry puts the entry line: above the bar, the side panels and the console rows.
UIRect GetChatEntryRect();
// The chat key: the entry line, run modal with the chat procedure.
void OpenChatEntry();
// Another dialog opens: the chat entry, when it holds the keyboard, goes.
void CloseChatEntryOnDialog();
