/*
 * Gives the script runtime one pair of functions that installs and removes the native groups, plus
 * the object that answers which values a player variable may hold. RegisterNativeBodies installs
 * no group itself; it passes on the pair and the address of the static object. InstallNativeBodies
 * answers true only if each group reports success.
 */
#include "natives/native_bodies.h"

#include "natives/ai_player_natives.h"
#include "natives/mission/goal_natives.h"
#include "natives/mission/mission_natives.h"
#include "natives/native_calls.h"
#include "natives/player/player_natives.h"
#include "natives/player_buffer_natives.h"
#include "natives/player_result_natives.h"
#include "natives/player_strike_natives.h"
#include "natives/text/text_natives.h"
#include "natives/unit_command_natives.h"
#include "natives/unit_handle_natives.h"
#include "script/native_slots.h"
#include "script/player_values.h"

namespace {

class CPlayerValues final : public IScriptPlayerValues {
 public:
  // The leading :: picks the free function from native_calls.h; without it the method would call
  // itself without end.
  bool IsPlayerValue(const CSerializable* value) override { return ::IsPlayerValue(value); }
};

CPlayerValues thePlayerValues;

}  // namespace

bool InstallNativeBodies() {
  const bool commands = InstallUnitCommandNatives();
  const bool texts = InstallTextNatives();
  const bool goals = InstallGoalNatives();
  const bool missions = InstallMissionNatives();
  const bool computers = InstallAIPlayerNatives();
  const bool results = InstallPlayerResultNatives();
  const bool buffers = InstallPlayerBufferNatives();
  const bool strikes = InstallPlayerStrikeNatives();
  const bool players = InstallPlayerNatives();
  // The call stands first in the chain so that it runs even after an earlier group has failed. The
  // other results sit in variables for the same reason: && on the calls themselves would skip the
  // groups after the first failure.
  return InstallUnitHandleNatives() && commands && texts && goals && computers && missions &&
         results && buffers && strikes && players;
}

void UninstallNativeBodies() {
  UninstallPlayerNatives();
  UninstallPlayerStrikeNatives();
  UninstallPlayerBufferNatives();
  UninstallPlayerResultNatives();
  UninstallMissionNatives();
  UninstallAIPlayerNatives();
  UninstallGoalNatives();
  UninstallTextNatives();
  UninstallUnitHandleNatives();
  UninstallUnitCommandNatives();
}

void RegisterNativeBodies() {
  scriptPlayerValues.Install(&thePlayerValues);
  AddNativeInstaller({&InstallNativeBodies, &UninstallNativeBodies});
}
