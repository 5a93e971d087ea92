// An object's mini-map mark appears only where the local viewer may see it.
#include "objects/mini_map_marks.h"

#include <gtest/gtest.h>

#include "map_object_fixture.h"

namespace {

using namespace testing_support;

// Runs MarkOnMiniMap on a crate through a table of visibility cases. The fixture itself serves as
// the mini-map service: its overrides answer from a shared View, and UpdateObject records bit and
// colour in marks for the test to check. TMarked lets a case choose the player and fixes the
// colour at 5.
class TMarked : public TCrate {
 public:
  CObjectOwner* GetPlayer() override { return player; }
  i32 GetMiniMapColour() override { return 5; }
  CObjectOwner* player = nullptr;
};

// The defaults hide nothing, so a case with {} turns only on ownership and visibleMask.
struct View {
  u16 viewerMask = 0x0001;
  u16 blockHidden = 0;
  u16 filter = 0xFFFF;
  bool shows = true;
};

class MiniMapMarkTest : public MapObjectTest, IMiniMapMarks {
 protected:
  MiniMapMarkTest() {
    LoadRecords(0x201, {MeshRecord("Crate", 0x201, {"Small"})});
  }
  u16 LocalViewerMask() override { return view.viewerMask; }
  u16 LocalViewerBit() override { return u16(0x0001); }
  u16 BlockVisibility(i32 level, i32 bx, i32 by) override {
    // The hidden-block case passes 9 and 13 to MarkOnMiniMap and expects no mark, which fits 9 / 4
    // = 2 and 13 / 4 = 3.
    return level == 0 && bx == 2 && by == 3 ? view.blockHidden : u16(0);
  }
  u16 PlayerFilterMask() override { return view.filter; }
  bool ShowsCell(i32, i32) override { return view.shows; }
  void UpdateObject(i32, u16 bit, i32 colour, i32, i32, i32, i32) override {
    marks.push_back({bit, colour});
  }
  ScopedService<IMiniMapMarks> served{miniMapMarks, *this};
  // Static state outlives a single case, so the loop sets view and clears marks before each call.
  static inline View view;
  static inline std::vector<std::pair<u16, i32>> marks;
};

TEST_F(MiniMapMarkTest, MarksOnlyWhatTheLocalViewerMaySee) {
  static CObjectOwner player;
  player.iffNumber = 3;
  struct Case {
    bool owned;
    u16 visibleMask;
    View view;
    bool marked;
  } cases[] = {
      {false, 0xFFFF, {}, true},
      {true, 0xFFFF, {}, true},
      {false, 0x0002, {}, false},                            // hidden from the viewer
      {false, 0xFFFF, {0x0001, 0x0001, 0xFFFF, true}, false},  // the block is hidden
      {true, 0xFFFF, {0x0001, 0, 0x0001, true}, false},      // player filtered out
      {false, 0xFFFF, {0x0001, 0, 0x0001, true}, true},      // no player: no filter
      {false, 0xFFFF, {0x0001, 0, 0xFFFF, false}, false},    // outside the mini-map
  };
  for (const Case& c : cases) {
    view = c.view;
    marks.clear();
    TMarked* object = Make<TMarked>("Crate");
    object->player = c.owned ? &player : nullptr;
    object->SetVisibleMask(c.visibleMask);
    object->MarkOnMiniMap(1, 9, 13, 0, 0);
    ASSERT_EQ(marks.size(), c.marked ? 1u : 0u) << c.owned << " " << c.visibleMask;
    if (c.marked) {
      // Player number 3 gives bit 1 << 3 = 0x0008, which the filter 0x0001 lacks; without a player
      // the bit is 0 and the colour 16.
      EXPECT_EQ(marks[0].first, c.owned ? 0x0008 : 0);
      EXPECT_EQ(marks[0].second, c.owned ? 5 : 16);
    }
    object->Release();
  }
}

}  // namespace
