// The marker bar: markers at a fraction of the bar's inner width, from its left edge to its
// right one; a maximum of 0 or less and values past the maximum stay on the bar; removing a
// marker closes the gap; a bar skin without a marker image gives markers without one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hud/panel/child_controls.h"
#include "hud/tabs/marker_bar.h"
#include "ui/dialog.h"
#include "ui/skin.h"
#include "ui/ui_fixture.h"

namespace {

using namespace ui_fixture;

constexpr i32 kBarSkin = 194, kImageSkin = 234, kPlainSkin = 17;

class MarkerBarTest : public ::testing::Test {
 protected:
  MarkerBarTest() {
    ui.Skin(kImageSkin, {0}, {}, 6, 10);
    ui.Skin(kBarSkin, {0}, {0x00020001, u32(kImageSkin)});
    ui.Skin(kPlainSkin, {0});
    parent.Attach(new CDialog);
    parent->Create(kStyleShown, UIRect{0, 0, 640, 480}, GetSkin(kPlainSkin));
  }
  ~MarkerBarTest() override { parent.Release(); }

  CRefPtr<CMarkerBar> MakeBar(i32 skinNumber, i32 maximum) {
    CRefPtr<CMarkerBar> bar;
    // The parent takes the reference the bar is made with.
    EXPECT_NE(MakeChild(bar, [&](CMarkerBar& b) {
                return b.Create(0x90800000, UIRect{10, 20, 110, 32}, parent.Get(), 0x6400, GetSkin(skinNumber));
              }),
              nullptr);
    bar->SetMaximum(maximum);
    return bar;
  }

  ScopedInterface ui;
  CRefPtr<CDialog> parent;
};

TEST_F(MarkerBarTest, FractionsStayOnTheBarWhateverTheValues) {
  struct Case {
    i32 value, maximum;
    float expected;
  };
  const Case cases[] = {{0, 100, 0.0f}, {50, 100, 0.5f}, {100, 100, 1.0f}, {150, 100, 1.0f},
                        {-5, 100, 0.0f}, {7, 0, 0.0f},   {7, -3, 0.0f}};
  for (const Case& c : cases) EXPECT_EQ(MarkerFraction(c.value, c.maximum), c.expected) << c.value << " / " << c.maximum;
}

TEST_F(MarkerBarTest, MarkersRunFromTheInnerLeftEdgeToTheInnerRightEdge) {
  CRefPtr<CMarkerBar> bar = MakeBar(kBarSkin, 40);
  UIRect inner;
  bar->GetInnerRect(&inner);
  ASSERT_GT(inner.Width(), 6);
  EXPECT_EQ(bar->AddMarker(0), 0);
  EXPECT_EQ(bar->AddMarker(40), 1);
  EXPECT_EQ(bar->AddMarker(20), 2);
  EXPECT_EQ(bar->GetMarker(0)->rect, (UIRect{inner.left, inner.top, inner.left + 6, inner.top + 10}));
  EXPECT_EQ(bar->GetMarker(1)->rect.right, inner.right);
  EXPECT_EQ(bar->GetMarker(2)->rect.left, inner.left + (inner.Width() - 6) / 2);
  EXPECT_EQ(bar->GetChild(1), bar->GetMarker(1));
  EXPECT_EQ(bar->GetMarker(1)->GetParent(), bar.Get());
  EXPECT_EQ(bar->GetMarker(1)->GetLayer(), kMarkerLayer);

  bar->SetMarker(0, 40);
  EXPECT_EQ(bar->GetMarker(0)->rect.right, inner.right);
  bar->SetMarker(3, 0);  // no such marker
  bar->SetMarker(-1, 0);

  // Removing the first of three leaves the others at indexes 0 and 1.
  CBarMarker* second = bar->GetMarker(1);
  bar->RemoveMarker(0);
  EXPECT_EQ(bar->GetMarkerCount(), 2);
  EXPECT_EQ(bar->GetMarker(0), second);
  EXPECT_EQ(bar->GetChild(2), nullptr);
  bar->RemoveMarker(5);
  EXPECT_EQ(bar->GetMarkerCount(), 2);
}

TEST_F(MarkerBarTest, AZeroMaximumAndAMissingImageAreNoFault) {
  CRefPtr<CMarkerBar> bar = MakeBar(kPlainSkin, 0);
  UIRect inner;
  bar->GetInnerRect(&inner);
  bar->AddMarker(12);
  EXPECT_EQ(bar->MarkerSkin(), nullptr);
  EXPECT_EQ(bar->GetMarker(0)->fraction, 0.0f);
  EXPECT_EQ(bar->GetMarker(0)->rect, (UIRect{inner.left, inner.top, inner.left, inner.top}));
  bar->GetMarker(0)->ComputeRect(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(bar->GetMarker(0)->fraction, 0.0f);
  // Closing the bar lets its markers go.
  bar->Close();
  EXPECT_EQ(bar->GetMarkerCount(), 0);
}

}  // namespace
