// The group shortcut bar: where it stands beside the main panel, its slots' buttons and labels,
// the counts and checks that follow the interface's groups, and the clicks on it.
#include "hud/panel/group_bar.h"

#include <algorithm>
#include <climits>

#include "core/strings.h"
#include "core/trace_log.h"
#include "hud/game_interface.h"
#include "hud/interface_containers.h"
#include "hud/interface_manager.h"
#include "hud/interface_windows.h"
#include "hud/panel/command_panel.h"
#include "hud/panel/kept_text.h"
#include "hud/panel/main_command_panel.h"
#include "hud/game_interface_selection.h"
#include "objects/generic.h"
#include "objects/owned_object.h"
#include "players/player.h"
#include "ui/input_system.h"
#include "ui/interface_sounds.h"
#include "ui/rich_text_measure.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/ui_font.h"
#include "ui/ui_manager.h"

namespace {

constexpr i32 kPanelLeftPiece = 164, kPanelRightPiece = 165, kPanelTopPiece = 166;
constexpr u32 kBarShownStyle = 0x10400001, kBarHiddenStyle = 0x400001;
constexpr u32 kGroupButtonStyle = 0x80001003;
constexpr u32 kNumberStyle = 0x8080000c, kCountStyle = 0x80800002;
constexpr u32 kLayoutProperty = 3;
constexpr i32 kLayoutValues = 10;
constexpr i32 kCursorOutside = 271;
// Layout bits of the interface state word that move the bar.
constexpr u32 kBarAtBottomBit = 0x8, kObjectPanelBit = 0x10, kDockBit = 0x100, kDockLowBit = 0x200;

// The result is still null when the fallback skin is missing too, so BuildButtons tests the label
// skin before it reads the font.
CSkin* SkinOr(i32 number, i32 fallback) {
  CSkin* skin = PanelSkin(number);
  return skin != nullptr ? skin : PanelSkin(fallback);
}

bool CtrlDown() { return ControlKeyHeld(); }
bool AltDown() { return AltKeyHeld(); }

// Every member selected, in the world the local player looks at.
bool WhollySelected(const CUnitGroup& group, const CGameInterface& local) {
  // An empty group does not count as wholly selected; without this test the loop below would find
  // nothing unselected and an empty slot would be checked.
  if (group.members.GetSize() == 0 || local.player == nullptr || group.world != local.player->GetWorldIndex())
    return false;
  for (i32 i = 0; i < group.members.GetSize(); ++i) {
    // A reference that has become empty, or a member that is no owned object, makes the cast null
    // and counts as not selected.
    COwnedObject* owned = dynamic_cast<COwnedObject*>(group.members[i].Get());
    if (owned == nullptr || !owned->IsSelected()) return false;
  }
  return true;
}

i32 GroupsWithMembers(const CGameInterface* local) {
  if (local == nullptr) return 0;
  i32 n = 0;
  for (i32 i = 0; i < local->groups.GetSize(); ++i) n += local->groups[i].members.GetSize() > 0 ? 1 : 0;
  return n;
}

// v x scale / design, or 0 for a design size of 0.
i32 ScaledBy(u32 v, i32 scale, u32 design) { return design == 0 ? 0 : i32(u32(v * u32(scale)) / design); }

}  // namespace

// The property holds ten values: design width and height, then left, top, right and bottom of the
// number's rectangle, then the same four for the count's. Horizontal values scale with the width
// and vertical ones with the inner height: a left of 10 in a design 40 wide becomes 10 * 80 / 40 =
// 20 on a button 80 wide.
CGroupButtonLayout GetGroupButtonLayout(const CSkin* skin, i32 width, i32 innerHeight) {
  CGroupButtonLayout out;
  const u32* v = skin != nullptr ? skin->FindPartProperty(0, kLayoutProperty) : nullptr;
  const CSkinPart* part = skin != nullptr ? skin->GetPart(0) : nullptr;
  // Values up to v[9] are read below, so a shorter property leaves both rectangles zero.
  if (v == nullptr || part == nullptr || part->PropertyValueCount(kLayoutProperty) < u32(kLayoutValues)) return out;
  const u32 w0 = v[0], h0 = v[1];
  out.number = {ScaledBy(v[2], width, w0), ScaledBy(v[3], innerHeight, h0), ScaledBy(v[4], width, w0),
                ScaledBy(v[5], innerHeight, h0)};
  out.count = {ScaledBy(v[6], width, w0), ScaledBy(v[7], innerHeight, h0), ScaledBy(v[8], width, w0),
               ScaledBy(v[9], innerHeight, h0)};
  return out;
}

