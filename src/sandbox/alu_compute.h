// The arithmetic and logic of two operands with the flags it leaves, shared by the ALU handlers
// and their fused twins.
#pragma once

#include "sandbox/op_support.h"
#include "sandbox/ops.h"

namespace sandbox {

// Quiet: a later op of the block writes every flag but CF before any is read, so only CF,
// which INC and DEC keep, is stored.
template <u32 K, class T, bool Quiet = false>
T Compute(FlagState& cpu, T x, T y) {
  constexpr u32 bits = kBits<T>;
  T r;
  if constexpr (K == kAdd) {
    r = T(x + y);
    if constexpr (Quiet) cpu.carry = r < x;
    else cpu.SetLazy(kLazyAdd, bits, r, x, y);
  } else if constexpr (K == kAdc) {
    const bool carry = cpu.CF();
    r = T(x + y + carry);
    if constexpr (Quiet) cpu.carry = carry ? r <= x : r < x;
    else cpu.SetLazy(carry ? kLazyAdc : kLazyAdd, bits, r, x, y);
  } else if constexpr (K == kSub || K == kCmp) {
    r = T(x - y);
    if constexpr (Quiet) cpu.carry = x < y;
    else cpu.SetLazy(kLazySub, bits, r, x, y);
  } else if constexpr (K == kSbb) {
    const bool borrow = cpu.CF();
    r = T(x - y - borrow);
    if constexpr (Quiet) cpu.carry = borrow ? x <= y : x < y;
    else cpu.SetLazy(borrow ? kLazySbb : kLazySub, bits, r, x, y);
  } else {
    if constexpr (K == kOr) r = x | y;
    else if constexpr (K == kXor) r = x ^ y;
    else r = x & y;
    if constexpr (Quiet) cpu.carry = false;
    else cpu.SetLazy(kLazyLogic, bits, r, 0, 0);
  }
  return r;
}

// The flags x K y = r leaves, packed for ConditionHolds; carry is the CF it made.
template <u32 K, class T>
[[gnu::always_inline]] inline u32 ConditionFlags(T x, T y, T r, bool carry) {
  constexpr u32 top = kBits<T> - 1;
  u32 overflow = 0;
  if constexpr (K == kAdd || K == kAdc) overflow = (u32((x ^ r) & (y ^ r)) >> top) & 1;
  else if constexpr (K == kSub || K == kSbb || K == kCmp) overflow = (u32((x ^ y) & (x ^ r)) >> top) & 1;
  return PackConditionFlags(carry, r == 0, (u32(r) >> top) & 1, overflow, !__builtin_parity(u8(r)));
}

}  // namespace sandbox
