// The command panel's layout: where its areas lie for its rectangle and the interface skins,
// and the children it builds there.
#include "core/translation.h"
#include "hud/game_interface.h"
#include "hud/interface_manager.h"
#include "hud/interface_options.h"
#include "hud/panel/child_controls.h"
#include "hud/panel/command_panel.h"
#include "hud/panel/kept_text.h"
#include "hud/panel/panel_settings.h"
#include "hud/panel/portrait_button.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/progress_bar.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/text_element.h"
#include "ui/ui_font.h"

namespace {

// Works out where the command panel's parts lie from its rectangle and the sizes of the skins,
// then builds the child controls there. ComputePanelAreas does the arithmetic and returns a
// CPanelAreas; Layout copies that into the panel's fields, creates the children and ends with a
// first Update. A tall panel stacks its areas downwards, a wide one from left to right, so most
// steps come in two mirrored forms. Skins are looked up through PanelSkin, and one that is absent
// measures 0.
constexpr i32 kFrameSkin = 7;
constexpr i32 kHitPointSkin = 69;
constexpr i32 kTallBackSkin = 44, kTallForwardSkin = 43, kWideBackSkin = 42, kWideForwardSkin = 41;
constexpr i32 kTabPageSkin = 168, kTabPageFallbackSkin = 8, kItemButtonSkin = 179;
// When this bit is set in InterfaceState, area B gets the other share of the panel and FitRows no
// longer rounds up to an extra row.
constexpr u32 kOtherSplitFlag = 0x10000;
constexpr u32 kArrowStyle = 0x80000000;
constexpr u32 kNameStyle = 0x8080000c;
constexpr u32 kDescriptionStyle = 0x80000002;
constexpr u32 kStateLineStyle = 0x8000000c;
constexpr u32 kHitPointStyle = 0x80800000;
constexpr u32 kListStyle = 0x80800400;

i32 Abs(i32 v) { return v < 0 ? -v : v; }
// Cuts towards zero, so a scaled gap is never wider than its exact size: 2 * 1.4 gives 2.
i32 Trunc(float v) { return i32(v); }

// The width or height of a skin part's centre piece, on the screen.
i32 PartCentreWidth(const CSkin* skin) {
  const CSkinPart* part = skin != nullptr ? skin->GetPart(0) : nullptr;
  return part != nullptr ? part->destination[kPieceCentre].Width() : 0;
}
i32 PartCentreHeight(const CSkin* skin) {
  const CSkinPart* part = skin != nullptr ? skin->GetPart(0) : nullptr;
  return part != nullptr ? part->destination[kPieceCentre].Height() : 0;
}

// The sample caption's width inside the text button's frame: a button only as wide as its text
// would draw the caption between its edges and cut the longest one off at both ends.
i32 MeasuredButtonWidth() {
  static CKeptTranslation text("translateInterfaceButtonWidth");
  CSkin* skin = PanelSkin(kPanelTextButtonSkin);
  CUIFont* font = skin != nullptr ? skin->GetPartFont(0) : nullptr;
  i32 width = MeasureRichText(text.Get(), 0, font, -1, nullptr).width;
  if (const CSkinPart* zero = skin != nullptr ? skin->GetPart(0) : nullptr) {
    // The frame's left and right insets are added to the text: a caption of 90 with insets of 6
    // and 6 makes a button 102 wide.
    const UIRect frame = SkinPartInsets(*zero);
    width += frame.left + frame.right;
  }
  return width;
}

// Fits whole rows (columns) of image buttons into area B below (beside) the arrows and the
// separator, so the lower area starts where the last row ends.
void FitRows(CPanelAreas& a, i32 arrowW, i32 arrowH, float s, bool otherSplit) {
  CSkin* image = PanelSkin(kPanelImageButtonSkin);
  if (image == nullptr) return;
  const i32 gap = Trunc(2 * s);
  const bool tall = !a.wide;
  CSkin* separator = PanelSkin(tall ? kPanelSeparatorTallSkin : kPanelSeparatorWideSkin);
  // The separator's extent carries its own gap, and both vanish when the skin is absent.
  const i32 e = separator != nullptr ? (tall ? PanelSkinHeight(separator) : PanelSkinWidth(separator)) + gap : 0;
  const i32 size = tall ? PanelSkinHeight(image) : PanelSkinWidth(image);
  const i32 arrow = tall ? arrowH : arrowW;
  const i32 extent = tall ? a.areaB.Height() : a.areaB.Width();
  const i32 avail = extent - arrow - gap - e;
  const i32 pitch = size + gap;
  i32 rows = pitch > 0 ? avail / pitch : 0;
  // One more row is added when over half a button would fit in the rest. With size 30, gap 2 and
  // 183 available, 5 rows leave 23, which is more than 15, so 6 rows are used and area B grows
  // past its first extent. With 168 available the rest is 8 and 5 rows stay.
  if (!otherSplit && pitch > 0 && avail % pitch > size / 2) ++rows;
  // The space can be smaller than the arrow and gaps together, even negative; one row is kept
  // regardless.
  if (rows < 1) rows = 1;
  const i32 fitted = arrow + gap + e + pitch * rows;
  if (tall) a.areaB.bottom = a.areaB.top + fitted;
  else a.areaB.right = a.areaB.left + fitted;
}

// The title wrap width of the panel's tooltips, from the tab item skins.
i32 TitleWrapWidth(bool infoArea, float s) {
  if (!infoArea) return Trunc(50 * s);
  CSkin* page = PanelSkin(kTabPageSkin);
  if (page == nullptr) page = PanelSkin(kTabPageFallbackSkin);
  const u32* itemNumber = page != nullptr ? page->FindPartProperty(0, kPropertyCompanionSkins) : nullptr;
  // The part property holds the number of another skin, and that skin's width is the base. A width
  // of 60 gives 100; an inset of 5 at scale 1 takes 10 off, and the doubled result is 180.
  i32 w = itemNumber != nullptr ? PanelSkinWidth(PanelSkin(i32(*itemNumber))) * 5 / 3 : 0;
  CSkin* item = PanelSkin(kItemButtonSkin);
  const u32* inset = item != nullptr ? item->FindPartProperty(0, 3) : nullptr;
  if (inset != nullptr) w -= 2 * Trunc(float(*inset) * s);
  return 2 * w;
}

}  // namespace

