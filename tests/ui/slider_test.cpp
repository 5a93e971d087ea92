// Sliders in a running dialog: the bare base's clicks, drags and arrows in fractions, then the
// scroll bar's pages, snapped drags, held arrows and hiding range, and the track bar's own
// range, its clicks that never page and the silence of id -1.
#include "ui/slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "scroll_fixture.h"
#include "ui/dialog.h"
#include "ui/scroll_bar.h"
#include "ui/ui_manager.h"

namespace {

// Drives sliders, scroll bars and track bars in a running dialog with presses, releases and
// pointer frames sent through CUIManager, then checks what they report and where the thumb stands.
// The bare base reports through OnFractionChanged, which CRecordingSlider stores as fractions. The
// scroll bar and the track bar turn fractions into positions and send messages to the dialog,
// where SliderProc logs them. The log is one static list shared by the tests, so SetUp empties it
// before the dialog runs. A press starts an action, each Frame call continues it and the release
// ends it.
struct SliderMessage {
  u32 message, wParam, lParam;
  bool operator==(const SliderMessage&) const = default;
};
// A static list, because SliderProc is a plain function with no fixture to write to.
std::vector<SliderMessage>& SliderMessages() {
  static std::vector<SliderMessage> messages;
  return messages;
}
i32 SliderProc(CDialog*, u32 message, u32 wParam, u32 lParam) {
  if (message == kMessageScrolling || message == kMessageScrolled) SliderMessages().push_back({message, wParam, lParam});
  return 1;
}

// The second member tells a settled value, 1, from one reported while a drag or a held arrow goes
// on, 0.
struct FractionChange {
  float fraction;
  i32 final;
  bool operator==(const FractionChange&) const = default;
};

// Takes the place of a derived control: it stores each report and moves nothing itself, so thumb
// movement seen in the tests comes from the base.
class CRecordingSlider : public CSliderBase {
 public:
  void OnFractionChanged(float value, i32 final) override { changes.push_back({value, final}); }
  std::vector<FractionChange> changes;
};

constexpr u32 kSliderShown = scroll_fixture::kShownStyle;
constexpr i32 kSliderThumbSkin = scroll_fixture::kBarThumbSkin;
constexpr i32 kSliderWidth = scroll_fixture::kBarThickness;
// Channel and thumb frames are 2 pixels; the thumb is 8 long, so a bar from y 0 to 262 has its
// track from 2 and 250 pixels of travel.
constexpr UIRect kSliderRect{100, 0, 100 + kSliderWidth, 262};
// 262 less 2 for the frame at each end and 8 for the thumb leaves 250, so one pixel of travel is 1
// / 250 of the range.
constexpr i32 kSliderTrackStart = 2, kSliderTravel = 250;

class SliderTest : public scroll_fixture::ScrollingTest {
 protected:
  void SetUp() override {
    SliderMessages().clear();
    RunDialog(SliderProc);
  }
  CRecordingSlider* AddSlider() {
    CRecordingSlider* slider = new CRecordingSlider;  // the dialog adopts it
    slider->Create(kSliderShown | kSliderVertical, kSliderRect, dialog, 7, GetSkin(kVerticalScrollBarSkin), GetSkin(kSliderThumbSkin),
                   kCreatePixels);
    return slider;
  }
  CScrollBar* AddBar(i32 id = 7) {
    CScrollBar* bar = new CScrollBar;
    // A bar takes pixel coordinates from a style bit, where the bare base takes them from its last
    // argument, and no skin is passed.
    bar->Create(kSliderShown | kScrollBarVertical | kScrollBarPixels, kSliderRect, dialog, id, nullptr);
    return bar;
  }
  // A frame with the pointer at (x, y) and the left button held.
  static void Frame(i32 x, i32 y) { CUIManager::QueryCursor(x, y, 1); }
  // The pointer y that drags the thumb's leading edge to track offset t.
  static i32 DragY(i32 t) { return kSliderTrackStart + t + kSliderWidth / 2; }

};

TEST_F(SliderTest, TheTrackComesFromTheChannelFrameAndTheThumbLength) {
  CRecordingSlider* slider = AddSlider();
  EXPECT_EQ(slider->GetTrackStart(), kSliderTrackStart);
  EXPECT_EQ(slider->GetTrackLength(), kSliderTravel);
  EXPECT_EQ(slider->GetThumbLength(), 8);
  EXPECT_EQ(slider->GetChild(0), slider->GetThumb());
  EXPECT_EQ(slider->GetThumb()->GetParent(), slider);
  // The edges are half open: the thumb covers 2 to 9 and the page area runs to 259. The channel's
  // 2-pixel frame at each end answers as an arrow, which is why later tests press at y 1 and y
  // 261.
  struct Case {
    i32 y, part;
  } cases[] = {{1, kSliderDecrementArrow}, {2, kSliderOnThumb},       {9, kSliderOnThumb},
               {10, kSliderPageForward},   {259, kSliderPageForward}, {260, kSliderIncrementArrow}};
  for (const Case& c : cases) EXPECT_EQ(slider->HitPart(105, c.y), c.part) << "y " << c.y;
}

// The report comes with the press and is already final; the release that follows adds nothing.
TEST_F(SliderTest, AChannelClickCentresTheThumbOnItClampedAndReportsOnceAsFinal) {
  CRecordingSlider* slider = AddSlider();
  CUIManager::OnLButtonDown(110, 129, 0);
  CUIManager::OnLButtonUp(110, 129, 0);
  // Centred: 129 - 8 / 2 - 2 = 123 of 250.
  EXPECT_EQ(slider->changes, (std::vector<FractionChange>{{123.0f / kSliderTravel, 1}}));
  EXPECT_EQ(slider->GetThumbEdge(), kSliderTrackStart + 123);
  EXPECT_EQ(slider->GetThumb()->rect.top, kSliderTrackStart + 123);
  slider->changes.clear();
  // 257 - 4 - 2 = 251, one past the travel of 250, so the fraction is held to 1.
  CUIManager::OnLButtonDown(110, 257, 0);
  EXPECT_EQ(slider->changes, (std::vector<FractionChange>{{1.0f, 1}})) << "clamped to the end of travel";
  EXPECT_EQ(slider->GetThumbEdge(), kSliderTrackStart + kSliderTravel);
  i32 capture = 0;
  EXPECT_EQ(dialog->GetFocusedChild(&capture), nullptr) << "a page click takes no capture";
}

TEST_F(SliderTest, DraggingPastEitherEndPinsTheThumbAndReportsEveryFrame) {
  CRecordingSlider* slider = AddSlider();
  // Pressing the thumb reports nothing by itself; the first entry in the list comes from the first
  // frame.
  CUIManager::OnLButtonDown(110, 5, 0);  // on the thumb
  Frame(110, -50);
  Frame(110, -60);
  EXPECT_EQ(slider->GetThumbEdge(), kSliderTrackStart);
  Frame(110, 900);
  EXPECT_EQ(slider->GetThumbEdge(), kSliderTrackStart + kSliderTravel);
  // The spot where the thumb was grabbed does not count. It was pressed 3 pixels below its edge,
  // yet the pointer has to stand half the bar's thickness below the wanted edge.
  Frame(110, DragY(100));
  EXPECT_EQ(slider->GetThumbEdge(), kSliderTrackStart + 100);
  EXPECT_EQ(slider->GetFraction(), 0.0f) << "the stored fraction waits for the release";
  CUIManager::OnLButtonUp(110, DragY(100), 0);
  // Both frames above the track report 0, so a drag reports each frame even when the value is
  // unchanged. The release repeats the last value as final.
  EXPECT_EQ(slider->changes,
            (std::vector<FractionChange>{{0, 0}, {0, 0}, {1, 0}, {100.0f / kSliderTravel, 0}, {100.0f / kSliderTravel, 1}}));
  // The button is still given as held here, so it is the release, not the button state, that ended
  // the drag.
  Frame(110, DragY(20));
  EXPECT_EQ(slider->GetThumbEdge(), kSliderTrackStart + 100) << "released: no more tracking";
}

TEST_F(SliderTest, TheBareBaseReportsAHeldArrowButNeverMovesAndFollowsItsOwnMoves) {
  CRecordingSlider* slider = AddSlider();
  CUIManager::OnLButtonDown(110, 1, 0);
  Frame(110, 1);
  Frame(110, 1);
  // Two frames give two reports and the press gives none. The fraction stays 0 because stepping is
  // left to derived controls.
  EXPECT_EQ(slider->changes, (std::vector<FractionChange>{{0, 0}, {0, 0}}));
  EXPECT_EQ(slider->GetThumbEdge(), kSliderTrackStart);
  CUIManager::OnLButtonUp(110, 1, 0);
  slider->Move(0, 30);
  // The track and hit areas are kept in screen coordinates, so a move has to shift them along with
  // the thumb.
  EXPECT_EQ(slider->GetTrackStart(), kSliderTrackStart + 30);
  EXPECT_EQ(slider->GetThumb()->rect.top, kSliderTrackStart + 30);
  EXPECT_EQ(slider->HitPart(110, 32), kSliderOnThumb);
  EXPECT_EQ(slider->HitPart(110, 31), kSliderDecrementArrow);
}

TEST_F(SliderTest, AScrollBarPagesByItsPageAndSettlesWithOneMessage) {
  CScrollBar* bar = AddBar();
  bar->page = 10;
  // 50 - 10 = 40, while 5 - 10 would fall below the range and is held at 0.
  struct Case {
    i32 from, to;
  } cases[] = {{50, 40}, {5, 0}};
  for (const Case& c : cases) {
    SliderMessages().clear();
    ASSERT_EQ(bar->SetPos(c.from, 1), 1);
    // Three pixels before the thumb is still inside the channel: at position 5 the thumb stands
    // about 12 pixels into the track, well clear of the arrow.
    CUIManager::OnLButtonDown(110, bar->GetThumbEdge() - 3, 0);
    CUIManager::OnLButtonUp(110, bar->GetThumbEdge() - 3, 0);
    EXPECT_EQ(bar->GetPos(), c.to);
    EXPECT_EQ(SliderMessages(), (std::vector<SliderMessage>{{kMessageScrolled, 7, u32(c.to)}})) << "from " << c.from;
  }
  // A position outside the range of 0 to 100 is refused, not clamped, and the old one stays.
  EXPECT_EQ(bar->SetPos(101, 1), 0);
  EXPECT_EQ(bar->GetPos(), 0);
}

TEST_F(SliderTest, ADraggedThumbReportsRoundedPositionsAndSnapsOnRelease) {
  CScrollBar* bar = AddBar();
  CUIManager::OnLButtonDown(110, 5, 0);
  Frame(110, DragY(126));  // 126 / 250 = 0.504: 50.4 + 0.5 truncates to 50
  CUIManager::OnLButtonUp(110, DragY(126), 0);
  EXPECT_EQ(SliderMessages(), (std::vector<SliderMessage>{{kMessageScrolling, 7, 50}, {kMessageScrolled, 7, 50}}));
  EXPECT_EQ(bar->GetPos(), 50);
  // The drag left the edge at offset 126; the release moves it to 125, the exact place of position
  // 50.
  EXPECT_EQ(bar->GetThumbEdge(), kSliderTrackStart + kSliderTravel / 2);
}

// From 2 the four frames on the arrow give 1, 0, 0 and 0: the press itself takes no step, and at
// the end of the range the reports go on with the same value.
TEST_F(SliderTest, AHeldArrowStepsEachFrameStopsOffItAndKeepsReportingAtTheEnd) {
  CScrollBar* bar = AddBar();
  bar->SetRange(0, 10, 1);
  bar->SetPos(2, 1);
  CUIManager::OnLButtonDown(110, 1, 0);
  Frame(110, 1);
  Frame(110, 50);  // off the arrow: no step, no report
  Frame(110, 1);
  Frame(110, 1);
  Frame(110, 1);
  CUIManager::OnLButtonUp(110, 1, 0);
  EXPECT_EQ(SliderMessages(), (std::vector<SliderMessage>{{kMessageScrolling, 7, 1},
                                               {kMessageScrolling, 7, 0},
                                               {kMessageScrolling, 7, 0},
                                               {kMessageScrolling, 7, 0},
                                               {kMessageScrolled, 7, 0}}));
  SliderMessages().clear();
  CUIManager::OnLButtonDown(110, 261, 0);
  Frame(110, 261);
  CUIManager::OnLButtonUp(110, 261, 0);
  EXPECT_EQ(SliderMessages(), (std::vector<SliderMessage>{{kMessageScrolling, 7, 1}, {kMessageScrolled, 7, 1}}));
}

TEST_F(SliderTest, AnEmptyRangeHidesABarForGood) {
  CScrollBar* bar = AddBar();
  bar->SetPos(30, 1);
  bar->SetRange(5, 5, 1);
  EXPECT_NE(bar->controlState & kControlHidden, 0u);
  EXPECT_EQ(bar->GetSkinPartId(), -1);
  bar->SetRange(0, 10, 1);
  EXPECT_NE(bar->controlState & kControlHidden, 0u) << "only its owner shows it again";
  // The 30 set at the start is clamped to 10. Had the empty range pulled the position to 5, it
  // would still be 5 here, as 5 fits 0 to 10.
  EXPECT_EQ(bar->GetPos(), 10);
  EXPECT_EQ(bar->GetThumbEdge(), kSliderTrackStart + kSliderTravel);
}

TEST_F(SliderTest, ATrackBarKeepsItsOwnRangeNeverPagesAndIdMinusOneIsSilent) {
  CTrackBar* track = new CTrackBar;
  // Without the vertical style the bar runs along x: 270 wide, less 2 + 2 of frame and 16 of
  // thumb, is again 250 of travel.
  track->Create(kSliderShown | kScrollBarPixels, {10, 300, 280, 320}, dialog, 9, nullptr);
  EXPECT_FALSE(track->IsVertical());
  EXPECT_EQ(track->GetTrackLength(), kSliderTravel);
  track->SetPos(100);
  const i32 edge = track->GetThumbEdge();
  // With 0 as the last argument the position is clamped from 100 to 50 but the thumb is not placed
  // again.
  track->SetRange(5, 50, 0);
  EXPECT_EQ(track->GetPos(), 50);
  EXPECT_EQ(track->GetThumbEdge(), edge) << "the thumb waits for the next move";
  track->SetRange(0, 100, 1);
  track->SetPos(30);
  // The thumb is centred on the click: 220 - 8 - 12 = 200 of 250 is 0.8, so the position jumps
  // from 30 straight to 80.
  CUIManager::OnLButtonDown(12 + 200 + 8, 310, 0);  // the thumb is 16 long
  EXPECT_EQ(track->GetPos(), 80);
  EXPECT_EQ(SliderMessages(), (std::vector<SliderMessage>{{kMessageScrolled, 9, 80}}));
  track->SetRange(7, 7, 1);
  EXPECT_EQ(track->GetThumbEdge(), 12) << "an empty range has one place and no division";
  SliderMessages().clear();
  // The id is changed after creation, so it is read when the message is due and not fixed when the
  // control is made.
  track->controlId = -1;
  CUIManager::OnLButtonDown(12 + 100 + 8, 310, 0);
  EXPECT_TRUE(SliderMessages().empty());
}

}  // namespace
