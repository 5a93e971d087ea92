// The tooltips of a production tab page's item buttons and the texts of its items after they
// were added. The working strings are per call: the pages run on both threads.
#include <algorithm>
#include <string_view>

#include "hud/interface_options.h"
#include "hud/panel/rich_tooltips.h"
#include "hud/panel/text_wrap.h"
#include "hud/tabs/item_widgets.h"
#include "hud/tabs/production_tab.h"
#include "ui/anim_button.h"
#include "ui/text_element.h"

namespace {

constexpr u32 kTooltipMarkup = 0x800000;  // the texts hold markup
constexpr i32 kTooltipFontSkin = 19;
constexpr i32 kTooltipWidths = 3;  // tooltips are wrapped to three text widths

bool Contains(const CWideString& text, std::u16string_view part) {
  return std::u16string_view(text.Text(), size_t(text.Length())).find(part) != std::u16string_view::npos;
}

}  // namespace

bool CProductionTab::ItemsHaveTooltips() { return ShowDescriptionsAsTooltips || WantsTooltips(); }

// Takes the title from the name and, for an extended tooltip, the body from the description, wraps
// them if the page wants it, adds the left text and attaches the result to the button. A failed
// creation gives an empty reference, so an entry of the tooltip list must be tested before use.
CRefPtr<CTextElement> CProductionTab::BuildItemTooltip(i32 item, CAnimButton& button) {
  const bool extended = UsesExtendedTooltips() != 0;
  CWideString title = InList(items.names, item) ? items.names[size_t(item)] : CWideString();
  CWideString body = extended && InList(items.descriptions, item) ? items.descriptions[size_t(item)] : CWideString();
  if (WrapsTooltipTexts()) {
    CSkin* font = ItemTableSkin(kTooltipFontSkin);
    WrapText(title, kTooltipWidths * textWidth, font, -1, 1);
    if (extended) WrapText(body, kTooltipWidths * textWidth, font, -1, 1);
  }
  // Joined after the wrapping, so the left text keeps its own line breaks. Name A and left text B
  // give A, a newline and B; without a name the title is B alone.
  const CWideString left = HasLeftTexts() && InList(items.leftTexts, item) ? items.leftTexts[size_t(item)] : CWideString();
  if (!left.IsEmpty()) {
    if (!title.IsEmpty()) title += u"\n";
    title += left;
    if (extended) {
      // A body with paragraph markup gets its break as markup, another body gets a newline
      // character, and an empty one gets neither.
      if (!body.IsEmpty()) body += Contains(body, u"<p/>") ? u"<br>" : u"\n";
      body += left;
    }
  }
  CRefPtr<CTextElement> made;
  // The tooltip joins the window stack with the reference it was made with.
  if (extended) {
    CExtendedTooltip* tip = new CExtendedTooltip;
    if (tip->Create(title, body, 0, &button, kTooltipMarkup, nullptr, nullptr)) made.Reset(tip);
    else tip->Release();
  } else {
    CTextElement* tip = new CTextElement;
    if (tip->AttachToControl(title, &button, kTooltipMarkup, nullptr, nullptr)) made.Reset(tip);
    else tip->Release();
  }
  return made;
}

// Closes the open tooltips before dropping their references; clearing the list alone would not
// call Close on them.
void CProductionTab::CloseTooltips() {
  for (CRefPtr<CTextElement>& tip : slots.tooltips) {
    if (tip && tip->IsOpen()) tip->Close();
  }
  slots.tooltips.clear();
}

void CProductionTab::RebuildTooltips() {
  CloseTooltips();
  const i32 end = std::min(firstVisibleItem + visibleSlots, GetItemCount());
  for (i32 item = firstVisibleItem; item < end; ++item) {
    const size_t slot = size_t(item - firstVisibleItem);
    CAnimButton* button = slot < slots.buttons.size() ? slots.buttons[slot].Get() : nullptr;
    // A slot without a button gets an empty entry, so that a position in this list stays the slot
    // number by which SetItemTexts looks it up.
    slots.tooltips.push_back(button != nullptr ? BuildItemTooltip(item, *button) : CRefPtr<CTextElement>());
  }
}

void CProductionTab::ShowCaption(i32 slot, i32 item) {
  if (!HasCaptions() || !InList(slots.captions, slot) || !slots.captions[size_t(slot)]) return;
  CStatic* label = slots.captions[size_t(slot)].Get();
  if (InList(items.captions, item) && !items.captions[size_t(item)].IsEmpty()) {
    // Wraps a copy, so the stored caption stays as it was given and is wrapped afresh each time it
    // is shown.
    CWideString text = items.captions[size_t(item)];
    WrapText(text, textWidth, ItemTableSkin(kItemLabelSkin), -1, 1);
    label->SetText(text);
  } else if (!label->GetTextChars().IsEmpty()) {
    // The slot may still show the caption of the item that stood there before the window moved.
    label->SetText(CWideString());
  }
}

// The lists change even for an item out of view, because RefreshSlots reads them when it scrolls
// in. A visible item has its tooltip replaced as a whole, as the title and body are joined from
// several lists.
void CProductionTab::SetItemTexts(i32 item, const CWideString& name, const CWideString& description) {
  if (!InList(items.names, item)) return;
  items.names[size_t(item)] = name;
  if (UsesExtendedTooltips()) items.descriptions[size_t(item)] = description;
  const i32 slot = VisibleSlot(item, slots.buttons.size());
  if (slot < 0 || (HasLeftTexts() && !InList(items.leftTexts, item)) ||
      (HasRightTexts() && !InList(items.rightTexts, item))) {
    return;
  }
  if (InList(slots.tooltips, slot)) {
    CRefPtr<CTextElement>& tip = slots.tooltips[size_t(slot)];
    if (tip && tip->IsOpen()) tip->Close();
    tip = BuildItemTooltip(item, *slots.buttons[size_t(slot)]);
  }
  ShowCaption(slot, item);
}

void CProductionTab::SetItemCaption(i32 item, const CWideString& caption) {
  if (!InList(items.captions, item) || !InList(items.names, item)) return;
  items.captions[size_t(item)] = caption;
  const i32 slot = VisibleSlot(item, slots.buttons.size());
  if (slot >= 0) ShowCaption(slot, item);
}

// Stored first, so that a label made later for this item, by a scroll or a bar change, shows the
// new text.
void CProductionTab::SetItemRightText(i32 item, const CWideString& text) {
  if (!InList(items.rightTexts, item)) return;
  items.rightTexts[size_t(item)] = text;
  const i32 slot = VisibleSlot(item, slots.rightLabels.size());
  if (slot >= 0 && slots.rightLabels[size_t(slot)]) slots.rightLabels[size_t(slot)]->SetText(text);
}
