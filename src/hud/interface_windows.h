// The windows of the in-game interface and their building: the view frames, the interface bar,
// the mini-map, the two side panels and the status window, each held by one counted reference.
// A build destroys the game windows, creates them again for the state word's layout and lays
// out the frames and views. The bar and the status window have their creators; the mini-map and
// the two panels come with their own windows, and until then their references stay empty and
// the layout treats them as absent. Main thread only.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"
#include "ui/dialog.h"

extern CRefPtr<CDialog> InterfaceBarWindow;
extern CRefPtr<CDialog> MiniMapWindow;
extern CRefPtr<CDialog> ObjectPanelWindow;
extern CRefPtr<CDialog> MainPanelWindow;
extern CRefPtr<CDialog> StatusWindow;

// What DestroyInterfaceWindows keeps.
enum InterfaceWindowKeep : i32 {
  kKeepFrontEndWindows = 1,
  kKeepGameWindows = 2,
};
// Ends and lets go the game windows (unless kKeepGameWindows) and the front end's (unless
// kKeepFrontEndWindows); 1.
i32 DestroyInterfaceWindows(i32 flags);
// Every game window for the state word's layout, then the frames and the views laid out and the
// secondary views shown as bit 7 says; 0 when a creator failed (the windows made before stay).
i32 CreateGameWindows();
// The options' layout: bits 0-3 of the state word; the game windows follow outside the front end.
void RelayoutInterface(i32 barAtBottom, i32 arrangement, i32 rightSide);
// The console's form: bits 0-3 of the state word from the low bits of bits, then a rebuild.
i32 RebuildWithLayout(i32 bits);
// The object panel made anew for the state word (its creator for the interface mode).
i32 RebuildObjectPanel();
// The mission's hidden-buttons mask changed: the bar and the mini-map window are made anew so
// that the change shows; the other windows stay. Nothing outside a game or before its windows.
void RebuildInterfaceBarAndMiniMap();
// The options screen's apply: the game windows made anew (the editor's panels in the editor)
// for the state word and laid out, the front end's windows kept; 1.
i32 ApplyInterfaceOptions();
// A saved game or a level starts loading, or a background screen opens: the front end's windows
// go, the game's stay.
void CloseFrontEndWindows();
// Rebuilds the game windows when a game's windows exist (a game starts).
void RebuildGameWindows();
// True when the game windows are not built (the queued interface actions rebuild them then).
bool AreGameWindowsMissing();
// Shows or hides the secondary views (bit 7 of the state word) and rebuilds the game windows
// when they exist, so the frames and the views' rectangles follow.
void ShowSecondaryViews(i32 show);

// The current view's camera looks at the underground layer (mode 0) or at the surface.
void SetViewDisplayMode(i32 mode);

// The bar's height in pixels, 0 without a bar; the edge it takes is bit 3 of the state word.
i32 InterfaceBarHeight();

// The console entries of the window building.
i32 RegisterInterfaceWindowConsoleEntries();
