// The command panels' console settings and their registration.
#include "hud/panel/panel_settings.h"

#include "core/console_variables.h"

// The portrait's view and rotation, in their registration order: type, name, default and what
// each does.
#define PANEL_PORTRAIT_VALUES(VARIABLE)                                                         \
  VARIABLE(i32, ModelViewOverride, 0, "1 draws portraits with the ModelView values")            \
  VARIABLE(float, ModelViewValue1, 0.5f, "the portrait's view, its second value")               \
  VARIABLE(float, ModelViewValue2, 0.4f, "the portrait's view, its third value")                \
  VARIABLE(float, ModelViewValue3, 1.5f, "the portrait's view, its first value")                \
  VARIABLE(float, ModelViewValue4, 0.0f, "the portrait's view, its fourth value")               \
  VARIABLE(float, ModelViewValue5, 1.0f, "the portrait's view, its fifth value")                \
  VARIABLE(float, ModelRotation1, 0.125f, "the portrait model's rotation about its first axis") \
  VARIABLE(float, ModelRotation2, 0.0f, "the portrait model's rotation about its second axis")  \
  VARIABLE(float, ModelRotation3, 0.0f, "the portrait model's rotation about its third axis")

// The panels' switches, after the command that cycles the tabs.
#define PANEL_SWITCHES(VARIABLE)                                                          \
  VARIABLE(i32, ShowTabNameTooltips, 1, "1 shows the production tabs' names as tooltips") \
  VARIABLE(i32, ShowCommandHotkeys, 1, "1 ends a command's tooltip with its key")         \
  VARIABLE(i32, ShowInterfaceBarTooltips, 1, "kept for settings files; changes nothing")  \
  VARIABLE(i32, ShowBaseNumber, 1, "1 shows the base number of an own building's panel")  \
  VARIABLE(i32, ShowOrderArea, 1, "1 shows the panel's order area")                       \
  VARIABLE(i32, SeveralAsList, 0, "1 shows a selection of several objects as a list")

// Defines the panels' console settings and registers them. Each list macro is expanded twice, here
// for the variables and below for the table rows, so a setting added to a list gets both from one
// line. TabCycleSwitch stands outside the lists because it is set through a command with a
// callback. RegisterPanelConsoleEntries goes through the view values, that command and the
// switches in this order and returns how many were accepted.
PANEL_PORTRAIT_VALUES(ORVANTA_CONSOLE_STORAGE)
PANEL_SWITCHES(ORVANTA_CONSOLE_STORAGE)
i32 TabCycleSwitch = 1;

namespace {

// The rows keep the order of the list, which is also the order of registration.
constexpr CConsoleVariableRow kPortraitValues[] = {PANEL_PORTRAIT_VALUES(ORVANTA_CONSOLE_ROW)};
constexpr CConsoleVariableRow kPanelSwitches[] = {PANEL_SWITCHES(ORVANTA_CONSOLE_ROW)};
constexpr CScrambledConsoleName kTabCycleSwitchCommandName("TabCycleSwitchCommand");

// The callback behind the tab command; since TabCycleSwitch has no table row, this is how the
// console sets it.
void SetTabCycleSwitch(i32 value) { TabCycleSwitch = value; }

}  // namespace
#undef PANEL_PORTRAIT_VALUES
#undef PANEL_SWITCHES

// When nothing is refused the result is 9 view values, 1 command and 6 switches, 16 in all.
i32 RegisterPanelConsoleEntries() {
  // Each view value stands alone: one refused leaves the others registered.
  const i32 count = RegisterEachConsoleVariable(kPortraitValues);
  CConsoleEntry cycle;
  cycle.InitIntCommand(kTabCycleSwitchCommandName.text, &SetTabCycleSwitch)
      .SetDescription("1 lets a right or middle click on a tab move to the next");
  // A refused command ends the registration: the switches are not tried, and only the accepted
  // view values are counted.
  if (!cycle.Register()) return count;
  return count + 1 + RegisterConsoleVariables(kPanelSwitches);
}