i32 CGroupButton::OnLButtonDown(i32 x, i32 y, u32 keyState) {
  if (GetCheck()) return 1;
  return CButton::OnLButtonDown(x, y, keyState);
}

// Gives the left and the bottom edge, not the top: Create subtracts the bar's height from the
// bottom, and the panel's OnMove shifts the bar by the difference between the bottoms. The state
// word's layout bits then decide whether the bottom is held above or below a limit.
void CGroupBar::ComputePosition(CMainCommandPanel* panel, i32* x, i32* bottom) {
  CSkin* bar = SkinOr(kGroupBarSkin, 0);
  CSkin* button = SkinOr(kGroupButtonSkin, kPanelTextButtonSkin);
  const i32 height = PanelSkinHeight(button) + PanelSkinHeight(bar);
  const i32 h = PanelSkinHeight(PanelSkin(kPanelTopPiece));
  if (panel == nullptr) {
    *x = 0;
    *bottom = UIScreenHeight() + h;
    return;
  }
  *x = panel->rect.left + PanelSkinWidth(PanelSkin(kPanelLeftPiece));
  // The bar's bottom reaches into the panel by the height of the top piece: a panel top of 600 and
  // a piece of 20 give 620.
  i32 b = panel->rect.top + h;
  const u32 flags = InterfaceState;
  // The limit is the top of the interface bar when that bar lies at the bottom, else the screen's
  // lower edge.
  const i32 limit = InterfaceBarWindow && (flags & kBarAtBottomBit) ? InterfaceBarWindow->rect.top : UIScreenHeight();
  const bool dock = (flags & kDockBit) != 0, low = (flags & kDockLowBit) != 0;
  // The bottom may pass the limit by no more than the top piece's height: with a limit of 700 and
  // h 20 it is held to 720.
  if ((dock && !low) || (!dock && !(flags & kObjectPanelBit))) b = std::min(b, h + limit);
  // In the low dock it is the bar's top that may not rise above h + limit. With h 20, limit 700
  // and height 40, a bottom of 730 would put the top at 690, so the bottom becomes 760.
  if (dock && low && b - height < h + limit) b = h + limit + height;
  *bottom = b;
}

// Makes the dialog, runs its procedure, and then builds the slots, whose places come from the
// dialog's inner rectangle. Visibility is settled from the start by whether a group has members,
// and the closing Refresh fills in the counts once a player exists.
i32 CGroupBar::Create(CMainCommandPanel* panel) {
  CSkin* bar = SkinOr(kGroupBarSkin, 0);
  CSkin* button = SkinOr(kGroupButtonSkin, kPanelTextButtonSkin);
  const i32 bw = PanelSkinWidth(button), bh = PanelSkinHeight(button);
  // Without a panel or its side pieces there is no width to keep to, so all ten slots fit.
  i32 available = INT_MAX;
  CSkin* left = PanelSkin(kPanelLeftPiece);
  CSkin* right = PanelSkin(kPanelRightPiece);
  if (panel != nullptr && left != nullptr && right != nullptr)
    available = panel->rect.Width() - PanelSkinWidth(right) - PanelSkinWidth(left);
  const i32 width = kGroupBarSlots * bw + PanelSkinWidth(bar);
  const i32 height = bh + PanelSkinHeight(bar);
  // A button narrower than a pixel gives no slots rather than a division by nothing.
  groupCount = bw < 1 ? 0 : kGroupBarSlots;
  // Drops the slots that do not fit between the panel's side pieces: with 500 available, 20 for
  // the bar's own skin and buttons 60 wide, (500 - 20) / 60 gives 8. The clamp turns a negative
  // result into 0.
  if (bw >= 1 && width > available) groupCount = std::clamp((available - PanelSkinWidth(bar)) / bw, 0, kGroupBarSlots);
  i32 x = 0, bottom = 0;
  ComputePosition(panel, &x, &bottom);
  const UIRect r{x, bottom - height, x + width, bottom};
  CGameInterface* local = LocalInterface();
  const bool members = GroupsWithMembers(local) > 0;
  if (!CDialog::Create(members ? kBarShownStyle : kBarHiddenStyle, r, bar)) return 0;
  if (Run(&CGroupBar::Proc, 0, 0, 0) != 1) return 0;
  BuildButtons(groupCount);
  if (members) Show(5);
  CUIManager::InsertAtBottom(this);
  if (local != nullptr && local->player != nullptr) Refresh(0);
  return 1;
}

