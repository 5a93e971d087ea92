// The 126 variants of a text family: variant p (1..126) takes N = 1..6 format arguments whose
// types, read as a base-2 number with the first argument most significant and a string as 1,
// give b, and p = 2^N - 1 + b. A family's variants hold consecutive native indices from
// variant 126 down to variant 1, so variant p of a family starting at L sits at L + 126 - p.
#pragma once

#include "platform/types.h"

inline constexpr i32 kTextVariantCount = 126;
inline constexpr i32 kMaxFormatArguments = 6;

constexpr i32 FormatArgumentCount(i32 variant) {
  i32 n = 1;
  while (variant >= (2 << n) - 1) ++n;
  return n;
}

constexpr u32 ArgumentPatternOf(i32 variant) {
  return u32(variant - ((1 << FormatArgumentCount(variant)) - 1));
}

// Argument k (from 0) of the variant is a string.
constexpr bool IsStringArgument(i32 variant, i32 k) {
  return ((ArgumentPatternOf(variant) >> (FormatArgumentCount(variant) - 1 - k)) & 1) != 0;
}

constexpr i32 VariantIndex(i32 lowest, i32 variant) {
  return lowest + kTextVariantCount - variant;
}

static_assert(FormatArgumentCount(1) == 1 && FormatArgumentCount(2) == 1);
static_assert(FormatArgumentCount(3) == 2 && FormatArgumentCount(6) == 2);
static_assert(FormatArgumentCount(62) == 5 && FormatArgumentCount(63) == 6);
static_assert(FormatArgumentCount(126) == 6 && ArgumentPatternOf(126) == 63);
static_assert(IsStringArgument(4, 1) && !IsStringArgument(4, 0));
