// Data movement without arithmetic: MOV, MOVZX/MOVSX, LEA, XCHG, BSWAP, the sign extensions,
// XLAT, SETcc, the flag instructions and NOP.
#include "sandbox/op_support.h"
#include "sandbox/ops.h"

namespace sandbox {

namespace {

// Indexed false: the op has no index register, so its address is base plus displacement.
template <class T, Form F, bool Checked = false, bool Indexed = true>
[[gnu::noinline]] Op* MovOp(Cpu& cpu, Op* op) {
  constexpr Handler checked = &MovOp<T, F, true, Indexed>;
  const u32 ea = Indexed ? cpu.Ea(op) : cpu.r[op->base] + op->disp;
  if constexpr (F == Form::kRegReg) {
    cpu.Set<T>(op->dst, cpu.Get<T>(op->src));
  } else if constexpr (F == Form::kRegImm) {
    cpu.Set<T>(op->dst, T(op->imm));
  } else if constexpr (F == Form::kRegMem) {
    T value;
    // Nothing has been written at this point, so the checked twin can run the whole op again.
    if (!LoadOr<Checked>(cpu, op, ea, value)) return HandOver<Checked>(checked, cpu, op);
    cpu.Set<T>(op->dst, value);
  } else {
    const T value = F == Form::kMemReg ? cpu.Get<T>(op->src) : T(op->imm);
    if (!StoreOr<Checked>(cpu, op, ea, value)) return HandOver<Checked>(checked, cpu, op);
  }
  return Next(cpu, op);
}

template <bool Signed, class From, class To, bool Memory, bool Checked = false>
[[gnu::noinline]] Op* ExtendOp(Cpu& cpu, Op* op) {
  From value;
  if constexpr (Memory) {
    if (!LoadOr<Checked>(cpu, op, cpu.Ea(op), value)) {
      return HandOver<Checked>(&ExtendOp<Signed, From, To, Memory, true>, cpu, op);
    }
  } else {
    value = cpu.Get<From>(op->src);
  }
  // The value passes through the signed types so that the sign bit of From fills the upper bits:
  // the byte 0x80 becomes 0xFF80 in 16 bits and 0xFFFFFF80 in 32. Unsigned, it stays 0x80.
  if constexpr (Signed) cpu.Set<To>(op->dst, To(SInt<To>(SInt<From>(value))));
  else cpu.Set<To>(op->dst, To(value));
  return Next(cpu, op);
}

template <class T>
Op* LeaOp(Cpu& cpu, Op* op) {
  // Only the address is computed and no memory is read; 16 bits keep its low half, so 0x12345678
  // gives 0x5678.
  cpu.Set<T>(op->dst, T(cpu.Ea(op)));
  return Next(cpu, op);
}

template <class T, bool Memory>
Op* XchgOp(Cpu& cpu, Op* op) {
  const T reg = cpu.Get<T>(op->dst);
  if constexpr (Memory) {
    const u32 ea = cpu.Ea(op);
    T value;
    // The register changes only after both accesses succeed, and a load that fails keeps the store
    // from being tried.
    if (!Load(cpu, op, ea, value) || !Store(cpu, op, ea, reg)) return nullptr;
    cpu.Set<T>(op->dst, value);
  } else {
    cpu.Set<T>(op->dst, cpu.Get<T>(op->src));
    cpu.Set<T>(op->src, reg);
  }
  return Next(cpu, op);
}

Op* BswapOp(Cpu& cpu, Op* op) {
  cpu.r[op->dst] = __builtin_bswap32(cpu.r[op->dst]);
  return Next(cpu, op);
}

template <bool ToDouble, class T>
Op* ConvertOp(Cpu& cpu, Op* op) {
  using Half = std::conditional_t<sizeof(T) == 4, u16, u8>;
  if constexpr (ToDouble) {
    // CWD and CDQ spread the accumulator's sign over DX or EDX and leave the accumulator itself
    // alone: AX 0x8000 gives DX 0xFFFF, AX 0x7FFF gives 0.
    const T high = (cpu.Get<T>(kEax) & kSign<T>) ? T(~T(0)) : T(0);
    cpu.Set<T>(kEdx, high);
  } else {
    // CBW widens AL and CWDE widens AX: AX 0x8001 becomes EAX 0xFFFF8001.
    cpu.Set<T>(kEax, T(SInt<T>(SInt<Half>(Half(cpu.r[kEax])))));
  }
  return Next(cpu, op);
}

Op* XlatOp(Cpu& cpu, Op* op) {
  u8 value;
  // AL counts as unsigned, so the table reaches from EBX to EBX + 255.
  if (!Load(cpu, op, cpu.r[kEbx] + (cpu.r[kEax] & 0xFF), value)) return nullptr;
  cpu.Set<u8>(kEax, value);
  return Next(cpu, op);
}

template <bool Memory>
Op* SetccOp(Cpu& cpu, Op* op) {
  const u8 value = cpu.Condition(op->extra) ? 1 : 0;
  if constexpr (Memory) {
    if (!Store(cpu, op, cpu.Ea(op), value)) return nullptr;
  } else {
    cpu.Set<u8>(op->dst, value);
  }
  return Next(cpu, op);
}

template <u8 Opcode>
Op* FlagOp(Cpu& cpu, Op* op) {
  if constexpr (Opcode == 0x9E) {  // SAHF
    // OF is left out of the mask because AH has no bit for it; SAHF keeps it.
    SetFlagBits(cpu, kCF | kPF | kAF | kZF | kSF, cpu.r[kEax] >> 8);
  } else if constexpr (Opcode == 0x9F) {  // LAHF
    // Bit 1 of the x86 flags always reads as one: with just CF and ZF set, AH becomes 0x43.
    const u32 ah = (cpu.Flags() & (kCF | kPF | kAF | kZF | kSF)) | 0x2;
    // As an 8-bit register number, 4 is AH, not part of ESP.
    cpu.Set<u8>(4, u8(ah));
  } else if constexpr (Opcode == 0xF5) {
    SetFlagBits(cpu, kCF, cpu.CF() ? 0 : kCF);
  } else if constexpr (Opcode == 0xF8 || Opcode == 0xF9) {
    SetFlagBits(cpu, kCF, Opcode == 0xF9 ? kCF : 0);
  } else {
    // Only CLD and STD get here; DF is changed in cpu.flags in place, with the other bits kept.
    cpu.flags = Opcode == 0xFD ? cpu.flags | kDF : cpu.flags & ~kDF;
  }
  return Next(cpu, op);
}

Op* NopOp(Cpu& cpu, Op* op) { return Next(cpu, op); }

constexpr auto kMov = Table<3 * 5>([](auto i) -> Handler {
  constexpr std::size_t n = decltype(i)::value;
  return &MovOp<UInt<WidthBits(n / 5)>, Form(n % 5)>;
});

// Must keep the order of kMov, since Unindexed carries an index from one table to the other.
constexpr auto kMovUnindexed = Table<3 * 5>([](auto i) -> Handler {
  constexpr std::size_t n = decltype(i)::value;
  return &MovOp<UInt<WidthBits(n / 5)>, Form(n % 5), false, false>;
});

// signed, from 8 or 16, to 16 or 32, memory.
constexpr auto kExtend = Table<16>([](auto i) -> Handler {
  constexpr std::size_t n = decltype(i)::value;
  return &ExtendOp<(n / 8) != 0, UInt<((n / 4) % 2) ? 16 : 8>, UInt<((n / 2) % 2) ? 32 : 16>,
                   (n % 2) != 0>;
});

constexpr auto kXchg = Table<6>([](auto i) -> Handler {
  constexpr std::size_t n = decltype(i)::value;
  return &XchgOp<UInt<WidthBits(n / 2)>, (n % 2) != 0>;
});

}  // namespace

Handler MovHandler(u32 bits, Form form) { return kMov[WidthIndex(bits) * 5 + u32(form)]; }

// A handler that is already unindexed is not in kMov and comes back unchanged, so a second call
// does no harm.
Handler Unindexed(Handler handler) {
  for (u32 i = 0; i < kMov.size(); ++i) {
    if (kMov[i] == handler) return kMovUnindexed[i];
  }
  return handler;
}

// A fromBits other than 16 counts as 8, and a toBits other than 32 as 16.
Handler ExtendHandler(bool signExtend, u32 fromBits, u32 toBits, bool memory) {
  return kExtend[signExtend * 8 + (fromBits == 16) * 4 + (toBits == 32) * 2 + memory];
}

Handler LeaHandler(u32 bits) { return bits == 16 ? &LeaOp<u16> : &LeaOp<u32>; }

Handler XchgHandler(u32 bits, bool memory) { return kXchg[WidthIndex(bits) * 2 + memory]; }

Handler BswapHandler() { return &BswapOp; }

Handler ConvertHandler(bool toDouble, u32 bits) {
  if (toDouble) return bits == 16 ? &ConvertOp<true, u16> : &ConvertOp<true, u32>;
  return bits == 16 ? &ConvertOp<false, u16> : &ConvertOp<false, u32>;
}

Handler XlatHandler() { return &XlatOp; }

Handler SetccHandler(bool memory) { return memory ? &SetccOp<true> : &SetccOp<false>; }

// An opcode without a case of its own gets the STD handler, so only the seven flag opcodes may be
// passed.
Handler FlagHandler(u8 opcode) {
  switch (opcode) {
    case 0x9E: return &FlagOp<0x9E>;
    case 0x9F: return &FlagOp<0x9F>;
    case 0xF5: return &FlagOp<0xF5>;
    case 0xF8: return &FlagOp<0xF8>;
    case 0xF9: return &FlagOp<0xF9>;
    case 0xFC: return &FlagOp<0xFC>;
    default: return &FlagOp<0xFD>;
  }
}

Handler NopHandler() { return &NopOp; }

}  // namespace sandbox
