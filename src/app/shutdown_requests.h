// Requests from outside the game to end it: a termination signal, the window manager's close
// and the loss of the display. Each ends the program through the frame loop and the normal
// shutdown, in every mode.
#pragma once

// Called by the frame loop each frame: once a termination signal came, logs it and asks the
// loop to quit (the request is acted on once).
void EndOnShutdownSignal();
// Called by the frame loop each frame: once the display is lost, logs why, tells the player on
// the standard error and asks the loop to quit, in every mode (there is no window to ask on).
void EndOnDisplayLoss();
// Makes the display watchdog's last resort the game's: a frame thread that never comes back from
// the lost display's driver ends the process with the trace line, the message and status 3.
void InstallDisplayLossEnd();
// What the process ends with: 0, or non-zero after the display was lost.
int ProcessExitStatus();
// The main window's close: in the front end the interface decides (it may ask first); in a
// running game, which has no menu to ask from yet, the program ends as on a quit.
void CloseMainWindowRequested();
