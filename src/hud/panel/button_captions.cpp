// Command buttons kept in step with their entries: a caption, picture or tooltip that changed
// is rewritten, an unchanged one costs no control work.
#include "hud/panel/button_captions.h"

#include <algorithm>

#include "hud/interface_options.h"
#include "hud/panel/child_controls.h"
#include "hud/panel/command_panel.h"
#include "hud/panel/kept_text.h"
#include "hud/panel/panel_settings.h"
#include "hud/panel/text_wrap.h"
#include "hud/shortcut_texts.h"
#include "hud/shortcuts.h"
#include "objects/command_entries.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/dialog.h"
#include "ui/text_element.h"

namespace {

constexpr i32 kTooltipWrapSkin = 19;
constexpr u32 kCommandButtonStyle = 0x90000000;

}  // namespace

CWideString CommandCaption(const CCommandEntry& entry) {
  // The default group caption is used when a mixed entry has no title. The static is built on the
  // first mixed entry and shared by all later calls.
  static CKeptTranslation groupDefault("translateCommandGroupDefault");
  if (!entry.mixed) return entry.optionText;
  return !entry.title.IsEmpty() ? entry.title : groupDefault.Get();
}

i32 CommandSkinNumber(const CCommandEntry& entry) {
  // A mixed entry whose title picture does not load falls back to its option picture, so an image
  // button is not asked to show a number the table lacks.
  return entry.mixed && PanelSkin(entry.titleSkin) != nullptr ? entry.titleSkin : entry.optionSkin;
}

CWideString CommandTooltipText(const CCommandEntry& entry, i32 width) {
  CWideString text = !entry.mixed || entry.titleDescription.IsEmpty() ? entry.optionDescription : entry.titleDescription;
  // An entry without a description gets no key line either. Callers read the empty text as "no
  // tooltip" and clear hasTooltip.
  if (text.IsEmpty()) return text;
  // Wrapping comes before the key line is added, so the shortcut stays on a line of its own and
  // does not affect the line breaks of the description.
  WrapText(text, width, PanelSkin(kTooltipWrapSkin), -1, 0);
  const CKeyBinding* binding = FindKeyBinding(i32(entry.command));
  if (entry.available && ShowCommandHotkeys && binding != nullptr && binding->key != 0) {
    CWideString keys;
    FormatShortcutText(ShortcutIndex[entry.command], binding->key, binding->modifier, keys, 1);
    text.AppendChar(u'\n');
    text.Append(keys);
  }
  return text;
}

// Returns true when the slot's button was replaced and false when nothing had to be done. Callers
// use this to decide on the tooltip, which hung on the old button.
bool CCommandPanel::RecreateImageButton(CCommandSlot& slot, i32 skinNumber) {
  if (!slot.button || skinNumber == slot.skin) return false;
  // Place and id are copied first, because the old button is closed and the slot's reference
  // replaced below. The new button takes over both.
  const UIRect place = slot.button->rect;
  const i32 id = slot.button->controlId;
  slot.button->Close();
  CSkin* skin = PanelSkin(skinNumber);
  MakeChild(slot.button, [&](CButton& b) { return b.CreateSimple(CWideString(), kCommandButtonStyle, place, owner, id, skin); });
  slot.skin = skinNumber;
  return true;
}

void CCommandPanel::RefreshCommandButtons() {
  if (commandList == nullptr) return;
  const i32 n = std::min(commandList->GetSize(), slots.GetSize());
  bool changed = false;
  for (i32 i = 0; i < n; ++i) {
    CCommandSlot& slot = slots[i];
    // The slot keeps an index into the list, which may have become shorter since the buttons were
    // made.
    if (slot.entry >= commandList->GetSize() || !slot.button) continue;
    const CCommandEntry& entry = (*commandList)[slot.entry];
    if (slot.skin == -1) {
      const CWideString caption = CommandCaption(entry);
      // An unchanged caption ends the work for this slot, so its tooltip text is not worked out
      // again. The same holds for an unchanged picture below.
      if (slot.button->caption == caption) continue;
      slot.button->SetText(caption);
    } else if (!RecreateImageButton(slot, CommandSkinNumber(entry))) {
      continue;
    }
    if (!ShowCommandTooltips) continue;
    const CWideString text = CommandTooltipText(entry, 2 * buttonWidth);
    // A replaced image button counts as changed even with the same text, since its tooltip was
    // attached to the closed button.
    if (slot.skin != -1 || !(text == slot.tooltipText)) {
      slot.tooltipText = text;
      slot.hasTooltip = text.IsEmpty() ? 0 : 1;
      changed = true;
    }
  }
  if (changed) RecreateTooltips(1);
}

void CCommandPanel::RefreshCommandButton(i32 entryIndex) {
  if (commandList == nullptr || entryIndex < 0 || entryIndex >= commandList->GetSize()) return;
  CCommandSlot* found = nullptr;
  for (CCommandSlot& slot : slots)
    if (slot.entry == entryIndex) {
      found = &slot;
      break;
    }
  // An entry that is scrolled out of view or not shown has no slot, so there is nothing to
  // refresh.
  if (found == nullptr || !found->button) return;
  CCommandSlot& slot = *found;
  const CCommandEntry& entry = (*commandList)[entryIndex];
  bool recreated = false;
  if (slot.skin == -1) slot.button->SetText(CommandCaption(entry));
  else recreated = RecreateImageButton(slot, CommandSkinNumber(entry));
  if (!ShowCommandTooltips) return;
  const CWideString text = CommandTooltipText(entry, 2 * buttonWidth);
  // A text button without a tooltip stays without one here. Only a replaced image button goes on
  // to get a new one.
  if (!slot.tooltip && !recreated) return;
  const CWideString* shown = slot.tooltip ? slot.tooltip->GetText() : nullptr;
  if (!recreated && shown != nullptr && *shown == text) return;
  if (slot.tooltip && slot.tooltip->IsOpen()) slot.tooltip->Close();
  slot.tooltip.Release();
  slot.tooltipText = text;
  slot.hasTooltip = text.IsEmpty() ? 0 : 1;
  if (!slot.hasTooltip) return;
  CButton* button = slot.button.Get();
  if (MakeChild(slot.tooltip, [&](CTextElement& t) { return t.AttachToControl(text, button, 0, nullptr, nullptr); }) &&
      !InfoTooltipVisible())
    slot.tooltip->SetVisible(0);
}