// Sizes all the per-slot vectors to n first and then fills them, so an index below n is valid in
// each of them even where a control could not be made. Such an entry stays null, and the other
// methods test for that.
void CGroupBar::BuildButtons(i32 n) {
  static CKeptTranslation numberFormat("translateGroupShortcutGroupFormat");
  CSkin* label = SkinOr(kGroupLabelSkin, 2);
  CSkin* buttonSkin = SkinOr(kGroupButtonSkin, kPanelTextButtonSkin);
  const i32 bw = PanelSkinWidth(buttonSkin), bh = PanelSkinHeight(buttonSkin);
  n = std::max(0, n);
  // The stored counts start at 0, so an unforced Refresh touches just the slots whose group has
  // members; the empty ones stay absent until Ctrl forces a pass.
  present.assign(size_t(n), 0);
  shownCounts.assign(size_t(n), 0);
  shownAllSelected.assign(size_t(n), 0);
  buttons.assign(size_t(n), CRefPtr<CGroupButton>());
  numbers.assign(size_t(n), CRefPtr<CStatic>());
  counts.assign(size_t(n), CRefPtr<CStatic>());
  UIRect client;
  GetInnerRect(&client);
  CUIFont* font = label != nullptr ? label->GetPartFont(0) : nullptr;
  // The width of a space serves as slack when the labels are placed below.
  const i32 space = MeasureRichText(CWideString(u" "), 0, font, 0, nullptr).width;
  const i32 descent = font != nullptr ? font->descent : 0;
  for (i32 i = 0; i < n; ++i) {
    const UIRect place{client.left + i * bw, client.top, client.left + (i + 1) * bw, client.top + bh};
    auto* button = new CGroupButton;
    // The control id carries the slot, and Proc takes it back out by subtracting kGroupBarButton.
    // When the button fails the slot gets no labels either.
    if (!button->CreateSimple(CWideString(), kGroupButtonStyle, place, this, kGroupBarButton + i, buttonSkin)) {
      button->Release();
      continue;
    }
    buttons[size_t(i)].Reset(button);
    UIRect B;
    // The labels are children of the bar, not of the button, so their rectangles are counted from
    // the button's inner rectangle.
    button->GetInnerRect(&B);
    const CGroupButtonLayout layout = GetGroupButtonLayout(buttonSkin, bw, B.Height());
    CWideString number;
    FormatString(number, numberFormat.Get().Text(), i + 1);
    const RichTextSize size = MeasureRichText(number, 0, font, 0, nullptr);
    const UIRect& nr = layout.number;
    UIRect numberRect;
    // Centres the number in its rectangle, taking the text as half a space narrower than measured.
    // With left 4, right 24, text width 10 and space 4 the offset is (24 - 8 - 4) / 2 = 6, which
    // puts the text 10 from the button's inner left.
    numberRect.left = B.left + nr.left + (nr.right - (size.width - space / 2) - nr.left) / 2;
    numberRect.right = numberRect.left + size.width;
    // Centres vertically but half the font's descent lower: for a rectangle from 0 to 30, text
    // height 16 and descent 4 the offset is (4 - 16 + 30) / 2 = 9 rather than 7.
    numberRect.top = B.top + nr.top + (descent - size.height - nr.top + nr.bottom) / 2;
    numberRect.bottom = numberRect.top + size.height;
    auto* numberLabel = new CStatic;
    if (numberLabel->CreateAligned(number, kNumberStyle, numberRect, this, kGroupBarNumber + i, label))
      numbers[size_t(i)].Reset(numberLabel);
    else numberLabel->Release();
    const UIRect& cr = layout.count;
    UIRect countRect;
    countRect.left = B.left + cr.left;
    // The count's rectangle is one space wider on the right than the skin's layout says.
    countRect.right = B.left + cr.right + space;
    // The count has no text yet, so the height measured for the number stands in for it; both use
    // the same font.
    countRect.top = B.top + cr.top + (cr.bottom - cr.top - size.height) / 2;
    countRect.bottom = countRect.top + size.height;
    auto* countLabel = new CStatic;
    if (countLabel->CreateAligned(CWideString(), kCountStyle, countRect, this, kGroupBarCount + i, label))
      counts[size_t(i)].Reset(countLabel);
    else countLabel->Release();
  }
}

