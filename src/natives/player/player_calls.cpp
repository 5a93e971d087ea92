// The player natives' common first step and their error lines.
#include "natives/player/player_calls.h"

#include "natives/native_calls.h"
#include "players/player.h"
#include "script/native_arguments.h"
#include "sandbox/machine.h"
#include "script/script_error_report.h"

// Gives the player natives a shared opening: charge the call, resolve word 0 to a player and, if
// there is none, print an error line. CalledPlayer and CalledPlayerQuietly charge before they
// resolve, so a spent budget ends the call before any handle is looked at. Null therefore means
// either a spent budget or no player, and the caller simply returns. ReportPlayerLine maps the
// line's shape to the matching reporter; the shape affects what is printed, not which words the
// native reads.
void ReportPlayerLine(sandbox::Machine& machine, const char* name, PlayerLine line,
                      PlayerArgs args) {
  const u32 player = Arg(args, 0);
  switch (line) {
    case PlayerLine::kNone:
      ReportNativeError(machine, name, ArgumentPattern::kNone, args);
      return;
    case PlayerLine::kInt:
      ReportNativeError(machine, name, ArgumentPattern::kValue, args);
      return;
    case PlayerLine::kInt2:
      ReportScriptErrorInt2(machine, name, player, IntArg(args, 1), IntArg(args, 2));
      return;
    case PlayerLine::kInt3:
      ReportNativeError(machine, name, ArgumentPattern::kCell, args);
      return;
    case PlayerLine::kInt4:
      ReportScriptErrorInt4(machine, name, player, IntArg(args, 1), IntArg(args, 2),
                            IntArg(args, 3), IntArg(args, 4));
      return;
    case PlayerLine::kHex:
      ReportNativeError(machine, name, ArgumentPattern::kTarget, args);
      return;
    case PlayerLine::kHexHex:
      ReportScriptErrorHexHex(machine, name, player, Arg(args, 1), Arg(args, 2));
      return;
  }
}

CPlayer* CalledPlayerQuietly(sandbox::Machine& machine, PlayerArgs args) {
  if (!ChargeNativeCall(machine)) return nullptr;
  return ResolvePlayer(machine, Arg(args, 0));
}

CPlayer* CalledPlayer(sandbox::Machine& machine, PlayerArgs args, const char* name,
                      PlayerLine line) {
  if (!ChargeNativeCall(machine)) return nullptr;
  CPlayer* player = ResolvePlayer(machine, Arg(args, 0));
  // Reached only after the charge went through, so a script that has run out of budget does not
  // also get a misleading line about a null player.
  if (!player) ReportPlayerLine(machine, name, line, args);
  return player;
}

bool ChargePlayerWork(sandbox::Machine& machine, u64 work) {
  // Zero work succeeds without asking the machine, so an empty walk never fails on the budget.
  return work == 0 || machine.ChargeBudget(work);
}
