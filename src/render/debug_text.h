// The debug text overlay: a 256 x 192 character grid that the on-screen log scrolls through
// and that fixed-position lines are written into, drawn over the frame in an 8 x 16 font
// while its console switch is on.
#pragma once

#include "platform/types.h"

inline constexpr i32 kDebugTextColumns = 256;
inline constexpr i32 kDebugTextRows = 192;

// The overlay's switch, 0 at start.
extern i32 debugTextVisible;

// Builds the glyph textures and empties the grid; 1.
u32 InitDebugText();
void ReleaseDebugTextFont();

// printf-style, formatted once: appended at the log cursor with line feeds, tabs and
// scrolling; answers the cursor after the text.
i32 DebugTextPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for ready text, never taken as a format; the sandbox's report hook.
void DebugTextWrite(const char* text);
// printf-style at a cell; the text goes on in the next row and stops at the grid's end.
// Positions outside the grid write nothing.
void DebugTextPrintAt(i32 column, i32 row, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Draws every visible non-empty cell as one sprite.
void DrawDebugText();
// Empties the grid; the log cursor stays.
void ClearDebugText();

// Rows and columns the screen shows (192 rows before there is a screen).
i32 VisibleDebugTextRows();
i32 VisibleDebugTextColumns();
// The cells of one row as text, empty cells ending it.
const char* DebugTextRow(i32 row);
u8 DebugTextCell(i32 column, i32 row);
i32 DebugTextCursor();

// The switch and the clear command; the count registered.
i32 RegisterDebugTextConsoleEntries();
