// The history of chosen entries: one slot per choice, the newest first, a repeated choice kept
// in its slot, a marker group matched by its kind, and the button count of a bar.
#include <gtest/gtest.h>

#include "editor/history_bar.h"

namespace {

// Group kinds by group number: group 3 holds start points (kind 3), group 5 mark points (5).
i32 KindOf(const void*, const CHistorySlot& s) { return s.group == 3 ? 3 : s.group == 5 ? 5 : s.group < 0 ? -1 : 7; }

i32 Record(CEditorHistory& h, i32 race, i32 group, i32 entry) {
  return h.Record(CHistorySlot{race, group, entry}, KindOf(nullptr, CHistorySlot{race, group, entry}), &KindOf, nullptr);
}

TEST(HistoryBarTest, TheSameEntryTwiceKeepsOneSlot) {
  CEditorHistory h;
  h.SetSlotCount(4);
  EXPECT_EQ(Record(h, 0, 0, 1), 0);
  EXPECT_EQ(Record(h, 0, 0, 2), 0);
  EXPECT_EQ(Record(h, 0, 0, 1), 1) << "the earlier choice's button is checked";
  EXPECT_EQ(h.Used(), 2);
}

TEST(HistoryBarTest, AFifthEntryPushesTheOldestOut) {
  CEditorHistory h;
  h.SetSlotCount(4);
  for (i32 e = 0; e < 5; ++e) Record(h, 0, 0, e);
  EXPECT_EQ(h.Used(), 4);
  EXPECT_EQ(h.Slot(0).entry, 4);
  EXPECT_EQ(h.Slot(3).entry, 1);
}

TEST(HistoryBarTest, AMarkerGroupOfAKindPresentReusesItsSlotAlsoOfAnotherRace) {
  CEditorHistory h;
  h.SetSlotCount(4);
  Record(h, 0, 3, 0);
  Record(h, 0, 0, 1);
  EXPECT_EQ(Record(h, 1, 3, 2), 1);
  EXPECT_EQ(Record(h, 1, 5, 0), 0) << "another marker kind is a new choice";
  EXPECT_EQ(h.Used(), 3);
}

TEST(HistoryBarTest, ABarTooLowForOneButtonGetsOne) {
  const struct {
    i32 height, skin;
    float scale;
    i32 frame, n;
  } cases[] = {{400, 80, 1.0f, 20, 4}, {50, 80, 1.0f, 0, 1}, {400, 0, 0.5f, 0, 10}, {400, 0, 0.0f, 0, 1}};
  for (const auto& c : cases) EXPECT_EQ(HistoryButtonCount(c.height, c.skin, c.scale, c.frame), c.n) << c.height;
  CEditorHistory h;
  h.SetSlotCount(0);
  EXPECT_EQ(h.SlotCount(), 1);
}

}  // namespace
