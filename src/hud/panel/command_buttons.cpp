// The command panel's grid of command buttons: which entries are shown and in what order, the
// buttons laid out in the command area with the fixed block of option pictures in front, the
// scroll arrows that page through the rest, and an entry begun by its index.
#include <algorithm>

#include "hud/game_interface.h"
#include "hud/panel/button_captions.h"
#include "hud/panel/child_controls.h"
#include "hud/panel/command_panel.h"
#include "hud/panel/panel_settings.h"
#include "hud/shortcuts.h"
#include "objects/command_definitions.h"
#include "objects/command_entries.h"
#include "objects/command_ids.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/skin.h"
#include "ui/skin_set.h"
#include "ui/text_element.h"

namespace {

constexpr u32 kButtonStyle = 0x90000000;
constexpr u32 kSeparatorStyle = 0x90000000;
bool SkinExists(i32 number) { return PanelSkin(number) != nullptr; }

// Counting and laying out both go through this test, so a position, meaning the rank among shown
// entries, means the same in BuildCommandButtons and CreateCommandButtons. Walls and narrow
// bridges are left out even when they are not marked hidden.
bool IsShownEntry(const CCommandEntry& entry, bool advanced) {
  return entry.hidden == 0 && entry.command != kCommandWall && entry.command != kCommandNarrowBridge &&
         (entry.advancedOnly == 0 || advanced);
}

bool AdvancedMode() {
  CGameInterface* local = LocalInterface();
  return local != nullptr && local->advancedMode != 0;
}

// The scaled value is cut to a whole number before it is halved: a scale of 1 gives 2, a scale of
// 1.25 gives 5 / 2 = 2.
i32 Gap() { return i32(4 * UIScaleX) / 2; }

// A whole number of rows (columns) of per that hold count.
i32 RoundedUp(i32 count, i32 per) { return per > 0 ? (count + per - 1) / per * per : count; }

// With greyed set the arrow keeps its place and is only enabled or disabled; otherwise it is shown
// or hidden.
void SetArrow(CButton* arrow, bool usable, bool greyed) {
  if (arrow == nullptr) return;
  if (greyed) arrow->Enable(usable ? 1 : 0);
  else arrow->Show(usable ? 5 : 0);
}

}  // namespace

// Counts the shown entries, decides whether the fixed block can stand apart from the scrolling
// part, and then lays out the first page. Any earlier scroll position is lost.
void CCommandPanel::BuildCommandButtons() {
  shownCount = imageCount = fixedCount = 0;
  if (commandList == nullptr) {
    RemoveCommandButtons();
    return;
  }
  const UIRect& area = viewMode == kViewBuilding || viewMode == kViewTrain ? areaB : areaA;
  const i32 g = Gap();
  const i32 textHeight = PanelSkinHeight(PanelSkin(kPanelTextButtonSkin));
  if (wide) textButtonsPerColumn = std::max(1, (area.Height() - g) / std::max(1, textHeight + g));
  const bool advanced = AdvancedMode();
  CCommandEntryList& list = *commandList;
  // The index advances only in the body: after MoveToEnd the next entry has slid into place i and
  // must be looked at too.
  for (i32 i = 0; i < list.GetSize();) {
    CCommandEntry& entry = list.At(i);
    if (!IsShownEntry(entry, advanced)) {
      ++i;
      continue;
    }
    if (entry.optionSkin != -1 && !SkinExists(entry.optionSkin)) {
      // A picture the scheme lacks: the entry becomes a text button after all the others.
      entry.optionSkin = -1;
      // The moved entry is met again at the end of the list. Its picture number is -1 by then, so
      // it is counted as a text button and not moved twice, which lets the loop end.
      list.MoveToEnd(i);
      continue;
    }
    ++shownCount;
    if (entry.optionSkin != -1) {
      ++imageCount;
      // Only the number is kept. The layout takes the first fixedCount shown positions as the
      // fixed block and the first imageCount as pictures, so the list must hold its entries in
      // that order.
      if (entry.hasOptions) ++fixedCount;
    }
    ++i;
  }
  CSkin* image = PanelSkin(kPanelImageButtonSkin);
  const i32 w100 = PanelSkinWidth(image), h100 = PanelSkinHeight(image);
  // Without a measurable picture there is no grid to reckon with, and everything scrolls as one
  // block.
  if (image == nullptr || w100 < 1) {
    singleBlock = 1;
  } else if (!wide) {
    const i32 perRow = std::max(1, (buttonWidth - g) / (w100 + g));
    CSkin* separator = PanelSkin(kPanelSeparatorTallSkin);
    const i32 avail = area.Height() - g - (separator != nullptr ? PanelSkinHeight(separator) + g : 0);
    const i32 capacity = avail / std::max(1, h100 + g) * perRow;
    // The fixed block stands apart only if a row is left over for scrolling. With 4 pictures per
    // row and 6 rows the capacity is 24: 5 fixed pictures round up to 8 and leave room, while 22
    // round up to 24 and force a single block.
    singleBlock = capacity <= RoundedUp(fixedCount, perRow) ? 1 : 0;
  } else {
    const i32 perColumn = std::max(1, (area.Height() - g) / std::max(1, h100 + g));
    CSkin* separator = PanelSkin(kPanelSeparatorWideSkin);
    const i32 avail = area.Width() - g - (separator != nullptr ? PanelSkinWidth(separator) + g : 0);
    const i32 capacity = avail / (w100 + g) * perColumn;
    singleBlock = capacity <= RoundedUp(fixedCount, perColumn) ? 1 : 0;
  }
  // The scrolling part starts behind the fixed block, or at position 0 when both form one block.
  CreateCommandButtons(singleBlock ? 0 : fixedCount);
  UpdateScrollArrows();
}

