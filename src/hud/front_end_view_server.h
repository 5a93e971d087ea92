// The frame's view of the front end served by the screen switcher: the screen showing and the
// fading slide's level, which light the interface for the slide show and the timed title screen.
#pragma once

void RegisterFrontEndViewServices();
