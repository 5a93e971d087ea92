// ALU ops fused with the Jcc after them. Their table holds thousands of handlers, so it is
// built in three units of three kinds each, which compile side by side.
#pragma once

#include <array>

#include "script/sandbox/alu_compute.h"
#include "script/sandbox/op_support.h"
#include "script/sandbox/ops.h"

namespace sandbox {

// An ALU op, INC or DEC followed by the Jcc in op + 1: one dispatch for both, and the
// condition answered from the flags just made. The Jcc op stays for its links and its address.
// Ops that write memory are not fused: their fast twin could not hand over after the store.
// Quiet: neither target block reads the flags but CF before writing them, so the flags are
// made on the side for the condition and only CF is stored.
template <bool Quiet, class Make>
[[gnu::always_inline]] inline Op* FlagsAndBranch(Cpu& cpu, Op* op, Make make) {
  if constexpr (Quiet) {
    FlagState flags;
    flags.carry = cpu.carry;
    const bool taken = make(flags);
    cpu.carry = flags.carry;
    return BranchOn(cpu, op + 1, taken);
  } else {
    return BranchOn(cpu, op + 1, make(static_cast<FlagState&>(cpu)));
  }
}

template <u32 K, class T, Form F, u32 CC, bool Quiet, bool Checked = false>
[[gnu::noinline]] Op* AluBranchOp(Cpu& cpu, Op* op) {
  constexpr Handler checked = &AluBranchOp<K, T, F, CC, Quiet, true>;
  T x, y;
  if constexpr (F == Form::kMemReg || F == Form::kMemImm) {
    static_assert(K == kCmp || K == kTest);
    if (!LoadOr<Checked>(cpu, op, cpu.Ea(op), x)) return HandOver<Checked>(checked, cpu, op);
    y = F == Form::kMemReg ? cpu.Get<T>(op->src) : T(op->imm);
  } else {
    x = cpu.Get<T>(op->dst);
    if constexpr (F == Form::kRegReg) y = cpu.Get<T>(op->src);
    else if constexpr (F == Form::kRegImm) y = T(op->imm);
    else if (!LoadOr<Checked>(cpu, op, cpu.Ea(op), y)) return HandOver<Checked>(checked, cpu, op);
  }
  return FlagsAndBranch<Quiet>(cpu, op, [&](FlagState& flags) {
    const T r = Compute<K, T>(flags, x, y);
    if constexpr (K != kCmp && K != kTest) cpu.Set<T>(op->dst, r);
    return flags.Test<CC>();
  });
}

constexpr u32 kAluForms = 9 * 3 * 5;
// The whole table, index: quiet, kind, width, form, condition.
constexpr u32 kAluBranchCount = 2 * kAluForms * 16;
constexpr u32 kAluBranchKindsPerPart = 3;
constexpr u32 kAluBranchPartSize = 2 * kAluBranchKindsPerPart * 3 * 5 * 16;
using AluBranchPart = std::array<Handler, kAluBranchPartSize>;

// Index: quiet, kind from FirstKind on, width, form, condition; null where the op writes memory.
template <u32 FirstKind>
constexpr AluBranchPart AluBranchTable() {
  return Table<kAluBranchPartSize>([](auto i) -> Handler {
    constexpr std::size_t n = decltype(i)::value % (kAluBranchPartSize / 2);
    constexpr bool quiet = decltype(i)::value >= kAluBranchPartSize / 2;
    constexpr u32 kind = FirstKind + n / 240;
    constexpr Form form = Form((n / 16) % 5);
    if constexpr (kind != kCmp && kind != kTest && (form == Form::kMemReg || form == Form::kMemImm)) {
      return nullptr;
    } else {
      return &AluBranchOp<kind, UInt<WidthBits((n / 80) % 3)>, form, n % 16, quiet>;
    }
  });
}

extern const AluBranchPart kAluBranchAddOrAdc;
extern const AluBranchPart kAluBranchSbbAndSub;
extern const AluBranchPart kAluBranchXorCmpTest;

// The handler at an index of the whole table, and the index of a fused handler (-1 for any
// other).
Handler AluBranchAt(u32 index);
i32 AluBranchIndexOf(Handler handler);

}  // namespace sandbox
