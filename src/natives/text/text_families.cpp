/*
 * Compares a text family with the native table, variant by variant, so that a thunk is never
 * installed over a row whose arguments it would misread.
 */
#include "natives/text/text_families.h"

#include <cstring>

bool CheckTextFamilyRows(const CTextFamily& family) {
  const std::span<const NativeRow> rows = NativeRows();
  for (i32 variant = 1; variant <= kTextVariantCount; ++variant) {
    const i32 index = VariantIndex(family.lowest, variant);
    // The sign is tested first, as a negative index would turn into a huge one in the cast.
    if (index < 0 || std::size_t(index) >= rows.size()) return false;
    const NativeRow& row = rows[std::size_t(index)];
    const i32 count = FormatArgumentCount(variant);
    // The 1 is the key: two fixed words and three format values need 2 + 1 + 3 = 6 arguments, the
    // object not counted.
    if (!row.name || std::strcmp(row.name, family.name) != 0 || row.owner != family.owner ||
        row.IsStatic() || (row.flags & kNativeVariable) != 0 ||
        row.result != ScriptTypeId::kVoid ||
        row.ArgumentCount() != family.fixedCount + 1 + count) {
      return false;
    }
    for (i32 k = 0; k < family.fixedCount; ++k) {
      if (row.arguments[k] != family.fixedType) return false;
    }
    if (row.arguments[family.fixedCount] != ScriptTypeId::kString) return false;
    for (i32 k = 0; k < count; ++k) {
      const ScriptTypeId expected =
          IsStringArgument(variant, k) ? ScriptTypeId::kString : ScriptTypeId::kInt;
      if (row.arguments[family.fixedCount + 1 + k] != expected) return false;
    }
  }
  return true;
}
