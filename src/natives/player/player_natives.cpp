// Each module installs its own rows; all of them are tried, so one misplaced row does not
// hide the others.
#include "natives/player/player_natives.h"

#include "natives/player/object_count_natives.h"
#include "natives/player/object_creation_natives.h"
#include "natives/player/object_transfer_natives.h"
#include "natives/player/player_diplomacy_natives.h"
#include "natives/player/player_economy_natives.h"
#include "natives/player/player_interface_natives.h"
#include "natives/player/player_map_natives.h"
#include "natives/player/player_repair_natives.h"
#include "natives/player/player_script_data_natives.h"
#include "natives/player/production_natives.h"

namespace player_natives {

// Joins the modules of the player natives behind one install and one uninstall call. Each module
// is a pair of function pointers in kModules, and both functions walk that table from top to
// bottom. A new module takes part once its pair is added there.
struct CModule {
  bool (*install)();
  void (*uninstall)();
};

constexpr CModule kModules[] = {
    {&InstallPlayerEconomyNatives, &UninstallPlayerEconomyNatives},
    {&InstallPlayerDiplomacyNatives, &UninstallPlayerDiplomacyNatives},
    {&InstallPlayerScriptDataNatives, &UninstallPlayerScriptDataNatives},
    {&InstallObjectCreationNatives, &UninstallObjectCreationNatives},
    {&InstallObjectTransferNatives, &UninstallObjectTransferNatives},
    {&InstallObjectCountNatives, &UninstallObjectCountNatives},
    {&InstallPlayerRepairNatives, &UninstallPlayerRepairNatives},
    {&InstallPlayerMapNatives, &UninstallPlayerMapNatives},
    {&InstallProductionNatives, &UninstallProductionNatives},
    {&InstallPlayerInterfaceNatives, &UninstallPlayerInterfaceNatives},
};

}  // namespace player_natives

bool InstallPlayerNatives() {
  bool ok = true;
  // The call stands left of the && on purpose: with ok first, a failure would short-circuit and
  // skip the remaining installers. One false makes the final answer false.
  for (const auto& module : player_natives::kModules) ok = module.install() && ok;
  return ok;
}

void UninstallPlayerNatives() {
  // Runs for each module whether or not its installer reported success, so it also undoes a partly
  // failed install.
  for (const auto& module : player_natives::kModules) module.uninstall();
}
