// Wave packs: named sets of sounds shared through their cache, and the preloaded packs that
// a mode change and shutdown drop.
#pragma once

#include "core/base_objects.h"
#include "core/service.h"

class CWavePack : public CRefCounted {
 public:
  // The pack of that name with one more reference; null while wave files cannot be loaded.
  static CWavePack* GetByName(const char* name);
};

class IWavePackCache {
 public:
  virtual ~IWavePackCache() = default;
  // Drops the preloaded packs.
  virtual void ReleaseAll();
};
extern CServiceSlot<IWavePackCache> wavePackCache;
