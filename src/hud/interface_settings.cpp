// The interface settings and switches with their defaults, and their console entries.
#include "hud/interface_settings.h"

#include "core/console_entry.h"
#include "gamedata/session_state.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/minimap.h"
#include "hud/panel/panel_settings.h"

i32 SelectionType = 0;
i32 ShowClock = 1;
i32 ShowCursorObjectTooltips = 1;
i32 ShowMessagesOnConsole = 1;
i32 AdvancedModeDefault = 0;
i32 CursorTooltipModeDefault = 0;

i32 ShowMiniMapAtStart = 1;
i32 ShowObjectPanelAtStart = 1;
i32 ReservedInterfaceSwitch = 1;
i32 SpeedChangeMessages = 1;
i32 CursorRangeCheck = 1;
i32 RightClickOpensPanel = 1;
i32 RightClickPanelKeyCheck = 1;
i32 PlacementCursorOption = 1;
i32 GroupExclusive = 1;

namespace {

constexpr CScrambledConsoleName kShowMiniMapAtStartName("ShowMiniMapAtStart");
constexpr CScrambledConsoleName kShowObjectPanelAtStartName("ShowObjectPanelAtStart");
constexpr CScrambledConsoleName kReservedInterfaceSwitchName("ReservedInterfaceSwitch");
constexpr CScrambledConsoleName kSpeedChangeMessagesName("SpeedChangeMessages");
constexpr CScrambledConsoleName kShowMessagesOnConsoleName("ShowMessagesOnConsole");
constexpr CScrambledConsoleName kCursorRangeCheckName("CursorRangeCheck");
constexpr CScrambledConsoleName kAdvancedModeDefaultName("AdvancedModeDefault");
constexpr CScrambledConsoleName kRightClickOpensPanelName("RightClickOpensPanel");
constexpr CScrambledConsoleName kRightClickPanelKeyCheckName("RightClickPanelKeyCheck");
constexpr CScrambledConsoleName kPlacementCursorOptionName("PlacementCursorOption");
constexpr CScrambledConsoleName kGroupExclusiveName("GroupExclusive");

}  // namespace

void SetSelectionType(i32 value) { SelectionType = value; }
i32 GetSelectionType() { return SelectionType; }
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

void ShowPlayerMessage(const CWideString& text) {
  if (!text.IsEmpty() && ShowMessagesOnConsole) ShowGameMessage(text.Text());
}

i32 RegisterInterfaceConsoleEntries() {
  constexpr i32 kCount = 11;
  CConsoleEntry entries[kCount];
  entries[0].InitIntVariable(kShowMiniMapAtStartName.text, ShowMiniMapAtStart);
  entries[1].InitIntVariable(kShowObjectPanelAtStartName.text, ShowObjectPanelAtStart);
  entries[2].InitIntVariable(kReservedInterfaceSwitchName.text, ReservedInterfaceSwitch);
  entries[3].InitIntVariable(kSpeedChangeMessagesName.text, SpeedChangeMessages);
  entries[4].InitIntVariable(kShowMessagesOnConsoleName.text, ShowMessagesOnConsole);
  entries[5].InitIntVariable(kCursorRangeCheckName.text, CursorRangeCheck);
  entries[6].InitIntVariable(kAdvancedModeDefaultName.text, AdvancedModeDefault);
  entries[7].InitIntVariable(kRightClickOpensPanelName.text, RightClickOpensPanel);
  entries[8].InitIntVariable(kRightClickPanelKeyCheckName.text, RightClickPanelKeyCheck);
  entries[9].InitIntVariable(kPlacementCursorOptionName.text, PlacementCursorOption);
  entries[10].InitIntVariable(kGroupExclusiveName.text, GroupExclusive);
  return RegisterConsoleEntries(entries, kCount) + RegisterInterfaceWindowConsoleEntries() +
         RegisterMiniMapConsoleEntries() + RegisterPanelConsoleEntries();
}
