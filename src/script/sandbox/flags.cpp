// Lazy evaluation of the arithmetic flags from the last flag-setting operation.
#include "script/sandbox/cpu.h"

namespace sandbox {

namespace {

// PF covers the low byte alone, whatever the operand width: 0x103 has two bits set there, so
// parity is even.
bool EvenParity(u32 value) { return !__builtin_parity(value & 0xFF); }

}  // namespace

bool Cpu::CF() const {
  switch (lazy) {
    case kLazyNone: return flags & kCF;
    case kLazyAdd: return res < a;
    // Right only for a carry-in of 1: at 8 bits 5 + 0xFF + 1 gives 5 again, and that did carry.
    case kLazyAdc: return res <= a;
    case kLazySub: return a < b;
    case kLazySbb: return a <= b;
    case kLazyLogic: return false;
    case kLazyInc:
    // INC and DEC leave CF alone, so b holds the CF from before them.
    case kLazyDec: return b != 0;
    default: return a & kCF;
  }
}

bool Cpu::SF() const {
  if (lazy == kLazyNone) return flags & kSF;
  return (res >> (lazyBits - 1)) & 1;
}

bool Cpu::OF() const {
  const u32 sign = 1u << (lazyBits - 1);
  switch (lazy) {
    case kLazyNone: return flags & kOF;
    case kLazyAdd:
    // Signed overflow: both operands differ in sign from the result, as in 0x7F + 1 = 0x80 at 8
    // bits.
    case kLazyAdc: return (a ^ res) & (b ^ res) & sign;
    case kLazySub:
    case kLazySbb: return (a ^ b) & (a ^ res) & sign;
    case kLazyLogic: return false;
    case kLazyInc: return res == sign;
    case kLazyDec: return res == sign - 1;
    default: return a & kOF;
  }
}

u32 Cpu::Flags() const {
  if (lazy == kLazyNone) return flags;
  u32 value = flags & ~kArithFlags;
  if (CF()) value |= kCF;
  if (OF()) value |= kOF;
  if (res == 0) value |= kZF;
  if (SF()) value |= kSF;
  if (EvenParity(res)) value |= kPF;
  switch (lazy) {
    case kLazyAdd:
    case kLazyAdc:
    case kLazySub:
    // Bit 4 of a ^ b ^ res is the carry into that bit: 0x0F + 1 = 0x10 leaves 0x1E, so AF is set.
    case kLazySbb: value |= (a ^ b ^ res) & kAF; break;
    case kLazyInc: value |= (res & 0xF) == 0 ? kAF : 0; break;
    case kLazyDec: value |= (res & 0xF) == 0xF ? kAF : 0; break;
    case kLazyResult: value |= a & kAF; break;
    default: break;
  }
  return value;
}

bool Cpu::Condition(u32 cc) const {
  bool result;
  if (lazy == kLazySub) {
    // Compares decide most branches; answer them from the operands directly.
    const u32 shift = 32 - lazyBits;
    // Moving the operand's sign bit to bit 31 lets one i32 compare serve each width: 8-bit 0x80
    // becomes negative.
    const i32 sa = i32(a << shift), sb = i32(b << shift);
    switch (cc >> 1) {
      case 1: result = a < b; break;
      case 2: result = a == b; break;
      case 3: result = a <= b; break;
      case 6: result = sa < sb; break;
      case 7: result = sa <= sb; break;
      default: goto generic;
    }
    // The low bit of cc inverts the test, so 0xC (less) and 0xD (not less) share case 6.
    return result ^ (cc & 1);
  }
generic:
  switch (cc >> 1) {
    case 0: result = OF(); break;
    case 1: result = CF(); break;
    case 2: result = ZF(); break;
    case 3: result = CF() || ZF(); break;
    case 4: result = SF(); break;
    case 5: result = lazy == kLazyNone ? (flags & kPF) != 0 : EvenParity(res); break;
    case 6: result = SF() != OF(); break;
    default: result = ZF() || SF() != OF(); break;
  }
  return result ^ (cc & 1);
}

}  // namespace sandbox
