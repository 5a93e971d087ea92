// The host's settings change: one message per changed choice (game type, map, an option, the
// random positions), the opening one with all of them. Only the host's is taken; every change
// clears everyone's ready state, so nobody stays ready for a game that is no longer offered.
#pragma once

#include "core/base_objects.h"
#include "net/net_results.h"
#include "platform/types.h"

class CGameRoom;
class CNetSession;

inline constexpr u32 kRoomSettingsChange = 2;
inline constexpr u32 kSettingsChangeSize = 65;

inline constexpr u32 kChangeGameType = 0x1;
inline constexpr u32 kChangeMap = 0x2;
inline constexpr u32 kChangeOptions = 0x4;
inline constexpr u32 kChangeRandomPositions = 0x8;
inline constexpr u32 kChangeOptionShift = 16;  // bit 16 + i: option i is carried
inline constexpr u32 kChangeOptionSlots = 6;   // the message's room for option values
// Only the first four options have a slot in the room and reach the script.
inline constexpr u32 kChangeAppliedOptions = 4;
// The opening change: every field and every option value.
inline constexpr u32 kOpeningChangeBits = 0xF | 0x803F0000u;

struct CSettingsChange {
  u32 bits = 0;
  CInt4 gameType;
  CInt4 map;
  u8 randomPositions = 0;
  u32 options[kChangeOptionSlots] = {};
};

void WriteSettingsChange(const CSettingsChange& change, u8 (&out)[kSettingsChangeSize]);
// kBadSize unless the size is exact and the header word is the message's own.
CNetResult ReadSettingsChange(const u8* data, u32 size, CSettingsChange& out);

// The host's choice to all players (itself included: its room changes when it comes back).
bool SendSettingsChange(const CSettingsChange& change, CNetSession& net);

// A change as every peer applies it. kNotFromHost from anyone but the host. On the host, a game
// type or map its lists lack clears that choice and gives kBadRange without the rest of the
// message; a joiner keeps the host's id but runs no script it does not list.
CNetResult ApplySettingsChange(CGameRoom& room, CNetSession& net, u32 sender, const u8* data, u32 size);

// A joiner took the host's snapshot: the game type runs when this peer lists it (a file it
// lacks is never run; one already running as the previous choice stays), and takes the
// snapshot's first four options.
void ApplySnapshotChoices(CGameRoom& room, const CInt4& previousGameType);
