/*
 * Keeps a newest-first list of choices in a fixed array and works out how many buttons fit the
 * bar. SetSlotCount limits how much of the array is used. Record looks for a choice among the
 * filled slots and inserts it at the front only when it is absent.
 */
#include "editor/history_bar.h"

bool IsMarkerKind(i32 kind) { return kind >= 3 && kind <= 6; }

void CEditorHistory::SetSlotCount(i32 n) {
  if (n < 1) n = 1;
  if (n > kHistoryMaxSlots) n = kHistoryMaxSlots;
  for (i32 i = count; i < n; ++i) slots[i] = CHistorySlot{};
  count = n;
  if (used > count) used = count;
}

void CEditorHistory::Reset(const CHistorySlot& current) {
  for (CHistorySlot& s : slots) s = CHistorySlot{};
  slots[0] = current;
  if (slots[0].entry < 0) slots[0].entry = 0;
  used = 1;
}

i32 CEditorHistory::Record(const CHistorySlot& choice, i32 groupKind,
                           i32 (*kindOf)(const void* context, const CHistorySlot&), const void* context,
                           bool* added) {
  const bool marker = IsMarkerKind(groupKind);
  if (added != nullptr) *added = false;
  for (i32 i = 0; i < used; ++i) {
    const CHistorySlot& s = slots[i];
    if (marker ? IsMarkerKind(kindOf(context, s)) && kindOf(context, s) == groupKind
               : s.race == choice.race && s.group == choice.group && s.entry == choice.entry)
      return i;
  }
  // Moved from the back so that no slot is overwritten before it is copied: A, B, C with D added
  // become D, A, B.
  for (i32 i = count - 1; i > 0; --i) slots[i] = slots[i - 1];
  slots[0] = choice;
  if (used < count) ++used;
  if (added != nullptr) *added = true;
  return 0;
}

i32 HistoryButtonCount(i32 clientHeight, i32 skinHeight, float interfaceScale, i32 frameHeight) {
  i32 s = skinHeight;
  if (s < 1) s = i32(80.0f * interfaceScale);
  if (s < 1) return 1;
  // A client height of 530 less a frame of 20, at 80 a button, gives 6.
  const i32 n = (clientHeight - frameHeight) / s;
  return n < 1 ? 1 : n;
}
