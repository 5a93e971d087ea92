// Helpers shared by the handler files: operand types by width, checked guest memory access
// that records the fault, and the tables that map a width to a template instance.
#pragma once

#include <array>
#include <type_traits>
#include <utility>

#include "sandbox/cpu.h"
#include "sandbox/ops.h"

namespace sandbox {

template <u32 Bits>
using UInt = std::conditional_t<Bits == 8, u8, std::conditional_t<Bits == 16, u16, u32>>;
template <class T>
using SInt = std::make_signed_t<T>;
template <class T>
constexpr u32 kBits = sizeof(T) * 8;
template <class T>
constexpr u32 kSign = 1u << (kBits<T> - 1);

// Straight-line handlers run the next op themselves: a tail call where the compiler makes one,
// so that a block runs without a return to the run loop per instruction. Without it the depth
// is bounded by the block length.
inline Op* Next(Cpu& cpu, Op* op) {
  ++op;
  return op->handler(cpu, op);
}

inline u32 WidthIndex(u32 bits) { return bits == 8 ? 0 : bits == 16 ? 1 : 2; }

// The slow halves of Load and Store: accesses across pages, and faults.
template <class T>
[[gnu::cold, gnu::noinline]] bool LoadSlow(Cpu& cpu, const Op* op, u32 address, T& value) {
  if (cpu.memory->Load(address, value)) return true;
  cpu.Raise(FaultKind::kRead, op->eip, address);
  return false;
}

template <class T>
[[gnu::cold, gnu::noinline]] bool StoreSlow(Cpu& cpu, const Op* op, u32 address, T value) {
  if (cpu.memory->Store(address, value)) return true;
  cpu.Raise(FaultKind::kWrite, op->eip, address);
  return false;
}

template <class T>
[[gnu::always_inline]] inline bool Load(Cpu& cpu, const Op* op, u32 address, T& value) {
  if (GuestMemory::LoadFast(cpu.pages, address, value)) [[likely]] return true;
  return LoadSlow(cpu, op, address, value);
}

template <class T>
[[gnu::always_inline]] inline bool Store(Cpu& cpu, const Op* op, u32 address, T value) {
  if (GuestMemory::StoreFast(cpu.pages, address, value)) [[likely]] return true;
  return StoreSlow(cpu, op, address, value);
}

// The hot memory handlers come in two twins. The fast one tries only the inline access and,
// when that fails, hands the op to its Checked twin, which takes the byte-wise path and raises
// the fault: the fast one then calls nothing and needs no stack frame (both twins are noinline,
// or the compiler folds the checked one back in). The fast twin must not change any state
// before an access that can hand over.
template <bool Checked, class T>
[[gnu::always_inline]] inline bool LoadOr(Cpu& cpu, const Op* op, u32 address, T& value) {
  if constexpr (Checked) return Load(cpu, op, address, value);
  else return GuestMemory::LoadFast(cpu.pages, address, value);
}

template <bool Checked, class T>
[[gnu::always_inline]] inline bool StoreOr(Cpu& cpu, const Op* op, u32 address, T value) {
  if constexpr (Checked) return Store(cpu, op, address, value);
  else return GuestMemory::StoreFast(cpu.pages, address, value);
}

// What a twin answers when its access failed: the checked twin's run, or the fault's null.
template <bool Checked>
[[gnu::always_inline]] inline Op* HandOver(Handler checked, Cpu& cpu, Op* op) {
  if constexpr (Checked) return nullptr;
  else return checked(cpu, op);
}

template <class T>
bool Push(Cpu& cpu, const Op* op, T value) {
  const u32 esp = cpu.r[kEsp] - sizeof(T);
  if (!Store(cpu, op, esp, value)) return false;
  cpu.r[kEsp] = esp;
  return true;
}

template <class T>
bool Pop(Cpu& cpu, const Op* op, T& value) {
  if (!Load(cpu, op, cpu.r[kEsp], value)) return false;
  cpu.r[kEsp] += sizeof(T);
  return true;
}

// Reads a register or memory operand of an Op: memory when the flag says so.
template <class T, bool Memory>
bool ReadOperand(Cpu& cpu, const Op* op, u8 reg, T& value) {
  if constexpr (Memory) return Load(cpu, op, cpu.Ea(op), value);
  value = cpu.Get<T>(reg);
  return true;
}

// Where a conditional branch goes: its successor blocks, found once.
[[gnu::always_inline]] inline Op* BranchOn(Cpu& cpu, Op* branch, bool taken) {
  return taken ? RunLinked(cpu, branch, 0, branch->imm) : RunLinked(cpu, branch, 1, branch->next);
}

// The flags a condition reads, packed into five bits: CF, ZF, SF, OF and PF from bit 0 up.
constexpr u32 PackConditionFlags(bool cf, bool zf, bool sf, bool of, bool pf) {
  return u32(cf) | u32(zf) << 1 | u32(sf) << 2 | u32(of) << 3 | u32(pf) << 4;
}

// Bit i of entry cc: condition cc (the low nibble of Jcc/SETcc) holds for the packed flags i.
constexpr std::array<u32, 16> kConditionTruth = [] {
  std::array<u32, 16> truth{};
  for (u32 cc = 0; cc < 16; ++cc) {
    for (u32 i = 0; i < 32; ++i) {
      const bool cf = i & 1, zf = i & 2, sf = i & 4, of = i & 8, pf = i & 16;
      const bool conditions[8] = {of, cf, zf, cf || zf, sf, pf, sf != of, zf || sf != of};
      if (conditions[cc >> 1] != bool(cc & 1)) truth[cc] |= 1u << i;
    }
  }
  return truth;
}();

// Whether condition cc holds for packed flags: a shift and a mask whatever the condition, so
// that one handler serves every condition without a dispatch on it.
[[gnu::always_inline]] inline bool ConditionHolds(u32 cc, u32 packedFlags) {
  return (kConditionTruth[cc & 15] >> packedFlags) & 1;
}

// On condition CC; inlined, so that a fused op answers it from the flags just made.
template <u32 CC>
[[gnu::always_inline]] inline Op* Branch(Cpu& cpu, Op* branch) {
  return BranchOn(cpu, branch, cpu.Test<CC>());
}

inline void SetFlagBits(Cpu& cpu, u32 mask, u32 bits) {
  cpu.Materialize();
  cpu.SetFlags((cpu.flags & ~mask) | (bits & mask));
}

constexpr u32 WidthBits(u32 index) { return 8u << index; }

// A flat table of N handler instances: make receives std::integral_constant<std::size_t, i>
// and decodes the template arguments from i.
template <std::size_t N, class Make>
constexpr std::array<Handler, N> Table(Make make) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Handler, N>{make(std::integral_constant<std::size_t, I>{})...};
  }(std::make_index_sequence<N>{});
}

}  // namespace sandbox
