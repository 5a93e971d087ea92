// Two-operand arithmetic and logic, INC/DEC/NOT/NEG, CMPXCHG and XADD, and the lookups of their
// fused twins.
#include "sandbox/alu_compute.h"
#include "sandbox/op_support.h"
#include "sandbox/ops.h"
#include "sandbox/ops_alu_branch.h"

namespace sandbox {

namespace {

// When the fast load of a kRegMem source fails, no register or flag has changed yet, so HandOver
// can give the whole op to the checked twin, which starts again from the address.
template <u32 K, class T, Form F, bool Quiet, bool Checked = false>
[[gnu::noinline]] Op* AluOp(Cpu& cpu, Op* op) {
  constexpr bool writes = K != kCmp && K != kTest;
  if constexpr (F == Form::kRegReg || F == Form::kRegImm || F == Form::kRegMem) {
    T y;
    if constexpr (F == Form::kRegReg) y = cpu.Get<T>(op->src);
    else if constexpr (F == Form::kRegImm) y = T(op->imm);
    else if (!LoadOr<Checked>(cpu, op, cpu.Ea(op), y)) return HandOver<Checked>(&AluOp<K, T, F, Quiet, true>, cpu, op);
    const T r = Compute<K, T, Quiet>(cpu, cpu.Get<T>(op->dst), y);
    if constexpr (writes) cpu.Set<T>(op->dst, r);
  } else {
    const u32 ea = cpu.Ea(op);
    T x;
    if (!Load(cpu, op, ea, x)) return nullptr;
    const T y = F == Form::kMemReg ? cpu.Get<T>(op->src) : T(op->imm);
    const T r = Compute<K, T, Quiet>(cpu, x, y);
    if constexpr (writes) {
      if (!Store(cpu, op, ea, r)) return nullptr;
    }
  }
  return Next(cpu, op);
}

template <u32 K, class T, bool Memory, bool Quiet>
Op* UnaryOp(Cpu& cpu, Op* op) {
  const u32 ea = Memory ? cpu.Ea(op) : 0;
  T x;
  if constexpr (Memory) {
    if (!Load(cpu, op, ea, x)) return nullptr;
  } else {
    x = cpu.Get<T>(op->dst);
  }
  T r;
  if constexpr (K == kInc || K == kDec) {
    r = T(K == kInc ? x + 1 : x - 1);
    // INC and DEC leave CF alone on x86, so their quiet form has no flag to store. NOT sets none
    // in either form.
    if constexpr (!Quiet) cpu.SetLazy(K == kInc ? kLazyInc : kLazyDec, kBits<T>, r, x, 0);
  } else if constexpr (K == kNot) {
    r = T(~x);
  } else {
    r = T(0 - x);
    // NEG is 0 - x, which borrows for every x but zero: 8-bit 0x80 gives 0x80 again with CF set,
    // while 0 gives 0 with CF clear.
    if constexpr (Quiet) cpu.carry = x != 0;
    else cpu.SetLazy(kLazySub, kBits<T>, r, 0, x);
  }
  if constexpr (Memory) {
    if (!Store(cpu, op, ea, r)) return nullptr;
  } else {
    cpu.Set<T>(op->dst, r);
  }
  return Next(cpu, op);
}

// Memory destinations are written back even when the compare fails, as the processor does.
template <class T, bool Memory>
Op* CmpxchgOp(Cpu& cpu, Op* op) {
  const u32 ea = Memory ? cpu.Ea(op) : 0;
  T x;
  if (!ReadOperand<T, Memory>(cpu, op, op->dst, x)) return nullptr;
  const T accumulator = cpu.Get<T>(kEax);
  // The flags are those of accumulator minus destination, so ZF tells the guest whether the
  // exchange took place.
  Compute<kCmp, T>(cpu, accumulator, x);
  // With 5 in the accumulator, a destination of 5 takes the source; a destination of 7 gets 7
  // again, and the accumulator becomes 7.
  const T written = accumulator == x ? cpu.Get<T>(op->src) : x;
  if constexpr (Memory) {
    if (!Store(cpu, op, ea, written)) return nullptr;
  } else {
    cpu.Set<T>(op->dst, written);
  }
  // Comes after the store, so that a store that fails leaves the accumulator as it was.
  if (accumulator != x) cpu.Set<T>(kEax, x);
  return Next(cpu, op);
}

template <class T, bool Memory>
Op* XaddOp(Cpu& cpu, Op* op) {
  const u32 ea = Memory ? cpu.Ea(op) : 0;
  T x;
  if (!ReadOperand<T, Memory>(cpu, op, op->dst, x)) return nullptr;
  const T sum = Compute<kAdd, T>(cpu, x, cpu.Get<T>(op->src));
  if constexpr (Memory) {
    if (!Store(cpu, op, ea, sum)) return nullptr;
    cpu.Set<T>(op->src, x);
  } else {
    // The sum goes in last so that it wins when both operands are the same register: XADD EAX, EAX
    // with 3 in EAX writes 3, then 6.
    cpu.Set<T>(op->src, x);
    cpu.Set<T>(op->dst, sum);
  }
  return Next(cpu, op);
}

// Quiet: as for the fused ALU ops, the flags are made on the side for the condition and only CF
// is stored.
template <bool Quiet, class Make>
[[gnu::always_inline]] inline Op* FlagsAndBranch(Cpu& cpu, Op* op, Make make) {
  if constexpr (Quiet) {
    FlagState flags;
    // INC and DEC keep CF, and conditions such as BE read it, so the side flags must start with
    // the current one.
    flags.carry = cpu.carry;
    const bool taken = make(flags);
    cpu.carry = flags.carry;
    return BranchOn(cpu, op + 1, taken);
  } else {
    return BranchOn(cpu, op + 1, make(static_cast<FlagState&>(cpu)));
  }
}

template <u32 K, class T, u32 CC, bool Quiet>
Op* IncDecBranchOp(Cpu& cpu, Op* op) {
  const T x = cpu.Get<T>(op->dst);
  const T r = T(K == kInc ? x + 1 : x - 1);
  cpu.Set<T>(op->dst, r);
  return FlagsAndBranch<Quiet>(cpu, op, [&](FlagState& flags) {
    flags.SetLazy(K == kInc ? kLazyInc : kLazyDec, kBits<T>, r, x, 0);
    return flags.Test<CC>();
  });
}

// MOV of a register followed by a 32-bit ALU op on the register it wrote, the way two-operand
// code copies a value before it changes it: one dispatch for both, and the copy not reloaded.
template <u32 K, Form F, bool Quiet>
Op* CopyAluOp(Cpu& cpu, Op* op) {
  Op* alu = op + 1;
  const u32 x = cpu.r[op->src];
  // Must precede the read of y: in MOV EAX, EBX then ADD EAX, EAX with 4 in EBX, the ADD has to
  // see the copied 4 as both operands and give 8.
  cpu.r[op->dst] = x;
  const u32 y = F == Form::kRegReg ? cpu.r[alu->src] : alu->imm;
  const u32 r = Compute<K, u32, Quiet>(cpu, x, y);
  if constexpr (K != kCmp && K != kTest) cpu.r[op->dst] = r;
  // Goes on from the ALU op, not from the MOV, or the ALU op would run twice.
  return Next(cpu, alu);
}

// Index: quiet, kind, width, form.
constexpr auto kAlu = Table<2 * 9 * 3 * 5>([](auto i) -> Handler {
  // Entry 223 is 135 + 5 * 15 + 2 * 5 + 3: quiet, SUB, 32 bits, kRegImm.
  constexpr std::size_t n = decltype(i)::value;
  return &AluOp<(n / 15) % 9, UInt<WidthBits((n / 5) % 3)>, Form(n % 5), (n / 135) != 0>;
});

// Index: quiet, kind, width, memory.
constexpr auto kUnary = Table<2 * 4 * 3 * 2>([](auto i) -> Handler {
  constexpr std::size_t n = decltype(i)::value;
  return &UnaryOp<(n / 6) % 4, UInt<WidthBits((n / 2) % 3)>, (n % 2) != 0, (n / 24) != 0>;
});

constexpr auto kCmpxchg = Table<6>([](auto i) -> Handler {
  constexpr std::size_t n = decltype(i)::value;
  return &CmpxchgOp<UInt<WidthBits(n / 2)>, (n % 2) != 0>;
});

constexpr auto kXadd = Table<6>([](auto i) -> Handler {
  constexpr std::size_t n = decltype(i)::value;
  return &XaddOp<UInt<WidthBits(n / 2)>, (n % 2) != 0>;
});

// Index: quiet, INC or DEC, width, condition; register operands only.
constexpr auto kIncDecBranch = Table<2 * 2 * 3 * 16>([](auto i) -> Handler {
  constexpr std::size_t n = decltype(i)::value % 96;
  return &IncDecBranchOp<n / 48, UInt<WidthBits((n / 16) % 3)>, n % 16, (decltype(i)::value >= 96)>;
});

// Index: quiet, kind, register or immediate source.
constexpr auto kCopyAlu = Table<2 * 9 * 2>([](auto i) -> Handler {
  constexpr std::size_t n = decltype(i)::value;
  return &CopyAluOp<(n / 2) % 9, (n % 2) != 0 ? Form::kRegImm : Form::kRegReg, (n / 18) != 0>;
});

// The index of a fused ALU handler in kAluBranch, or kAluBranch.size().
u32 AluBranchIndexOf(Handler handler) {
  // Null entries of the table never match, so a null handler gets the size. Conditions that share
  // a handler find the first of its entries, which is enough: kind, width, form and quietness are
  // the same in all of them.
  u32 at = 0;
  while (at < kAluBranch.size() && (kAluBranch[at] != handler || !handler)) ++at;
  return at;
}

}  // namespace

// Only the loud rows of kAlu are searched, so a quiet ALU op gets null, and so does one that
// writes memory, through the null entries of kAluBranch.
Handler FusedBranchHandler(Handler flagOp, u32 cc) {
  for (u32 i = 0; i < kAluForms; ++i) {
    if (kAlu[i] == flagOp) return kAluBranch[i * 16 + (cc & 0xF)];
  }
  for (u32 kind = kInc; kind <= kDec; ++kind) {
    for (u32 width = 0; width < 3; ++width) {
      if (kUnary[kind * 6 + width * 2] == flagOp) return kIncDecBranch[(kind * 3 + width) * 16 + (cc & 0xF)];
    }
  }
  return nullptr;
}

// The quiet half of each table repeats the order of the loud half, so the twin is half a table
// further on. A handler that is already quiet comes back unchanged, so LinkSlow may ask again for
// the same op.
Handler QuietBranchHandler(Handler fused) {
  const u32 index = AluBranchIndexOf(fused);
  if (index < kAluBranch.size() / 2) return kAluBranch[kAluBranch.size() / 2 + index];
  for (u32 i = 0; i < 96; ++i) {
    if (kIncDecBranch[i] == fused) return kIncDecBranch[96 + i];
  }
  return fused;
}

Handler CopyAluHandler(Handler alu) {
  for (u32 quiet = 0; quiet < 2; ++quiet) {
    for (u32 kind = 0; kind < 9; ++kind) {
      const u32 row = quiet * kAluForms + kind * 15 + 2 * 5;  // 32 bits
      if (kAlu[row + u32(Form::kRegReg)] == alu) return kCopyAlu[(quiet * 9 + kind) * 2];
      if (kAlu[row + u32(Form::kRegImm)] == alu) return kCopyAlu[(quiet * 9 + kind) * 2 + 1];
    }
  }
  return nullptr;
}

// The answer for a fused ALU or INC/DEC branch is the loud op, even from a quiet one, since a Jcc
// that runs by itself needs the flags stored.
Handler UnfusedHandler(Handler handler) {
  if (Handler flagOp = SkipBranchFlagOp(handler)) return flagOp;
  for (Handler copy : kCopyAlu) {
    if (copy == handler) return Unindexed(MovHandler(32, Form::kRegReg));
  }
  const u32 index = AluBranchIndexOf(handler);
  // The remainder drops quiet and the division drops the condition: index 4004 is 1844 in its
  // half, and 1844 / 16 is 115, the loud 32-bit CMP of two registers.
  if (index < kAluBranch.size()) return kAlu[(index % (kAluBranch.size() / 2)) / 16];
  for (u32 i = 0; i < kIncDecBranch.size(); ++i) {
    if (kIncDecBranch[i] == handler) return kUnary[((i % 96) / 48) * 6 + ((i / 16) % 3) * 2];
  }
  return handler;
}

Handler AluHandler(AluKind kind, u32 bits, Form form, bool quiet) {
  return kAlu[quiet * kAluForms + kind * 15 + WidthIndex(bits) * 5 + u32(form)];
}

Handler UnaryHandler(UnaryKind kind, u32 bits, bool memory, bool quiet) {
  return kUnary[quiet * 24 + kind * 6 + WidthIndex(bits) * 2 + memory];
}

Handler CmpxchgHandler(u32 bits, bool memory) { return kCmpxchg[WidthIndex(bits) * 2 + memory]; }

Handler XaddHandler(u32 bits, bool memory) { return kXadd[WidthIndex(bits) * 2 + memory]; }

}  // namespace sandbox