void CCommandPanel::RemoveCommandButtons() {
  for (CCommandSlot& slot : slots) {
    if (slot.button) slot.button->Close();
    if (slot.tooltip && slot.tooltip->IsOpen()) slot.tooltip->Close();
  }
  slots.RemoveAll();
  // The separator belongs to no slot, so it is looked up in the dialog by its id. The cast gives
  // null when there is none.
  CUIElement* separator = owner != nullptr ? owner->GetItem(kPanelSeparator) : nullptr;
  if (CControl* control = dynamic_cast<CControl*>(separator)) control->Close();
}

// Replaces all standing buttons by a page whose scrolling part starts at position first. It sets
// firstPosition and lastPosition, from which the arrows and the scroll steps are worked out, so
// UpdateScrollArrows has to follow.
void CCommandPanel::CreateCommandButtons(i32 first) {
  firstPosition = first;
  const bool visible = areaWindow == nullptr;
  RemoveCommandButtons();
  if (commandList == nullptr || owner == nullptr) {
    lastPosition = first - 1;
    return;
  }
  UIRect origin{};
  (areaWindow != nullptr ? static_cast<CUIElement*>(areaWindow) : owner)->GetInnerRect(&origin);
  const UIRect& area = viewMode == kViewBuilding || viewMode == kViewTrain ? areaB : areaA;
  // The area supplies only the size here; the place comes from the inner rectangle of the window
  // plus the area offsets.
  const i32 left = origin.left + areaOffsetX, top = origin.top + areaOffsetY;
  const i32 right = left + area.Width(), bottom = top + area.Height();
  const i32 g = Gap();
  const i32 W = buttonWidth;
  CSkin* textSkin = PanelSkin(kPanelTextButtonSkin);
  const i32 H3 = PanelSkinHeight(textSkin);
  const i32 columnX = left + (right - W - left) / 2;
  i32 x = wide ? left + g : columnX;
  i32 y = top + g;
  const bool advanced = AdvancedMode();
  CCommandEntryList& list = *commandList;

  // Turns the position into a list index, since hidden entries take up an index but no position.
  // If fewer entries are shown, the index stays at the list's end and the scrolling pass makes no
  // button.
  i32 startIndex = list.GetSize();
  for (i32 i = 0, position = 0; i < list.GetSize(); ++i) {
    if (!IsShownEntry(list[i], advanced)) continue;
    if (position++ == first) {
      startIndex = i;
      break;
    }
  }

  i32 scrolling = 0, inRow = 0;
  bool full = false;
  // Pass 0 lays out the fixed block from position 0, pass 1 the scrolling part from first. A
  // single block skips pass 0, and a full area in pass 0 also prevents pass 1.
  for (i32 pass = singleBlock ? 1 : 0; pass < 2 && !full; ++pass) {
    i32 position = pass == 0 ? 0 : first;
    for (i32 i = pass == 0 ? 0 : startIndex; i < list.GetSize(); ++i) {
      if (pass == 0 && position >= fixedCount) break;
      const CCommandEntry& entry = list[i];
      if (!IsShownEntry(entry, advanced)) continue;
      const bool picture = SkinExists(entry.optionSkin);
      i32 skinNumber = -1, w = W, h = H3;
      CSkin* skin = textSkin;
      CWideString caption;
      if (picture) {
        skinNumber = CommandSkinNumber(entry);
        skin = PanelSkin(skinNumber);
        w = PanelSkinWidth(skin);
        h = PanelSkinHeight(skin);
        // A value of -1 means not yet measured. The first picture laid out sets the count, which
        // the scroll steps read as well.
        if (!wide && imagesPerRow == -1) {
          imagesPerRow = (W - g) / std::max(1, w + g);
          // Spreads the spare width between the pictures so that a row fills the button width. For
          // a width of 200, pictures of 38 and a gap of 2, 198 / 40 gives 4 per row and (200 -
          // 152) / 3 = 16 between them.
          imageGap = imagesPerRow > 1 ? (W - imagesPerRow * w) / (imagesPerRow - 1) : g;
        } else if (wide && imagesPerColumn == -1) {
          imagesPerColumn = (bottom - top - g) / std::max(1, h + g);
        }
      } else {
        caption = CommandCaption(entry);
      }
      CCommandSlot& slot = slots[slots.Add(CCommandSlot())];
      slot.skin = skinNumber;
      // This is the index in the command list, not the position, so it stays usable with hidden
      // entries in between.
      slot.entry = u16(i);
      const UIRect place{x, y, x + w, y + h};
      // Ids run in step with the slots: the id less kPanelCommandButton is the slot's index.
      const i32 id = kPanelCommandButton + slots.GetSize() - 1;
      MakeChild(slot.button, [&](CButton& b) { return b.CreateSimple(caption, kButtonStyle, place, owner, id, skin); });
      if (commandTooltips) {
        slot.tooltipText = CommandTooltipText(entry, 2 * W);
        slot.hasTooltip = slot.tooltipText.IsEmpty() ? 0 : 1;
        if (slot.hasTooltip && slot.button) {
          CButton* button = slot.button.Get();
          const CWideString& tip = slot.tooltipText;
          if (MakeChild(slot.tooltip, [&](CTextElement& t) { return t.AttachToControl(tip, button, 0, nullptr, nullptr); }) &&
              !visible)
            slot.tooltip->SetVisible(0);
        }
      }
      ++position;
      // Only the scrolling part is counted, because lastPosition is reckoned from first and the
      // fixed block does not move.
      if (pass == 1) ++scrolling;

      if (wide) {
        y += h + g;
        // A new column starts when another button of this height would not fit, and also behind
        // the last fixed entry and the last picture, so that the groups do not share a column.
        if (y + h + g > bottom || position == imageCount || position == fixedCount) {
          x += w + g;
          y = top + g;
        }
      } else if (picture) {
        x += imageGap + w;
        ++inRow;
        // A count of 0 means the picture is wider than the row allows, so each one gets a row to
        // itself.
        if (imagesPerRow == 0 || inRow == imagesPerRow || position == imageCount || position == fixedCount) {
          x = columnX;
          y += h + g;
          inRow = 0;
        }
      } else {
        x = columnX;
        y += h + g;
      }
      // The next button's size is foretold from its position: below imageCount it is a picture,
      // taken to be as large as this one, otherwise a text button.
      const i32 nextW = position < imageCount ? w : W, nextH = position < imageCount ? h : H3;
      if (wide ? x + nextW > right : y + nextH > bottom) {
        full = true;
        break;
      }
      CSkin* separator = PanelSkin(wide ? kPanelSeparatorWideSkin : kPanelSeparatorTallSkin);
      // The line follows the last fixed entry. In a single block pass 1 draws it too, when the
      // page runs across that position. With no fixed entries the test is never met, since
      // position is at least 1 here.
      if (position == fixedCount && separator != nullptr) {
        UIRect r{};
        if (!wide) {
          r = UIRect{left + g, y, right - g, y + PanelSkinHeight(separator)};
          y += PanelSkinHeight(separator) + g;
        } else {
          r = UIRect{x, top + g, x + PanelSkinWidth(separator), bottom - g};
          x += PanelSkinWidth(separator) + g;
        }
        CStatic* line = new CStatic;
        if (!line->CreateAligned(CWideString(), kSeparatorStyle, r, owner, kPanelSeparator, separator)) line->Release();
        // The separator has moved the cursor, so the room for the next button is tested again.
        if (wide ? x + nextW + g > right : y + nextH + g > bottom) {
          full = true;
          break;
        }
      }
    }
  }
  // The last position shown: a page from position 6 with 8 scrolling buttons ends at 13. With none
  // it is first - 1.
  lastPosition = first + scrolling - 1;
}

