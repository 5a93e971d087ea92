// The in-game branch of the front end's shared procedure: the in-game menu's End asks its
// question, and the next timer message of an interface window carries out the answer (or a
// mission-result message's OK): the game's end is recorded and the front end comes back.
#pragma once

#include "platform/types.h"

class CDialog;

inline constexpr u32 kMenuCommandMessage = 0x111;
inline constexpr u32 kMenuGoalsCommand = 0x2008;
inline constexpr u32 kMenuOptionsCommand = 0x2009;
inline constexpr u32 kMenuEndCommand = 0x200A;

// The pending end-of-game request: 6 Yes (or the main window closed), 1 OK of a mission-result
// message (or a script's end), another value No; -1 while none is pending.
extern i32 EndGameAnswer;

// 1 when the message was handled.
i32 InGameMenuProc(CDialog* dialog, u32 message, u32 id, u32 param);
