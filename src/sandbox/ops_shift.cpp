// Shifts and rotates, including SHLD and SHRD, with the processor's count masking.
#include "sandbox/op_support.h"
#include "sandbox/ops.h"

namespace sandbox {

namespace {

template <class T>
u32 Msb(T value) {
  return (value >> (kBits<T> - 1)) & 1;
}

// Rotates only touch CF and OF.
void SetRotateFlags(Cpu& cpu, bool cf, bool of) {
  SetFlagBits(cpu, kCF | kOF, (cf ? kCF : 0) | (of ? kOF : 0));
}

// Quiet: as for the ALU ops, only CF of a shift is stored.
template <u32 K, class T, bool Quiet>
T Shift(Cpu& cpu, T x, u32 count) {
  // The count is 1 to 31 here: ShiftOp returns before calling with 0, and the count - 1 of the
  // right shifts relies on it.
  constexpr u32 bits = kBits<T>;
  if constexpr (K == kRol || K == kRor) {
    const u32 n = count % bits;
    // With n = 0 the opposite shift would be by the full width, which is undefined for a 32-bit x.
    // A byte rotated by 8 takes this way: its value stays, yet CF and OF are still set from it.
    const T r = n == 0 ? x : T(K == kRol ? (x << n) | (x >> (bits - n)) : (x >> n) | (x << (bits - n)));
    const bool cf = K == kRol ? (r & 1) : Msb(r);
    const bool of = K == kRol ? Msb(r) ^ cf : Msb(r) ^ ((r >> (bits - 2)) & 1);
    SetRotateFlags(cpu, cf, of);
    return r;
  } else if constexpr (K == kRcl || K == kRcr) {
    // The carry is one more bit of the ring, so a byte comes round after 9 steps, not 8.
    const u32 n = count % (bits + 1);
    const bool carry = cpu.CF();
    // A count that is a multiple of the width plus one rotates nothing and keeps CF.
    if (n == 0) return x;
    const u64 mask = (u64(1) << (bits + 1)) - 1;
    // The carry sits just above x and the whole ring turns in 64-bit arithmetic. RCL of the byte
    // 0x80 by 1 with CF clear: wide is 0x080, rotated is 0x100, so r is 0 and both CF and OF are
    // 1.
    const u64 wide = (u64(carry) << bits) | x;
    const u64 rotated = K == kRcl ? ((wide << n) | (wide >> (bits + 1 - n))) & mask
                                  : ((wide >> n) | (wide << (bits + 1 - n))) & mask;
    const T r = T(rotated);
    const bool cf = (rotated >> bits) & 1;
    // RCR by 1 leaves the old carry in the top bit and the old top bit below it, so its OF comes
    // from x and carry as they were before the rotate.
    SetRotateFlags(cpu, cf, K == kRcl ? Msb(r) ^ cf : Msb(x) ^ carry);
    return r;
  } else {
    T r;
    bool cf, of;
    if constexpr (K == kShl || K == kSal) {
      r = T(u32(x) << count);
      // The test of count comes first because bits - count would wrap for a narrow operand: a byte
      // shifted by 9 gets CF 0. For the byte 0x81 shifted by 1, r is 0x02, CF is 1 and OF is 0 ^ 1
      // = 1.
      cf = count <= bits && ((u32(x) >> (bits - count)) & 1);
      of = Msb(r) ^ cf;
    } else if constexpr (K == kShr) {
      r = T(u32(x) >> count);
      cf = (u32(x) >> (count - 1)) & 1;
      of = Msb(x);
    } else {
      // Sign extension to 32 bits lets counts beyond a narrow width go on filling with the sign:
      // the byte 0x80 shifted by 9 gives 0xFF with CF 1.
      const i32 sx = SInt<T>(x);
      r = T(sx >> count);
      cf = (sx >> (count - 1)) & 1;
      of = false;
    }
    if constexpr (Quiet) cpu.carry = cf;
    else cpu.SetLazy(kLazyResult, bits, r, (cf ? kCF : 0) | (of ? kOF : 0), 0);
    return r;
  }
}

template <u32 K, class T, ShiftCount C, bool Memory, bool Quiet>
Op* ShiftOp(Cpu& cpu, Op* op) {
  const u32 count = (C == ShiftCount::kOne ? 1 : C == ShiftCount::kImm ? op->imm : cpu.r[kEcx]) & 31;
  if constexpr (Memory) {
    const u32 ea = cpu.Ea(op);
    T x;
    if (!Load(cpu, op, ea, x)) return nullptr;
    // A count of 0 changes neither memory nor flags, but the load above has run, so an unreadable
    // address still fails the op.
    if (count == 0) return Next(cpu, op);
    if (!Store(cpu, op, ea, Shift<K, T, Quiet>(cpu, x, count))) return nullptr;
  } else {
    if (count == 0) return Next(cpu, op);
    cpu.Set<T>(op->dst, Shift<K, T, Quiet>(cpu, cpu.Get<T>(op->dst), count));
  }
  return Next(cpu, op);
}

// The 16-bit forms shift through dst:src:dst, which also fixes what counts above 16 give.
template <bool Left, class T>
T DoubleShift(Cpu& cpu, T x, T y, u32 count) {
  T r;
  bool cf;
  if constexpr (sizeof(T) == 4) {
    r = Left ? T((x << count) | (count ? y >> (32 - count) : 0))
             : T((x >> count) | (count ? y << (32 - count) : 0));
    cf = Left ? (x >> (32 - count)) & 1 : (x >> (count - 1)) & 1;
  } else {
    if (Left) {
      // Bit 32 is the lowest bit of the upper x. SHLD by 4 takes bits 28 to 43, the low 12 bits of
      // x followed by the top 4 of y, and CF is bit 44, the last one pushed out of x.
      const u64 wide = (u64(x) << 32) | (u64(y) << 16) | x;
      r = T(wide >> (32 - count));
      cf = (wide >> (48 - count)) & 1;
    } else {
      const u64 wide = (u64(x) << 32) | (u64(y) << 16) | x;
      r = T(wide >> count);
      cf = (wide >> (count - 1)) & 1;
    }
  }
  const bool of = Msb(r) != Msb(x);
  cpu.SetLazy(kLazyResult, kBits<T>, r, (cf ? kCF : 0) | (of ? kOF : 0), 0);
  return r;
}

template <bool Left, class T, bool Cl, bool Memory>
Op* DoubleShiftOp(Cpu& cpu, Op* op) {
  const u32 count = (Cl ? cpu.r[kEcx] : op->imm) & 31;
  const T y = cpu.Get<T>(op->src);
  if constexpr (Memory) {
    const u32 ea = cpu.Ea(op);
    T x;
    if (!Load(cpu, op, ea, x)) return nullptr;
    if (count == 0) return Next(cpu, op);
    if (!Store(cpu, op, ea, DoubleShift<Left, T>(cpu, x, y, count))) return nullptr;
  } else {
    if (count == 0) return Next(cpu, op);
    cpu.Set<T>(op->dst, DoubleShift<Left, T>(cpu, cpu.Get<T>(op->dst), y, count));
  }
  return Next(cpu, op);
}

// Index: kind, width, count, memory; then the quiet SHL, SHR, SAL and SAR.
constexpr auto kShift = Table<8 * 3 * 3 * 2 + 4 * 18>([](auto i) -> Handler {
  constexpr std::size_t n = decltype(i)::value;
  // Entries from 144 on reuse the decoding of kinds 4 to 7: n = 144 gives m = 72, which is kind 4
  // with Quiet set.
  constexpr std::size_t m = n < 144 ? n : n - 144 + 4 * 18;
  return &ShiftOp<m / 18, UInt<WidthBits((m / 6) % 3)>, ShiftCount((m / 2) % 3), (m % 2) != 0, (n >= 144)>;
});

constexpr auto kDoubleShift = Table<16>([](auto i) -> Handler {
  constexpr std::size_t n = decltype(i)::value;
  return &DoubleShiftOp<(n / 8) != 0, UInt<((n / 4) % 2) ? 32 : 16>, ((n / 2) % 2) != 0,
                        (n % 2) != 0>;
});

}  // namespace

Handler ShiftHandler(ShiftKind kind, u32 bits, ShiftCount count, bool memory, bool quiet) {
  const u32 index = kind * 18 + WidthIndex(bits) * 6 + u32(count) * 2 + memory;
  // Rotates have no quiet entries and get the plain handler. The offset must mirror the one in
  // kShift: index 72 becomes 144.
  return quiet && kind >= kShl ? kShift[index + 144 - 4 * 18] : kShift[index];
}

Handler DoubleShiftHandler(bool left, u32 bits, bool countInCl, bool memory) {
  return kDoubleShift[left * 8 + (bits == 32) * 4 + countInCl * 2 + memory];
}

}  // namespace sandbox
