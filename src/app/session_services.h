// The shell serving the libraries below it: the session's state and the frame's events.
#pragma once

// Called once from the start-up order.
void RegisterSessionServices();
