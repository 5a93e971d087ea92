// The lobby's chat: what Enter in the lobby screen's input line does (plain text to the
// channel or as a whisper, five local commands, any other "/" line to the server as typed),
// and the chat display, wrapped rows in a list of at most 100 rows, which a lobby game's room
// can take over. Main thread only.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

class CDialog;
class CListBox;

inline constexpr i32 kLobbyChatInput = 1383;
inline constexpr i32 kLobbyWhisperBox = 1386;
inline constexpr i32 kLobbyChatDisplay = 1372;
inline constexpr i32 kLobbyChatMaxRows = 100;
inline constexpr i32 kLobbyChatMaxInput = 2048;

// Enter in the input line of dialog: handles its text and empties it.
void ProcessLobbyChatInput(CDialog* dialog);
// The text line as the input processing would handle it for the active lobby window (the
// whisper box ticked or not). Empties nothing.
void ProcessLobbyChatText(const CWideString& text, bool whisper);
// Appends text, wrapped, to the chat target, else to the open online screen's display; 0 when
// neither exists (the login screen has no display).
i32 AddLobbyChatLine(const char16_t* text);
// list non-null: it becomes the target (1). Null: the target is let go; 1 when the open online
// screen has the display.
i32 SetLobbyChatTarget(CListBox* list);
