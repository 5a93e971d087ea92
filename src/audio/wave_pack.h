// Wave packs: the preloaded packs that a mode change and shutdown drop.
#pragma once

class CWavePack {
 public:
  static void ReleaseAll();
};
