// The network status line: what the lock-step tells the player while the game waits for
// the start, for a player's commands or stands paused. The session sets it from the logic
// thread and the status bar reads it on the main thread, so it is kept under its own lock.
#pragma once

#include "core/strings.h"

// Keeps the text; an empty one clears the line. False when the line already held it.
bool SetNetworkStatusText(const CWideString& text);
// The line's text, empty while there is none.
CWideString NetworkStatusText();
