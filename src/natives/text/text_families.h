// A text family as its natives are installed: 126 thunks generated at compile time, each
// reading its format words by its variant's pattern and handing them to the family's one
// worker, and the start-up check that every row sits at the index the variant rule gives.
#pragma once

#include <array>
#include <span>
#include <utility>

#include "natives/text/text_format.h"
#include "natives/text/text_variants.h"
#include "script/native_arguments.h"
#include "script/native_slots.h"
#include "script/native_table.h"

struct CTextFamily;
using TextWorker = u32 (*)(sandbox::Machine& machine, std::span<const u32> args,
                           std::span<const CFormatWord> words, const CTextFamily& family);

struct CTextFamily {
  i32 lowest = 0;
  const char* name = nullptr;
  ScriptTypeId owner = ScriptTypeId::kNoType;
  // The words between the object and the key, and their one type.
  i32 fixedCount = 0;
  ScriptTypeId fixedType = ScriptTypeId::kInt;
  TextWorker worker = nullptr;
};

template <const CTextFamily& Family, i32 Variant>
u32 TextVariantThunk(sandbox::Machine& machine, std::span<const u32> args) {
  constexpr i32 kCount = FormatArgumentCount(Variant);
  std::array<CFormatWord, kCount> words{};
  for (i32 k = 0; k < kCount; ++k) {
    words[std::size_t(k)] = {IsStringArgument(Variant, k),
                             Arg(args, std::size_t(Family.fixedCount + 2 + k))};
  }
  return Family.worker(machine, args, words, Family);
}

template <const CTextFamily& Family, i32... Offsets>
constexpr std::array<CNamedNative, kTextVariantCount> TextFamilyRowsOf(
    std::integer_sequence<i32, Offsets...>) {
  return {CNamedNative{VariantIndex(Family.lowest, Offsets + 1), Family.name,
                       &TextVariantThunk<Family, Offsets + 1>}...};
}

template <const CTextFamily& Family>
constexpr std::array<CNamedNative, kTextVariantCount> TextFamilyRows() {
  return TextFamilyRowsOf<Family>(std::make_integer_sequence<i32, kTextVariantCount>{});
}

// Name, owner, method flag, void result and argument types of every variant's row.
bool CheckTextFamilyRows(const CTextFamily& family);
