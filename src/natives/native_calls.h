// What every native of this library does before its work: it charges the script's budget,
// resolves the handles the script passed (a stale or foreign handle counts as null), tests the
// object's class as a bit path, and prints its error line in the format of its argument
// pattern, with the handles as the script passed them. Players cross as handles too.
#pragma once

#include <span>

#include "gamedata/class_ids.h"
#include "platform/types.h"

class CGeneric;
class CGlobalPlayer;
class COwnedObject;
class CPlayer;
class CSerializable;

namespace sandbox {
class Machine;
}

// What a call costs beyond the instructions that made it; a file lookup costs more.
inline constexpr u64 kNativeCallWork = 8;
inline constexpr u64 kNativeFileWork = 256;

// False when the budget is spent: the native then does nothing and answers its neutral value.
bool ChargeNativeCall(sandbox::Machine& machine, u64 work = kNativeCallWork);

// The game object a handle names; null for 0, a stale handle or anything else. Prints nothing.
CGeneric* ResolveObject(sandbox::Machine& machine, u32 handle);

bool IsClassPath(const CGeneric* object, u32 classPath);
bool IsActiveObject(const CGeneric* object);
// The owned object, when the class path says it is one.
COwnedObject* AsOwned(CGeneric* object);

// The script arguments a native takes after its object, as its error line shows them.
enum class ArgumentPattern : u8 {
  kNone,      // "()"
  kValue,     // "(%d)"
  kCell,      // "(%d,%d,%d)"
  kTwoCells,  // "(%d,%d,%d,%d,%d,%d)"
  kTarget,    // "(%08X)": a handle
};
inline constexpr std::size_t ArgumentWords(ArgumentPattern pattern) {
  switch (pattern) {
    case ArgumentPattern::kNone: return 0;
    case ArgumentPattern::kValue: return 1;
    case ArgumentPattern::kCell: return 3;
    case ArgumentPattern::kTwoCells: return 6;
    case ArgumentPattern::kTarget: return 1;
  }
  return 0;
}

// "\nError in script -> (%08X)->name(...)": args[0] is the object's handle, the pattern's
// words follow it.
void ReportNativeError(sandbox::Machine& machine, const char* name, ArgumentPattern pattern,
                       std::span<const u32> args);

// Players as scripts hold them: handles of the script's table, uncounted. A player's
// destructor makes its handle stale, so a script keeping one never reaches a freed player.
u32 PlayerHandle(sandbox::Machine& machine, CPlayer* player);
CPlayer* ResolvePlayer(sandbox::Machine& machine, u32 handle);
// What a player variable may hold: a world's player or a global player.
bool IsPlayerValue(const CSerializable* value);
