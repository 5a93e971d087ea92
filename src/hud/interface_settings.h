// The in-game interface's process-wide settings (set by the options screen and the player's
// settings file, read by the interface), its eleven console switches, and the small
// accessors of the module: the player-message filter and the side-panel getters.
// Plain integers written on the main thread and read there and on the logic thread.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

// Settings under their settings-file names.
extern i32 SelectionType;             // 0: which of the frame selection's two methods
extern i32 ShowClock;                 // 1
extern i32 ShowCursorObjectTooltips;  // 1
extern i32 ShowMessagesOnConsole;     // 1; also a console switch
extern i32 AdvancedModeDefault;       // 0; also a console switch
extern i32 CursorTooltipModeDefault;  // 0

// Console switches (default 1).
extern i32 ShowMiniMapAtStart;
extern i32 ShowObjectPanelAtStart;
extern i32 ReservedInterfaceSwitch;  // registered, read by nothing
extern i32 SpeedChangeMessages;
extern i32 CursorRangeCheck;
extern i32 RightClickOpensPanel;
extern i32 RightClickPanelKeyCheck;
extern i32 PlacementCursorOption;
extern i32 GroupExclusive;  // an object is in at most one group

void SetSelectionType(i32 value);
i32 GetSelectionType();
// In a game with a local interface the clock and wind are drawn anew at the next tick.
void SetShowClock(i32 value);
void SetShowCursorObjectTooltips(i32 value);
void SetShowMessagesOnConsole(i32 value);
void SetAdvancedModeDefault(i32 value);
i32 GetAdvancedModeDefault();
void SetCursorTooltipModeDefault(i32 value);
i32 GetCursorTooltipModeDefault();

// A non-empty text goes to the message log while ShowMessagesOnConsole is set.
void ShowPlayerMessage(const CWideString& text);

// The eleven integer switches in their order; the count registered.
i32 RegisterInterfaceConsoleEntries();
