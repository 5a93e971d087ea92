// The status line's text and the mission-end requests. Any thread may set the status text: it
// only becomes pending, under the status lock, and the frame update on the main thread hands it
// to the status line. The mission's result message is shown once per game, by the main thread.
#pragma once

#include "core/strings.h"
#include "platform/types.h"

// 0 while no status line exists, else 1. With asDefault the text becomes the saved default and
// is shown only when the line shows the old default; without it a non-empty text is shown and
// an empty or null one brings the default back.
i32 SetStatusBarText(const char16_t* text, i32 asDefault);
// The status window tells whether its status line exists (main thread, as it builds or
// destroys it); a line that goes takes the shown text and the default with it.
void SetStatusLinePresent(bool present);
// Main thread, in the frame: the pending text becomes the shown one; true when one was pending.
bool ApplyPendingStatusText();
// What the status line shows (a copy taken under the lock).
CWideString GetShownStatusText();
// What becomes of the boxes queued for the next frame when the status text is reset.
enum class QueuedBoxes { Drop, Keep };
// A new game or mode: nothing pending, no result message shown, the result state -1. The queued
// boxes go at a game's start; the return to the front end keeps them for its first frame, since
// the game's end may have queued one (the elimination of a person who gave the game up).
void ResetStatusText(QueuedBoxes boxes = QueuedBoxes::Drop);
// The boxes the last game opened let go, those still open ended: at a game's start, and as the
// program ends, so that none holds its skins past the interface's end.
void EndLastGameBoxes();

// -1 while no mission end is pending; the result box's button, or 6 for an end without a message.
inline constexpr i32 kMissionEndedWithoutMessage = 6;
i32 GetMissionResultState();
void SetMissionResultState(i32 state);
// With a text, the result message box (skin 61) once per game, opened by the next frame; without
// one the result state becomes 6. Any thread.
i32 ShowMissionResultMessage(const char16_t* text);
void ShowMissionResultText(const char16_t* text);
// Main thread, in the frame: opens a queued result message box and the scripts' queued boxes.
void ShowQueuedMissionResult();
// A script's message box, opened by the next frame, never waited for; any thread. At most
// kMostQueuedScriptMessages wait at once, the later ones are dropped.
inline constexpr i32 kMostQueuedScriptMessages = 8;
void QueueScriptMessage(const CWideString& text);
i32 QueuedScriptMessageCount();
// Set by a script's end picture; the global state word's 0x200000 quits after the game here.
extern bool ScriptEndPictureSet;
// The return to the front end quits the program.
void RequestQuitAfterGame();
