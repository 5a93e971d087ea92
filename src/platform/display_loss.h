// SPDX-License-Identifier: GPL-3.0-or-later
// The display the windows live on, lost while the game runs: the X server gone, or the game's
// window destroyed by another program. The window back end records the loss where it learns of
// it (inside the display library's error handlers, which must return); the frame loop reads it
// and ends the game through its normal shutdown, as a close of the window does.
#pragma once

namespace platform {

// Records the first loss and its reason; later ones are ignored. Safe from an error handler:
// no allocation, no lock.
void NoteDisplayLost(const char* reason);
// The reason of the first loss, null while the display stands.
const char* DisplayLossReason();

}  // namespace platform
