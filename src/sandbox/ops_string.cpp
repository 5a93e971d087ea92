// String instructions with their repeat prefixes; every repetition counts against the budget.
#include "sandbox/op_support.h"
#include "sandbox/ops.h"

namespace sandbox {

namespace {

// Does one element. ESI and EDI advance only after the element's memory accesses succeed, so on
// false they still point at the element that failed.
template <u32 K, class T>
bool StringStep(Cpu& cpu, const Op* op, u32 step) {
  if constexpr (K == kMovs) {
    T value;
    if (!Load(cpu, op, cpu.r[kEsi], value) || !Store(cpu, op, cpu.r[kEdi], value)) return false;
    cpu.r[kEsi] += step;
    cpu.r[kEdi] += step;
  } else if constexpr (K == kCmps) {
    T x, y;
    if (!Load(cpu, op, cpu.r[kEsi], x) || !Load(cpu, op, cpu.r[kEdi], y)) return false;
    cpu.SetLazy(kLazySub, kBits<T>, T(x - y), x, y);
    cpu.r[kEsi] += step;
    cpu.r[kEdi] += step;
  } else if constexpr (K == kStos) {
    if (!Store(cpu, op, cpu.r[kEdi], cpu.Get<T>(kEax))) return false;
    cpu.r[kEdi] += step;
  } else if constexpr (K == kLods) {
    T value;
    if (!Load(cpu, op, cpu.r[kEsi], value)) return false;
    cpu.Set<T>(kEax, value);
    cpu.r[kEsi] += step;
  } else {
    T y;
    if (!Load(cpu, op, cpu.r[kEdi], y)) return false;
    const T x = cpu.Get<T>(kEax);
    cpu.SetLazy(kLazySub, kBits<T>, T(x - y), x, y);
    cpu.r[kEdi] += step;
  }
  return true;
}

template <u32 K, class T, Rep R>
Op* StringOp(Cpu& cpu, Op* op) {
  // A backward step is a wrapped unsigned value: for words it is 0xFFFFFFFE, and adding it
  // subtracts 2.
  const u32 step = (cpu.flags & kDF) ? u32(0 - sizeof(T)) : u32(sizeof(T));
  if constexpr (R == Rep::kNone) {
    return StringStep<K, T>(cpu, op, step) ? Next(cpu, op) : nullptr;
  } else {
    constexpr bool compares = K == kCmps || K == kScas;
    // The op itself was counted once already.
    bool first = true;
    while (cpu.r[kEcx] != 0) {
      // An ECX of 5 therefore takes 4 more from the budget. On the fault, ESI, EDI and ECX keep
      // the progress of the finished elements.
      if (!first && --cpu.budget < 0) return cpu.Raise(FaultKind::kBudget, op->eip);
      first = false;
      if (!StringStep<K, T>(cpu, op, step)) return nullptr;
      // ECX drops before the compare can end the loop, so the deciding element is counted: REPNE
      // SCASB that finds its byte at the third place takes 3 from ECX.
      --cpu.r[kEcx];
      if constexpr (compares) {
        // A result of 0 means the two elements were equal. REPE stops at the first difference,
        // REPNE at the first match; with ECX 0 at the start the old flags stay.
        if ((cpu.res == 0) != (R == Rep::kRepe)) break;
      }
    }
    return Link(cpu, op, 0, op->next);
  }
}

constexpr auto kString = Table<5 * 3 * 3>([](auto i) -> Handler {
  constexpr std::size_t n = decltype(i)::value;
  return &StringOp<n / 9, UInt<WidthBits((n / 3) % 3)>, Rep(n % 3)>;
});

}  // namespace

Handler StringHandler(StringKind kind, u32 bits, Rep rep) {
  // Only the compares tell the two repeat prefixes apart.
  if (rep == Rep::kRepne && kind != kCmps && kind != kScas) rep = Rep::kRepe;
  // The layout must match the decoding in kString: nine entries for a kind, three for a width,
  // then the prefix.
  return kString[kind * 9 + WidthIndex(bits) * 3 + u32(rep)];
}

}  // namespace sandbox
