// The fixed pools the effect kinds take their objects from, and the trail points' pool.
#pragma once

#include <cstddef>

#include "core/base_objects.h"
#include "core/fixed_pool.h"

enum class EffectPoolKind : int {
  kEffect = 0,
  kBoundEffect = 1,
  kAttachedEffect = 2,
  kFlyingEffect = 3,
  kTrailPoint = 4,
};

// Zero-filled slots of the kind's size, blocks of 256.
CFixedPool& EffectPool(EffectPoolKind kind);
// Slots in use, for tests and statistics.
u32 EffectPoolLiveCount(EffectPoolKind kind);

// The class registry's factory for a pooled class.
template <class T>
CSerializable* CreatePooledEffect() {
  return new T;
}

// The operator new/delete pair of a pooled effect class.
#define ORVANTA_POOLED_EFFECT(kind)                                                         \
  static void* operator new(size_t size) noexcept { return EffectPool(kind).Alloc(u32(size)); } \
  static void operator delete(void* slot) noexcept { EffectPool(kind).Free(slot); }
