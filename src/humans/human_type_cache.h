// The muzzle offsets of each human record, standing and lying, computed once per record from
// its mesh's firing poses and shared until the next game, editor start, load or mode change.
#pragma once

#include "core/base_objects.h"
#include "platform/types.h"

class CGeneric;
struct CAnimationRecord;

struct CHumanType {
  CMapPos muzzle[2];  // standing, lying
};

// The block of human's record, made on first use from its first mesh and animation record.
const CHumanType& LookUpHumanType(const CGeneric& human, const CAnimationRecord& animation);
// Frees every block; the next lookup of each record computes it again.
void ClearHumanTypeCache();
i32 GetHumanTypeCacheCount();
