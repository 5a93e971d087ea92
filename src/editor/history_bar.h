// The history of the objects page's choices that the history bar shows as its buttons: slot 0
// the newest, N slots, the filled ones first. Nothing of it is saved; it lives with the panel.
#pragma once

#include "platform/types.h"

inline constexpr i32 kHistoryMaxSlots = 32;

// The group kinds of the marker tools (start, production, mark and level production points):
// all groups of one such kind stand for the same tool.
bool IsMarkerKind(i32 kind);

struct CHistorySlot {
  i32 race = -1, group = -1, entry = -1;
};

class CEditorHistory {
 public:
  // N slots (at least 1); slots added are empty, the filled count is cut to N.
  void SetSlotCount(i32 n);
  // A choice: marker groups (true for kinds 3 to 6) match any slot of a marker group of the same
  // kind, whatever its race; others the same race, group and entry. A match is only answered; a
  // new choice goes to slot 0, the others move back and the last falls off. Answers the slot
  // of the choice (the button to check).
  // added (when given) tells whether the choice was new.
  i32 Record(const CHistorySlot& choice, i32 groupKind, i32 (*kindOf)(const void* context, const CHistorySlot&),
             const void* context, bool* added = nullptr);
  // The slot's choice after the panel's set-up: slot 0 the current one, the rest empty.
  void Reset(const CHistorySlot& current);
  const CHistorySlot& Slot(i32 i) const { return slots[i]; }
  i32 SlotCount() const { return count; }
  i32 Used() const { return used; }

 private:
  CHistorySlot slots[kHistoryMaxSlots];
  i32 count = 1;
  i32 used = 0;
};

// How many buttons the bar of that client height holds: buttons of the skin's height (80 times
// the interface scale when the skin gives less than 1), less the frame's height c; at least 1.
i32 HistoryButtonCount(i32 clientHeight, i32 skinHeight, float interfaceScale, i32 frameHeight);
