// The ALU ops fused with the Jcc after them. A handler for each operation, width, form and
// condition would be thousands, so the conditions are shared:
// - CMP and TEST, which decide most branches, have a handler for each relational condition
//   (B AE E NE BE A L GE LE G), specialised for it;
// - the other kinds have one per relational pair, specialised for its first condition, which
//   inverts its answer by the low bit of the Jcc's condition;
// - O, NO, S, NS, P and NP, rare in compiled code, share one handler that packs all the flags
//   and looks the condition up (ConditionHolds); so do the checked twins, which only run when
//   a fast access failed.
#include "sandbox/ops_alu_branch.h"

#include "sandbox/alu_compute.h"
#include "sandbox/op_support.h"

namespace sandbox {

namespace {

// Which condition a handler answers: a condition code, kPair with the first of a pair, or
// kAnyCondition.
constexpr u32 kPair = 16;
constexpr u32 kAnyCondition = 32;

constexpr u32 HandledCondition(u32 kind, u32 cc) {
  const u32 pair = cc >> 1;
  if (pair == 0 || pair == 4 || pair == 5) return kAnyCondition;
  return kind == kCmp || kind == kTest ? cc : kPair | (cc & ~1u);
}

template <u32 K, class T, Form F, bool Quiet, u32 Condition, bool Checked = false>
[[gnu::noinline]] Op* AluBranchOp(Cpu& cpu, Op* op) {
  constexpr Handler checked = &AluBranchOp<K, T, F, Quiet, kAnyCondition, true>;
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
  Op* branch = op + 1;
  if constexpr (Condition == kAnyCondition) {
    const T r = Compute<K, T, Quiet>(cpu, x, y);
    if constexpr (K != kCmp && K != kTest) cpu.Set<T>(op->dst, r);
    return BranchOn(cpu, branch, ConditionHolds(branch->extra, ConditionFlags<K>(x, y, r, cpu.carry)));
  } else {
    // Quiet: the flags are made on the side for the condition and only CF is stored.
    FlagState side;
    FlagState& flags = Quiet ? side : cpu;
    if constexpr (Quiet) side.carry = cpu.carry;
    const T r = Compute<K, T>(flags, x, y);
    if constexpr (K != kCmp && K != kTest) cpu.Set<T>(op->dst, r);
    bool holds = flags.Test<Condition % kPair>();
    if constexpr ((Condition & kPair) != 0) holds = holds != bool(branch->extra & 1);
    if constexpr (Quiet) cpu.carry = side.carry;
    return BranchOn(cpu, branch, holds);
  }
}

}  // namespace

constinit const std::array<Handler, 2 * kAluForms * 16> kAluBranch =
    Table<2 * kAluForms * 16>([](auto i) -> Handler {
      constexpr std::size_t n = decltype(i)::value / 16;
      constexpr u32 kind = (n / 15) % 9;
      constexpr Form form = Form(n % 5);
      constexpr bool writesMemory = kind != kCmp && kind != kTest && (form == Form::kMemReg || form == Form::kMemImm);
      // TEST has no form from memory: its register-and-memory form is kMemReg.
      if constexpr (writesMemory || (kind == kTest && form == Form::kRegMem)) {
        return nullptr;
      } else {
        return &AluBranchOp<kind, UInt<WidthBits((n / 5) % 3)>, form, (n / kAluForms) != 0,
                            HandledCondition(kind, decltype(i)::value % 16)>;
      }
    });

}  // namespace sandbox
