/*
 * Searches, fills and orders the room's lists of game types and maps. Both sorts share
 * SelectionSort and CompareWide and differ in the key and in whether case counts.
 */
#include "net_setup/room_choice_lists.h"

#include <utility>

namespace {

// Folds A to Z only; other letters compare by their code.
char16_t Folded(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// Negative, zero or positive as a orders before, with or after b.
int CompareWide(const char16_t* a, const char16_t* b, bool fold) {
  for (;; ++a, ++b) {
    const char16_t x = fold ? Folded(*a) : *a;
    const char16_t y = fold ? Folded(*b) : *b;
    // A terminator is below any character, so "Arc" comes before "Arch".
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

template <typename Key>
void SelectionSort(CRoomChoiceList& list, Key key, bool fold) {
  // Writing i + 1 keeps an empty list from wrapping below zero. Equal keys may change order: B1,
  // B2, A becomes A, B2, B1.
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    size_t least = i;
    for (size_t j = i + 1; j < list.size(); ++j)
      if (CompareWide(key(list[j]), key(list[least]), fold) < 0) least = j;
    if (least != i) std::swap(list[i], list[least]);
  }
}

}  // namespace

i32 FindRoomChoice(const CRoomChoiceList& list, const CInt4& guid) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].guid == guid) return i32(i);
  return -1;
}

bool AddRoomChoice(CRoomChoiceList& list, CRoomChoiceEntry entry) {
  if (list.size() >= kRoomChoiceListCap) return false;
  list.push_back(std::move(entry));
  return true;
}

void SortGameTypeChoices(CRoomChoiceList& list) {
  SelectionSort(list, [](const CRoomChoiceEntry& e) { return e.fileName.Text(); }, false);
}

void SortMapChoices(CRoomChoiceList& list) {
  SelectionSort(list, [](const CRoomChoiceEntry& e) { return e.display.Text(); }, true);
}

// Each limit belongs to the smaller class: 96 is small, 97 medium, 193 extra large.
const char* MapSizeClassKey(u32 width) {
  if (width <= 96) return "translateEditorNewSmall";
  if (width <= 160) return "translateEditorNewMedium";
  if (width <= 192) return "translateEditorNewLarge";
  return "translateEditorNewExtraLarge";
}
