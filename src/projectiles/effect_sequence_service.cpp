// Serves the effects' request to start a sequence in the world of the player given.
#include "effects/effect_sequences.h"
#include "gamedata/worlds.h"
#include "projectiles/effect_sequencer.h"

namespace {

class CSequenceStarts final : public IEffectSequenceStarts {
 public:
  void Start(i32 recordId, CObjectOwner* player, const CMapPos& position, const CByte3& angles,
             u16 visibleMask) override {
    CLevel* world = nullptr;
    const i32 index = player ? player->GetWorldIndex() : -1;
    if (index >= 0 && index < kWorldCount) world = worlds[index];
    CEffectSequencer* sequence = new CEffectSequencer;
    if (!sequence) return;
    sequence->Start(recordId, world, position, angles, visibleMask);
    sequence->Release();
  }
};

CSequenceStarts sequenceStartService;

}  // namespace

void RegisterSequenceStarts() { effectSequences.Install(&sequenceStartService); }
