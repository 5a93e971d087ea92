// The message log: short-lived lines beside the status window. Any thread may print a message
// (the console's listener is ShowGameMessage): it is queued under the log's lock and the frame
// update on the main thread drains the queue, wraps each message to the status window's width
// and shows every wrapped line as a static of the window; the newest line sits next to the
// window, older ones move away from it, and one line expires at a time.
#pragma once

#include "core/string_arrays.h"
#include "core/strings.h"
#include "platform/types.h"

class CUIFont;

// Any thread: queues the message for the next frame and writes it to the trace log.
void ShowGameMessage(const char16_t* text);
// The newest messages printed, oldest first, whether shown yet or not: copies taken under the lock.
inline constexpr i32 kGameMessageLines = 32;
i32 GetGameMessageCount();
CWideString GetGameMessage(i32 index);
// Forgets the kept messages and the queue (the shown lines stay).
void ClearGameMessages();

// Player options: the lines kept on screen (below 1 counts as 1) and their expiry period in
// interface ticks (0: lines never expire by time).
extern i32 OutputLines;
extern i32 OutputTime;

// Main thread, in the frame: every queued message shown; the count shown.
i32 DrainGameMessages();
// Main thread: wraps the message to the status window and adds its lines; 0 without the window.
i32 ShowGameMessageNow(const CWideString& text);
// One wrapped line, the list made room for first; 0 without the status window.
i32 AddMessageLogLine(const CWideString& line);
// A printf-style wide line added without wrapping; the first argument is not used. 1.
i32 AddMessageLogLineFormatted(i32 unused, const char16_t* format, ...);
// The oldest line closed and the others moved up one line; at most once a second unless forced.
void ExpireMessageLogLine(i32 force);
// The frame's expiry: unforced, on every OutputTime-th interface tick.
void ExpireMessageLogOnTick(u32 uiTick);
// A captured film's expiry: forced, on every OutputTime-th frame written (from the first, 0,
// none). What a film shows then follows its frames alone: the interface clock's count at the
// capture's start and the once-a-second guard both follow the wall clock.
void ExpireMessageLogOnCapturedFrame(u32 frame);
// Closes every shown line and empties the list.
void ClearMessageLogLines();
// The shown lines' controls, oldest first (null slots skipped): count and text of each.
i32 GetMessageLogLineCount();
CWideString GetMessageLogLineText(i32 index);

// Splits marked-up text into lines at most maxWidth wide (a word longer stays whole) at its
// spaces and at backslash-n; with hangingIndent, the lines after the first of a "Name: text"
// are indented to the text. A colour tag open at a line's end is carried to the next line.
// The count of lines; 0 for a null text or font.
i32 WrapTextLines(const char16_t* text, i32 maxWidth, i32 hangingIndent, CUIFont* font, CWideStringArray& outLines);

// The line height of a font as the interface places lines by: 0 without one.
i32 InterfaceLineHeight(const CUIFont* font);
