// Wave packs are not loaded yet: every name answers no pack, which sound packs keep as an
// empty slot, and the cache holds nothing to drop.
#include "audio/wave_pack.h"

CWavePack* CWavePack::GetByName(const char*) { return nullptr; }

CServiceSlot<IWavePackCache> wavePackCache("wave pack cache");

void IWavePackCache::ReleaseAll() {}