// The range check turns a bad number into null, which the two size functions below accept and
// measure as 0.
CSkin* PanelSkin(i32 number) { return number >= 0 && number < GetSkinCount() ? GetSkin(number) : nullptr; }
// The sign of the fixed size is dropped, so -24 measures 24.
i32 PanelSkinWidth(const CSkin* skin) { return skin != nullptr ? Abs(skin->fixedWidth) : 0; }
i32 PanelSkinHeight(const CSkin* skin) { return skin != nullptr ? Abs(skin->fixedHeight) : 0; }

// The order of steps matters here. Areas A and B are first laid out with the arrow strip inside
// them, FitRows then adjusts B, the lower area starts from B's new edge, and only at the end is
// the strip cut off both areas.
CPanelAreas ComputePanelAreas(const UIRect& P, bool infoArea, bool lowerArea) {
  CPanelAreas a;
  const float s = UIScaleX, sy = UIScaleY;
  const bool otherSplit = (InterfaceState & kOtherSplitFlag) != 0;
  a.panel = P;
  // The comparison is strict, so a square panel counts as tall.
  a.wide = P.Height() < P.Width() ? 1 : 0;
  const i32 fx = PanelSkinWidth(PanelSkin(kFrameSkin)) / 2, fy = PanelSkinHeight(PanelSkin(kFrameSkin)) / 2;

  i32 arrowW = 0, arrowH = 0;
  if (!a.wide) {
    CSkin* back = PanelSkin(kTallBackSkin);
    arrowH = PanelSkinHeight(back);
    // A frame piece's width of at least 1: a skin without one keeps the arrow at its own size.
    const i32 t = PartCentreWidth(back) > 0 ? PartCentreWidth(back) : 1;
    // The arrow grows by whole centre pieces towards half the inner width. For a panel 200 wide
    // with fx 10, a skin 40 wide and a piece of 8, (90 - 40) / 8 gives 6 pieces and an arrow of
    // 88. The wide form does the same with heights.
    arrowW = PanelSkinWidth(back) + t * (((P.Width() - 2 * fx) / 2 - PanelSkinWidth(back)) / t);
  } else {
    CSkin* back = PanelSkin(kWideBackSkin);
    arrowW = PanelSkinWidth(back);
    const i32 t = PartCentreHeight(back) > 0 ? PartCentreHeight(back) : 1;
    arrowH = PanelSkinHeight(back) + t * (((P.Height() - 2 * fy) / 2 - PanelSkinHeight(back)) / t);
  }

  a.buttonWidth = MeasuredButtonWidth();
  // In a tall panel the text button may not exceed the inner width less a small gap; a wide panel
  // sets no such limit.
  if (!a.wide && a.buttonWidth > P.Width() - 2 * fx - Trunc(4 * s)) a.buttonWidth = P.Width() - 2 * fx - Trunc(4 * s);

  if (infoArea) {
    if (!a.wide) {
      a.info = UIRect{P.left, P.top, P.right, P.top + P.Width()};
      // The info area starts as a square on the panel's width and is flattened on larger panels:
      // at scale 1 a width of 120 gives a height of 100.
      if (float(P.Width()) > 96 * sy) {
        const i32 h = std::max(Trunc(80 * sy), P.Width() * 5 / 6);
        a.info.bottom = a.info.top + h;
      }
    } else {
      a.info = UIRect{P.left, P.top, P.left + P.Height(), P.bottom};
    }
  } else {
    // Without an info area the rectangle has no thickness but still lies on the leading edge, so
    // the formulas below can start from its far side in either case.
    a.info = a.wide ? UIRect{P.left, P.top, P.left, P.bottom} : UIRect{P.left, P.top, P.right, P.top};
  }
  const i32 g = infoArea ? Trunc(4 * s) : 0;
  if (!a.wide) {
    a.areaA = UIRect{P.left, a.info.bottom + g, P.right, P.bottom};
    a.areaB = UIRect{P.left, a.info.bottom + g, P.right, P.bottom};
    // Area B takes a share of what the panel is longer than wide. A panel of 200 by 600 gives 400
    // * 3 / 5 = 240, or 200 with the other split. In the wide form the two shares change places.
    if (lowerArea) a.areaB.bottom = a.areaB.top + (otherSplit ? (P.Height() - P.Width()) / 2 : (P.Height() - P.Width()) * 3 / 5);
  } else {
    a.areaA = UIRect{a.info.right + g / 2, P.top, P.right, P.bottom};
    a.areaB = UIRect{a.info.right + g, P.top, P.right, P.bottom};
    if (lowerArea) a.areaB.right = a.areaB.left + (otherSplit ? (P.Width() - P.Height()) * 3 / 5 : (P.Width() - P.Height()) / 2);
  }
  // This must run while B still contains the arrow strip, which the fitted extent counts, and
  // before the lower area is placed against B's edge.
  if (lowerArea) FitRows(a, arrowW, arrowH, s, otherSplit);
  a.titleWrapWidth = TitleWrapWidth(infoArea, s);
  if (lowerArea) {
    const i32 gap = Trunc(4 * s);
    a.lower = a.wide ? UIRect{a.areaB.right + gap, P.top, P.right, P.bottom}
                     : UIRect{P.left, a.areaB.bottom + gap, P.right, P.bottom};
  } else {
    // An empty rectangle at the panel's corner makes the lower offsets in Layout 0.
    a.lower = UIRect{P.left, P.top, P.left, P.top};
  }

  if (!a.wide) {
    const i32 c = (a.areaA.left + a.areaA.right) / 2;
    // The two arrows meet at the centre line, back on the right and forward on the left, at the
    // end of area A.
    a.arrowBack = UIRect{c, a.areaA.bottom - arrowH, c + arrowW, a.areaA.bottom};
    a.arrowForward = UIRect{c - arrowW, a.areaA.bottom - arrowH, c, a.areaA.bottom};
    // The offsets say how far the arrows must shift to stand at the end of B instead of A. With A
    // ending at 600 and B at 400 the vertical one is -200; without a lower area both are 0.
    a.arrowOffsetX = a.areaB.left - a.areaA.left;
    a.arrowOffsetY = a.areaB.bottom - a.areaA.bottom;
    a.areaA.bottom -= arrowH;
    a.areaB.bottom -= arrowH;
  } else {
    const i32 m = (a.areaA.top + a.areaA.bottom) / 2;
    a.arrowBack = UIRect{a.areaA.right - arrowW, m, a.areaA.right, m + arrowH};
    a.arrowForward = UIRect{a.areaA.right - arrowW, m - arrowH, a.areaA.right, m};
    a.arrowOffsetX = a.areaB.right - a.areaA.right;
    a.arrowOffsetY = a.areaB.top - a.areaA.top;
    a.areaA.right -= arrowW;
    a.areaB.right -= arrowW;
  }
  return a;
}