// A slot out of range is ignored, and each of the three controls may be missing by itself.
void CGroupBar::ShowGroupControls(i32 slot, i32 show) {
  if (slot < 0 || slot >= i32(buttons.size())) return;
  const i32 mode = show ? 5 : 0;
  if (buttons[size_t(slot)]) buttons[size_t(slot)]->Show(mode);
  if (numbers[size_t(slot)]) numbers[size_t(slot)]->Show(mode);
  if (counts[size_t(slot)]) counts[size_t(slot)]->Show(mode);
}

// Compares each slot with what was last shown and touches the controls only on a difference, which
// makes it cheap enough for every tick. With force the controls are brought up to date even where
// count and selection are unchanged, as a change of the Ctrl key needs: an empty slot then appears
// or goes though its count is still 0.
void CGroupBar::Refresh(i32 force) {
  CGameInterface* local = LocalInterface();
  if (local == nullptr) return;
  static CKeptTranslation countFormat("translateGroupShortcutCountFormat");
  bool anyMembers = false;
  const i32 slotCount = std::min(groupCount, i32(buttons.size()));
  for (i32 i = 0; i < slotCount; ++i) {
    // The interface may have fewer groups than the bar has slots; a slot beyond them reads as an
    // empty group.
    const bool inTable = i < local->groups.GetSize();
    const i32 m = inTable ? local->groups[i].members.GetSize() : 0;
    const i32 a = inTable && WhollySelected(local->groups[i], *local) ? 1 : 0;
    anyMembers = anyMembers || m > 0;
    CGroupButton* button = buttons[size_t(i)].Get();
    if (m != shownCounts[size_t(i)] || force) {
      const bool changed = m != shownCounts[size_t(i)];
      shownCounts[size_t(i)] = m;
      // The slot's appearance hangs on its count label: without one, present stays 0 and SlotAt
      // does not find the slot.
      if (CStatic* count = counts[size_t(i)].Get()) {
        // Three cases: an empty group without Ctrl hides the slot, an empty group with Ctrl shows
        // it disabled, and a group with members shows it enabled. The present flag keeps a slot
        // that is already up from being shown again.
        if (m == 0 && !ctrlHeld) {
          present[size_t(i)] = 0;
          ShowGroupControls(i, 0);
        } else if (m == 0) {
          if (!present[size_t(i)]) {
            present[size_t(i)] = 1;
            ShowGroupControls(i, 1);
          }
          // Disabled on purpose: the click then comes to the bar's OnLButtonClick, which makes the
          // group.
          if (button != nullptr && !(button->controlState & kControlDisabled)) button->Enable(0);
        } else {
          if (!present[size_t(i)]) {
            present[size_t(i)] = 1;
            ShowGroupControls(i, 1);
          }
          if (button != nullptr && (button->controlState & kControlDisabled)) button->Enable(1);
        }
        CWideString text;
        // An empty group gets an empty label rather than a zero.
        if (m > 0) FormatString(text, countFormat.Get().Text(), m);
        count->SetText(text);
        if (changed)
          WriteTraceLog("Group bar: slot %d shows \"%s\" with %d members\n", i + 1,
                        numbers[size_t(i)] ? numbers[size_t(i)]->caption.ToNarrow().Text() : "", m);
      }
    }
    if (a != shownAllSelected[size_t(i)] || force) {
      shownAllSelected[size_t(i)] = a;
      if (button != nullptr) button->SetCheck(a);
    }
  }
  // The bar as a whole follows the slots: it is up while one group has members or Ctrl is held.
  SetShown(anyMembers || ctrlHeld ? 1 : 0, 1);
}