void CCommandPanel::UpdateScrollArrows() {
  const i32 start = singleBlock ? 0 : fixedCount;
  const bool greyed = onlyRequiredTooltips == 0 && KeepsArrowsVisible();
  // Back is usable unless the page is at its start. Forward is usable while shown entries remain:
  // with 20 shown and the last at 13, 13 < 19 holds.
  SetArrow(arrows[0].Get(), firstPosition != start, greyed);
  SetArrow(arrows[1].Get(), lastPosition < shownCount - 1, greyed);
}

void CCommandPanel::ScrollCommandsForward() {
  if (lastPosition < shownCount - 1) {
    const i32 n = wide ? imagesPerColumn : imagesPerRow;
    i32 step = 1;
    if (firstPosition < imageCount) {
      while (firstPosition + step != fixedCount && firstPosition + step != imageCount && step < n) ++step;
    } else if (wide) {
      step = std::max(1, textButtonsPerColumn);
    }
    firstPosition += step;
    CreateCommandButtons(firstPosition);
  }
  UpdateScrollArrows();
}

void CCommandPanel::ScrollCommandsBack() {
  const i32 start = singleBlock ? 0 : fixedCount;
  const i32 first = firstPosition;
  if (first != start) {
    const i32 n = wide ? imagesPerColumn : imagesPerRow;
    const i32 f = fixedCount, m = imageCount, t = std::max(1, textButtonsPerColumn);
    // The image block's rows (columns) start at the fixed count: a step back lines up with them.
    auto alignedToImages = [&] {
      // Distance back to the start of the last picture row. With n = 4, f = 5, m = 11 and first =
      // 11 this gives 11 - 8 = 3. As the rows start at 5 and not at a multiple of 4, 3 is added,
      // and 6 % 4 = 2 leads to position 9, where the row of 9 and 10 begins.
      i32 step = first - ((m - 1) / n) * n;
      if (f < m && f % n != 0) step += (f / n + 1) * n - f;
      if (step > n) step %= n;
      return step;
    };
    i32 step = 1;
    if (!wide) {
      if (first > m) step = 1;
      else if (first == m) step = n > 0 ? alignedToImages() : 1;
      else {
        step = n > 0 ? n : 1;
        // A step that would cross into the fixed entries goes to the start of their last row
        // instead: with n = 4, f = 6 and first = 7 the step is 3, to position 4. Outside a single
        // block the limit below then holds the page at 6.
        if (first >= f && first - step < f) step = first - ((f - 1) / step) * step;
      }
    } else if (first < f) {
      step = n >= 0 ? n : t;
    } else if (first < m) {
      if (n > 0) {
        step = n;
        if (first - n < f) step = first - ((f - 1) / n) * n;
      } else {
        step = n == 0 ? 1 : t;
      }
    } else {
      step = t;
      // A column of text buttons is one step, unless that would reach into the pictures; then the
      // step is fitted to their columns.
      if (first - t < m && n >= 1) step = alignedToImages();
    }
    // The step is at least 1, which also covers a count of 0 per column, and the page never starts
    // before the scrolling part.
    firstPosition = std::max(start, first - std::max(1, step));
    CreateCommandButtons(firstPosition);
  }
  UpdateScrollArrows();
}

void CCommandPanel::ExecuteEntryAt(i32 index) {
  CGameInterface* local = LocalInterface();
  if (local == nullptr || commandList == nullptr || index < 0 || index >= commandList->GetSize()) return;
  // Taken as a copy, so the entry stays valid should the list change while the command begins.
  const CCommandEntry entry = (*commandList)[index];
  if (FindShortcut(i32(entry.command)) == nullptr) return;
  local->BeginCommand(entry, index, nullptr, 1);
}

// The result tells whether the slot exists, not whether a command began: a missing player, an
// outdated index or a command without a shortcut still gives true.
bool CCommandPanel::ClickCommandButton(i32 slot) {
  if (commandList == nullptr || slot < 0 || slot >= slots.GetSize()) return false;
  CGameInterface* local = LocalInterface();
  const i32 index = slots[slot].entry;
  if (local == nullptr || local->player == nullptr || index >= commandList->GetSize()) return true;
  const CCommandEntry entry = (*commandList)[index];
  if (FindShortcut(i32(entry.command)) != nullptr) local->BeginCommand(entry, index, nullptr, 0);
  return true;
}
