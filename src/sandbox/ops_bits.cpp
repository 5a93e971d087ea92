// Bit tests (BT, BTS, BTR, BTC) and bit scans (BSF, BSR).
#include "sandbox/op_support.h"
#include "sandbox/ops.h"

namespace sandbox {

namespace {

// A register bit offset on a memory operand is signed and may reach outside the operand:
// the addressed unit moves by whole operands.
template <u32 K, class T, bool Memory, bool Immediate>
Op* BitOp(Cpu& cpu, Op* op) {
  constexpr u32 bits = kBits<T>;
  u32 offset;
  u32 ea = 0;
  if constexpr (Immediate) {
    offset = op->imm & (bits - 1);
    if constexpr (Memory) ea = cpu.Ea(op);
  } else {
    const T raw = cpu.Get<T>(op->src);
    offset = raw & (bits - 1);
    if constexpr (Memory) {
      const i32 signedOffset = SInt<T>(raw);
      ea = cpu.Ea(op) + u32((signedOffset >> (bits == 32 ? 5 : 4)) * i32(sizeof(T)));
    }
  }
  T value;
  if constexpr (Memory) {
    if (!Load(cpu, op, ea, value)) return nullptr;
  } else {
    value = cpu.Get<T>(op->dst);
  }
  const T mask = T(T(1) << offset);
  SetFlagBits(cpu, kCF, (value & mask) ? kCF : 0);
  if constexpr (K != kBt) {
    const T changed = K == kBts ? T(value | mask) : K == kBtr ? T(value & ~mask) : T(value ^ mask);
    if constexpr (Memory) {
      if (!Store(cpu, op, ea, changed)) return nullptr;
    } else {
      cpu.Set<T>(op->dst, changed);
    }
  }
  return Next(cpu, op);
}

// A zero source sets ZF and leaves the destination as it was.
template <bool Reverse, class T, bool Memory>
Op* BitScanOp(Cpu& cpu, Op* op) {
  T value;
  if (!ReadOperand<T, Memory>(cpu, op, op->src, value)) return nullptr;
  if (value == 0) {
    SetFlagBits(cpu, kZF, kZF);
    return Next(cpu, op);
  }
  const u32 index = Reverse ? 31 - __builtin_clz(u32(value)) : __builtin_ctz(u32(value));
  cpu.Set<T>(op->dst, T(index));
  SetFlagBits(cpu, kZF, 0);
  return Next(cpu, op);
}

constexpr auto kBit = Table<4 * 2 * 2 * 2>([](auto i) -> Handler {
  constexpr std::size_t n = decltype(i)::value;
  return &BitOp<n / 8, UInt<((n / 4) % 2) ? 32 : 16>, ((n / 2) % 2) != 0, (n % 2) != 0>;
});

constexpr auto kBitScan = Table<8>([](auto i) -> Handler {
  constexpr std::size_t n = decltype(i)::value;
  return &BitScanOp<(n / 4) != 0, UInt<((n / 2) % 2) ? 32 : 16>, (n % 2) != 0>;
});

}  // namespace

Handler BitHandler(BitKind kind, u32 bits, bool memory, bool immediate) {
  return kBit[kind * 8 + (bits == 32) * 4 + memory * 2 + immediate];
}

Handler BitScanHandler(bool reverse, u32 bits, bool memory) {
  return kBitScan[reverse * 4 + (bits == 32) * 2 + memory];
}

}  // namespace sandbox
