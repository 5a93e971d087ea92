// The interface's one formation setting, which every move and group turn it gives carries,
// and the command-panel entry of command 135 that shows and cycles it.
#include "hud/game_interface_command_list.h"
#include "hud/game_interface.h"

void CGameInterface::CycleFormation() {
  // 1 keep the formation -> 2 square -> 3 line -> 1; the command never chooses 0, none.
  formationSetting = formationSetting < 3 ? u8(formationSetting + 1) : u8(1);
  for (i32 i = 0; i < commands.GetSize(); ++i) {
    if (commands[i].command != kCommandFormation) continue;
    commands.At(i) = FormationEntry(formationSetting);
    return;
  }
}
