// The room's game type: the list of the game types that come with the game, read from
// "Parameters\gamescripts.txt", and the running instance of the chosen one, which the room asks
// for the start and hands to the game as its mission script.
#pragma once

#include "core/stream.h"
#include "gamedata/game_setup.h"
#include "net_setup/room_choices.h"

// One line of the list: a file id "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x" (either
// case, blanks at both ends ignored, text after the last group ignored), stored in the layout
// the stream headers hold (the first three groups little-endian). False for a comment ("//"),
// an empty line or one that does not give all eleven groups.
bool ParseGameTypeLine(const char* line, CFileId& out);

// Every id the stream's lines give, in order, lines read in pieces of at most 260 characters.
void ReadGameTypeList(CStream& stream, CFileIdArray& out);

// The list from the data; a missing file gives none.
void ReadBuiltinGameTypes(CFileIdArray& out);

// The first game type of the list whose script the data holds; false when there is none.
bool FirstBuiltinGameType(CFileId& out);

// A game type's option functions: the room shows those of 4 to 7 that carry a list.
inline constexpr u32 kFirstGameTypeOption = 4;
inline constexpr u32 kLastGameTypeOption = 7;

// Functions 4 to 7 that have code and a current choice: the options, in that order.
struct CGameTypeOptions {
  u32 functions[4] = {};
  i32 count = 0;
};
CGameTypeOptions FindGameTypeOptions(CScriptInstance* gameType);

// The chosen game type's script gets a fresh instance (no owner, its function 2 called), which
// replaces a running one. False, with none running, when nothing is chosen or the chosen
// script cannot be found or loaded.
bool LoadRoomGameType(CRoomChoices& choices);
// The running instance goes (its compiled script with it); none running: nothing.
void DropRoomGameType(CRoomChoices& choices);
