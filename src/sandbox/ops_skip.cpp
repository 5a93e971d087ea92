// A register TEST, CMP or AND whose JE or JNE jumps over one register ALU op, as compilers
// write "if (x) y ^= k": the op runs or not by the condition, its register and flags picked
// without a host branch, and both ways go on at the join. A condition that changes at random
// then costs no mispredicted dispatch.
#include "sandbox/op_support.h"
#include "sandbox/ops.h"

namespace sandbox {

namespace {

constexpr u32 kFlagKinds[] = {kTest, kCmp, kAnd};
constexpr u32 kSkippedKinds[] = {kXor, kOr, kAnd, kAdd, kSub};
constexpr Form kForms[] = {Form::kRegReg, Form::kRegImm};
constexpr u32 kConditions[] = {4, 5};  // JE, JNE

template <u32 K>
u32 Operate(u32 x, u32 y) {
  if constexpr (K == kAdd) return x + y;
  else if constexpr (K == kSub || K == kCmp) return x - y;
  else if constexpr (K == kOr) return x | y;
  else if constexpr (K == kXor) return x ^ y;
  else return x & y;
}

// The lazy flags the 32-bit op leaves, as its own handler makes them.
template <u32 K>
void MakeFlags(FlagState& flags, u32 r, u32 x, u32 y) {
  if constexpr (K == kAdd) flags.SetLazy(kLazyAdd, 32, r, x, y);
  else if constexpr (K == kSub || K == kCmp) flags.SetLazy(kLazySub, 32, r, x, y);
  else flags.SetLazy(kLazyLogic, 32, r, 0, 0);
}

// when ? a : b by a mask, which compilers keep free of branches.
u32 Pick(u32 mask, u32 a, u32 b) { return b ^ ((a ^ b) & mask); }

template <Form F>
u32 Source(const Cpu& cpu, const Op* op) {
  return F == Form::kRegReg ? cpu.r[op->src] : op->imm;
}

// op: the flag op; op + 1: the Jcc (its links: 0 the join, 1 the skipped op's own block);
// op + 2: the skipped op, kept after the block and not counted in it. The skipped op is paid
// for when it runs; with nothing left to pay, the run goes to its block, which faults there.
template <u32 K, Form F, u32 CC, u32 K2, Form F2>
Op* SkipBranchOp(Cpu& cpu, Op* op) {
  Op* branch = op + 1;
  const Op* skipped = op + 2;
  const u32 x = cpu.r[op->dst];
  const u32 y = Source<F>(cpu, op);
  const u32 r = Operate<K>(x, y);
  if constexpr (K == kAnd) cpu.r[op->dst] = r;
  MakeFlags<K>(cpu, r, x, y);
  const bool runs = !cpu.Test<CC>();
  if (runs & (cpu.budget < 1)) [[unlikely]] return RunLinked(cpu, branch, 1, branch->next);
  const u32 sx = cpu.r[skipped->dst];
  const u32 sy = Source<F2>(cpu, skipped);
  const u32 sr = Operate<K2>(sx, sy);
  FlagState after = cpu;
  MakeFlags<K2>(after, sr, sx, sy);
  const u32 mask = 0u - u32(runs);
  cpu.r[skipped->dst] = Pick(mask, sr, sx);
  cpu.lazy = u8(Pick(mask, after.lazy, cpu.lazy));
  cpu.res = Pick(mask, after.res, cpu.res);
  cpu.a = Pick(mask, after.a, cpu.a);
  cpu.b = Pick(mask, after.b, cpu.b);
  cpu.carry = Pick(mask, after.carry, cpu.carry) != 0;
  cpu.budget -= runs;
  return RunLinked(cpu, branch, 0, branch->imm);
}

constexpr std::size_t kCount = 3 * 2 * 2 * 5 * 2;

// Index: flag kind, its form, condition, skipped kind, its form.
constexpr auto kSkip = Table<kCount>([](auto i) -> Handler {
  constexpr std::size_t n = decltype(i)::value;
  return &SkipBranchOp<kFlagKinds[n / 40], kForms[(n / 20) % 2], kConditions[(n / 10) % 2],
                       kSkippedKinds[(n / 2) % 5], kForms[n % 2]>;
});

std::size_t FlagIndex(Handler flagOp) {
  for (std::size_t kind = 0; kind < 3; ++kind)
    for (std::size_t form = 0; form < 2; ++form)
      if (AluHandler(AluKind(kFlagKinds[kind]), 32, kForms[form]) == flagOp) return kind * 2 + form;
  return kCount;
}

}  // namespace

Handler SkipBranchHandler(Handler flagOp, u32 cc, Handler skipped) {
  const std::size_t flag = FlagIndex(flagOp);
  if (flag == kCount || (cc != 4 && cc != 5)) return nullptr;
  for (std::size_t kind = 0; kind < 5; ++kind)
    for (std::size_t form = 0; form < 2; ++form)
      if (AluHandler(AluKind(kSkippedKinds[kind]), 32, kForms[form]) == skipped)
        return kSkip[(flag * 2 + (cc - 4)) * 10 + kind * 2 + form];
  return nullptr;
}

Handler SkipBranchFlagOp(Handler handler) {
  for (std::size_t i = 0; i < kCount; ++i)
    if (kSkip[i] == handler) return AluHandler(AluKind(kFlagKinds[i / 40]), 32, kForms[(i / 20) % 2]);
  return nullptr;
}

}  // namespace sandbox
