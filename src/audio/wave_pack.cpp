// Wave packs are not loaded yet: every name answers no pack, which sound packs keep as an
// empty slot.
#include "audio/wave_pack.h"

#include "core/call_log.h"

CWavePack* CWavePack::GetByName(const char*) { return nullptr; }

void CWavePack::ReleaseAll() { calllog::Record("CWavePack::ReleaseAll"); }
