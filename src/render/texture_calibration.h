// The measuring of the texture-adjust offsets on the running device, at the first frame
// unless they were set by hand. Called at the start of every frame; nothing once done.
#pragma once

void CalibrateTextureOffsets();
