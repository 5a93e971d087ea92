// The intro video's sound track as the music stream: read whole into memory, played as a
// movie's track, stopped with its stream let go.
#pragma once

// Installs it in the renderer's `videoSoundTrack` slot unless something serves it.
void RegisterVideoSoundTrackService();
