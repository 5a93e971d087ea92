// The interface settings and switches with their defaults, and their console entries.
#include "hud/interface_settings.h"

#include "core/console_variables.h"
#include "gamedata/session_state.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/minimap.h"
#include "hud/panel/panel_settings.h"

// Keeps the interface's switches as global integers, with small accessors around them. One macro
// list produces both the console switches' variables and the table that
// RegisterInterfaceConsoleEntries registers, so the two cannot drift apart. The four settings
// defined first are outside that list and get no row in this table.
i32 SelectionType = 0;
i32 ShowClock = 1;
i32 ShowCursorObjectTooltips = 1;
i32 CursorTooltipModeDefault = 0;

// The interface's console switches, in their registration order: type, name, default and what
// each does.
#define INTERFACE_SWITCHES(VARIABLE)                                                           \
  VARIABLE(i32, ShowMiniMapAtStart, 1, "1 shows the minimap when a game starts")               \
  VARIABLE(i32, ShowObjectPanelAtStart, 1, "1 shows the object panel when a game starts")      \
  VARIABLE(i32, ReservedInterfaceSwitch, 1, "kept for settings files; changes nothing")        \
  VARIABLE(i32, SpeedChangeMessages, 1, "1 shows a message when the game speed changes")       \
  VARIABLE(i32, ShowMessagesOnConsole, 1, "1 shows the players' messages in the game")         \
  VARIABLE(i32, CursorRangeCheck, 1, "1 shows whether the cursor's target is within range")    \
  VARIABLE(i32, AdvancedModeDefault, 0, "the advanced mode a new game's interface starts in")  \
  VARIABLE(i32, RightClickOpensPanel, 1, "1 lets a right click open the object's panel")       \
  VARIABLE(i32, RightClickPanelKeyCheck, 1, "1 opens that panel only while Shift is held")     \
  VARIABLE(i32, PlacementCursorOption, 1, "1 shows the works a robot can build at the cursor") \
  VARIABLE(i32, GroupExclusive, 1, "1 keeps an object in at most one numbered group")

// Stands outside the unnamed namespace because the header declares these variables extern; inside
// it they would be different, file-local ones.
INTERFACE_SWITCHES(ORVANTA_CONSOLE_STORAGE)

namespace {

// The second expansion of the same list, so the rows follow its order. A new switch needs a line
// there and an extern in the header.
constexpr CConsoleVariableRow kInterfaceSwitches[] = {INTERFACE_SWITCHES(ORVANTA_CONSOLE_ROW)};

}  // namespace
#undef INTERFACE_SWITCHES

void SetSelectionType(i32 value) { SelectionType = value; }
i32 GetSelectionType() { return SelectionType; }
// The value is stored in any case, while the redraw needs a local interface and a game mode below
// the front end's. The pointer is tested first, so without an interface the session is not asked.
void SetShowClock(i32 value) {
  ShowClock = value;
  CGameInterface* local = LocalInterface();
  if (local && sessionState->GameMode() < kGameModeFrontEnd) local->RequestClockRedraw();
}
void SetShowCursorObjectTooltips(i32 value) { ShowCursorObjectTooltips = value; }
void SetShowMessagesOnConsole(i32 value) { ShowMessagesOnConsole = value; }
void SetAdvancedModeDefault(i32 value) { AdvancedModeDefault = value; }
i32 GetAdvancedModeDefault() { return AdvancedModeDefault; }
void SetCursorTooltipModeDefault(i32 value) { CursorTooltipModeDefault = value; }
i32 GetCursorTooltipModeDefault() { return CursorTooltipModeDefault; }

// A text that arrives while the switch is off is dropped, not queued: switching it on later does
// not bring it back.
void ShowPlayerMessage(const CWideString& text) {
  if (!text.IsEmpty() && ShowMessagesOnConsole) ShowGameMessage(text.Text());
}

// Adds the counts of four groups, this file's table being one. C++ leaves open which operand of +
// runs first, so no group may rely on another being registered before it.
i32 RegisterInterfaceConsoleEntries() {
  return RegisterConsoleVariables(kInterfaceSwitches) + RegisterInterfaceWindowConsoleEntries() +
         RegisterMiniMapConsoleEntries() + RegisterPanelConsoleEntries();
}
