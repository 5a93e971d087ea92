// The command panels' console settings and their registration.
#include "hud/panel/panel_settings.h"

#include "core/console_entry.h"

i32 ModelViewOverride = 0;
float ModelViewValue1 = 0.5f, ModelViewValue2 = 0.4f, ModelViewValue3 = 1.5f, ModelViewValue4 = 0.0f,
      ModelViewValue5 = 1.0f;
float ModelRotation1 = 0.125f, ModelRotation2 = 0.0f, ModelRotation3 = 0.0f;

i32 TabCycleSwitch = 1;
i32 ShowTabNameTooltips = 1;
i32 ShowCommandHotkeys = 1;
i32 ShowInterfaceBarTooltips = 1;
i32 ShowBaseNumber = 1;
i32 ShowOrderArea = 1;
i32 SeveralAsList = 0;

namespace {

constexpr CScrambledConsoleName kModelViewOverrideName("ModelViewOverride");
constexpr CScrambledConsoleName kModelViewValue1Name("ModelViewValue1");
constexpr CScrambledConsoleName kModelViewValue2Name("ModelViewValue2");
constexpr CScrambledConsoleName kModelViewValue3Name("ModelViewValue3");
constexpr CScrambledConsoleName kModelViewValue4Name("ModelViewValue4");
constexpr CScrambledConsoleName kModelViewValue5Name("ModelViewValue5");
constexpr CScrambledConsoleName kModelRotation1Name("ModelRotation1");
constexpr CScrambledConsoleName kModelRotation2Name("ModelRotation2");
constexpr CScrambledConsoleName kModelRotation3Name("ModelRotation3");
constexpr CScrambledConsoleName kTabCycleSwitchCommandName("TabCycleSwitchCommand");
constexpr CScrambledConsoleName kShowTabNameTooltipsName("ShowTabNameTooltips");
constexpr CScrambledConsoleName kShowCommandHotkeysName("ShowCommandHotkeys");
constexpr CScrambledConsoleName kShowInterfaceBarTooltipsName("ShowInterfaceBarTooltips");
constexpr CScrambledConsoleName kShowBaseNumberName("ShowBaseNumber");
constexpr CScrambledConsoleName kShowOrderAreaName("ShowOrderArea");
constexpr CScrambledConsoleName kSeveralAsListName("SeveralAsList");

void SetTabCycleSwitch(i32 value) { TabCycleSwitch = value; }

}  // namespace

i32 RegisterPanelConsoleEntries() {
  constexpr i32 kViewCount = 9;
  CConsoleEntry view[kViewCount];
  view[0].InitIntVariable(kModelViewOverrideName.text, ModelViewOverride);
  view[1].InitFloatVariable(kModelViewValue1Name.text, ModelViewValue1);
  view[2].InitFloatVariable(kModelViewValue2Name.text, ModelViewValue2);
  view[3].InitFloatVariable(kModelViewValue3Name.text, ModelViewValue3);
  view[4].InitFloatVariable(kModelViewValue4Name.text, ModelViewValue4);
  view[5].InitFloatVariable(kModelViewValue5Name.text, ModelViewValue5);
  view[6].InitFloatVariable(kModelRotation1Name.text, ModelRotation1);
  view[7].InitFloatVariable(kModelRotation2Name.text, ModelRotation2);
  view[8].InitFloatVariable(kModelRotation3Name.text, ModelRotation3);
  i32 count = 0;
  // Each view value stands alone: one refused leaves the others registered.
  for (const CConsoleEntry& entry : view) count += RegisterConsoleEntries(&entry, 1);

  constexpr i32 kSwitchCount = 7;
  CConsoleEntry switches[kSwitchCount];
  switches[0].InitIntCommand(kTabCycleSwitchCommandName.text, &SetTabCycleSwitch);
  switches[1].InitIntVariable(kShowTabNameTooltipsName.text, ShowTabNameTooltips);
  switches[2].InitIntVariable(kShowCommandHotkeysName.text, ShowCommandHotkeys);
  switches[3].InitIntVariable(kShowInterfaceBarTooltipsName.text, ShowInterfaceBarTooltips);
  switches[4].InitIntVariable(kShowBaseNumberName.text, ShowBaseNumber);
  switches[5].InitIntVariable(kShowOrderAreaName.text, ShowOrderArea);
  switches[6].InitIntVariable(kSeveralAsListName.text, SeveralAsList);
  return count + RegisterConsoleEntries(switches, kSwitchCount);
}
