// MUL, IMUL in its three forms, DIV and IDIV, with the divide fault on a zero divisor or a
// quotient that does not fit.
#include "sandbox/op_support.h"
#include "sandbox/ops.h"

namespace sandbox {

namespace {

// MUL and IMUL define only CF and OF; the others follow the low half of the product.
template <class T>
void SetProductFlags(Cpu& cpu, T low, bool overflow) {
  cpu.SetLazy(kLazyResult, kBits<T>, low, overflow ? kCF | kOF : 0, 0);
}

// The double-width accumulator pair: AX for bytes, DX:AX and EDX:EAX otherwise.
template <class T>
u64 ReadPair(const Cpu& cpu) {
  if constexpr (sizeof(T) == 1) return cpu.r[kEax] & 0xFFFF;
  else return (u64(cpu.Get<T>(kEdx)) << kBits<T>) | cpu.Get<T>(kEax);
}

template <class T>
void WritePair(Cpu& cpu, T low, T high) {
  if constexpr (sizeof(T) == 1) {
    cpu.Set<u16>(kEax, u16(low | (high << 8)));
  } else {
    cpu.Set<T>(kEax, low);
    cpu.Set<T>(kEdx, high);
  }
}

template <u32 K, class T, bool Memory>
Op* MulDivOp(Cpu& cpu, Op* op) {
  constexpr u32 bits = kBits<T>;
  T x;
  if (!ReadOperand<T, Memory>(cpu, op, op->dst, x)) return nullptr;
  const T accumulator = cpu.Get<T>(kEax);
  if constexpr (K == kMul) {
    const u64 product = u64(accumulator) * x;
    const T high = T(product >> bits);
    WritePair<T>(cpu, T(product), high);
    SetProductFlags<T>(cpu, T(product), high != 0);
  } else if constexpr (K == kImul) {
    const i64 product = i64(SInt<T>(accumulator)) * SInt<T>(x);
    const T low = T(product);
    WritePair<T>(cpu, low, T(u64(product) >> bits));
    SetProductFlags<T>(cpu, low, product != i64(SInt<T>(low)));
  } else if constexpr (K == kDiv) {
    const u64 dividend = ReadPair<T>(cpu);
    if (x == 0 || dividend / x > T(~T(0))) return cpu.Raise(FaultKind::kDivide, op->eip);
    WritePair<T>(cpu, T(dividend / x), T(dividend % x));
  } else {
    // Sign-extend the pair; -1 as divisor is handled apart so no host division overflows.
    const i64 dividend = i64(ReadPair<T>(cpu) << (64 - 2 * bits)) >> (64 - 2 * bits);
    const i64 divisor = SInt<T>(x);
    if (divisor == 0) return cpu.Raise(FaultKind::kDivide, op->eip);
    i64 quotient, remainder;
    if (divisor == -1) {
      if (dividend == INT64_MIN) return cpu.Raise(FaultKind::kDivide, op->eip);
      quotient = -dividend;
      remainder = 0;
    } else {
      quotient = dividend / divisor;
      remainder = dividend % divisor;
    }
    constexpr i64 low = -(i64(1) << (bits - 1)), high = (i64(1) << (bits - 1)) - 1;
    if (quotient < low || quotient > high) return cpu.Raise(FaultKind::kDivide, op->eip);
    WritePair<T>(cpu, T(quotient), T(remainder));
  }
  return Next(cpu, op);
}

// dst := src * (dst, or the immediate), truncated.
template <class T, bool Memory, bool Immediate>
Op* ImulOp(Cpu& cpu, Op* op) {
  T x;
  if (!ReadOperand<T, Memory>(cpu, op, op->src, x)) return nullptr;
  const T y = Immediate ? T(op->imm) : cpu.Get<T>(op->dst);
  const i64 product = i64(SInt<T>(x)) * SInt<T>(y);
  const T low = T(product);
  cpu.Set<T>(op->dst, low);
  SetProductFlags<T>(cpu, low, product != i64(SInt<T>(low)));
  return Next(cpu, op);
}

constexpr auto kMulDiv = Table<4 * 3 * 2>([](auto i) -> Handler {
  constexpr std::size_t n = decltype(i)::value;
  return &MulDivOp<n / 6, UInt<WidthBits((n / 2) % 3)>, (n % 2) != 0>;
});

constexpr auto kImulForms = Table<8>([](auto i) -> Handler {
  constexpr std::size_t n = decltype(i)::value;
  return &ImulOp<UInt<(n / 4) ? 32 : 16>, ((n / 2) % 2) != 0, (n % 2) != 0>;
});

}  // namespace

Handler MulDivHandler(MulDivKind kind, u32 bits, bool memory) {
  return kMulDiv[kind * 6 + WidthIndex(bits) * 2 + memory];
}

Handler ImulHandler(u32 bits, bool memory, bool immediate) {
  return kImulForms[(bits == 32) * 4 + memory * 2 + immediate];
}

}  // namespace sandbox