// Decides by the count last shown, so the click acts on what the player saw. With members, the
// right button looks at the group, or clears it with Alt; the left selects it, adds it with Ctrl
// or deselects it with Alt. Ctrl is tested first and wins when both are held. An empty slot
// answers only the left button, and only while the bar has noted Ctrl as held.
void CGroupBar::OnGroupClick(i32 slot, i32 right) {
  CGameInterface* local = LocalInterface();
  if (slot < 0 || slot >= groupCount || slot >= i32(buttons.size()) || local == nullptr) return;
  if (shownCounts[size_t(slot)] > 0) {
    if (right) {
      if (AltDown()) local->ClearGroup(slot);
      else local->LookAtGroup(slot);
      Refresh(0);
      return;
    }
    if (CtrlDown()) local->SelectGroup(slot, 1, 1);
    else if (AltDown()) local->DeselectGroup(slot);
    else local->SelectGroup(slot, 0, 1);
    Refresh(0);
  } else if (!right && ctrlHeld) {
    local->CreateGroup(slot);
    Refresh(0);
  }
  // Puts the check back to the stored state whatever the click did to it, since an unforced
  // Refresh leaves the check alone when that state has not changed.
  if (!right && buttons[size_t(slot)]) buttons[size_t(slot)]->SetCheck(shownAllSelected[size_t(slot)]);
}

i32 CGroupBar::Show(i32 show) {
  if (!IsOpen()) return 0;
  if (dialogState & kDialogSliding) {
    const u32* table = nullptr;
    const i32 n = GetSlideTable(&table);
    const i32 c = GetAnimationCounter();
    // A slide that runs goes on; only a settled bar starts one.
    if (c == 0 || c == 1 || (n >= 0 && c == n + 3)) {
      // StepSlide adds this to the counter at each call, so the sign is the slide's direction.
      slideStep = show ? 1 : -1;
      // With a table of n = 5, a show counts from 3 and ends at n + 3 = 8, using table steps 1 to
      // 5; a hide counts from 6 and ends at 1, using steps 4 to 0. Without a table a hide starts
      // at 1, which is still not 0, so StepSlide runs once and finishes it.
      SetAnimationCounter(show ? 3 : std::max(n, 0) + 1);
      // Cleared for a hide as well, so that the bar is not marked hidden while it slides out;
      // StepSlide sets the bit at the end.
      dialogState &= ~u32(kDialogHidden);
      PlaySkinPartSound(skin, show ? 0 : 1);
    }
  }
  Repaint();
  return show == 0 ? 1 : 0;
}

