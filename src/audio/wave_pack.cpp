// Placeholder wave packs: none are loaded yet.
#include "audio/wave_pack.h"

#include "core/call_log.h"

void CWavePack::ReleaseAll() { calllog::Record("CWavePack::ReleaseAll"); }