// Can be called again at any time, as Refresh does, because the old children are released first.
// Without an owner the panel is left with no children and its other fields as they were.
void CCommandPanel::Layout() {
  ReleaseChildren();
  if (owner == nullptr) return;
  UIRect P{};
  (areaWindow != nullptr ? static_cast<CUIElement*>(areaWindow) : owner)->GetInnerRect(&P);
  const CPanelAreas a = ComputePanelAreas(P, HasInfoArea() != 0, HasLowerArea() != 0);
  wide = a.wide;
  buttonWidth = a.buttonWidth;
  titleWrapWidth = a.titleWrapWidth;
  areaA = a.areaA;
  areaB = a.areaB;
  lowerArea = a.lower;
  // Offsets are kept relative to the panel's corner, while the areas themselves stay in the
  // rectangle's own coordinates.
  lowerOffsetX = a.lower.left - P.left;
  lowerOffsetY = a.lower.top - P.top;
  areaOffsetX = a.areaA.left - P.left;
  areaOffsetY = a.areaA.top - P.top;
  arrowOffsetX = a.arrowOffsetX;
  arrowOffsetY = a.arrowOffsetY;
  // The arrows are created below at the end of area A, so the shift by the arrow offsets has not
  // been applied yet.
  arrowsMoved = 0;
  // Refresh compares these copies with the settings to notice that a new layout is needed.
  hpProgress = ShowHPProgress;
  descriptionsAsTooltips = ShowDescriptionsAsTooltips;

  const float s = UIScaleX;
  if (HasInfoArea()) {
    // The portrait's caption area, the info rectangle itself until the animated portrait
    // holds it.
    const UIRect C = a.info;
    MakePortraitButton(portrait, a.info, owner, kPanelPortrait);
    CSkin* label = PanelSkin(kPanelLabelSkin);
    CUIFont* font = label != nullptr ? label->GetPartFont(0) : nullptr;
    // The height of a single space serves as the line height for the name, the description and the
    // state lines.
    const i32 h = MeasureRichText(CWideString(u" "), 0, font, -1, nullptr).height;
    const i32 m = Trunc(2 * s), m4 = Trunc(4 * s);
    const UIRect nameRect{C.left + m, C.top + m, C.right - m, C.top + m + 3 * h};
    MakeChild(nameText, [&](auto& c) { return c.CreateAligned(CWideString(), kNameStyle, nameRect, owner, kPanelName, label); });
    nameWidth = nameRect.Width();
    const UIRect descriptionRect{C.right - m - C.Width() / 3, C.bottom - m - h, C.right - m, C.bottom - m};
    MakeChild(descriptionText, [&](auto& c) { return c.CreateAligned(CWideString(), kDescriptionStyle, descriptionRect, owner,
                                             kPanelDescription, label); });
    CSkin* hitPoints = PanelSkin(kHitPointSkin);
    if (hpProgress && hitPoints != nullptr) {
      const i32 barHeight = PanelSkinHeight(hitPoints);
      // The bar lies along the top when descriptions are tooltips, else along the bottom, clear of
      // the edge by the same margin.
      const i32 top = descriptionsAsTooltips ? C.top + m4 : C.bottom - m4 - barHeight;
      const UIRect bar{C.left + m4, top, C.right - m4, top + barHeight};
      if (MakeChild(hitPointBar, [&](CProgressBar& c) { return c.Create(kHitPointStyle, bar, owner, kPanelHitPoints, hitPoints); }))
        hitPointBar->SetRange(0, 100);
    }
    i32 spread = C.Height() - kPanelStateLines * h;
    i32 quotient = spread / (kPanelStateLines - 1);
    // Division cuts a small shortfall to 0, which would push the last line past the bottom. Five
    // lines of 20 in a height of 98 would have a spread of -2; a quotient of -1 makes the pitch
    // 19, and the last line ends at 96.
    if (spread < 0 && quotient == 0) quotient = -1;
    const i32 p = h + quotient;
    for (i32 i = 0; i < kPanelStateLines; ++i) {
      const UIRect line{C.left + m, C.top + i * p, C.right - m, C.top + i * p + h};
      MakeChild(stateLines[i], [&](auto& c) { return c.CreateAligned(CWideString(), kStateLineStyle, line, owner, kPanelStateLine + i, label); });
    }
    // The list covers the same rectangle as the portrait.
    MakeChild(selectionList, [&](auto& c) { return c.Create(kListStyle, a.info, owner, kPanelSelectionList, nullptr); });
  }

  const i32 backSkin = wide ? kWideBackSkin : kTallBackSkin;
  const i32 forwardSkin = wide ? kWideForwardSkin : kTallForwardSkin;
  const UIRect* places[2] = {&a.arrowBack, &a.arrowForward};
  const i32 ids[2] = {kPanelArrowBack, kPanelArrowForward};
  const i32 skins[2] = {backSkin, forwardSkin};
  for (i32 i = 0; i < 2; ++i) {
    MakeChild(arrows[i], [&](auto& c) { return c.CreateSimple(CWideString(), kArrowStyle, *places[i], owner, ids[i], PanelSkin(skins[i])); });
  }

  orderArea = ShowOrderArea;
  commandTooltips = ShowCommandTooltips;
  onlyRequiredTooltips = OnlyRequiredTooltips;
  // The view and the image counts are reset before Update, so nothing from the previous layout is
  // taken as still shown.
  viewMode = kViewNothing;
  imagesPerColumn = imagesPerRow = -1;
  CGameInterface* local = LocalInterface();
  // Without a local player the children exist, but the command list is not set and nothing is
  // filled in.
  if (local != nullptr && local->player != nullptr) {
    commandList = &local->commands;
    Update(0);
  }
}