// Where the framework's table puts the bar at each step; a hide runs the steps backwards to
// the hidden place rather than on to the shown one, and ends hidden.
void CGroupBar::StepSlide(CUIElement*, i32, i32, i32) {
  // A counter of 0 means that no slide runs.
  const i32 c = GetAnimationCounter();
  if (c == 0) return;
  const u32* table = nullptr;
  const i32 n = GetSlideTable(&table);
  const bool in = slideStep > 0;
  bool done = false;
  if (n < 0) {
    // Without a table the bar jumps to its end position in one step, along the one axis it slides
    // on.
    const i32 target = in ? shownPosition : hiddenPosition;
    const i32 d = target - ((dialogState & kDialogVertical) ? rect.top : rect.left);
    Move((dialogState & kDialogVertical) ? 0 : d, (dialogState & kDialogVertical) ? d : 0);
    done = true;
  } else if (in ? c >= n + 3 : c <= 1) {
    done = true;
  } else {
    i32 dx = 0, dy = 0;
    // The counter runs two ahead of the table's steps, so a show's first value of 3 is step 1.
    GetSlideStepOffset(c - 2, 0, 0, &dx, &dy);
    Move(dx, dy);
    SetAnimationCounter(c + slideStep);
  }
  if (!done) return;
  SetAnimationCounter(0);
  // The counter is already 0 here and the hidden bit is set only after a slide out, so the repaint
  // and the message that follow see the settled state.
  if (!in) dialogState |= kDialogHidden;
  Repaint();
  if (IsOpen()) SendMessage(kDialogShown, resultWord, 0);
}

// Ends the slide without the finishing work of StepSlide: the hidden bit stays as it was and no
// kDialogShown is sent.
void CGroupBar::StopSlide() { SetAnimationCounter(0); }

i32 CGroupBar::SlotAt(i32 x, i32 y) {
  for (i32 i = 0; i < i32(buttons.size()); ++i)
    if (buttons[size_t(i)] && present[size_t(i)] && buttons[size_t(i)]->rect.Contains(x, y)) return i;
  return -1;
}

// Points on the bar outside a present slot give 0, so the gaps and the hidden slots do not count
// as part of the bar.
i32 CGroupBar::HitTest(i32 x, i32 y) { return SlotAt(x, y) >= 0 ? CDialog::HitTest(x, y) : 0; }

i32 CGroupBar::GetCursor(i32 x, i32 y, u32 keyState) {
  return SlotAt(x, y) >= 0 ? CDialog::GetCursor(x, y, keyState) : kCursorOutside;
}

i32 CGroupBar::OnRButtonClick(i32 x, i32 y, u32 keyState) {
  const i32 slot = SlotAt(x, y);
  if (slot < 0) return CDialog::OnRButtonClick(x, y, keyState);
  OnGroupClick(slot, 1);
  return 1;
}

i32 CGroupBar::OnLButtonClick(i32 x, i32 y, u32 keyState) {
  const i32 slot = SlotAt(x, y);
  // An inactive button takes no click of its own: the bar makes the group there.
  if (slot >= 0 && (buttons[size_t(slot)]->controlState & kControlDisabled)) {
    OnGroupClick(slot, 0);
    return 1;
  }
  return CDialog::OnLButtonClick(x, y, keyState);
}

i32 CGroupBar::Proc(CDialog* dialog, u32 message, u32 wParam, u32 lParam) {
  auto* bar = static_cast<CGroupBar*>(dialog);
  if (message == kDialogCommand) {
    CGameInterface* local = LocalInterface();
    // Id 0x6703 gives slot 3. A label's id such as 0x6780 gives 128, which OnGroupClick rejects as
    // out of range.
    if (local != nullptr && local->player != nullptr) bar->OnGroupClick(i32(wParam) - kGroupBarButton, 0);
    return 1;
  }
  // Ctrl is polled on the dialog's timer. The refresh is forced because the counts have not
  // changed, and the message still goes on to the default procedure.
  if (message == kDialogTimer) {
    const i32 held = CtrlDown() ? 1 : 0;
    if (held != bar->ctrlHeld) {
      bar->ctrlHeld = held;
      bar->Refresh(1);
    }
  }
  return CDialog::DefaultProc(dialog, message, wParam, lParam);
}
