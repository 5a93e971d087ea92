// The per-record muzzle offsets of humans.
#include "humans/human_type_cache.h"

#include "core/hash_map.h"
#include "objects/generic.h"
#include "humans/human_animation.h"

namespace {

// Computes the two muzzle offsets of a human record on its first lookup and hands out the same
// heap block on later ones. The record id is the key, and the block is stored even when the human
// has no mesh, so that the work is not repeated. References handed out end with
// ClearHumanTypeCache.
constexpr i32 kMuzzlePointKind = 4;

using CHumanTypeMap = CHashMap<CU32KeyTraits, CHumanType*>;

void DeleteBlocks(CHumanTypeMap& cache) {
  for (auto* node = cache.First(); node; node = cache.Next(node)) {
    delete node->value;
    node->value = nullptr;
  }
  cache.RemoveAll();
}

// The blocks belong to the cache: they go with it at exit, too.
struct COwningHumanTypeMap {
  ~COwningHumanTypeMap() { DeleteBlocks(map); }
  CHumanTypeMap map;
};

CHumanTypeMap& Cache() {
  static COwningHumanTypeMap cache;
  return cache.map;
}

// A pose past the end becomes the last one: pose 9 of 4 gives 3. count must be at least 1, or
// count - 1 wraps.
u32 ClampPose(u32 pose, u32 count) { return pose < count ? pose : count - 1; }

}  // namespace

const CHumanType& LookUpHumanType(const CGeneric& human, const CAnimationRecord& animation) {
  static const CHumanType kNone;
  if (human.recordId < 0) return kNone;
  CHumanType* block = nullptr;
  if (Cache().Lookup(u32(human.recordId), block) && block) return *block;
  block = new CHumanType;
  if (const CObjectMesh* mesh = human.GetMesh(0)) {
    const u32 count = mesh->GetPoseCount() ? mesh->GetPoseCount() : 1;
    for (i32 i = 0; i < 2; ++i)
      if (!mesh->GetPosePoint(i32(ClampPose(animation.firePose[i], count)), kMuzzlePointKind,
                              &block->muzzle[i]))
        block->muzzle[i] = CMapPos{};
  }
  Cache().SetAt(u32(human.recordId), block);
  return *block;
}

void ClearHumanTypeCache() { DeleteBlocks(Cache()); }

i32 GetHumanTypeCacheCount() { return Cache().GetCount(); }
