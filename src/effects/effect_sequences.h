// How effects start an effect sequence, which the projectiles library serves; while no one
// serves it an impact of a sequence record shows nothing.
#pragma once

#include "core/base_objects.h"
#include "core/service.h"
#include "objects/object_owner.h"
#include "platform/types.h"

class IEffectSequenceStarts {
 public:
  virtual ~IEffectSequenceStarts() = default;
  // A sequencer from its pool started with the record (an index beyond its group falls back
  // to the group's first) and released; player may be null.
  virtual void Start(i32 recordId, CObjectOwner* player, const CMapPos& position,
                     const CByte3& angles, u16 visibleMask) {
    (void)recordId, (void)player, (void)position, (void)angles, (void)visibleMask;
  }
};

extern CServiceSlot<IEffectSequenceStarts> effectSequences;
