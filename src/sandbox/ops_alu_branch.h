// ALU ops fused with the Jcc after them: one dispatch for both, the condition answered from
// the flags just made.
#pragma once

#include <array>

#include "sandbox/ops.h"

namespace sandbox {

constexpr u32 kAluForms = 9 * 3 * 5;

// Index: quiet, kind, width, form, condition; null where the op writes memory (its fast twin
// could not hand over after the store). The Jcc op stays in op + 1 for its links, its address
// and its condition. Quiet: neither target block reads the flags but CF before writing them, so
// only CF is stored. Many entries share a handler (see ops_alu_branch.cpp).
extern const std::array<Handler, 2 * kAluForms * 16> kAluBranch;

}  // namespace sandbox
