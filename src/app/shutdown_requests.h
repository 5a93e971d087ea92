// Requests from outside the game to end it: a termination signal and the window manager's
// close. Both end the program through the frame loop and the normal shutdown, in every mode.
#pragma once

// Called by the frame loop each frame: once a termination signal came, logs it and asks the
// loop to quit (the request is acted on once).
void EndOnShutdownSignal();
// The main window's close: in the front end the interface decides (it may ask first); in a
// running game, which has no menu to ask from yet, the program ends as on a quit.
void CloseMainWindowRequested();
