// The network status line: what the lock-step tells the player while the game waits for
// the start, for a player's commands or stands paused. The session sets it from the logic
// thread, so it is kept under its own lock; a change goes to the status line as its default
// text, which the frame shows.
#pragma once

#include "core/strings.h"

// Keeps the text; an empty one clears the line. False when the line already held it.
bool SetNetworkStatusText(const CWideString& text);
// The line's text, empty while there is none.
CWideString NetworkStatusText();
